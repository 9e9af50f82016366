#pragma once

#include <QDialog>

namespace exchange {
struct ImportPlan;
}

// What an import would do, shown before anything is written: the file's format, how many of its
// entries are new, already there or refused, each of the latter with its reason, and the
// categories it would make. "导入" writes; "取消" writes nothing.
class FrmImport : public QDialog {
    Q_OBJECT
public:
    FrmImport(const exchange::ImportPlan &plan, const QString &fileName, QWidget *parent = nullptr);
};
