// Figures for a list window (document list and catalogue) over 100,000 expense-voucher lines fetched from LmServer, each step
// as long as the window is busy with it (the window does not answer meanwhile):
// - open: the window shows its first packet;
// - scroll_end: the cursor goes to the last row (every remaining packet is read);
// - sort: a title click sorts by the amount column;
// - filter: the filter dialog is confirmed with one condition on the summary text;
// and the peak resident memory of the client process (target: at most 150 MB).

#include "BenchSession.h"

#include "client/basedata/framework/TKingFilterDialog.h"
#include "client/basedata/framework/TfrmComJbzl.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>

using namespace lm;
using namespace lm::bench;
using namespace lm::client;

namespace {

constexpr int LineCount = 100000;

BenchSession &setup()
{
    BenchSession &session = sessionWithExpenseLines(LineCount);
    setData(session.data.get()); // the windows find their datasets in the process's data module
    return session;
}

// A list over the data module's expense lines: a document list (with the amount column's sum
// footer, which reads every row at open) or a catalogue (rows read packet by packet).
class ExpenseLines : public TfrmComJbzl
{
public:
    explicit ExpenseLines(bool catalogue)
    {
        setWindowTitle(catalogue ? QStringLiteral("费用资料") : QStringLiteral("费用明细"));
        TableName = QStringLiteral("FYKZ");
        setListSource(&Data().dataSource(QStringLiteral("Fykz")));
        grid()->dataSetModel()->setColumnFields({QStringLiteral("ZBID"), QStringLiteral("HH"), QStringLiteral("RQ"),
                                                 QStringLiteral("ZY"), QStringLiteral("JE")});
    }
};

// Runs one step and lets the window paint what it changed; returns the milliseconds taken.
template<typename Step>
double timed(Step step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    QApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

void listWindow(benchmark::State &state)
{
    setup();
    resetPeak();
    double open = 0, scrollEnd = 0, sort = 0, filter = 0;
    qsizetype shown = 0, readAtOpen = 0;
    for (auto _ : state) {
        auto *window = new ExpenseLines(state.range(0) == 1);
        window->resize(1000, 700);
        open += timed([&] { window->show(); });
        ClientDataSet &lines = *window->ListDataSet;
        readAtOpen = lines.recordCount();
        scrollEnd += timed([&] { lines.last(); });
        if (lines.recordCount() != LineCount) {
            state.SkipWithError("wrong row count");
            break;
        }
        sort += timed([&] { window->grid()->toggleSort(4); });
        // One condition: the summary contains "99" (3,691 of the lines).
        kingfilter::setConditions(kingfilter::storeName(lines), {QStringLiteral("0;ZY;10;99;")});
        lm::testing::ModalDriver driver;
        driver.next(QStringLiteral("KingFilter"), [](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
        filter += timed([&] { window->aAll->trigger(); });
        shown = window->grid()->model()->rowCount();
        window->close();
        delete window;
        // The data module's dataset keeps its order and filter; the next window starts afresh.
        lines.close();
        lines.setFiltered(false);
        lines.setIndexFieldNames(QString());
    }
    const double runs = double(state.iterations());
    state.counters["open_ms"] = open / runs;
    state.counters["scroll_end_ms"] = scrollEnd / runs;
    state.counters["sort_ms"] = sort / runs;
    state.counters["filter_ms"] = filter / runs;
    state.counters["rows_at_open"] = double(readAtOpen);
    state.counters["filtered_rows"] = double(shown);
    state.counters["peak_MB"] = peakResidentMB();
    state.counters["target_MB"] = 150;
}

} // namespace

BENCHMARK(listWindow)->ArgName("catalogue")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    endSharedSession();
    return 0;
}
