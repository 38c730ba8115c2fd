#pragma once

#include "client/basedata/framework/DataSetView.h"
#include "client/basedata/framework/GuardedDelete.h"
#include "platform/widgets/Form.h"

#include <QPointer>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lm {
class ClientDataSet;
class DataSource;
namespace widgets {
class DbGrid;
}
} // namespace lm

namespace lm::client {

class TfrmComEdit;

// The common picker: filter boxes, a grid over a dataset of the data module, and the chosen
// row written into the caller's TargetDataSet (TargetFields from SourceFields, ";"-separated;
// without TargetFields every target data field named like a picker field). A filter box is
// tied to a field by its tool tip: "BH" filters BH by prefix, "%MC" filters MC by substring;
// the typed text reaches the kind's query quoted. A kind sets the grid's data source, builds
// its query in OpenData from FilterText, and may give an edit window in LoadEditForm.
// "删除(&D)" is offered only by a kind that gives its catalogue's guarded delete
// (setGuardedDelete): the same check and conditional delete as the catalogue window.
// The picker gives the grid's dataset back as it found it: closed, with its query, order and
// filter of before.
class TfrmComHelp : public widgets::Form
{
    Q_OBJECT

public:
    explicit TfrmComHelp(QWidget *parent = nullptr);
    ~TfrmComHelp() override;

    QPointer<TfrmComEdit> EditWindow;
    ClientDataSet *PickerDataSet = nullptr;
    ClientDataSet *TargetDataSet = nullptr;
    QString TargetFields;
    QString SourceFields;
    QString FilterText;

    widgets::DbGrid *grid() const { return m_grid; }
    QLineEdit *codeFilter() const { return m_code; }
    QLineEdit *nameFilter() const { return m_name; }
    QLabel *codeLabel() const { return m_codeLabel; }
    QLabel *nameLabel() const { return m_nameLabel; }
    QPushButton *btnFind, *btnOk, *btnCancel, *btnNew, *btnModify, *btnDel;

    // The virtual operations, in their slot order.
    virtual void OpenDataSet();
    virtual void OpenData() = 0;
    virtual void SetParam() {}
    virtual void btnDelClick();
    virtual void FormShow();
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual void SetFilter();
    virtual bool SetFilter_KeyDown(QKeyEvent *event);
    virtual QString GetFilter() { return {}; }
    virtual void btnOkClick();
    virtual void dsAfterOpen();
    virtual void dsAfterScroll() {}
    virtual void btnNewClick();
    virtual void btnModifyClick();
    virtual void LoadEditForm(const QString &mode);
    virtual void DBGrid1DblClick();

protected:
    void setPickerSource(DataSource *source);
    // Offers "删除(&D)": the listed row is deleted as GuardedDelete{referenceCode, statement}
    // deletes it, by its ID, and the list is read again.
    void setGuardedDelete(const QString &referenceCode, const sql::Statement<qint64> &statement);
    QList<QLineEdit *> filterBoxes() const;
    // Writes the current row into the target's row (which must be editing or inserting), as
    // "选中退出" does; true when a target field changed.
    bool writeChoiceToTarget();
    // Where a kind adds its own controls: the row of the filter boxes and "查找", the row that
    // holds the grid (a panel put first shows left of it) and the column under the grid.
    QHBoxLayout *filterRow() const { return m_filterRow; }
    QHBoxLayout *bodyRow() const { return m_bodyRow; }
    QBoxLayout *gridColumn() const { return m_gridColumn; }

    bool formKeyPress(QKeyEvent *event) override;
    void formShow() override;
    void formClose(int result) override;

private:
    widgets::DbGrid *m_grid;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QLabel *m_codeLabel;
    QLabel *m_nameLabel;
    QHBoxLayout *m_filterRow;
    QHBoxLayout *m_bodyRow;
    QBoxLayout *m_gridColumn;
    // The grid's dataset as the picker found it.
    ClientDataSet *m_lent = nullptr;
    QString m_lentQuery;
    DataSetView m_lentView;
    GuardedDelete m_guardedDelete;
    bool m_wasOpen = false;
    bool m_shown = false;
};

// "选择收支类别": income and expense categories. The caption chooses the kind:
// "选择收支类别 - 支出类" expenses, "选择收支类别" all, any other caption income.
class TfrmSrzclbHelp : public TfrmComHelp
{
    Q_OBJECT

public:
    explicit TfrmSrzclbHelp(QWidget *parent = nullptr);

    void SetParam() override;
    void OpenData() override;
};

} // namespace lm::client
