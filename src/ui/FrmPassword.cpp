/*
 * Builds a modal password prompt. A label's mnemonic focuses the password box, OK and Cancel are
 * bound to accept and reject, the layout is fixed to its content size, and the window skin is
 * applied last.
 */
#include "ui/FrmPassword.h"

#include "skin/MSkinner.h"
#include "ui/Artwork.h"
#include "ui/DialogButtons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace ui {

FrmPassword::FrmPassword(const QString &title, const QString &prompt, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FrmPassword"));
    setWindowTitle(title);
    setWindowIcon(artwork::appIcon());
    setModal(true);
    auto *lblPassword = new QLabel(prompt, this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    m_TxtPassword = lineEdit(this, "TxtPassword", Echo::Password);
    lblPassword->setBuddy(m_TxtPassword);
    // Read out without the mnemonic's marker: "请再次输入登录密码(&P):" is "请再次输入登录密码:".
    QString spoken = prompt;
    // First drops every "(&x)" group, then any lone '&', so "Pass&word:" is read as "Password:".
    spoken.remove(QRegularExpression(QStringLiteral("\\(&.\\)"))).remove(QLatin1Char('&'));
    m_TxtPassword->setAccessibleName(spoken);
    QPushButton *CmdOk = button(this, tr("确定(&O)"), "CmdOk", true);
    QPushButton *CmdCancel = button(this, tr("取消(&C)"), "CmdCancel");
    connect(CmdOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblPassword);
    layout->addWidget(m_TxtPassword);
    layout->addLayout(buttonRow({CmdOk, CmdCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Focus starts in the password box, so typing goes there at once.
    m_TxtPassword->setFocus();
    SkinWindow(this);
}

QString FrmPassword::takePassword() {
    const QString password = m_TxtPassword->text();
    // Emptying the box leaves the returned string as the only copy of the text.
    m_TxtPassword->clear();
    return password;
}

} // namespace ui
