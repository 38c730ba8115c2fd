// The cash and income-expense reports over a generated ledger (default 1,000,000 voucher
// lines over four years), one line per report: the time from request to rows ready for the
// grid through LmServer and the client's report code, the time of the same statements on the
// bare engine reading the same file, and their ratio. Best of a few runs each.
//
//   bench_reports [--lines N] [--seed S] [--runs R] [--plans]
//
// --plans also prints each statement's query plan.

#include "LedgerGenerator.h"

#include "client/data/ClientConnection.h"
#include "client/data/TData.h"
#include "client/data/TDataBb.h"
#include "client/data/sql/Reports.h"
#include "client/reports/rpt/ReportBook.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/app/testing/ServerProcess.h"
#include "server/engine/SqlEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>
#include <limits>

using namespace lm;
using namespace lm::client;
using namespace lm::client::reports;
using namespace lm::bench;

namespace {

struct Session
{
    std::unique_ptr<lm::testing::ServerProcess> server;
    std::unique_ptr<ClientConnection> connection;
    std::unique_ptr<TData> data;
    std::unique_ptr<TDataBb> reportData;
};

// Milliseconds of the fastest of `runs` runs.
double bestOf(int runs, const std::function<void()> &body)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        body();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// What a report's window does from "统计" (or its opening) until its grid can show the rows.
void runThroughClient(Session &s, ReportKind kind, ReportRequest request)
{
    TData &data = *s.data;
    data.loadAuditLevels();
    request.auditLevels = data.auditLevels();
    const ReportInfo &report = reportInfo(kind);
    if (report.detailDataSet.isEmpty()) {
        ClientDataSet table;
        defineReportColumns(table, report);
        loadSummary(data.service(), table, reportText(kind, request));
        return;
    }
    ClientDataSet &details = s.reportData->dataSet(report.detailDataSet);
    details.close();
    details.setCommandText(reportText(kind, request));
    details.open();
    for (const ReportColumn &column : report.columns) {
        if (column.field == QLatin1String("JEA") || column.field == QLatin1String("JEB"))
            fieldTotal(details, column.field);
    }
    if (kind == ReportKind::MoneyAccountDetail) {
        const MoneyAccount account = readMoneyAccount(data, request.moneyAccount);
        writeRunningBalance(details, openingBalance(data, account, request.moneyAccount, request.from, request.auditLevels));
    } else {
        readCategory(data, request.category);
    }
    details.close();
}

// The statements the client sends for a report.
QStringList statementsOf(ReportKind kind, const ReportRequest &request)
{
    QStringList statements{reportText(kind, request)};
    if (kind == ReportKind::MoneyAccountDetail) {
        statements << sql::moneyAccountHeader(request.moneyAccount)
                   << sql::moneyAccountMovementsUpTo(request.moneyAccount, request.from.addDays(-1), request.auditLevels);
    } else if (kind == ReportKind::CategoryDetail) {
        statements << sql::incomeExpenseCategoryHeader(request.category);
    }
    return statements;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({
        {QStringLiteral("lines"), QStringLiteral("Voucher lines to generate (default 1000000)."), QStringLiteral("N"), QStringLiteral("1000000")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the generated ledger (default 1)."), QStringLiteral("S"), QStringLiteral("1")},
        {QStringLiteral("runs"), QStringLiteral("Runs per figure, the fastest counts (default 3)."), QStringLiteral("R"), QStringLiteral("3")},
        {QStringLiteral("plans"), QStringLiteral("Print each statement's query plan.")},
    });
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    LedgerShape shape;
    shape.lines = parser.value(QStringLiteral("lines")).toInt();
    shape.seed = parser.value(QStringLiteral("seed")).toUInt();
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    Session s;
    s.server = std::make_unique<lm::testing::ServerProcess>();
    const QString file = s.server->root() + QStringLiteral("/Server/data/001/LmData.mdb");
    QElapsedTimer generation;
    generation.start();
    const int vouchers = generateLedger(file, shape);
    out << QStringLiteral("ledger: %1 voucher lines in %2 vouchers over %3 years, seed %4, generated in %5 s\n")
               .arg(shape.lines).arg(vouchers).arg(shape.years).arg(shape.seed)
               .arg(generation.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();

    if (!s.server->start(QCoreApplication::applicationDirPath() + QStringLiteral("/LmServer")))
        qFatal("LmServer did not start: %s", qPrintable(s.server->errorString()));
    s.connection = std::make_unique<ClientConnection>();
    s.connection->setPort(s.server->port());
    s.connection->open();
    if (s.connection->connectAct(QStringLiteral("001")) != 0)
        qFatal("ConnectAct failed");
    if (s.connection->session().data().login(QStringLiteral("SYS"), QString()).outcome != remote::LoginResult::LoggedIn)
        qFatal("SYS could not log in");
    s.data = std::make_unique<TData>(*s.connection);
    s.reportData = std::make_unique<TDataBb>(*s.connection);
    auto engine = openSqlite(file);

    // The last year of the ledger; the detail of the first account and the first category.
    ReportRequest request;
    request.from = QDate(shape.firstYear + shape.years - 1, 1, 1);
    request.to = QDate(shape.firstYear + shape.years - 1, 12, 31);
    request.moneyAccount = 1;
    request.category = 1;
    request.auditLevels = 1;

    out << QStringLiteral("%1 %2 %3 %4 %5\n")
               .arg(QStringLiteral("report"), -24).arg(QStringLiteral("rows"), 8)
               .arg(QStringLiteral("client ms"), 10).arg(QStringLiteral("engine ms"), 10).arg(QStringLiteral("ratio"), 6);
    for (const ReportInfo &report : reportBook()) {
        ReportRequest wanted = request;
        if (report.kind == ReportKind::IncomeExpenseLines)
            wanted.category = 0;
        const QStringList statements = statementsOf(report.kind, wanted);
        if (parser.isSet(QStringLiteral("plans"))) {
            for (const QString &statement : statements) {
                out << "-- " << report.name << '\n';
                for (const Row &row : engine->query(QStringLiteral("explain query plan ") + statement).rows)
                    out << "   " << row.value(3).toString() << '\n';
            }
        }
        qsizetype rows = 0;
        const double engineMs = bestOf(runs, [&] {
            rows = engine->query(statements.constFirst()).rows.size();
            for (qsizetype i = 1; i < statements.size(); ++i)
                engine->query(statements.at(i));
        });
        const double clientMs = bestOf(runs, [&] { runThroughClient(s, report.kind, wanted); });
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(report.name, -24).arg(rows, 8)
                   .arg(clientMs, 10, 'f', 1).arg(engineMs, 10, 'f', 1).arg(clientMs / engineMs, 6, 'f', 2);
        out.flush();
    }
    s.data.reset();
    s.reportData.reset();
    s.connection.reset();
    s.server.reset();
    return 0;
}
