// Figures for the client/server link, each printed beside what it is compared to:
// - fetching 100,000 voucher lines through LmServer into client rows, in packets as large as
//   the server allows, against the sqlite3 command-line tool running the same query on the
//   same file (target: at most 1.5x), over TLS and over plain TCP (--no-tls);
// - saving a voucher (header + 5 lines in one batch) through LmServer, against the same
//   inserts in one transaction on the bare engine (target: at least 50% of its rate), over
//   TLS and over plain TCP;
// - the server's memory per idle connection;
// - the server's memory while four clients each read a large result slowly, 50 rows a
//   packet, against the size of one such result (bounded by the packets, not the results).
// With --pg CONNINFO, the fetch runs on PostgreSQL too, its ratio to PostgreSQL's bare engine
// printed beside SQLite's.

#include "BenchBooks.h"

#include "platform/remote/RemoteClient.h"
#include "server/app/testing/ServerProcess.h"
#include "server/engine/SqlEngine.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace lm;
using namespace lm::remote;
using lm::testing::ServerProcess;

namespace {

// fillLines writes exactly this many lines, five per voucher, and each fetch benchmark insists on
// getting at least this many back.
constexpr int LineCount = 100000;
// Adds each line's category code and name as aBH and aMC. slowReadersMemory splices a column in
// before the first ' from ' of this text.
const QString LinesQuery = QStringLiteral(
    "select M.*, L.BH as aBH, L.MC as aMC from FYKZ M inner join SRZCLB L on M.SRZCLBID = L.ID");

// Two servers on two install roots holding the same lines: the usual one (TLS) and one
// started with --no-tls, each with a logged-in client.
struct Setup
{
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<ServerProcess> plainServer;
    // Kept so the bare-engine and sqlite3 benchmarks read the very file the TLS server serves.
    QString accountSet;   // the TLS server's account-set database file
    std::unique_ptr<RemoteClient> client;
    std::unique_ptr<RemoteClient> plainClient;
    // plain picks the client of the server started with --no-tls.
    RemoteClient &clientOf(bool plain) { return plain ? *plainClient : *client; }
};

// Created on first use by setup() and deleted at the end of main, after every benchmark has run.
Setup *g_setup = nullptr;

// The same lines on PostgreSQL (--pg), with a server keeping its books there.
struct PostgresSetup
{
    std::unique_ptr<bench::BenchBooks> books;
    std::unique_ptr<ServerProcess> server;
    std::unique_ptr<RemoteClient> client;
    // A direct connection to the database the server serves, used both to fill the lines and as
    // the bare engine measured.
    std::unique_ptr<SqlConnection> bare;
};

// Set by takePostgresOption before any benchmark runs; its postgres flag decides whether the
// PostgreSQL benchmarks are registered.
bench::BenchEngine g_postgres;
PostgresSetup *g_postgresSetup = nullptr;

// A client logged in on the demo account set as SYS.
std::unique_ptr<RemoteClient> loggedIn(quint16 port, bool plain = false)
{
    auto client = std::make_unique<RemoteClient>();
    client->setPlainTcp(plain);
    client->connectToServer(QStringLiteral("127.0.0.1"), port);
    // Account set 001 is connected before the login; this call's result is not checked.
    client->call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), QStringLiteral("001"), QString(), QString()});
    if (client->login(QStringLiteral("SYS"), QString()).outcome != LoginResult::LoggedIn)
        qFatal("SYS could not log in");
    return client;
}
// Mean milliseconds per iteration by label, read by main's comparison once all benchmarks are
// done; the memory benchmarks store KiB here under their own labels.
QMap<QString, double> g_msPerIteration;

void fillLines(SqlConnection &db)
{
    // All 100,020 inserts share one transaction rather than committing row by row.
    Transaction transaction(db);
    for (int i = 1; i <= 20; ++i)
        db.execute(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (?, ?, ?, 0)"),
                    {i, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("支出类别%1").arg(i)});
    for (int i = 0; i < LineCount; ++i)
        db.execute(QStringLiteral("insert into FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (?, ?, ?, ?, ?, ?)"),
                    {i / 5 + 1, i % 5 + 1, QStringLiteral("2008-08-%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                     i % 20 + 1, QStringLiteral("办公用品第%1项").arg(i), 10.0 + i % 1000 / 100.0});
    transaction.commit();
}

Setup &setup()
{
    if (!g_setup) {
        g_setup = new Setup;
        g_setup->server = std::make_unique<ServerProcess>();
        g_setup->plainServer = std::make_unique<ServerProcess>();
        // Both account sets are filled before either server starts, so each server serves the full
        // lines from its first request.
        g_setup->accountSet = g_setup->server->root() + QStringLiteral("/Server/data/001/LmData.mdb");
        fillLines(*openSqlite(g_setup->accountSet));
        fillLines(*openSqlite(g_setup->plainServer->root() + QStringLiteral("/Server/data/001/LmData.mdb")));
        // If the TLS server fails, the plain one is not started, and the message prints both error
        // strings.
        if (!g_setup->server->start() || !g_setup->plainServer->start({}, {QStringLiteral("--no-tls")}))
            qFatal("LmServer did not start: %s %s", qPrintable(g_setup->server->errorString()),
                   qPrintable(g_setup->plainServer->errorString()));
        g_setup->client = loggedIn(g_setup->server->port());
        g_setup->plainClient = loggedIn(g_setup->plainServer->port(), true);
    }
    return *g_setup;
}

PostgresSetup &postgresSetup()
{
    if (!g_postgresSetup) {
        g_postgresSetup = new PostgresSetup;
        PostgresSetup &s = *g_postgresSetup;
        s.books = std::make_unique<bench::BenchBooks>(g_postgres);
        s.server = std::make_unique<ServerProcess>();
        // The bare connection is opened before the server starts. On PostgreSQL the root is passed
        // but unused, and the database comes from the books' directory.
        s.bare = s.books->openAccountSet(s.server->root());
        fillLines(*s.bare);
        // serverArguments points the server at the same directory database that bare has just
        // filled.
        if (!s.server->start({}, s.books->serverArguments()))
            qFatal("LmServer did not start on PostgreSQL: %s", qPrintable(s.server->errorString()));
        s.client = loggedIn(s.server->port());
    }
    return *g_postgresSetup;
}

// Runs the loop, timing each iteration; the mean goes into the summary.
template<class Body>
void timed(benchmark::State &state, const char *name, Body body)
{
    // The timer restarts for each iteration and is read right after body, so only the body's time
    // is summed.
    QElapsedTimer timer;
    qint64 total = 0;
    for (auto _ : state) {
        timer.start();
        try {
            body();
        } catch (const DataError &e) {
            state.SkipWithError(qPrintable(e.message()));
            return;
        }
        total += timer.nsecsElapsed();
    }
    // Divides the summed nanoseconds by 1e6 and by the iteration count; five iterations totalling
    // 2.5e9 ns store 500 ms.
    g_msPerIteration[QString::fromLatin1(name)] = total / 1e6 / double(state.iterations());
}

// Argument 1: over plain TCP.
void fetchLinesThroughServer(benchmark::State &state)
{
    const bool plain = state.range(0) != 0;
    // Argument 0 uses the TLS client and 1 the plain-TCP one, each stored under its own label for
    // the comparison.
    RemoteClient &client = setup().clientOf(plain);
    timed(state, plain ? "fetch server plain" : "fetch server", [&] {
        FetchRequest request;
        request.provider = QStringLiteral("pFykz");
        request.commandText = LinesQuery;
        // The whole result must come back, or the run ends fatally.
        const RowSet rows = fetchAll(client, request);
        if (rows.rows.size() < LineCount)
            qFatal("fetched %lld rows", qlonglong(rows.rows.size()));
        // DoNotOptimize keeps the fetched rows counted as used, so the fetch cannot be optimised
        // away.
        benchmark::DoNotOptimize(rows.rows.constData());
    });
    state.counters["rows"] = LineCount;
}

void fetchLinesThroughServerOnPostgres(benchmark::State &state)
{
    PostgresSetup &s = postgresSetup();
    timed(state, "fetch server postgresql", [&] {
        FetchRequest request;
        request.provider = QStringLiteral("pFykz");
        request.commandText = LinesQuery;
        const RowSet rows = fetchAll(*s.client, request);
        if (rows.rows.size() < LineCount)
            qFatal("fetched %lld rows", qlonglong(rows.rows.size()));
        benchmark::DoNotOptimize(rows.rows.constData());
    });
    state.counters["rows"] = LineCount;
}

void fetchLinesBareEngineOnPostgres(benchmark::State &state)
{
    PostgresSetup &s = postgresSetup();
    timed(state, "fetch engine postgresql", [&] {
        // The same query straight on the PostgreSQL connection, the baseline for the server's
        // PostgreSQL figure.
        const RowSet rows = s.bare->query(LinesQuery);
        benchmark::DoNotOptimize(rows.rows.constData());
    });
}

void fetchLinesSqliteTool(benchmark::State &state)
{
    const QString file = setup().accountSet;
    timed(state, "fetch sqlite3", [&] {
        QProcess tool;
        // Output goes to the null device, so this process never reads the rows back and the time
        // is the tool's alone.
        tool.setStandardOutputFile(QProcess::nullDevice());
        tool.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), QStringLiteral("-readonly"), file, LinesQuery});
        // Waits 60 seconds at most; a timeout or a non-zero exit is fatal, with the tool's
        // standard error in the message.
        if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
            qFatal("sqlite3 failed: %s", tool.readAllStandardError().constData());
    });
    state.counters["rows"] = LineCount;
}

void fetchLinesBareEngine(benchmark::State &state)
{
    // A second connection to the TLS server's file, opened outside the timed body so that only the
    // query is measured.
    auto db = openSqlite(setup().accountSet);
    timed(state, "fetch engine", [&] {
        const RowSet rows = db->query(LinesQuery);
        benchmark::DoNotOptimize(rows.rows.constData());
    });
}

// The column orders match headerRow and lineRow, and both the server batch and the bare inserts
// use them, so both save the same values.
const QStringList HeaderColumns = {"ID", "DJBH", "RQ", "SFKFSID", "ZHID", "PH", "JSR", "JE", "BZ", "CZY", "uFlag"};
const QStringList LineColumns = {"ZBID", "HH", "RQ", "SRZCLBID", "ZY", "JE"};

Row headerRow(qint64 id)
{
    // DJBH is B followed by the id in eleven digits; id 1000001 gives B00001000001.
    return {id, QStringLiteral("B%1").arg(id, 11, 10, QLatin1Char('0')), QStringLiteral("2008-08-30"), 1, 1,
            QString(), QStringLiteral("张三"), 50.0, QStringLiteral("测试"), QStringLiteral("SYS"), 0};
}

Row lineRow(qint64 id, int hh)
{
    return {id, hh, QStringLiteral("2008-08-30"), hh, QStringLiteral("摘要%1").arg(hh), 10.0};
}

// Argument 1: over plain TCP.
void saveVoucherThroughServer(benchmark::State &state)
{
    const bool plain = state.range(0) != 0;
    RemoteClient &client = setup().clientOf(plain);
    // Ids start above the at most 20,000 vouchers of fillLines and apart from
    // saveVoucherBareEngine's 2,000,000, since that benchmark writes to this server's file.
    qint64 id = 1000000;
    timed(state, plain ? "save server plain" : "save server", [&] {
        ++id;
        BatchStep header;
        header.kind = BatchStep::Apply;
        header.delta.provider = QStringLiteral("pFykzzb");
        header.delta.columns = HeaderColumns;
        header.delta.changes.append({ChangeKind::Insert, {}, headerRow(id), {}});
        BatchStep lines;
        lines.kind = BatchStep::Apply;
        lines.delta.provider = QStringLiteral("pFykz");
        lines.delta.columns = LineColumns;
        for (int hh = 1; hh <= 5; ++hh)
            lines.delta.changes.append({ChangeKind::Insert, {}, lineRow(id, hh), {}});
        // Header and lines travel as two steps of one batch call; a batch that did not commit ends
        // the run.
        const BatchResult result = client.batch({header, lines});
        if (!result.committed)
            qFatal("save refused: %s", qPrintable(result.error));
    });
}

// The fixed cost of any call: one round trip of a method that does no database work.
void trivialCallThroughServer(benchmark::State &state)
{
    RemoteClient &client = *setup().client;
    // Its mean is the per-call cost that every other server figure also contains.
    timed(state, "call server", [&] { client.call(Module::Datas, QStringLiteral("GetServerDate"), {}); });
}

void saveVoucherBareEngine(benchmark::State &state)
{
    auto db = openSqlite(setup().accountSet);
    const QString insertHeader = QStringLiteral("insert into FYKZZB (%1) values (?,?,?,?,?,?,?,?,?,?,?)").arg(HeaderColumns.join(','));
    const QString insertLine = QStringLiteral("insert into FYKZ (%1) values (?,?,?,?,?,?)").arg(LineColumns.join(','));
    qint64 id = 2000000;
    timed(state, "save engine", [&] {
        ++id;
        // The header and five lines share one transaction, as in the server's batch.
        Transaction transaction(*db);
        db->execute(insertHeader, headerRow(id));
        for (int hh = 1; hh <= 5; ++hh)
            db->execute(insertLine, lineRow(id, hh));
        transaction.commit();
    });
}

// Reads the VmRSS line of another process's status; a line reading 51200 kB gives 51200, and -1
// means the file could not be opened or has no such line.
qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Opens many connections to a fresh server and reads how much its resident memory grew.
void idleConnectionMemory(benchmark::State &state)
{
    // Argument 0 only connects; argument 1 also logs in and fetches pZh on each connection.
    const bool openAccountSet = state.range(0) != 0;
    const int connections = 200;
    for (auto _ : state) {
        ServerProcess server;
        // The connections measured and the first one beside them.
        if (!server.start({}, {QStringLiteral("--max-connections"), QString::number(connections + 1)}))
            qFatal("LmServer did not start");
        // A fresh server for each iteration, so the figure is not mixed with the shared servers'
        // memory.
        const qint64 pid = server.process().processId();
        // A first connection, so that what every session shares is already loaded.
        const auto warmup = loggedIn(server.port());
        warmup->fetch({Module::Datas, QStringLiteral("pZh"), {}, {}, -1});
        // Read after the warm-up fetch, so only the new connections' growth is divided; 10,000 KiB
        // more over 200 connections gives 50 KiB each.
        const qint64 before = residentKiB(pid);
        std::vector<std::unique_ptr<RemoteClient>> clients;
        for (int i = 0; i < connections; ++i) {
            std::unique_ptr<RemoteClient> client;
            if (openAccountSet) {
                client = loggedIn(server.port());
                client->fetch({Module::Datas, QStringLiteral("pZh"), {}, {}, -1});
            } else {
                client = std::make_unique<RemoteClient>();
                client->connectToServer(QStringLiteral("127.0.0.1"), server.port());
            }
            // The clients stay open in the vector until the second reading, and they go with the
            // server at the end of the iteration.
            clients.push_back(std::move(client));
        }
        const double perConnection = double(residentKiB(pid) - before) / connections;
        state.counters["KiB_per_connection"] = perConnection;
        g_msPerIteration[openAccountSet ? QStringLiteral("KiB open") : QStringLiteral("KiB idle")] = perConnection;
    }
}

// Four clients each open a large result (every line with a 1,000-character column, about
// 120 MB) and read it 50 rows a packet, taking turns and pausing between packets; the
// server's resident memory is sampled after every round.
void slowReadersMemory(benchmark::State &state)
{
    constexpr int Readers = 4;
    constexpr int Rounds = 40;
    constexpr int PacketRows = 50;
    // Inserts a Pad column before the first ' from '; hex of 500 zero bytes is 1,000 characters on
    // every row.
    const QString wideLines = LinesQuery.section(QStringLiteral(" from "), 0, 0)
                              + QStringLiteral(", hex(zeroblob(500)) as Pad from ") + LinesQuery.section(QStringLiteral(" from "), 1);
    for (auto _ : state) {
        Setup &s = setup();
        // Reuses the shared TLS server, whose pid is where its memory is read.
        const qint64 pid = s.server->process().processId();
        std::vector<std::unique_ptr<RemoteClient>> readers;
        for (int i = 0; i < Readers; ++i)
            readers.push_back(loggedIn(s.server->port()));
        // The baseline is taken after the four logins but before any result is opened.
        const qint64 before = residentKiB(pid);
        qint64 peak = before;
        qint64 rowBytes = 0;
        QList<qint64> cursors;
        for (auto &reader : readers) {
            FetchRequest request;
            request.provider = QStringLiteral("pFykz");
            request.commandText = wideLines;
            request.packetSize = PacketRows;
            const FetchPacket first = reader->fetch(request);
            cursors << first.cursor;
            // The row size is estimated once, from the first row: the UTF-8 length of each string
            // value and 8 bytes for anything else.
            if (!rowBytes && !first.rows.rows.isEmpty()) {
                for (const QVariant &value : first.rows.rows.first())
                    rowBytes += value.typeId() == QMetaType::QString ? value.toString().toUtf8().size() : 8;
            }
        }
        for (int round = 0; round < Rounds; ++round) {
            for (int i = 0; i < Readers; ++i) {
                // A cursor of 0 means the result has ended; 40 rounds of 50 rows read only 2,000
                // of the 100,000 lines, so an early end is fatal.
                const FetchPacket packet = readers[i]->fetchMore(cursors[i], PacketRows);
                if (packet.cursor == 0)
                    qFatal("the result ended early");
            }
            // The pause between rounds makes each reader slow, and the peak is sampled after every
            // round.
            QThread::msleep(25);
            peak = qMax(peak, residentKiB(pid));
        }
        for (int i = 0; i < Readers; ++i)
            readers[i]->closeCursor(cursors[i]);
        // One result's size from the sampled row; 1,100 bytes a row over 100,000 lines is about
        // 107,422 KiB.
        const double resultKiB = double(rowBytes) * LineCount / 1024.0;
        state.counters["peak_growth_KiB"] = double(peak - before);
        state.counters["one_result_KiB"] = resultKiB;
        g_msPerIteration[QStringLiteral("KiB readers")] = double(peak - before);
        g_msPerIteration[QStringLiteral("KiB result")] = resultKiB;
        // The server's peak resident size is kept in KiB too; main divides it by 1024 to print
        // MiB.
        g_msPerIteration[QStringLiteral("KiB server")] = double(peak);
    }
}

} // namespace

// Arg 0 is TLS and 1 plain TCP; fixed iteration counts make every mean cover the same number of
// runs.
BENCHMARK(fetchLinesThroughServer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(fetchLinesSqliteTool)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(fetchLinesBareEngine)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(saveVoucherThroughServer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(saveVoucherBareEngine)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(trivialCallThroughServer)->Unit(benchmark::kMicrosecond)->Iterations(1000);
// One iteration each, since each starts its own server and opens 200 connections.
BENCHMARK(idleConnectionMemory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(slowReadersMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// Takes --pg CONNINFO (or --pg=CONNINFO) out of the arguments, which are Google Benchmark's.
void takePostgresOption(int &argc, char **argv)
{
    // Compacts argv in place, with argv[0] staying first; prog --pg CONN --benchmark_filter=f
    // leaves prog --benchmark_filter=f.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // A trailing --pg with no value fails this test and is passed on to Google Benchmark.
        if (argument == "--pg" && i + 1 < argc) {
            g_postgres = {true, QString::fromLocal8Bit(argv[++i])};
        } else if (argument.startsWith("--pg=")) {
            g_postgres = {true, QString::fromLocal8Bit(argument.mid(5))};
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // LM_BUILD_DIR defaults to the directory above this program's, unless it is already set.
    if (qEnvironmentVariableIsEmpty("LM_BUILD_DIR"))
        qputenv("LM_BUILD_DIR", QFileInfo(QCoreApplication::applicationDirPath()).path().toUtf8());
    // Runs before benchmark::Initialize, so Google Benchmark never sees --pg.
    takePostgresOption(argc, argv);
    // The PostgreSQL benchmarks are registered only with --pg, so without it postgresSetup never
    // runs.
    if (g_postgres.postgres) {
        benchmark::RegisterBenchmark("fetchLinesThroughServerOnPostgres", fetchLinesThroughServerOnPostgres)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark("fetchLinesBareEngineOnPostgres", fetchLinesBareEngineOnPostgres)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Each line is printed only when the labels it divides by were filled, so a filtered run or a
    // skipped benchmark drops just its own lines.
    const auto &m = g_msPerIteration;
    QTextStream out(stdout);
    out << "\nComparison\n";
    if (m.contains("fetch server") && m.contains("fetch sqlite3"))
        out << QString::asprintf("  fetch %d voucher lines into client rows: LmServer %.0f ms over TLS (%.0f ms over plain "
                                 "TCP), sqlite3 tool %.0f ms, ratio %.2fx over TLS, %.2fx plain (target <= 1.5x); "
                                 "bare engine %.0f ms\n",
                                 LineCount, m["fetch server"], m.value("fetch server plain"), m["fetch sqlite3"],
                                 m["fetch server"] / m["fetch sqlite3"], m.value("fetch server plain") / m["fetch sqlite3"],
                                 m.value("fetch engine"));
    if (m.contains("fetch server") && m.contains("fetch engine")) {
        QString line = QString::asprintf("  fetch %d voucher lines, LmServer over TLS against the bare engine:", LineCount);
        // The empty suffix is SQLite and " postgresql" is PostgreSQL; a pair appears only when
        // both of its labels exist.
        for (const char *engine : {"", " postgresql"}) {
            const QString server = QStringLiteral("fetch server") + QLatin1String(engine);
            const QString bare = QStringLiteral("fetch engine") + QLatin1String(engine);
            if (m.contains(server) && m.contains(bare))
                line += QString::asprintf(" %s %.0f / %.0f ms = %.2fx;", *engine ? "PostgreSQL" : "SQLite", m[server],
                                          m[bare], m[server] / m[bare]);
        }
        // chopped(1) drops the final ';'; the SQLite pair is always present here, given the check
        // above.
        out << line.chopped(1) << '\n';
    }
    // A rate is the inverse of a time, so the percentage is engine ms over server ms; 2 ms against
    // 3 ms is 67% of the engine's rate.
    if (m.contains("save server") && m.contains("save engine"))
        out << QString::asprintf("  save a voucher (header + 5 lines, one transaction): LmServer %.2f ms over TLS (%.2f ms "
                                 "over plain TCP), bare engine %.2f ms, LmServer reaches %.0f%% of the engine's rate over "
                                 "TLS, %.0f%% plain (target >= 50%%)\n",
                                 m["save server"], m.value("save server plain"), m["save engine"],
                                 100.0 * m["save engine"] / m["save server"],
                                 100.0 * m["save engine"] / m.value("save server plain"));
    if (m.contains("call server"))
        out << QString::asprintf("  a call that does no database work (GetServerDate): %.3f ms per round trip\n", m["call server"]);
    if (m.contains("KiB idle"))
        out << QString::asprintf("  server memory per connection: %.0f KiB after the handshake, %.0f KiB with an account set "
                                 "open and one fetch done\n", m["KiB idle"], m.value("KiB open"));
    if (m.contains("KiB readers"))
        out << QString::asprintf("  four clients reading a %.0f MiB result each, 50 rows a packet: the server grew by %.0f KiB "
                                 "(resident %.0f MiB at most)\n",
                                 m["KiB result"] / 1024, m["KiB readers"], m["KiB server"] / 1024);
    // The setups are deleted here, after the summary, while the QCoreApplication object is still
    // alive.
    delete g_setup;
    delete g_postgresSetup;
    return 0;
}
