#pragma once

#include "client/reports/rpt/ReportBook.h"
#include "platform/dataset/DataSetEvents.h"
#include "platform/widgets/Form.h"

#include <QList>
#include <QPair>

class QAction;
class QGridLayout;
class QLabel;
class QToolBar;

namespace lm {
class ClientDataSet;
namespace widgets {
class DbGrid;
}
} // namespace lm

namespace lm::client {

// "明细": the base of the detail reports, opened modally from a summary for one account or
// category and one period. A spaced-out title, a header panel of labelled values (the
// period, the subclass's values and totals), the grid of one dataset of the report data
// module with sum footers, and a toolbar of which only "打印" and "返回" show; the other
// commands answer their keys. While shown the window owns the dataset's hooks; on close it
// gives them back and closes the dataset.
class TfrmComMx : public widgets::Form
{
    Q_OBJECT

public:
    TfrmComMx(reports::ReportKind kind, const reports::ReportRequest &request, QWidget *parent = nullptr);
    ~TfrmComMx() override;

    QLabel *titleLabel() const { return m_title; }
    widgets::DbGrid *grid() const { return m_grid; }
    ClientDataSet *dataSet() const { return m_dataSet; }
    const reports::ReportRequest &reportRequest() const { return m_request; }
    // The value label of a header entry, by its object name; nullptr when there is none.
    QLabel *headerValue(const QString &name) const;

    // Reads the rows again: the report's query, close, reopen on the first row, totals,
    // buttons.
    virtual void IniRecord();
    // "查看单据(&E)": the current row's document, read-only.
    void aViewBillExecute();
    void aPrintExecute();
    // "打印预览(&V)": the print layouts of this window's grid ("资料打印"). Shown only when
    // the system settings switch report layouts on.
    void aPreviewExecute();

    // "查找(&F)": conditions chosen in the filter dialog become the server's filter of this
    // window's dataset, and the rows are read again. "全部(&L)": the filter is cleared and the
    // rows are read again. A filter set here is cleared when the window closes, and so is a
    // sort chosen by a click on a column title.
    void aSearchExecute();
    void aAllExecute();

    QAction *aPrint, *aReturn, *aExit, *aCalendar, *aCalculator, *aViewBill, *aPreview, *aSearch, *aAll;

protected:
    // A labelled value of the header panel (the value label is named `name`).
    QLabel *addHeaderValue(const QString &caption, const QString &name);
    // A labelled value showing the sum of a field over the rows, after each IniRecord.
    QLabel *addTotal(const QString &caption, const QString &name, const QString &field);
    // The subclass's header values, before the rows are read.
    virtual void showHeader() {}
    // The row field holding the ID of the document a row comes from.
    QString BillIdField = QStringLiteral("ID");
    // Columns the filter dialog does not offer: values worked out here, which the server's
    // rows do not hold.
    QStringList FieldsNotSearched;
    // Whether the server's filter leaves rows of the report out.
    bool isFiltered() const { return m_filtered; }

    void formShow() override;
    bool formKeyPress(QKeyEvent *event) override;
    void formClose(int result) override;

private:
    QAction *action(const QString &name, const QString &text, const QKeySequence &key, void (TfrmComMx::*slot)());
    void computeTotals();
    void SetButton();
    // Sets the server's filter of the dataset (empty text: none), then reads the rows again.
    void setServerFilter(const QString &filter);
    void filterRows(const QString &filter);

    reports::ReportKind m_kind;
    reports::ReportRequest m_request;
    QLabel *m_title;
    QLabel *m_period;
    QGridLayout *m_header;
    int m_headerCount = 0;
    QToolBar *m_toolbar;
    widgets::DbGrid *m_grid;
    ClientDataSet *m_dataSet;
    DataSetEvents m_savedHooks;
    QList<QPair<QLabel *, QString>> m_totals;
    bool m_shown = false;
    bool m_filtered = false;
};

// The title of a detail window: its caption with two blanks after every two GBK bytes, so
// each Chinese character stands apart ("现  金  银  行"), trimmed.
QString spacedTitle(const QString &caption);

} // namespace lm::client
