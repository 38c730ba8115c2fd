#pragma once

#include "client/reports/rpt/ReportBook.h"
#include "platform/widgets/Form.h"

class QAction;
class QHBoxLayout;
class QToolBar;

namespace lm {
class ClientDataSet;
class DataSource;
namespace widgets {
class DateEdit;
class DbGrid;
} // namespace widgets
} // namespace lm

namespace lm::client {

// "报表模板": the base of the summary reports. A toolbar ("统计", "打印", "导出Excel", "退出"),
// the period ("日期：" from "至" to) with room for a subclass's filter fields, and a read-only
// grid with sum footers under the amount columns over an in-memory table that takes every
// row of the report's query when "统计" is pressed; column titles dragged into the panel
// above the grid group its rows. A subclass names its report, adds its
// filter to the request and says what a double click on a row opens.
class TFrmRptModal : public widgets::Form
{
    Q_OBJECT

public:
    TFrmRptModal(reports::ReportKind kind, QWidget *parent = nullptr);
    ~TFrmRptModal() override;

    // The select the last "统计" ran.
    QString ReportText;

    reports::ReportKind kind() const { return m_kind; }
    widgets::DateEdit *dateFrom() const { return m_from; }
    widgets::DateEdit *dateTo() const { return m_to; }
    widgets::DbGrid *grid() const { return m_grid; }
    // The in-memory table the grid shows.
    ClientDataSet *table() const { return m_table; }

    // The period and audit levels of the window, with the subclass's filter. A period that
    // starts after it ends is refused (DataError).
    reports::ReportRequest request();
    // What the last "统计" ran: the rows the grid shows, whatever the fields hold now.
    const reports::ReportRequest &lastRun() const { return m_lastRun; }

    // "统计": runs the report; the grid keeps its rows when the query fails.
    void aTotalExecute();
    void aPrintExecute();
    void aExportExecute();

    QAction *aTotal, *aPrint, *aExport, *aExit;

protected:
    // Where a subclass puts its filter fields, after the period.
    QHBoxLayout *filterLayout() const { return m_filterLayout; }
    // Adds the subclass's filter to the request.
    virtual void addFilter(reports::ReportRequest &request) { Q_UNUSED(request) }
    // A double click on the current row.
    virtual void openRow() {}

    void formShow() override;
    bool formKeyPress(QKeyEvent *event) override;

private:
    QAction *action(const QString &name, const QString &text, void (TFrmRptModal::*slot)());

    reports::ReportKind m_kind;
    QToolBar *m_toolbar;
    widgets::DateEdit *m_from;
    widgets::DateEdit *m_to;
    QHBoxLayout *m_filterLayout;
    widgets::DbGrid *m_grid;
    ClientDataSet *m_table;
    DataSource *m_source;
    reports::ReportRequest m_lastRun;
    bool m_shown = false;
};

} // namespace lm::client
