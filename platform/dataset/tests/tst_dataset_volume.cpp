// A dataset of 100,000 voucher lines: everything a list window does with it, within the
// memory a desktop client may take. Runs in its own process so its peak is its own.
#include "SampleRows.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QTest>
#include <sys/resource.h>

using namespace lm;

namespace {

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

} // namespace

class DataSetVolumeTest : public QObject
{
    Q_OBJECT

private slots:
    void hundredThousandLines();
};

void DataSetVolumeTest::hundredThousandLines()
{
    const int count = 100000;
    test::ScriptedService service;
    service.rows = test::manyVoucherLines(count);
    ClientDataSet ds;
    ds.setDataService(&service);
    ds.setProviderName(QStringLiteral("pFykz"));
    FieldDef amount;
    amount.name = QStringLiteral("cJE");
    amount.type = FieldType::Float;
    amount.kind = FieldKind::Calculated;
    amount.displayFormat = QStringLiteral("#,0.00");
    ds.addField(amount);
    ds.events().onCalcFields = [](ClientDataSet &d) {
        d.fieldByName("cJE")->setAsFloat(d.fieldByName("DJ")->asFloat() * d.fieldByName("SL")->asFloat());
    };
    DataSource source;
    source.setDataSet(&ds);
    ds.open();
    service.rows = RowSet(); // the session's copy is gone once the rows are here
    QCOMPARE(ds.recordCount(), count);

    // Chinese names in pinyin order: 办公用品 (ban) before 差旅费 (chai) and the rest.
    ds.setIndexFieldNames(QStringLiteral("MC"));
    ds.first();
    QCOMPARE(ds.fieldByName("MC")->asString(), QStringLiteral("办公用品0"));

    ds.addIndex(QStringLiteral("iRQ"), QStringLiteral("RQ"), IndexOption::Descending);
    ds.setIndexName(QStringLiteral("iRQ"));
    // SL runs 1..13 over the lines: 7 of every 13 have SL > 6, none of the last 4 lines.
    ds.events().onFilterRecord = [](ClientDataSet &d, bool &accept) { accept = d.fieldByName("SL")->asFloat() > 6; };
    ds.setFiltered(true);
    QCOMPARE(ds.recordCount(), count / 13 * 7);
    ds.first();
    QVERIFY(ds.fieldByName("SL")->asFloat() > 6);
    ds.setFiltered(false);
    QCOMPARE(ds.recordCount(), count);

    double total = 0;
    int outOfOrder = 0;   // under iRQ: the latest date first
    QDate previous(9999, 12, 31);
    Field *cje = ds.fieldByName("cJE");
    Field *rq = ds.fieldByName("RQ");
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        total += cje->asFloat();
        if (rq->asDate() > previous)
            ++outOfOrder;
        previous = rq->asDate();
    }
    QCOMPARE(outOfOrder, 0);
    QCOMPARE(previous, QDate(2024, 1, 1));
    for (int i = 0; i < 1000; ++i) {
        ds.setRecNo(i * 97 + 1);
        ds.edit();
        ds.fieldByName("SL")->setAsFloat(ds.fieldByName("SL")->asFloat() + 1);
        ds.post();
    }
    ds.enableControls();
    QVERIFY(total > 0);
    QCOMPARE(ds.changeCount(), 1000);
    QVERIFY(ds.locate(QStringLiteral("ID"), count));

    const double peak = peakMegabytes();
    qInfo("peak resident memory: %.1f MB", peak);
    QVERIFY2(peak < 150, qPrintable(QStringLiteral("peak %1 MB").arg(peak)));
}

QTEST_GUILESS_MAIN(DataSetVolumeTest)
#include "tst_dataset_volume.moc"
