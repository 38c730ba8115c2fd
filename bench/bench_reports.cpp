// The cash and income-expense reports over a generated ledger (default 1,000,000 voucher
// lines over four years), one line per report: the time from request to rows ready for the
// grid through LmServer and the client's report code, the time of the same statements on the
// bare engine reading the same database, and their ratio. Best of a few runs each. On SQLite
// and, with --pg, on PostgreSQL beside it, each against its own bare engine.
//
//   bench_reports [--lines N] [--seed S] [--runs R] [--plans] [--pg CONNINFO]
//
// --plans also prints each statement's query plan.

#include "BenchBooks.h"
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

// One report's figures on one engine.
struct Figures
{
    qsizetype rows = 0;
    double clientMs = 0;
    double engineMs = 0;
};

// Each report's figures over a ledger of the given shape on one engine.
QList<Figures> measure(const BenchEngine &engine, const LedgerShape &shape, int runs, bool plans, QTextStream &out)
{
    const BenchBooks books(engine);
    Session s;
    s.server = std::make_unique<lm::testing::ServerProcess>();
    const std::unique_ptr<SqlConnection> bare = books.openAccountSet(s.server->root());
    QElapsedTimer generation;
    generation.start();
    const int vouchers = generateLedger(*bare, shape);
    // PostgreSQL plans by the statistics that autovacuum gathers a minute or so after a bulk
    // load; until then the reports' joins can take a plan thousands of times slower. The
    // reports are measured on the books as they then stand.
    if (books.onPostgres())
        bare->execute(QStringLiteral("analyze"));
    out << QStringLiteral("%1 ledger: %2 voucher lines in %3 vouchers over %4 years, seed %5, generated in %6 s\n")
               .arg(engine.name()).arg(shape.lines).arg(vouchers).arg(shape.years).arg(shape.seed)
               .arg(generation.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();

    if (!s.server->start(QCoreApplication::applicationDirPath() + QStringLiteral("/LmServer"), books.serverArguments()))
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

    // The last year of the ledger; the detail of the first account and the first category.
    ReportRequest request;
    request.from = QDate(shape.firstYear + shape.years - 1, 1, 1);
    request.to = QDate(shape.firstYear + shape.years - 1, 12, 31);
    request.moneyAccount = 1;
    request.category = 1;
    request.auditLevels = 1;

    QList<Figures> figures;
    for (const ReportInfo &report : reportBook()) {
        ReportRequest wanted = request;
        if (report.kind == ReportKind::IncomeExpenseLines)
            wanted.category = 0;
        const QStringList statements = statementsOf(report.kind, wanted);
        if (plans) {
            for (const QString &statement : statements) {
                out << "-- " << engine.name() << ' ' << report.name << '\n';
                // SQLite's plan has the step in its fourth column, PostgreSQL's is one text column.
                const int column = books.onPostgres() ? 0 : 3;
                const QString explain =
                    books.onPostgres() ? QStringLiteral("explain ") : QStringLiteral("explain query plan ");
                for (const Row &row : bare->query(explain + statement).rows)
                    out << "   " << row.value(column).toString() << '\n';
            }
        }
        Figures f;
        f.engineMs = bestOf(runs, [&] {
            f.rows = bare->query(statements.constFirst()).rows.size();
            for (qsizetype i = 1; i < statements.size(); ++i)
                bare->query(statements.at(i));
        });
        f.clientMs = bestOf(runs, [&] { runThroughClient(s, report.kind, wanted); });
        figures << f;
    }
    s.data.reset();
    s.reportData.reset();
    s.connection.reset();
    s.server.reset();
    return figures;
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
    addPostgresOption(parser);
    parser.addHelpOption();
    parser.process(app);
    QTextStream out(stdout);

    LedgerShape shape;
    shape.lines = parser.value(QStringLiteral("lines")).toInt();
    shape.seed = parser.value(QStringLiteral("seed")).toUInt();
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    const QList<BenchEngine> engines = enginesToMeasure(parser);
    QList<QList<Figures>> figures;   // per engine, per report
    for (const BenchEngine &engine : engines)
        figures << measure(engine, shape, runs, parser.isSet(QStringLiteral("plans")), out);

    QString heading = QStringLiteral("%1 %2").arg(QStringLiteral("report"), -24).arg(QStringLiteral("rows"), 8);
    for (const BenchEngine &engine : engines) {
        heading += QStringLiteral(" | %1 %2 %3")
                       .arg(engine.name() + QStringLiteral(" ms"), 15)
                       .arg(QStringLiteral("bare ms"), 10)
                       .arg(QStringLiteral("ratio"), 6);
    }
    out << heading << '\n';
    const QList<ReportInfo> &reports = reportBook();
    for (qsizetype r = 0; r < reports.size(); ++r) {
        QString line = QStringLiteral("%1 %2").arg(reports.at(r).name, -24).arg(figures.constFirst().at(r).rows, 8);
        for (const QList<Figures> &engine : std::as_const(figures)) {
            const Figures &f = engine.at(r);
            line += QStringLiteral(" | %1 %2 %3")
                        .arg(f.clientMs, 15, 'f', 1)
                        .arg(f.engineMs, 10, 'f', 1)
                        .arg(f.clientMs / f.engineMs, 6, 'f', 2);
        }
        out << line << '\n';
    }
    return 0;
}
