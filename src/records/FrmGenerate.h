#pragma once

#include "core/PasswordGenerator.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class StrengthMeter;

// The password generator: characters of the chosen classes or a pass-phrase of pinyin words,
// drawn again at each change; "使用" hands the password shown to the record editor.
class FrmGenerate : public QDialog {
    Q_OBJECT
public:
    explicit FrmGenerate(const GeneratorOptions &options, QWidget *parent = nullptr);
    GeneratorOptions options() const;
    QString password() const;

public slots:
    void regenerate();

private:
    void showMode();
    QRadioButton *m_OptChars, *m_OptWords;
    QSpinBox *m_TxtLength, *m_TxtWords;
    QCheckBox *m_ChkLower, *m_ChkUpper, *m_ChkDigits, *m_ChkSymbols, *m_ChkAvoidLookAlikes;
    QLineEdit *m_TxtGenerated;
    StrengthMeter *m_meter;
};
