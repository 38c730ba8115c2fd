// Figures for a client dataset holding 100,000 expense-voucher lines, fetched from LmServer:
// - the time to open the client data module's dataset `Fykz`, against the server fetch alone
//   (the same provider and query, rows left as the wire delivers them);
// - the peak resident memory of the client process while doing each (target for the
//   dataset: at most 150 MB).

#include "BenchSession.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace lm;
using namespace lm::bench;
using namespace lm::client;

namespace {

constexpr int LineCount = 100000;

BenchSession &setup()
{
    BenchSession &session = sessionWithExpenseLines(LineCount);
    // One fetch first, so that neither figure pays for the server's cold caches.
    static const bool warm = [&session] {
        remote::FetchRequest warmUp;
        warmUp.provider = QStringLiteral("pFykz");
        session.data->service().fetch(warmUp);
        return true;
    }();
    Q_UNUSED(warm);
    return session;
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
    endSharedSession();
    return 0;
}
