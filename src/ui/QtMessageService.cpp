/*
 * Shows a modal QMessageBox with the given title, plain text and icon, offering either Yes and No
 * or a single OK.
 */
#include "ui/QtMessageService.h"

#include <QMessageBox>
#include <QPushButton>

MessageService::Answer QtMessageService::show(QObject *parent, Icon icon, const QString &title,
                                              const QString &text, bool yesNo) {
    // qobject_cast gives null for a parent that is not a widget, and the box then has no parent
    // window.
    QMessageBox box(qobject_cast<QWidget *>(parent));
    box.setWindowTitle(title);
    // Record names, addresses and file names are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (yesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Enter answers Yes and Escape answers No, so closing the box counts as No.
        box.setEscapeButton(QMessageBox::No);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
    }
    const int result = box.exec();
    // An OK box answers Ok however it was closed; a yes/no box answers Yes only for the Yes
    // button.
    if (!yesNo)
        return Answer::Ok;
    return result == QMessageBox::Yes ? Answer::Yes : Answer::No;
}
