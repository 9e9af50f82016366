/*
 * Builds a modal dialog that draws a password from generator options and shows it beside a
 * strength meter. The constructor lays out the controls, fills them from the given options, and
 * only then connects them, so that every later change redraws through regenerate(). regenerate()
 * reads the controls back through options() and writes the result into a read-only field.
 * showMode() enables just the controls of the chosen mode. Callers read password() and options()
 * once the dialog has closed.
 */
#include "records/FrmGenerate.h"

#include "skin/MSkinner.h"
#include "ui/Artwork.h"
#include "ui/DialogButtons.h"
#include "ui/StrengthMeter.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

FrmGenerate::FrmGenerate(const GeneratorOptions &options, QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FrmGenerate"));
    setWindowTitle(tr("生成密码"));
    setWindowIcon(artwork::appIcon());
    setModal(true);
    // Returns the widget with its own type, so each creation and naming fits in one assignment.
    const auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    m_OptChars = named(new QRadioButton(tr("字符(&H)"), this), "OptChars");
    m_OptWords = named(new QRadioButton(tr("拼音词组(&W)"), this), "OptWords");
    m_TxtLength = named(new QSpinBox(this), "TxtLength");
    // The range also clamps the stored values set further down, so an out-of-range length shows as
    // the nearest limit.
    m_TxtLength->setRange(GeneratorOptions::kMinLength, GeneratorOptions::kMaxLength);
    m_TxtWords = named(new QSpinBox(this), "TxtWords");
    m_TxtWords->setRange(GeneratorOptions::kMinWords, GeneratorOptions::kMaxWords);
    m_ChkLower = named(new QCheckBox(tr("小写字母 a-z(&A)"), this), "ChkLower");
    m_ChkUpper = named(new QCheckBox(tr("大写字母 A-Z(&B)"), this), "ChkUpper");
    m_ChkDigits = named(new QCheckBox(tr("数字 0-9(&D)"), this), "ChkDigits");
    m_ChkSymbols = named(new QCheckBox(tr("符号 !#$%(&Y)"), this), "ChkSymbols");
    m_ChkAvoidLookAlikes =
        named(new QCheckBox(tr("不用易混淆的 0 O 1 l I(&K)"), this), "ChkAvoidLookAlikes");
    m_TxtGenerated = ui::lineEdit(this, "TxtGenerated", ui::Echo::Normal, 64);
    m_TxtGenerated->setReadOnly(true);
    m_TxtGenerated->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_TxtGenerated->setMinimumWidth(380);
    m_meter = new StrengthMeter(this);
    // Every setText from regenerate() reaches the meter, so the strength always matches the
    // password shown.
    connect(m_TxtGenerated, &QLineEdit::textChanged, m_meter, &StrengthMeter::setPassword);

    const auto caption = [this](const QString &text, const char *name, QWidget *buddy) {
        auto *label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(name));
        label->setBuddy(buddy);
        return label;
    };
    auto *grid = new QGridLayout;
    grid->addWidget(m_OptChars, 0, 0);
    grid->addWidget(caption(tr("长度(&L):"), "lblLength", m_TxtLength), 0, 1);
    grid->addWidget(m_TxtLength, 0, 2);
    grid->addWidget(m_ChkLower, 1, 1, 1, 2);
    grid->addWidget(m_ChkUpper, 2, 1, 1, 2);
    grid->addWidget(m_ChkDigits, 3, 1, 1, 2);
    grid->addWidget(m_ChkSymbols, 4, 1, 1, 2);
    grid->addWidget(m_ChkAvoidLookAlikes, 5, 1, 1, 2);
    grid->addWidget(m_OptWords, 6, 0);
    grid->addWidget(caption(tr("词数(&N):"), "lblWords", m_TxtWords), 6, 1);
    grid->addWidget(m_TxtWords, 6, 2);
    grid->addWidget(caption(tr("密码(&P):"), "lblGenerated", m_TxtGenerated), 7, 0);
    grid->addWidget(m_TxtGenerated, 7, 1, 1, 2);
    auto *strength = new QHBoxLayout;
    auto *lblPassStrength = new QLabel(tr("密码强度:"), this);
    lblPassStrength->setObjectName(QStringLiteral("lblPassStrength"));
    strength->addWidget(lblPassStrength);
    strength->addWidget(m_meter);
    strength->addStretch();
    grid->addLayout(strength, 8, 1, 1, 2);

    QPushButton *CmdRegenerate = ui::button(this, tr("重新生成(&R)"), "CmdRegenerate");
    QPushButton *CmdUse = ui::button(this, tr("使用(&U)"), "CmdUse", true);
    QPushButton *CmdCancel = ui::button(this, tr("取消(&C)"), "CmdCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ui::buttonRow({CmdRegenerate, CmdUse, CmdCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The options go out to text and back through fromText before they fill the controls; the
    // controls take what fromText yields.
    const GeneratorOptions o = GeneratorOptions::fromText(options.toText());
    (o.passphrase ? m_OptWords : m_OptChars)->setChecked(true);
    m_TxtLength->setValue(o.length);
    m_TxtWords->setValue(o.words);
    m_ChkLower->setChecked(o.lower);
    m_ChkUpper->setChecked(o.upper);
    m_ChkDigits->setChecked(o.digits);
    m_ChkSymbols->setChecked(o.symbols);
    m_ChkAvoidLookAlikes->setChecked(o.avoidLookAlikes);
    // The controls are filled before any signal is connected, so none of the setChecked or
    // setValue calls above redraws; the first draw is the explicit one at the end.
    showMode();

    for (QRadioButton *option : {m_OptChars, m_OptWords})
        connect(option, &QRadioButton::toggled, this, [this](bool on) {
            // A switch toggles both buttons, one off and one on; only the one turned on acts, so
            // each switch redraws once.
            if (on) {
                showMode();
                regenerate();
            }
        });
    for (QSpinBox *box : {m_TxtLength, m_TxtWords})
        connect(box, &QSpinBox::valueChanged, this, &FrmGenerate::regenerate);
    for (QCheckBox *box : {m_ChkLower, m_ChkUpper, m_ChkDigits, m_ChkSymbols})
        connect(box, &QCheckBox::toggled, this, [this, box](bool on) {
            // One class at least: the last one cannot be switched off.
            if (!on && !m_ChkLower->isChecked() && !m_ChkUpper->isChecked() &&
                !m_ChkDigits->isChecked() && !m_ChkSymbols->isChecked()) {
                // Checking the box again emits toggled(true), which passes this test and redraws.
                // For example, with only Digits checked, unchecking it finds all four off, checks
                // Digits again, and the nested signal redraws with digits alone.
                box->setChecked(true);
                return;
            }
            regenerate();
        });
    connect(m_ChkAvoidLookAlikes, &QCheckBox::toggled, this, &FrmGenerate::regenerate);
    connect(CmdRegenerate, &QPushButton::clicked, this, &FrmGenerate::regenerate);
    connect(CmdUse, &QPushButton::clicked, this, &QDialog::accept);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first password is drawn after every control holds its value and every signal is
    // connected.
    regenerate();
    CmdUse->setFocus();
    SkinWindow(this);
}

void FrmGenerate::showMode() {
    const bool words = m_OptWords->isChecked();
    // In pass-phrase mode the look-alike option is disabled as well, since it sits with the
    // character settings.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_TxtLength, m_ChkLower, m_ChkUpper, m_ChkDigits, m_ChkSymbols, m_ChkAvoidLookAlikes})
        w->setEnabled(!words);
    m_TxtWords->setEnabled(words);
}

// All controls are read whatever the mode, disabled ones included, so the character settings
// survive a pass-phrase run and come back with the options.
GeneratorOptions FrmGenerate::options() const {
    GeneratorOptions o;
    o.passphrase = m_OptWords->isChecked();
    o.length = m_TxtLength->value();
    o.words = m_TxtWords->value();
    o.lower = m_ChkLower->isChecked();
    o.upper = m_ChkUpper->isChecked();
    o.digits = m_ChkDigits->isChecked();
    o.symbols = m_ChkSymbols->isChecked();
    o.avoidLookAlikes = m_ChkAvoidLookAlikes->isChecked();
    return o;
}

QString FrmGenerate::password() const {
    // The field is read-only, so this is exactly the last password drawn.
    return m_TxtGenerated->text();
}

void FrmGenerate::regenerate() {
    // Every change, and the Regenerate button, draws a new password from the current settings
    // rather than editing the old one.
    m_TxtGenerated->setText(generatePassword(options()));
}
