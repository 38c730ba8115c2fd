/*
 * Holds the catalogue of reports and the helpers that load and present them. makeBook builds the
 * list once behind reportBook. reportInfo and findReport search it by kind or by name,
 * defineReportColumns turns a report's columns into dataset fields, and reportText picks the query
 * for a kind. For a money account's detail, openingBalance adds the account's opening amount to
 * every movement before the period. writeRunningBalance or writeAccountBalances then carry that
 * balance through the rows, both via writeBalances, which writes each row's JYJE in query order
 * and restores the user's sort.
 */
#include "client/reports/rpt/ReportBook.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Reports.h"
#include "platform/core/Errors.h"
#include "platform/core/Value.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/DataService.h"

#include <QHash>
#include <QPair>

#include <functional>

namespace lm::client::reports {

namespace {

// Field names are Latin-1 literals, titles UTF-8.
ReportColumn text(const char *field, const char *title)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), FieldType::String};
}

ReportColumn amount(const char *field, const char *title)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), FieldType::Float};
}

ReportColumn date(const char *field, const char *title)
{
    return {QString::fromLatin1(field), QString::fromUtf8(title), FieldType::Date};
}

ReportColumn blank(const char *field, const char *title)
{
    // A string column of calculated kind rather than a data column.
    return {QString::fromLatin1(field), QString::fromUtf8(title), FieldType::String, FieldKind::Calculated};
}

QList<ReportInfo> makeBook()
{
    using K = ReportKind;
    using F = ReportFilter;
    // Each entry gives kind, name (matched case-insensitively by findReport), title, filter,
    // columns, and a key that only the two single-item details set.
    return {
        {K::CashLedger, QStringLiteral("cash-ledger"), QStringLiteral("现金银行总帐"), F::None,
         {text("MC", "帐户名称"), text("YHZH", "银行帐号"), amount("JEA", "期初余额"), amount("JEB", "收入"),
          amount("JEC", "支出"), amount("JED", "期末余额")},
         {}},
        {K::CashJournal, QStringLiteral("cash-journal"), QStringLiteral("现金银行明细帐"), F::None,
         {text("ZHMC", "结算账户"), text("LX", "业务类型"), date("RQ", "开单日期"), text("DH", "单号"),
          amount("JEA", "收入"), amount("JEB", "支出"), blank("BZ", "备注"), text("SFKFSMC", "收款/付款方式")},
         {}},
        {K::IncomeExpenseSummary, QStringLiteral("income-expense-summary"), QStringLiteral("费用开支及其它收入汇总表"),
         F::None,
         {text("BH", "编号"), text("MC", "收入支出类别名称"), amount("JEB", "收入金额"), amount("JEA", "支出金额")},
         {}},
        {K::IncomeExpenseLines, QStringLiteral("income-expense-lines"), QStringLiteral("费用开支及其它收入明细表"),
         F::OptionalCategory,
         {date("RQ", "记帐日期"), text("LX", "业务类型"), text("DH", "单号"), text("MC", "收入支出类别名称"),
          amount("JEB", "收入金额"), amount("JEA", "支出金额")},
         {}},
        {K::MoneyAccountDetail, QStringLiteral("account-detail"), QStringLiteral("现金银行明细帐"), F::MoneyAccount,
         {date("RQ", "开单日期"), text("LX", "业务类型"), text("DJBH", "单号"), amount("JEA", "收入金额"),
          amount("JEB", "支出金额"), amount("JYJE", "余额")},
         QStringLiteral("XjyhMx")},
        {K::CategoryDetail, QStringLiteral("category-detail"), QStringLiteral("费用开支及其它收入明细表"), F::Category,
         {date("RQ", "记帐日期"), text("LX", "业务类型"), text("DJBH", "单号"), amount("JEB", "收入金额"),
          amount("JEA", "支出金额")},
         QStringLiteral("SzMx")},
    };
}

// The first value of a select through the data module's pool: null without a row.
QVariant firstValue(TData &data, const QString &select)
{
    // Borrows a dataset from data's pool for this function only.
    PooledDataSet query(data);
    query->setCommandText(select);
    query->open();
    return query->isEmpty() ? QVariant() : query->field(0)->value();
}

qint64 idOf(TData &data, const QString &select)
{
    // A select with no row gives null, which becomes VarToInt64Def's default.
    return VarToInt64Def(firstValue(data, select));
}

// A movement of a money account's detail: its kind and its document's ID. A transfer between
// two accounts is one document, of kind "帐户转入" on one and "帐户转出" on the other.
using MovementKey = QPair<QString, qint64>;

MovementKey movementKey(ClientDataSet &rows)
{
    // Kind and ID together: a transfer's two sides share one ID but differ in kind.
    return {rows.fieldByName(QStringLiteral("LX"))->asString(), rows.fieldByName(QStringLiteral("ID"))->asInteger()};
}

// Writes `balance()` of each row into its JYJE, walking every row in the order the query gave
// them: a balance edited under a sort by balance would otherwise move its row while the walk
// goes on. The user's sort comes back afterwards and the first row is current.
void writeBalances(ClientDataSet &details, const std::function<double()> &balance)
{
    // All rows are fetched first so the walk reaches every one, not just those already delivered.
    details.fetchAll();
    Field *field = details.fieldByName(QStringLiteral("JYJE"));
    const QString sortFields = details.indexFieldNames();
    const QString sortIndex = details.indexName();
    const bool logging = details.logChanges();
    // Controls are detached and the change log is off, so the written balances neither repaint per
    // row nor enter the change log.
    details.disableControls();
    details.setLogChanges(false);
    const auto restore = [&] {
        details.setLogChanges(logging);
        details.enableControls();
    };
    try {
        // An empty index returns the rows to query order, the order in which balances accumulate.
        details.setIndexFieldNames(QString());
        for (details.first(); !details.eof(); details.next()) {
            details.edit();
            field->setAsFloat(balance());
            details.post();
        }
        // A named index wins over index fields; only the one that was set is put back.
        if (!sortIndex.isEmpty())
            details.setIndexName(sortIndex);
        else
            details.setIndexFieldNames(sortFields);
        details.first();
    } catch (...) {
        // On failure a pending edit is dropped and the controls and change log are restored before
        // rethrowing; the sort then stays on query order.
        if (details.isEditing())
            details.cancel();
        restore();
        throw;
    }
    restore();
}

} // namespace

const QList<ReportInfo> &reportBook()
{
    static const QList<ReportInfo> book = makeBook();
    return book;
}

const ReportInfo &reportInfo(ReportKind kind)
{
    for (const ReportInfo &report : reportBook()) {
        if (report.kind == kind)
            return report;
    }
    throw DataError(QStringLiteral("没有这个报表"));
}

const ReportInfo *findReport(const QString &name)
{
    for (const ReportInfo &report : reportBook()) {
        if (report.name.compare(name, Qt::CaseInsensitive) == 0)
            return &report;
    }
    return nullptr;
}

QString reportDisplayFormat(const QString &fieldName)
{
    // Chosen by substring of the upper-cased name. DJ or JE gives two decimals, as for JEA or
    // JYJE; SL gives up to three; anything else, such as BZ, gets no format.
    const QString upper = fieldName.toUpper();
    if (upper.contains(QLatin1String("DJ")) || upper.contains(QLatin1String("JE")))
        return QStringLiteral("#,0.00");
    if (upper.contains(QLatin1String("SL")))
        return QStringLiteral("#,0.###");
    return {};
}

void defineReportColumns(ClientDataSet &table, const ReportInfo &report)
{
    for (const ReportColumn &column : report.columns) {
        FieldDef def;
        def.name = column.field;
        def.type = column.type;
        def.displayLabel = column.title;
        def.displayFormat = reportDisplayFormat(column.field);
        def.kind = column.kind;
        table.addField(def);
    }
}

QString reportText(ReportKind kind, const ReportRequest &request)
{
    const int levels = request.auditLevels;
    // Both category reports read request.category, and the account detail reads
    // request.moneyAccount; the other kinds use only the period and the audit levels.
    switch (kind) {
    case ReportKind::CashLedger:
        return sql::cashLedger(request.from, request.to, levels);
    case ReportKind::CashJournal:
        return sql::cashJournal(request.from, request.to, levels);
    case ReportKind::IncomeExpenseSummary:
        return sql::incomeExpenseSummary(request.from, request.to, levels);
    case ReportKind::IncomeExpenseLines:
        return sql::incomeExpenseLines(request.category, request.from, request.to, levels);
    case ReportKind::MoneyAccountDetail:
        return sql::moneyAccountDetail(request.moneyAccount, request.from, request.to, levels);
    case ReportKind::CategoryDetail:
        return sql::incomeExpenseCategoryDetail(request.category, request.from, request.to, levels);
    }
    // Reached only for a value outside the switch's cases.
    throw DataError(QStringLiteral("没有这个报表"));
}

void loadSummary(remote::DataService &service, ClientDataSet &table, const QString &reportText)
{
    remote::FetchRequest fetch;
    fetch.provider = QStringLiteral("pQryPub");
    fetch.commandText = reportText;
    fetch.packetSize = -1;
    // The whole result is fetched and loaded into table as one row set.
    table.loadRowSet(remote::fetchAll(service, fetch));
}

double fieldTotal(ClientDataSet &dataSet, const QString &fieldName)
{
    double total = 0;
    if (!dataSet.isActive())
        return total;
    dataSet.fetchAll();
    Field *field = dataSet.fieldByName(fieldName);
    // Walks the display rows, so a filter or sort applies; each value goes through RoundTo with 2
    // before it is added.
    for (int row = 0; row < dataSet.displayRowCount(); ++row)
        dataSet.readDisplayRow(row, [&] { total += RoundTo(field->value(), 2); });
    return total;
}

MoneyAccount readMoneyAccount(TData &data, qint64 account)
{
    PooledDataSet query(data);
    query->setCommandText(sql::moneyAccountHeader(account));
    query->open();
    MoneyAccount result;
    // An unknown account leaves the default MoneyAccount, so the header shows empty text.
    if (!query->isEmpty()) {
        result.name = query->fieldByName(QStringLiteral("MC"))->asString();
        result.bankAccount = query->fieldByName(QStringLiteral("YHZH"))->asString();
        result.openingAmount = VarToFloatDef(query->fieldByName(QStringLiteral("QCJE"))->value());
    }
    return result;
}

double openingBalance(TData &data, const MoneyAccount &account, qint64 accountId, const QDate &from, int auditLevels)
{
    // Movements up to the day before the period starts. For example, an opening amount of 1000 and
    // net movements of 250 before the period give 1250. No movements yields null, which
    // VarToFloatDef turns into its default.
    const QVariant before = firstValue(data, sql::moneyAccountMovementsUpTo(accountId, from.addDays(-1), auditLevels));
    return account.openingAmount + VarToFloatDef(before);
}

double writeRunningBalance(ClientDataSet &details, double opening)
{
    Field *in = details.fieldByName(QStringLiteral("JEA"));
    Field *out = details.fieldByName(QStringLiteral("JEB"));
    double running = opening;
    // Each row adds its JEA and subtracts its JEB. Starting from 100, a row of 50 in gives 150,
    // then one of 30 out gives 120, which is also returned as the closing balance.
    writeBalances(details, [&] { return running += VarToFloatDef(in->value()) - VarToFloatDef(out->value()); });
    return running;
}

double writeAccountBalances(TData &data, ClientDataSet &details, const ReportRequest &request, double opening)
{
    // Reads every movement of the account in the period, unfiltered, so each balance and the
    // returned closing balance stay the account's even when the details show only some rows.
    PooledDataSet amounts(data);
    amounts->setCommandText(sql::moneyAccountDetailAmounts(request.moneyAccount, request.from, request.to,
                                                           request.auditLevels));
    amounts->open();
    amounts->fetchAll();
    Field *in = amounts->fieldByName(QStringLiteral("JEA"));
    Field *out = amounts->fieldByName(QStringLiteral("JEB"));
    QHash<MovementKey, double> balances;
    double running = opening;
    for (amounts->first(); !amounts->eof(); amounts->next()) {
        running += VarToFloatDef(in->value()) - VarToFloatDef(out->value());
        // A key met twice keeps the balance after its last occurrence.
        balances.insert(movementKey(*amounts), running);
    }
    // A detail row whose key is not among the amounts gets 0.
    writeBalances(details, [&] { return balances.value(movementKey(details)); });
    return running;
}

Category readCategory(TData &data, qint64 category)
{
    PooledDataSet query(data);
    query->setCommandText(sql::incomeExpenseCategoryHeader(category));
    query->open();
    Category result;
    // An unknown category leaves code and name empty.
    if (!query->isEmpty()) {
        result.code = query->fieldByName(QStringLiteral("BH"))->asString();
        result.name = query->fieldByName(QStringLiteral("MC"))->asString();
    }
    return result;
}

qint64 categoryByName(TData &data, const QString &name)
{
    // No matching category gives VarToInt64Def's default through idOf.
    return idOf(data, sql::incomeExpenseCategoryByName(name));
}

qint64 categoryByCode(TData &data, const QString &code)
{
    return idOf(data, sql::incomeExpenseCategoryByCode(code));
}

qint64 moneyAccountByName(TData &data, const QString &name)
{
    return idOf(data, sql::moneyAccountByName(name));
}

} // namespace lm::client::reports
