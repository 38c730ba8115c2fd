/*
 * The summary report windows, built on TFrmRptModal: each one picks its report kind and object
 * name, and openRow answers a double click or Enter on a row. Two of them open a modal detail
 * window for the row's ID over the last run's period. The other two open the row's document from
 * its LX and ID fields. TFrmRptSzMx also fills a category box on its first show and turns the
 * box's text into the request's category.
 */
#include "client/reports/rpt/SummaryReports.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Reports.h"
#include "client/reports/rpt/DetailReports.h"
#include "client/reports/rpt/DrillDown.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace lm::client {

namespace {

// The value of the named field in the table's current record.
QVariant current(ClientDataSet &table, const char *field)
{
    return table.fieldByName(QString::fromLatin1(field))->value();
}

// The first item of the category box; addFilter treats it like an empty text, meaning every
// category.
const QString AllCategories = QStringLiteral("所有");

} // namespace

TFrmRptXjyhHZ::TFrmRptXjyhHZ(QWidget *parent)
    : TFrmRptModal(reports::ReportKind::CashLedger, parent)
{
    setObjectName(QStringLiteral("FrmRptXjyhHZ"));
}

void TFrmRptXjyhHZ::openRow()
{
    // lastRun is used instead of the date fields, so the detail covers the period the shown rows
    // came from even if the dates were edited since.
    TfrmBbXjyhMx detail(current(*table(), "ID").toLongLong(), lastRun().from, lastRun().to, this);
    detail.exec();
}

TFrmRptSzLsz::TFrmRptSzLsz(QWidget *parent)
    : TFrmRptModal(reports::ReportKind::CashJournal, parent)
{
    setObjectName(QStringLiteral("FrmRptSzLsz"));
}

void TFrmRptSzLsz::openRow()
{
    OpenBillByType(current(*table(), "LX"), current(*table(), "ID"), this);
}

TFrmRptSzHZ::TFrmRptSzHZ(QWidget *parent)
    : TFrmRptModal(reports::ReportKind::IncomeExpenseSummary, parent)
{
    setObjectName(QStringLiteral("FrmRptSzHZ"));
}

void TFrmRptSzHZ::openRow()
{
    TfrmBbSzMx detail(current(*table(), "ID").toLongLong(), lastRun().from, lastRun().to, this);
    detail.exec();
}

TFrmRptSzMx::TFrmRptSzMx(QWidget *parent)
    : TFrmRptModal(reports::ReportKind::IncomeExpenseLines, parent)
    , m_category(new QComboBox(this))
{
    setObjectName(QStringLiteral("FrmRptSzMx"));
    m_category->setObjectName(QStringLiteral("cbbSzlb"));
    m_category->setEditable(true);
    m_category->setMinimumWidth(160);
    filterLayout()->addWidget(new QLabel(QStringLiteral("收支类别："), this));
    filterLayout()->addWidget(m_category);
}

void TFrmRptSzMx::formShow()
{
    // This is checked before the base formShow runs. The box is empty only before its first fill,
    // so later shows keep the names and the user's choice.
    const bool first = m_category->count() == 0;
    TFrmRptModal::formShow();
    if (!first)
        return;
    QStringList names{AllCategories};
    PooledDataSet query(Data());
    query->setCommandText(sql::incomeExpenseCategoryNames());
    query->open();
    for (query->first(); !query->eof(); query->next())
        names << query->field(0)->asString();
    m_category->addItems(names);
    m_category->setCurrentText(AllCategories);
}

void TFrmRptSzMx::addFilter(reports::ReportRequest &request)
{
    const QString name = m_category->currentText();
    // Returning here leaves category at 0, which the request reads as every category.
    if (name.isEmpty() || name == AllCategories)
        return;
    request.category = reports::categoryByName(Data(), name);
    // A name that is no category would otherwise list every category.
    if (request.category <= 0)
        throw DataError(QStringLiteral("没有这个收支类别：%1").arg(name));
}

void TFrmRptSzMx::openRow()
{
    OpenBillByType(current(*table(), "LX"), current(*table(), "ZBID"), this);
}

} // namespace lm::client
