#pragma once

#include "platform/dataset/DataSetTypes.h"

#include <QDate>
#include <QList>
#include <QString>

namespace lm {
class ClientDataSet;
namespace remote {
class DataService;
}
} // namespace lm

namespace lm::client {
class TData;
} // namespace lm::client

// The cash and bank reports and the income and expense reports as the windows and the
// command-line program lmreport share them: which columns each shows, the query that fills
// it, the balances of an account's detail. Nothing here shows anything.
namespace lm::client::reports {

enum class ReportKind {
    CashLedger,           // 现金银行总帐
    CashJournal,          // 现金银行明细帐, every account
    IncomeExpenseSummary, // 费用开支及其它收入汇总表
    IncomeExpenseLines,   // 费用开支及其它收入明细表, one category or all
    MoneyAccountDetail,   // 现金银行明细帐 of one account, with running balance
    CategoryDetail,       // 费用开支及其它收入明细表 of one category
};

// What a report needs besides its period.
enum class ReportFilter { None, MoneyAccount, Category, OptionalCategory };

// A column as the report's grid shows it. A calculated column has no column in the query
// and shows nothing.
struct ReportColumn
{
    QString field;
    QString title;
    FieldType type = FieldType::Unknown;
    FieldKind kind = FieldKind::Data;
};

struct ReportInfo
{
    ReportKind kind;
    QString name;       // lmreport's name for it
    QString caption;    // the window's caption
    ReportFilter filter;
    QList<ReportColumn> columns;
    QString detailDataSet; // the report data module's dataset of a detail; empty for a summary
};

// Every report, summaries first.
const QList<ReportInfo> &reportBook();
const ReportInfo &reportInfo(ReportKind kind);
// By lmreport's name; nullptr when there is no such report.
const ReportInfo *findReport(const QString &name);

struct ReportRequest
{
    QDate from;
    QDate to;
    qint64 moneyAccount = 0; // the account of MoneyAccountDetail
    qint64 category = 0;     // the category of CategoryDetail; of IncomeExpenseLines, 0 for all
    int auditLevels = 1;     // the company's number of audit levels: "audited" is uFlag equal to it
};

// The display format of an amount ("#,0.00") or quantity ("#,0.###") field, by its name;
// empty for other fields.
QString reportDisplayFormat(const QString &fieldName);

// Gives the table the report's columns as its fields (titles, types and display formats).
void defineReportColumns(ClientDataSet &table, const ReportInfo &report);

// The query of a report.
QString reportText(ReportKind kind, const ReportRequest &request);
// Runs a summary report's query through the data module's free provider pQryPub and loads
// every row into the in-memory table (its fields defined by defineReportColumns). A failing
// query throws the server's error and leaves the table's rows as they were.
void loadSummary(remote::DataService &service, ClientDataSet &table, const QString &reportText);

// The sum of a field over every row, each value first rounded to 2 decimals, as the totals
// of the detail windows add up.
double fieldTotal(ClientDataSet &dataSet, const QString &fieldName);

// ---- The detail of one money account

struct MoneyAccount
{
    QString name;           // MC
    QString bankAccount;    // YHZH
    double openingAmount = 0; // QCJE, as entered with the account
};

MoneyAccount readMoneyAccount(TData &data, qint64 account);
// The balance at the start of `from`: the account's opening amount and every movement before.
double openingBalance(TData &data, const MoneyAccount &account, qint64 accountId, const QDate &from, int auditLevels);
// Writes the running balance into JYJE ("余额") of every row, starting from `opening`, and
// goes back to the first row; returns the balance after the last row (`opening` without
// rows). The rows add up in the order the query gave them, whatever sort the user chose for
// viewing, which stays. The values stay on the client.
double writeRunningBalance(ClientDataSet &details, double opening);
// The same for detail rows a filter thinned: every movement of the request's period is added
// up in the report's order, and each row shown gets the account's balance after its
// document. Returns the balance after the period's last movement.
double writeAccountBalances(TData &data, ClientDataSet &details, const ReportRequest &request, double opening);

// ---- The detail of one income or expense category

struct Category
{
    QString code;   // BH
    QString name;   // MC
};

Category readCategory(TData &data, qint64 category);

// ---- Finding a filter's row: the ID, 0 when there is no such row.
qint64 categoryByName(TData &data, const QString &name);
qint64 categoryByCode(TData &data, const QString &code);
qint64 moneyAccountByName(TData &data, const QString &name);

} // namespace lm::client::reports
