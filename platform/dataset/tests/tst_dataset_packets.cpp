// Reading a result in packets: the first at open, more as the cursor moves on, everything
// before sorting, filtering and searching; a fetch the server has closed is read again.
#include "SampleRows.h"

#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace lm;

namespace {

using FetchMores = QList<std::pair<qint64, int>>;

// With the default packet size of 50, the 120 rows arrive as packets of 50, 50 and 20.
constexpr int Rows = 120;

// Serves Rows generated rows through the scripted service. A packetSize of -1 asks for the whole
// result in one request.
void setUp(ClientDataSet &ds, test::ScriptedService &service, int packetSize = 50)
{
    service.rows = test::manyVoucherLines(Rows);
    ds.setDataService(&service);
    ds.setProviderName(QStringLiteral("pFykz"));
    ds.setPacketSize(packetSize);
}

// The IDs of the rows in view, in view order.
QList<qint64> ids(ClientDataSet &ds)
{
    // Unlike the cursor tests' helper, this one does not check that the bookmark is unchanged.
    QList<qint64> result;
    Field *id = ds.fieldByName("ID");
    for (int row = 0; row < ds.displayRowCount(); ++row)
        ds.readDisplayRow(row, [&] { result.append(id->asInteger()); });
    return result;
}

// Returns 1 to count in order, or an empty list when count is below 1.
QList<qint64> oneTo(int count)
{
    QList<qint64> result;
    for (int i = 1; i <= count; ++i)
        result.append(i);
    return result;
}

} // namespace

// Each slot builds its own ScriptedService and checks the requests recorded in fetches, fetchMores
// and closedCursors.
class DataSetPacketsTest : public QObject
{
    Q_OBJECT

private slots:
    void openReadsTheFirstPacket()
    {
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        ds.open();
        QCOMPARE(service.fetches.size(), 1);
        QCOMPARE(service.fetches.first().packetSize, 50);
        QVERIFY(service.fetchMores.isEmpty());
        // recordCount counts only the rows read so far, not the size of the whole result.
        QCOMPARE(ds.recordCount(), 50);
        QVERIFY(ds.hasMoreRows());
        // eof stays false while more rows remain on the server.
        QVERIFY(!ds.eof());
    }

    void withoutPacketSizeEveryRowAtOpen()
    {
        test::ScriptedService service;
        service.packetRows = 40; // the server's own limit
        ClientDataSet ds;
        setUp(ds, service, -1);
        ds.open();
        QCOMPARE(service.fetches.first().packetSize, -1);
        // Each entry pairs a qint64, 1 here as in closedCursors, with the packet size asked for.
        // Trace: 40 rows come at open, then two more requests of 40 each reach 120.
        QCOMPARE(service.fetchMores, (FetchMores{{1, -1}, {1, -1}}));
        QCOMPARE(ids(ds), oneTo(Rows));
        QVERIFY(!ds.hasMoreRows());
    }

    // Walking to the end reads one packet each time the cursor passes the last row read;
    // eof comes only after the last row of the result.
    void movingOnReadsTheNextPackets()
    {
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        DataSource source;
        source.setDataSet(&ds);
        // rowsAppended carries the first and last new display rows, counted from 0.
        QSignalSpy appended(&source, &DataSource::rowsAppended);
        ds.open();
        QList<qint64> seen;
        for (ds.first(); !ds.eof(); ds.next())
            seen.append(ds.fieldByName("ID")->asInteger());
        QCOMPARE(seen, oneTo(Rows));
        QCOMPARE(service.fetchMores, (FetchMores{{1, 50}, {1, 50}}));
        QCOMPARE(appended.size(), 2);
        // The second packet fills display rows 50 to 99, and the third fills only 100 to 119
        // because 20 rows remain.
        QCOMPARE(appended.at(0), (QList<QVariant>{50, 99}));
        QCOMPARE(appended.at(1), (QList<QVariant>{100, 119}));
        QVERIFY(!ds.hasMoreRows());
    }

    void movingFarReadsAsManyPacketsAsNeeded()
    {
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        ds.open();
        // moveBy returns how far the cursor actually moved. Reaching row 76 needs one more packet,
        // so 100 rows are read.
        QCOMPARE(ds.moveBy(75), 75);
        QCOMPARE(ds.recNo(), 76);
        QCOMPARE(ds.recordCount(), 100);
        ds.setRecNo(110);
        QCOMPARE(ds.fieldByName("ID")->asInteger(), qint64(110));
        QCOMPARE(ds.recordCount(), Rows);
        // Moving to row 110 reads just the third packet, so two follow-up requests are enough for
        // the whole walk.
        QCOMPARE(service.fetchMores.size(), 2);
    }

    // What needs the whole result reads every remaining packet first.
    void readingEverythingFirst_data()
    {
        // Every action needs the whole result, and currentId is the row expected under the cursor
        // afterwards.
        QTest::addColumn<std::function<void(ClientDataSet &)>>("action");
        QTest::addColumn<qint64>("currentId");
        using Action = std::function<void(ClientDataSet &)>;
        QTest::newRow("fetchAll") << Action([](ClientDataSet &ds) { ds.fetchAll(); }) << qint64(1);
        QTest::newRow("last") << Action([](ClientDataSet &ds) { ds.last(); }) << qint64(Rows);
        QTest::newRow("locate") << Action([](ClientDataSet &ds) {
            // ID 117 lies in the third packet, so the search must read beyond the first 50 rows
            // before it can succeed.
            QVERIFY(ds.locate(QStringLiteral("ID"), 117));
        }) << qint64(117);
        QTest::newRow("lookup") << Action([](ClientDataSet &ds) {
            // The row for ID 118 is read in full, yet the cursor stays on ID 1 as a lookup
            // requires.
            QCOMPARE(ds.lookup(QStringLiteral("ID"), 118, QStringLiteral("HH")).toLongLong(), qint64(8));
        }) << qint64(1);
        QTest::newRow("sort") << Action([](ClientDataSet &ds) {
            ds.setIndexFieldNames(QStringLiteral("ID"));
            ds.last();
        }) << qint64(Rows);
        QTest::newRow("named index") << Action([](ClientDataSet &ds) {
            ds.addIndex(QStringLiteral("byId"), QStringLiteral("ID"), IndexOption::Descending);
            ds.setIndexName(QStringLiteral("byId"));
            ds.first();
        }) << qint64(Rows);
        QTest::newRow("filter") << Action([](ClientDataSet &ds) {
            ds.events().onFilterRecord = [](ClientDataSet &d, bool &accept) {
                accept = d.fieldByName("ID")->asInteger() > 110;
            };
            ds.setFiltered(true);
            // All 120 rows pass through the filter, and only IDs 111 to 120 are accepted.
            QCOMPARE(ds.recordCount(), 10);
        }) << qint64(111);
    }
    void readingEverythingFirst()
    {
        QFETCH(std::function<void(ClientDataSet &)>, action);
        QFETCH(qint64, currentId);
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        ds.open();
        action(ds);
        QVERIFY(!ds.hasMoreRows());
        // The rest of the result comes in a single request of -1, not packet by packet.
        QCOMPARE(service.fetchMores, (FetchMores{{1, -1}}));
        QCOMPARE(ds.fieldByName("ID")->asInteger(), currentId);
        // This releases the filter in the filter case, so the count shows that all 120 rows are
        // held in every case.
        ds.setFiltered(false);
        QCOMPARE(ds.recordCount(), Rows);
    }

    // A dataset that sorts reads everything at open: no packet would be in order.
    void sortedDataSetReadsEverythingAtOpen()
    {
        test::ScriptedService service;
        // Sorting needs the whole result, so open asks for -1. The server still stops at 70, and
        // one request of -1 fetches the other 50.
        service.packetRows = 70;
        ClientDataSet ds;
        setUp(ds, service);
        ds.setIndexFieldNames(QStringLiteral("MC"));
        ds.open();
        QCOMPARE(service.fetches.first().packetSize, -1);
        QCOMPARE(service.fetchMores, (FetchMores{{1, -1}}));
        QCOMPARE(ds.recordCount(), Rows);
    }

    // The server closed the fetch: the query runs again, the rows read are skipped, and what
    // the user changed meanwhile stays pending.
    void closedFetchIsReadAgainSkippingTheRowsRead()
    {
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        ds.open();
        ds.setRecNo(3);
        ds.edit();
        ds.fieldByName("MC")->setAsString(QStringLiteral("改过"));
        ds.post();
        ds.setRecNo(10);
        ds.deleteRecord();
        // The service then reports the fetch as closed, so the dataset runs the query again.
        service.cursorLost = true;
        ds.fetchMoreRows();
        QCOMPARE(service.fetches.size(), 2);
        QCOMPARE(service.fetches.last().packetSize, 100); // the rows read and one packet more
        // Of the 100 rows read again, ID 10 stays deleted, which leaves 99.
        QCOMPARE(ds.recordCount(), 99);
        ds.fetchAll();
        QList<qint64> expected = oneTo(Rows);
        expected.removeOne(10);
        QCOMPARE(ids(ds), expected);
        // The rows read again do not overwrite the pending edit of ID 3 or the pending deletion of
        // ID 10.
        QCOMPARE(ds.changeCount(), 2);
        ds.setRecNo(3);
        QCOMPARE(ds.fieldByName("MC")->asString(), QStringLiteral("改过"));
        QCOMPARE(ds.applyUpdates(0), 0);
        QCOMPARE(service.deltas.size(), 1);
        // Both pending changes go out to the service in a single delta.
        QCOMPARE(service.deltas.first().changes.size(), 2);
    }

    void otherPacketErrorsReachTheCaller()
    {
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        ds.open();
        service.cursorLost = true;
        // A failure on the re-run fetch is passed to the caller as DataError, and the 50 rows
        // already read remain.
        service.fetchError = QStringLiteral("请先登录");
        QVERIFY_THROWS_EXCEPTION(DataError, ds.fetchAll());
        QCOMPARE(ds.recordCount(), 50);
    }

    // Changes made to a partly read result go out as usual; the rows read later come after.
    void changesWithPartOfTheRows()
    {
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        ds.open();
        ds.append();
        ds.fieldByName("ID")->setAsInteger(1000);
        ds.fieldByName("MC")->setAsString(QStringLiteral("新行"));
        ds.post();
        ds.first();
        ds.deleteRecord();
        QCOMPARE(ds.changeCount(), 2);
        ds.fetchAll();
        QCOMPARE(ds.recordCount(), Rows);
        // The appended ID 1000 stays where it was added, after ID 50, and the later packets follow
        // it. Deleting ID 1 shifts ID 50 to index 48.
        QCOMPARE(ids(ds).mid(48, 3), (QList<qint64>{50, 1000, 51}));
        // cancelUpdates brings back ID 1 and drops ID 1000, restoring the plain order 1 to 120.
        ds.cancelUpdates();
        QCOMPARE(ids(ds), oneTo(Rows));
        ds.first();
        ds.edit();
        ds.fieldByName("SL")->setAsFloat(9);
        ds.post();
        QCOMPARE(ds.applyUpdates(0), 0);
        QCOMPARE(ds.changeCount(), 0);
    }

    void closingGivesUpTheFetch()
    {
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        ds.open();
        ds.close();
        QCOMPARE(service.closedCursors, QList<qint64>{1});
        ds.open();
        ds.fetchAll();
        ds.close();
        // After fetchAll no fetch stays open on the server, so the second close gives up nothing.
        QCOMPARE(service.closedCursors, QList<qint64>{1}); // nothing left to give up
    }

    // Refreshing gives up the old fetch and reads as far as the row the cursor was on.
    void refreshKeepsTheRowNumber()
    {
        test::ScriptedService service;
        ClientDataSet ds;
        setUp(ds, service);
        ds.open();
        ds.setRecNo(70);
        ds.refresh();
        QCOMPARE(service.closedCursors, QList<qint64>{1});
        QCOMPARE(ds.recNo(), 70);
        QCOMPARE(ds.fieldByName("ID")->asInteger(), qint64(70));
        // Reaching row 70 again needs two packets, so 100 rows are held and the third packet is
        // still unread.
        QCOMPARE(ds.recordCount(), 100);
        QVERIFY(ds.hasMoreRows());
    }
};

QTEST_GUILESS_MAIN(DataSetPacketsTest)
#include "tst_dataset_packets.moc"
