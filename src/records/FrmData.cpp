/*
 * One dialog that adds, edits or shows a single record. load fills it from the record store and
 * sets it up for the mode. Look shows read-only fields, a green star that toggles the password,
 * and a double click that copies the password. The Edit button turns Look into Edit and runs load
 * again. Labels act as links through eventFilter, which handles a mouse release or Space. Save
 * checks the fields, creates a newly typed category, rejects a duplicate key, then adds or
 * updates. The caller then reads savedId, mode and categoriesChanged.
 */
#include "records/FrmData.h"

#include "core/Clipboard.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/MessageService.h"
#include "records/CategoryStore.h"
#include "records/FrmGenerate.h"
#include "records/RecordStore.h"
#include "skin/MSkinner.h"
#include "ui/Artwork.h"
#include "ui/DialogButtons.h"
#include "ui/StrengthMeter.h"
#include "ui/WebAddressOpener.h"
#include "users/Session.h"
#include "users/UserStore.h"
#include "vault/Vault.h"

#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// QPlainTextEdit has no length limit of its own, so the textChanged handler enforces this one.
constexpr int kRemarksLimit = 255;
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

QLabel *makeLabel(const QString &text, const QString &name, QWidget *parent,
                  const QColor &colour = QColor()) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    if (colour.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

// A label that acts as a link: pointing hand, reachable with Tab, Space activates it.
void makeLink(QLabel *label) {
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::TabFocus);
}

} // namespace

FrmData::FrmData(Vault &vault, const Session &session, const Services &services, Mode mode,
                 qint64 recordId, const QString &category, QWidget *parent)
    : QDialog(parent), m_vault(vault), m_session(session), m_services(services), m_mode(mode),
      m_recordId(recordId), m_category(category) {
    setObjectName(QStringLiteral("FrmData"));
    setWindowIcon(artwork::appIcon());
    setModal(true);

    m_CbAccountType = new QComboBox(this);
    m_CbAccountType->setObjectName(QStringLiteral("CbAccountType"));
    m_CbAccountType->setEditable(true);
    // Enter does not add typed text to the list; CmdSave_Click adds a new category after creating
    // it.
    m_CbAccountType->setInsertPolicy(QComboBox::NoInsert);
    // Category names are compared exactly; completion must not change the letter case typed.
    m_CbAccountType->completer()->setCaseSensitivity(Qt::CaseSensitive);
    ui::limitLength(m_CbAccountType->lineEdit(), 50);
    m_TxtAccountName = ui::lineEdit(this, "TxtAccountName");
    m_TxtAccountID = ui::lineEdit(this, "TxtAccountID");
    m_TxtAccountPassword = ui::lineEdit(this, "TxtAccountPassword", ui::Echo::Password);
    // The filter is needed for the double-click copy in Look mode.
    m_TxtAccountPassword->installEventFilter(this);
    m_TxtRegDate = ui::lineEdit(this, "TxtRegDate", ui::Echo::Normal, 10);
    m_TxtURL = ui::lineEdit(this, "TxtURL", ui::Echo::Normal, 200);
    m_TxtURL->setText(QStringLiteral("http://"));
    m_TxtRemarks = new QPlainTextEdit(this);
    m_TxtRemarks->setObjectName(QStringLiteral("TxtRemarks"));
    m_TxtRemarks->setTabChangesFocus(true);
    m_TxtRemarks->setFixedHeight(72);
    connect(m_TxtRemarks, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_TxtRemarks->toPlainText();
        // Trimming sets the text again, which fires this handler once more. By then the size
        // equals the limit, so it stops there. A pasted text of 300 characters keeps its first
        // 255.
        if (text.size() > kRemarksLimit) {
            m_TxtRemarks->setPlainText(text.left(kRemarksLimit));
            m_TxtRemarks->moveCursor(QTextCursor::End);
        }
    });

    QLabel *lblOther1 = makeLabel(QStringLiteral("*"), QStringLiteral("lblOther1"), this, kRed);
    QLabel *lblOther2 = makeLabel(QStringLiteral("*"), QStringLiteral("lblOther2"), this, kRed);
    QLabel *lblOther3 = makeLabel(QStringLiteral("*"), QStringLiteral("lblOther3"), this, kRed);
    // Kept as a member because load, CmdEdit_Click and setPasswordShown recolour it. The other
    // three stars stay red.
    m_lblOther4 = makeLabel(QStringLiteral("*"), QStringLiteral("lblOther4"), this, kRed);
    m_lblOther4->installEventFilter(this);
    m_lblNowData = makeLabel(QStringLiteral("Now"), QStringLiteral("lblNowData"), this, kBlue);
    makeLink(m_lblNowData);
    m_lblNowData->installEventFilter(this);
    m_lblOpenURL = makeLabel(tr("打开"), QStringLiteral("lblOpenURL"), this, kBlue);
    makeLink(m_lblOpenURL);
    m_lblOpenURL->installEventFilter(this);
    m_meter = new StrengthMeter(this);
    connect(m_TxtAccountPassword, &QLineEdit::textChanged, m_meter, &StrengthMeter::setPassword);

    const auto caption = [this](const QString &text, const char *name, QWidget *buddy) {
        QLabel *label = makeLabel(text, QString::fromLatin1(name), this);
        label->setBuddy(buddy);
        return label;
    };
    auto *grid = new QGridLayout;
    int row = 0;
    // Each call fills one grid row and moves to the next. A null mark leaves column 2 empty.
    const auto addRow = [&](QLabel *label, QWidget *field, QWidget *mark) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        if (mark)
            grid->addWidget(mark, row, 2);
        ++row;
    };
    addRow(caption(tr("帐号分类:"), "lblAccountType", m_CbAccountType), m_CbAccountType, lblOther1);
    addRow(caption(tr("帐号名称:"), "lblAccountName", m_TxtAccountName), m_TxtAccountName,
           lblOther2);
    addRow(caption(tr("用户名:"), "lblAccountID", m_TxtAccountID), m_TxtAccountID, lblOther3);
    m_CmdGenerate = ui::button(this, tr("生成(&G)"), "CmdGenerate");
    // Placed on the password row, in column 3, before the next addRow uses that row and moves on.
    grid->addWidget(m_CmdGenerate, row, 3);
    addRow(caption(tr("密码:"), "lblAccountPassword", m_TxtAccountPassword), m_TxtAccountPassword,
           m_lblOther4);
    auto *strength = new QHBoxLayout;
    strength->addWidget(makeLabel(tr("密码强度:"), QStringLiteral("lblPassStrength"), this));
    strength->addWidget(m_meter);
    strength->addStretch();
    // The strength row sits under the password box in column 1 and moves the row count on by
    // itself, as it has no caption.
    grid->addLayout(strength, row++, 1);
    addRow(caption(tr("注册日期:"), "lblRegDate", m_TxtRegDate), m_TxtRegDate, m_lblNowData);
    addRow(caption(tr("网址:"), "lblURL", m_TxtURL), m_TxtURL, m_lblOpenURL);
    addRow(caption(tr("备注:"), "lblRemarks", m_TxtRemarks), m_TxtRemarks, nullptr);
    grid->setColumnMinimumWidth(1, 280);

    m_CmdSave = ui::button(this, tr("保存(&S)"), "CmdSave", true);
    m_CmdEdit = ui::button(this, tr("修改(&E)"), "CmdEdit");
    m_CmdCancel = ui::button(this, tr("取消(&C)"), "CmdCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_CmdEdit);
    buttons->addWidget(m_CmdSave);
    buttons->addWidget(m_CmdCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The window takes its size from the layout, so it follows labels and buttons that load shows
    // or hides.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    QWidget::setTabOrder(m_CbAccountType, m_TxtAccountName);
    QWidget::setTabOrder(m_TxtAccountName, m_TxtAccountID);
    QWidget::setTabOrder(m_TxtAccountID, m_TxtAccountPassword);
    QWidget::setTabOrder(m_TxtAccountPassword, m_CmdGenerate);
    QWidget::setTabOrder(m_CmdGenerate, m_TxtRegDate);
    // The link labels are in the tab chain because makeLink gave them TabFocus. Space then
    // triggers them through eventFilter.
    QWidget::setTabOrder(m_TxtRegDate, m_lblNowData);
    QWidget::setTabOrder(m_lblNowData, m_TxtURL);
    QWidget::setTabOrder(m_TxtURL, m_lblOpenURL);
    QWidget::setTabOrder(m_lblOpenURL, m_TxtRemarks);
    QWidget::setTabOrder(m_TxtRemarks, m_CmdEdit);
    QWidget::setTabOrder(m_CmdEdit, m_CmdSave);
    QWidget::setTabOrder(m_CmdSave, m_CmdCancel);

    connect(m_CmdSave, &QPushButton::clicked, this, &FrmData::CmdSave_Click);
    connect(m_CmdCancel, &QPushButton::clicked, this, &FrmData::CmdCancel_Click);
    connect(m_CmdEdit, &QPushButton::clicked, this, &FrmData::CmdEdit_Click);
    connect(m_CmdGenerate, &QPushButton::clicked, this, &FrmData::CmdGenerate_Click);

    m_TxtRegDate->setToolTip(tr("点击旁边Now插入当前日期"));
    SkinWindow(this);
    // Runs last, once every widget it fills and hides exists.
    load();
}

void FrmData::load() {
    // Cleared first because CmdEdit_Click runs load again; without it the categories would be
    // listed twice.
    m_CbAccountType->clear();
    for (const Category &category : m_vault.categories(m_session).list())
        m_CbAccountType->addItem(category.TypeName);
    m_lblOpenURL->hide();
    m_CmdEdit->hide();

    if (m_mode == Mode::Add) {
        setWindowTitle(tr("添加资料"));
        // Dropping the selection and then setting the edit text shows the exact name, even one not
        // in the list.
        m_CbAccountType->setCurrentIndex(-1);
        m_CbAccountType->setEditText(m_category);
        return;
    }
    setWindowTitle(tr("修改资料"));
    const std::optional<Record> record = m_vault.records(m_session).get(m_recordId);
    // When no record comes back, the fields keep what they already held.
    if (record) {
        m_CbAccountType->setCurrentIndex(-1);
        m_CbAccountType->setEditText(record->TypeName);
        m_TxtAccountName->setText(record->AccountName);
        m_TxtAccountID->setText(record->AccountID);
        try {
            m_TxtAccountPassword->setText(m_session.decryptPassword(
                record->AccountPassword, record->recordId, record->nonce));
        } catch (const std::exception &) {
            // A password that cannot be decrypted leaves the box empty. Saving in Edit then asks
            // for a password, because CmdSave_Click refuses an empty one.
            m_TxtAccountPassword->clear();
        }
        m_TxtRegDate->setText(record->RegDate);
        m_TxtURL->setText(record->URL);
        m_TxtRemarks->setPlainText(record->Remarks);
    }
    const bool look = m_mode == Mode::Look;
    m_CmdSave->setEnabled(!look);
    m_CbAccountType->setEnabled(!look); // a combo box cannot be read-only; the text stays legible
    for (QLineEdit *edit :
         {m_TxtAccountName, m_TxtAccountID, m_TxtAccountPassword, m_TxtRegDate, m_TxtURL})
        edit->setReadOnly(look);
    m_TxtRemarks->setReadOnly(look);
    m_CmdGenerate->setVisible(!look);
    // Reset on every load, so switching from Look with the password shown hides it again in Edit.
    m_TxtAccountPassword->setEchoMode(QLineEdit::Password);
    if (look) {
        setWindowTitle(tr("查看资料"));
        m_TxtAccountPassword->setToolTip(tr("点击旁边星号显示密码"));
        // Green marks the star as clickable in Look. CmdEdit_Click turns it back to red.
        m_lblOther4->setStyleSheet(QStringLiteral("color: %1;").arg(kGreen.name()));
        m_lblOther4->setCursor(Qt::PointingHandCursor);
        m_lblOther4->setFocusPolicy(Qt::TabFocus);
        m_TxtRegDate->setToolTip(QString());
        m_lblNowData->hide();
        m_lblOpenURL->show();
        m_CmdEdit->show();
        // Disabled when there is no address. eventFilter then ignores clicks and Space on it.
        m_lblOpenURL->setEnabled(!m_TxtURL->text().isEmpty());
        m_CmdCancel->setFocus();
    }
}

void FrmData::CmdGenerate_Click() {
    UserSettings settings;
    bool read = true;
    try {
        settings = m_vault.users().settings(m_session);
    } catch (const std::exception &) {
        read = false; // the defaults, and nothing written over the settings not read
    }
    FrmGenerate generator(GeneratorOptions::fromText(settings.GeneratorOptions), this);
    if (generator.exec() != QDialog::Accepted)
        return;
    m_TxtAccountPassword->setText(generator.password());
    m_TxtAccountPassword->setFocus();
    const QString chosen = generator.options().toText();
    // Written only when the choice changed and the settings were read. A failed read never
    // overwrites stored settings with defaults.
    if (!read || chosen == settings.GeneratorOptions)
        return;
    settings.GeneratorOptions = chosen;
    try {
        m_vault.users().saveSettings(m_session, settings);
    } catch (const std::exception &) {
        // Not kept: the next time starts from the earlier choice.
    }
}

void FrmData::CmdEdit_Click() {
    // These Look-only cues are undone here, because load sets them only in Look and never clears
    // them.
    m_TxtAccountPassword->setToolTip(QString());
    m_lblOther4->unsetCursor();
    m_lblOther4->setFocusPolicy(Qt::NoFocus);
    m_lblOther4->setStyleSheet(QStringLiteral("color: %1;").arg(kRed.name()));
    m_TxtRegDate->setToolTip(tr("点击旁边Now插入当前日期"));
    m_lblNowData->show();
    m_mode = Mode::Edit;
    m_categoriesChanged = false;
    load();
    m_TxtAccountName->setFocus();
}

void FrmData::setPasswordShown(bool shown) {
    // Red while the password is visible and green while it is hidden, matching the tooltip text
    // set below.
    m_lblOther4->setStyleSheet(QStringLiteral("color: %1;").arg((shown ? kRed : kGreen).name()));
    m_lblOther4->setProperty("shown", shown);
    m_TxtAccountPassword->setToolTip(shown ? tr("点击旁边星号隐藏密码")
                                           : tr("点击旁边星号显示密码"));
    m_TxtAccountPassword->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
}

void FrmData::lblOther4_Click() {
    // Outside Look the star is only a required-field mark, so clicks do nothing.
    if (m_mode != Mode::Look)
        return;
    setPasswordShown(m_TxtAccountPassword->echoMode() == QLineEdit::Password);
}

void FrmData::lblNowData_Click() {
    m_TxtRegDate->setText(storedDate(m_services.clock.today()));
}

void FrmData::lblOpenURL_Click() {
    if (!m_TxtURL->text().isEmpty())
        ui::openWebAddress(m_services, this, m_TxtURL->text());
}

void FrmData::CmdCancel_Click() {
    reject();
}

void FrmData::warn(const QString &text, QWidget *focus) {
    m_services.messages.info(this, text);
    if (focus)
        focus->setFocus();
}

void FrmData::CmdSave_Click() {
    if (m_mode == Mode::Look)
        return;
    const QString typeName = m_CbAccountType->currentText();
    // Each failed check shows a message and moves focus to the field at fault; nothing is saved.
    if (typeName.isEmpty())
        return warn(tr("请输入或选择帐号分类!"), m_CbAccountType);
    if (m_TxtAccountName->text().isEmpty())
        return warn(tr("请输入帐号名称!"), m_TxtAccountName);
    if (m_TxtAccountID->text().isEmpty() || m_TxtAccountPassword->text().isEmpty())
        return warn(tr("请输入用户名或密码!"),
                    m_TxtAccountID->text().isEmpty() ? m_TxtAccountID : m_TxtAccountPassword);
    QString regDate;
    // An empty date is allowed and saved as empty. Otherwise the typed date is parsed and stored
    // in the form storedDate gives.
    if (!m_TxtRegDate->text().isEmpty()) {
        const std::optional<QDate> date = parseUserDate(m_TxtRegDate->text());
        if (!date)
            return warn(tr("注册日期格式错误,请重新输入!"), m_TxtRegDate);
        regDate = storedDate(*date);
    }
    // The prefilled prefix on its own counts as no address. The box is cleared before saving, even
    // if the save then fails.
    if (m_TxtURL->text() == QLatin1String("http://"))
        m_TxtURL->clear();

    try {
        // Exact and case-sensitive, like CategoryStore, so a name differing only in case becomes a
        // new category.
        if (m_CbAccountType->findText(typeName, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
            // Created before the duplicate test, as a category typed here is kept either way;
            // the list learns it too, so a second save does not create it again.
            m_vault.categories(m_session).add({typeName, 11});
            m_CbAccountType->addItem(typeName);
            m_categoriesChanged = true;
        }
        RecordStore records = m_vault.records(m_session);
        // In Edit the record's own id is excluded, so saving it with an unchanged key is not a
        // duplicate. Add passes 0.
        const qint64 except = m_mode == Mode::Edit ? m_recordId : 0;
        if (records.keyTaken(typeName, m_TxtAccountName->text(), m_TxtAccountID->text(), except))
            return warn(tr("该帐号已存在,请重新输入!"), m_CbAccountType);
        const RecordInput input{typeName,
                                m_TxtAccountName->text(),
                                m_TxtAccountID->text(),
                                m_TxtAccountPassword->text(),
                                regDate,
                                m_TxtURL->text(),
                                m_TxtRemarks->toPlainText()};
        if (m_mode == Mode::Add) {
            m_savedId = records.add(input);
        } else {
            records.update(m_recordId, input);
            m_savedId = m_recordId;
        }
    } catch (const std::exception &error) {
        m_services.messages.show(this, MessageService::Icon::Critical, tr("提示"),
                                 tr("保存失败,数据没有改动.") + QLatin1Char('\n') +
                                     QString::fromUtf8(error.what()),
                                 false);
        return;
    }
    accept();
}

bool FrmData::eventFilter(QObject *watched, QEvent *event) {
    // A mouse release or Space counts as activating a link label.
    const bool click = event->type() == QEvent::MouseButtonRelease;
    const bool key = event->type() == QEvent::KeyPress &&
                     static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
    if (click || key) {
        if (watched == m_lblNowData) {
            lblNowData_Click();
            return true;
        }
        if (watched == m_lblOpenURL && m_lblOpenURL->isEnabled()) {
            lblOpenURL_Click();
            return true;
        }
        // Consumed in every mode; lblOther4_Click itself ignores it outside Look.
        if (watched == m_lblOther4) {
            lblOther4_Click();
            return true;
        }
    }
    // In Look, a double click on the password copies it for the user's ClipboardSeconds, or the
    // default when settings cannot be read.
    if (watched == m_TxtAccountPassword && event->type() == QEvent::MouseButtonDblClick &&
        m_mode == Mode::Look) {
        int seconds = UserSettings().ClipboardSeconds;
        try {
            seconds = m_vault.users().settings(m_session).ClipboardSeconds;
        } catch (const std::exception &) {
            // the default then
        }
        m_services.clipboard.copySecret(m_TxtAccountPassword->text(), seconds);
        m_services.messages.info(this, tr("密码已复制到系统剪贴板!"));
        return true;
    }
    // Every other event goes on to the normal handling.
    return QDialog::eventFilter(watched, event);
}
