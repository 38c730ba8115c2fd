#pragma once

#include "platform/widgets/Form.h"

#include <QList>
#include <QPair>

class QPushButton;

namespace lm {
class ClientDataSet;
namespace widgets {
class DbGrid;
}
} // namespace lm

namespace lm::client {

// "格式": the column settings of a document window (rows of TableColumns with TableName = the
// window's FObjectName). Without settings it starts with one row per grid column (its title,
// current width, shown). The grid edits 宽度 and 显示 (是/否); 表格列名称 is read-only.
// 确定(&O) saves; 恢复(&A) drops the settings, back to the window's own columns. Either takes
// effect the next time a document window opens.
class TfrmTableColumnsEdit : public widgets::Form
{
    Q_OBJECT

public:
    // columns: the window's grid columns as (title, width).
    TfrmTableColumnsEdit(const QString &objectName, const QList<QPair<QString, int>> &columns, QWidget *parent = nullptr);
    ~TfrmTableColumnsEdit() override;

    widgets::DbGrid *grid() const { return m_grid; }
    QPushButton *btnOk, *btnRestore, *btnCancel;

    void okClick();
    void restoreClick();

protected:
    void formShow() override;
    void formClose(int result) override;

private:
    QString m_objectName;
    QList<QPair<QString, int>> m_columns;
    ClientDataSet *m_settings = nullptr;
    widgets::DbGrid *m_grid;
};

// Opens the column settings of a document window modally.
void editTableColumns(QWidget *parent, const QString &objectName, const QList<QPair<QString, int>> &columns);

} // namespace lm::client
