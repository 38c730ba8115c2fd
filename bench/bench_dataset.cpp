// Figures for a client dataset holding 100,000 expense-voucher lines, fetched from LmServer:
// - the time to open the client data module's dataset `Fykz`, against the server fetch alone
//   (the same provider and query, rows left as the wire delivers them);
// - the peak resident memory of the client process while doing each (target for the
//   dataset: at most 150 MB).

#include "client/data/ClientConnection.h"
#include "client/data/TData.h"
#include "server/app/testing/ServerProcess.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <memory>

using namespace lm;
using namespace lm::client;

namespace {

constexpr int LineCount = 100000;

struct Setup
{
    std::unique_ptr<lm::testing::ServerProcess> server;
    std::unique_ptr<ClientConnection> connection;
    std::unique_ptr<TData> data;
};

Setup *g_setup = nullptr;

void execute(TData &data, const QString &sql)
{
    remote::ExecuteRequest request;
    request.provider = QStringLiteral("pTmp");
    request.commandText = sql;
    data.service().execute(request);
}

Setup &setup()
{
    if (g_setup)
        return *g_setup;
    g_setup = new Setup;
    g_setup->server = std::make_unique<lm::testing::ServerProcess>();
    if (!g_setup->server->start(QCoreApplication::applicationDirPath() + QStringLiteral("/LmServer")))
        qFatal("LmServer did not start: %s", qPrintable(g_setup->server->errorString()));
    g_setup->connection = std::make_unique<ClientConnection>();
    g_setup->connection->setPort(g_setup->server->port());
    g_setup->connection->open();
    if (g_setup->connection->connectAct(QStringLiteral("001")) != 0)
        qFatal("ConnectAct failed");
    if (g_setup->connection->session().data().login(QStringLiteral("SYS"), QString()).outcome
        != remote::LoginResult::LoggedIn)
        qFatal("SYS could not log in");
    g_setup->data = std::make_unique<TData>(*g_setup->connection);
    TData &data = *g_setup->data;
    execute(data, QStringLiteral(
        "insert into SRZCLB (ID, BH, MC, SRL) with recursive n(i) as (select 1 union all select i + 1 from n where i < 20) "
        "select i, printf('%03d', i), '支出类别' || i, 0 from n"));
    execute(data, QStringLiteral(
        "insert into FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1) "
        "select i / 5 + 1, i % 5 + 1, printf('2008-08-%02d', i % 28 + 1), i % 20 + 1, '办公用品第' || i || '项', "
        "10.0 + (i % 1000) / 100.0 from n").arg(LineCount - 1));
    // One fetch first, so that neither figure pays for the server's cold caches.
    remote::FetchRequest warmUp;
    warmUp.provider = QStringLiteral("pFykz");
    data.service().fetch(warmUp);
    return *g_setup;
}

// Peak resident memory of this process since the last reset, in MB.
double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Starts a new peak (Linux: writing 5 to clear_refs resets the high-water mark).
void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

void serverFetchAlone(benchmark::State &state)
{
    TData &data = *setup().data;
    resetPeak();
    for (auto _ : state) {
        remote::FetchRequest request;
        request.provider = QStringLiteral("pFykz");
        const RowSet rows = remote::fetchAll(data.service(), request);
        if (rows.rows.size() != LineCount)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows.rows.constData());
    }
    state.counters["peak_MB"] = peakResidentMB();
}

void dataSetOpen(benchmark::State &state)
{
    ClientDataSet &lines = setup().data->dataSet(QStringLiteral("Fykz"));
    resetPeak();
    double held = 0;
    for (auto _ : state) {
        lines.open();
        lines.fetchAll();
        if (lines.recordCount() != LineCount) {
            state.SkipWithError("wrong row count");
            break;
        }
        state.PauseTiming();
        held = peakResidentMB();
        lines.close();
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = held;
    state.counters["target_MB"] = 150;
}

} // namespace

BENCHMARK(serverFetchAlone)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(dataSetOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_setup; // ends the server
    return 0;
}
