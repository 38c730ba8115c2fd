// Saving an expense voucher as the document form does: a number from NextBillNo, then the
// header and 5 lines in one batch through saveDocument, against the same statements on the
// bare engine (the counter's read and update in one transaction, the header and line inserts
// in another) on the same database. Prints both rates and their ratio (target: at least
// 70%), on SQLite and, with --pg, on PostgreSQL beside it, each against its own bare engine.
// Runs of N vouchers, the two taking turns; each rate is that of the median voucher, so that
// a moment of another program's disk traffic does not decide the figure. Below the ratio: the
// median of each half (the number, the save) beside its bare counterpart, and a call that does
// no database work, which is what any request costs on its way to the server and back.
//
//   bench_voucher_save [--vouchers N] [--runs R] [--pg CONNINFO]

#include "BenchBooks.h"
#include "BenchSession.h"

#include "client/data/BusinessFunctions.h"
#include "client/data/sql/CashDocuments.h"
#include "client/data/sql/Reports.h"
#include "client/documents/form/DocumentTransactions.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/engine/SqlEngine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <functional>

using namespace lm;
using namespace lm::client;

namespace {

constexpr int LinesPerVoucher = 5;
const QString kDate = QStringLiteral("2008-08-30");
const QString kCounterKey = QStringLiteral("FYKZ200808");

double msOf(const std::function<void()> &body)
{
    QElapsedTimer timer;
    timer.start();
    body();
    return timer.nsecsElapsed() / 1e6;
}

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

void setField(ClientDataSet &ds, const char *name, const QVariant &value)
{
    ds.fieldByName(QString::fromLatin1(name))->setValue(value);
}

// Milliseconds of each voucher's halves: the number, then the header and lines.
struct Halves
{
    QList<double> number;
    QList<double> save;
};

// One voucher through the form's path: its number, then the header and lines in one batch.
void saveThroughForm(TData &data, ClientDataSet &header, ClientDataSet &lines, Halves &halves)
{
    QElapsedTimer timer;
    timer.start();
    const QString number = NextBillNo(QStringLiteral("KZ"), kDate, QStringLiteral("FYKZ"), data.Tmp());
    halves.number << timer.nsecsElapsed() / 1e6;
    const int id = billNoId(number);
    header.append();
    setField(header, "ID", id);
    setField(header, "DJBH", number);
    setField(header, "RQ", kDate);
    setField(header, "SFKFSID", 1);
    setField(header, "ZHID", 1);
    setField(header, "JSR", QStringLiteral("张三"));
    setField(header, "JE", 10.0 * LinesPerVoucher);
    setField(header, "BZ", QStringLiteral("测试"));
    setField(header, "CZY", QStringLiteral("SYS"));
    setField(header, "uFlag", 0);
    header.post();
    for (int hh = 1; hh <= LinesPerVoucher; ++hh) {
        lines.append();
        setField(lines, "ZBID", id);
        setField(lines, "HH", hh);
        setField(lines, "RQ", kDate);
        setField(lines, "SRZCLBID", hh);
        setField(lines, "ZY", QStringLiteral("摘要%1").arg(hh));
        setField(lines, "JE", 10.0);
        lines.post();
    }
    timer.restart();
    const DocumentWrite saved =
        saveDocument(data.service(), {header, lines, QStringLiteral("FYKZZB"), QStringLiteral("FYKZ"), {}});
    if (!saved.done())
        qFatal("save refused: %s", qPrintable(saved.message));
    halves.save << timer.nsecsElapsed() / 1e6;
}

// The statements of the same voucher on the bare engine.
void saveOnEngine(SqlConnection &db, qint64 &id, Halves &halves)
{
    QElapsedTimer timer;
    timer.start();
    {
        Transaction numbering(db);
        const qint64 counter = db.query(QStringLiteral("select MaxNo from MaxBillNo where TableName = ?"), {kCounterKey})
                                   .rows.value(0)
                                   .value(0)
                                   .toLongLong();
        db.execute(QStringLiteral("update MaxBillNo set MaxNo = ? where TableName = ?"), {counter + 1, kCounterKey});
        numbering.commit();
    }
    halves.number << timer.nsecsElapsed() / 1e6;
    timer.restart();
    ++id;
    Transaction save(db);
    db.execute(QStringLiteral("insert into FYKZZB (ID, DJBH, RQ, SFKFSID, ZHID, JSR, JE, BZ, CZY, uFlag) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, QStringLiteral("KE%1").arg(id), kDate, 1, 1, QStringLiteral("张三"), 10.0 * LinesPerVoucher,
                QStringLiteral("测试"), QStringLiteral("SYS"), 0});
    for (int hh = 1; hh <= LinesPerVoucher; ++hh) {
        db.execute(QStringLiteral("insert into FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (?, ?, ?, ?, ?, ?)"),
                   {id, hh, kDate, hh, QStringLiteral("摘要%1").arg(hh), 10.0});
    }
    save.commit();
    halves.save << timer.nsecsElapsed() / 1e6;
}

// Milliseconds of the median voucher through LmServer and on the bare engine.
struct Figures
{
    double serverMs = 0;
    double engineMs = 0;
    double serverNumberMs = 0;
    double engineNumberMs = 0;
    double serverSaveMs = 0;
    double engineSaveMs = 0;
    double callMs = 0;   // GetServerDate: no database work
};

Figures measure(const bench::BenchEngine &engine, int vouchers, int runs)
{
    const bench::BenchBooks books(engine);
    std::unique_ptr<bench::BenchSession> session = bench::startSession(books.serverArguments());
    TData &data = *session->data;
    bench::insertExpenseLines(data, LinesPerVoucher);
    ClientDataSet &header = data.dataSet(QStringLiteral("Fykzzb"));
    ClientDataSet &lines = data.dataSet(QStringLiteral("Fykz"));
    header.setCommandText(sql::expenseVoucherHeader(0));
    header.open();
    lines.setCommandText(sql::expenseVoucherLines(0));
    lines.open();

    const std::unique_ptr<SqlConnection> bare = books.openAccountSet(session->server->root());
    qint64 engineId = 900000000;
    // The two take turns, so that both meet the same load on the disk.
    QList<double> serverTimes;
    QList<double> engineTimes;
    QList<double> callTimes;
    Halves serverHalves;
    Halves engineHalves;
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < vouchers; ++i)
            serverTimes << msOf([&] { saveThroughForm(data, header, lines, serverHalves); });
        for (int i = 0; i < vouchers; ++i)
            engineTimes << msOf([&] { saveOnEngine(*bare, engineId, engineHalves); });
        for (int i = 0; i < vouchers; ++i)
            callTimes << msOf([&] { data.serverDate(); });
    }
    return {median(serverTimes),        median(engineTimes),      median(serverHalves.number),
            median(engineHalves.number), median(serverHalves.save), median(engineHalves.save),
            median(callTimes)};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({QStringLiteral("vouchers"), QStringLiteral("vouchers saved per run"), QStringLiteral("N"),
                      QStringLiteral("50")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("runs of each measurement"), QStringLiteral("R"),
                      QStringLiteral("12")});
    bench::addPostgresOption(parser);
    parser.process(app);
    const int vouchers = std::max(1, parser.value(QStringLiteral("vouchers")).toInt());
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    QTextStream out(stdout);

    const QList<bench::BenchEngine> engines = bench::enginesToMeasure(parser);
    QList<Figures> figures;
    for (const bench::BenchEngine &engine : engines)
        figures << measure(engine, vouchers, runs);

    out << QStringLiteral("save an expense voucher (number, header + %1 lines in one batch), "
                          "the median voucher of %2 runs of %3:\n")
               .arg(LinesPerVoucher)
               .arg(runs)
               .arg(vouchers);
    // One column per engine.
    const auto line = [&](const QString &what, const std::function<QString(qsizetype)> &cell) {
        QString text = QStringLiteral("  %1").arg(what, -34);
        for (qsizetype e = 0; e < engines.size(); ++e)
            text += QStringLiteral("%1").arg(cell(e), 22);
        out << text << '\n';
    };
    const auto rate = [](double ms) {
        return QStringLiteral("%1/s (%2 ms)").arg(1000.0 / ms, 0, 'f', 0).arg(ms, 0, 'f', 3);
    };
    line(QString(), [&](qsizetype e) { return engines.at(e).name(); });
    line(QStringLiteral("document form through LmServer"), [&](qsizetype e) { return rate(figures.at(e).serverMs); });
    line(QStringLiteral("bare engine"), [&](qsizetype e) { return rate(figures.at(e).engineMs); });
    line(QStringLiteral("LmServer / bare engine (>= 70%)"), [&](qsizetype e) {
        return QStringLiteral("%1%").arg(100.0 * figures.at(e).engineMs / figures.at(e).serverMs, 0, 'f', 0);
    });
    const auto ms = [](double value) { return QStringLiteral("%1 ms").arg(value, 0, 'f', 3); };
    line(QStringLiteral("the number: LmServer / bare"), [&](qsizetype e) {
        return ms(figures.at(e).serverNumberMs) + QStringLiteral(" / ") + ms(figures.at(e).engineNumberMs);
    });
    line(QStringLiteral("the save: LmServer / bare"), [&](qsizetype e) {
        return ms(figures.at(e).serverSaveMs) + QStringLiteral(" / ") + ms(figures.at(e).engineSaveMs);
    });
    line(QStringLiteral("a call with no database work"), [&](qsizetype e) { return ms(figures.at(e).callMs); });
    return 0;
}
