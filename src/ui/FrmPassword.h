#pragma once

#include <QDialog>

class QLineEdit;

namespace ui {

// Asks for the logged-in user's password once more, before a command that hands his data out.
// The caller checks it.
class FrmPassword : public QDialog {
    Q_OBJECT
public:
    FrmPassword(const QString &title, const QString &prompt, QWidget *parent = nullptr);
    // The text typed; the box is emptied, so that it is held in one place only.
    QString takePassword();

private:
    QLineEdit *m_TxtPassword;
};

} // namespace ui
