// Stock on hand of one item in one warehouse whose ledger holds 100,000 rows (among as many of
// other items and warehouses): the time through LmServer and the client's StockOnHand, the
// time of the same statement on the bare engine reading the same file, and their ratio.
// Best of a few runs each.
//
//   bench_stock_on_hand [--rows N] [--runs R]

#include "BenchSession.h"

#include "client/data/BusinessFunctions.h"
#include "client/data/SharedData.h"
#include "client/data/sql/Business.h"
#include "server/engine/SqlEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <functional>
#include <limits>

using namespace lm;
using namespace lm::client;

namespace {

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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("rows"), QStringLiteral("ledger rows of the measured item"), QStringLiteral("N"),
                      QStringLiteral("100000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs of each measurement"), QStringLiteral("R"),
                      QStringLiteral("20")});
    parser.process(app);
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    QTextStream out(stdout);

    std::unique_ptr<bench::BenchSession> session = bench::startSession();
    // The item's rows in warehouse 1 (in and out, over four years), and as many rows of other
    // items and warehouses beside them.
    bench::execute(*session->data,
                   QStringLiteral("insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, DJ, JE, CKID) "
                                  "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
                                  "select date('2021-01-01', '+' || (i % 1460) || ' days'), 'CS', "
                                  "case when i % 3 = 0 then -1 else 1 end, printf('CS%08d', i / 10), "
                                  "case when i % 2 = 0 then 1 else 2 + i % 50 end, i % 10 + 1, 1 + i % 7, 2.5, 2.5, "
                                  "case when i % 2 = 0 then 1 else 1 + i % 3 end from n")
                       .arg(2 * rows - 1));
    const QString statement = sql::stockOnHand(1, QStringLiteral("2024-12-31"), 1);
    const QString file = session->server->root() + QStringLiteral("/Server/data/001/LmData.mdb");
    auto engine = openSqlite(file);

    double quantity = 0;
    const double engineMs = bestOf(runs, [&] { quantity = engine->query(statement).rows.value(0).value(0).toDouble(); });
    double through = 0;
    const double clientMs = bestOf(runs, [&] {
        PooledDataSet ds(*session->data);
        through = StockOnHand(QStringLiteral("1"), QStringLiteral("2024-12-31"), QStringLiteral("1"), *ds);
    });
    if (through != quantity)
        qFatal("stock on hand differs: client %f, engine %f", through, quantity);
    out << QStringLiteral("stock on hand of an item with %1 ledger rows: %2\n").arg(rows).arg(quantity);
    out << QStringLiteral("client %1 ms, engine %2 ms, ratio %3\n")
               .arg(clientMs, 0, 'f', 2)
               .arg(engineMs, 0, 'f', 2)
               .arg(clientMs / engineMs, 0, 'f', 2);
    engine.reset();
    session.reset();
    return 0;
}
