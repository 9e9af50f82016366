/*
 * Shows what an import plan would do before anything is written. Labels give the file name with
 * its format, the counts of new, present and refused entries, and the categories to be made. A
 * list holds every present and refused entry with its place, name and reason. The dialog only
 * reads the plan: the caller takes acceptance through the Import button as leave to write, and
 * rejection writes nothing.
 */
#include "maintenance/FrmImport.h"

#include "exchange/Import.h"
#include "skin/MSkinner.h"
#include "ui/Artwork.h"
#include "ui/DialogButtons.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

FrmImport::FrmImport(const exchange::ImportPlan &plan, const QString &fileName, QWidget *parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FrmImport"));
    setWindowTitle(tr("导入数据"));
    setWindowIcon(artwork::appIcon());
    setModal(true);
    const auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        // Plain text keeps names and reasons that come from the imported file from being read as
        // rich text when they happen to look like markup.
        l->setTextFormat(Qt::PlainText);
        return l;
    };
    QLabel *lblFile =
        label(tr("文件: %1 (%2)").arg(fileName, exchange::formatName(plan.format)), "lblFile");
    QLabel *lblNew = label(tr("新记录: %1 条").arg(plan.records.size()), "lblNew");
    QLabel *lblPresent = label(tr("已存在: %1 条").arg(plan.present.size()), "lblPresent");
    QLabel *lblRefused = label(tr("不能导入: %1 条").arg(plan.refused.size()), "lblRefused");
    QLabel *lblCategories =
        label(plan.newCategories.isEmpty()
                  ? tr("不需要新建分类。")
                  : tr("将新建分类: %1").arg(plan.newCategories.join(QStringLiteral(", "))),
              "lblCategories");
    lblCategories->setWordWrap(true);

    auto *LstDetails = new QTreeWidget(this);
    LstDetails->setObjectName(QStringLiteral("LstDetails"));
    LstDetails->setAccessibleName(tr("不导入的条目"));
    LstDetails->setRootIsDecorated(false);
    LstDetails->setHeaderLabels({tr("位置"), tr("帐号名称"), tr("原因")});
    // Entries already present come first, then refused ones, each list in its own order; both
    // share the same three columns.
    for (const auto *list : {&plan.present, &plan.refused})
        for (const exchange::Refused &r : *list)
            LstDetails->addTopLevelItem(new QTreeWidgetItem({r.where, r.name, r.reason}));
    LstDetails->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    LstDetails->setMinimumSize(480, 180);
    QLabel *lblDetails = label(tr("不导入的条目(&L):"), "lblDetails");
    lblDetails->setBuddy(LstDetails);

    QPushButton *CmdImport = ui::button(this, tr("导入(&I)"), "CmdImport", true);
    QPushButton *CmdCancel = ui::button(this, tr("取消(&C)"), "CmdCancel");
    // With no new record there is nothing to write, so the Import button is disabled and the focus
    // goes to Cancel instead.
    CmdImport->setEnabled(!plan.records.empty());
    connect(CmdImport, &QPushButton::clicked, this, &QDialog::accept);
    connect(CmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    for (QLabel *l : {lblFile, lblNew, lblPresent, lblRefused, lblCategories})
        layout->addWidget(l);
    layout->addWidget(lblDetails);
    layout->addWidget(LstDetails);
    layout->addLayout(ui::buttonRow({CmdImport, CmdCancel}));
    (plan.records.empty() ? CmdCancel : CmdImport)->setFocus();
    SkinWindow(this);
}
