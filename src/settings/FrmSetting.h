/*
 * Declares a settings dialog with kPages selectable pages, shown one at a time in m_pages, with
 * m_CurPage holding the index of the page in view. It keeps its own UserSettings value to edit.
 * The vault and session are held by reference, so both must outlive the dialog; the services are
 * held by copy.
 */
#pragma once

#include "core/Services.h"
#include "users/UserSettings.h"

#include <QDialog>

class CategoryPage;
class QCheckBox;
class QSpinBox;
class QFrame;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class ShortcutBox;
class Session;
class Vault;

// The user's settings on five pages. Settings are written on OK; category changes at once.
class FrmSetting : public QDialog {
    Q_OBJECT
public:
    FrmSetting(Vault &vault, const Session &session, const Services &services,
               QWidget *parent = nullptr);

    // m_PicSelect and m_lblSelect hold one entry per page, so changing this count resizes both
    // arrays.
    static constexpr int kPages = 5;
    int CurPage() const { return m_CurPage; }
    bool categoriesChanged() const;
    // Shown on the shortcut page when the desktop offers no system-wide keys.
    void setShortcutsUnavailable(const QString &why);

public slots:
    void PicSelect_Click(int index);
    void ImgPath_Click();
    void CmdOK_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *backupPage();
    QWidget *securityPage();
    QWidget *shortcutPage();
    QWidget *otherPage();
    void load();
    void checkLockTime();
    void checkDays();

    Vault &m_vault;
    const Session &m_session;
    Services m_services;
    UserSettings m_settings;
    int m_CurPage = 0;
    bool m_checking = false;

    QFrame *m_PicSelect[kPages];
    QLabel *m_lblSelect[kPages];
    QStackedWidget *m_pages;
    QFrame *m_PicLine;
    QLineEdit *m_TxtDay;
    QLineEdit *m_TxtPath;
    QToolButton *m_ImgPath;
    QCheckBox *m_ChkCompress;
    QLineEdit *m_TxtMinLock;
    QCheckBox *m_ChkShowPassword;
    QCheckBox *m_ChkClearClipboard;
    QSpinBox *m_TxtClipboardSeconds;
    QCheckBox *m_ChkLockOnScreenLock;
    // Four shortcut editors, indexed 0 to 3.
    ShortcutBox *m_TxtShortcutKey[4];
    QLabel *m_lblNoShortcuts;
    CategoryPage *m_categories;
    QCheckBox *m_ChkCloseMin;
    QCheckBox *m_ChkWinRun;
};
