// Cursor, bookmarks, searching, sort orders, the filter hook and what data sources hear.
#include "SampleRows.h"

#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QSignalSpy>
#include <QTest>

using namespace lm;

namespace {

// Collects the ID of every row in view order by handing each display row to readDisplayRow, which
// runs the callback while that row's values are in the fields. The assertion checks that this
// reading leaves the bookmark where it was, so callers can still compare recNo and the current ID
// afterwards.
QList<qint64> ids(ClientDataSet &ds)
{
    QList<qint64> result;
    // Taken before the walk so the assertion below can prove that reading display rows never moves
    // the cursor.
    const Bookmark here = ds.bookmark();
    Field *id = ds.fieldByName("ID");
    for (int row = 0; row < ds.displayRowCount(); ++row)
        ds.readDisplayRow(row, [&] { result.append(id->asInteger()); });
    Q_ASSERT(ds.bookmark() == here);
    return result;
}

} // namespace

// Each slot loads the sample voucher lines into a fresh ClientDataSet, so every test starts on
// record 1 of the same five rows with IDs 1 to 5 in load order.
class DataSetCursorTest : public QObject
{
    Q_OBJECT

private slots:
    void moving_data();
    void moving();
    void bookmarks();
    void locate_data();
    void locate();
    void lookupDoesNotMove();
    void sortOrders_data();
    void sortOrders();
    void toggledSortAlternates();
    void editedRowMovesToItsPlace();
    void insertedRowTakesItsPlace();
    void filterHook();
    void disabledControlsHearNothing();
    void dataSourceSwitches();
    void rowNotifications();
};

// Each row is a string of cursor steps plus the recNo, bof and eof expected afterwards. In the
// string, n is next, p is prior, f is first, l is last, a digit moves forward by that count, and
// '-' followed by a digit moves back.
void DataSetCursorTest::moving_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");
    // Opening alone already puts the cursor on row 1 with bof set, without any prior call.
    QTest::newRow("after open") << "" << 1 << true << false;
    QTest::newRow("next") << "n" << 2 << false << false;
    QTest::newRow("last") << "l" << 5 << false << true;
    // Trace: l goes to 5, p goes to 4, n returns to 5, and the second n cannot pass the last row,
    // so recNo stays 5 and eof becomes true.
    QTest::newRow("next at the end") << "lpnn" << 5 << false << true;
    QTest::newRow("prior at the start") << "p" << 1 << true << false;
    QTest::newRow("first after last") << "lf" << 1 << true << false;
    QTest::newRow("move by 3") << "3" << 4 << false << false;
    // From row 1 a move of 9 would reach row 10, so moveBy stops on row 5 and sets eof instead of
    // failing.
    QTest::newRow("move past the end") << "9" << 5 << false << true;
    QTest::newRow("move back past the start") << "l-9" << 1 << true << false;
}

void DataSetCursorTest::moving()
{
    QFETCH(QString, steps);
    QFETCH(int, recNo);
    QFETCH(bool, bof);
    QFETCH(bool, eof);
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    for (int i = 0; i < steps.size(); ++i) {
        const QChar c = steps.at(i);
        if (c == QLatin1Char('n')) ds.next();
        else if (c == QLatin1Char('p')) ds.prior();
        else if (c == QLatin1Char('f')) ds.first();
        else if (c == QLatin1Char('l')) ds.last();
        else if (c == QLatin1Char('-')) { ds.moveBy(-steps.at(++i).digitValue()); }
        else ds.moveBy(c.digitValue());
    }
    QCOMPARE(ds.recNo(), recNo);
    QCOMPARE(ds.bof(), bof);
    QCOMPARE(ds.eof(), eof);
    // The rows load in ID order, so the ID under the cursor equals the record number in every
    // case.
    QCOMPARE(ds.fieldByName("ID")->asInteger(), qint64(recNo));

    // The usual walk visits every row once.
    int visited = 0;
    // eof turns true only on the next after the last row, so this loop body runs exactly once per
    // row.
    for (ds.first(); !ds.eof(); ds.next())
        ++visited;
    QCOMPARE(visited, 5);
}

void DataSetCursorTest::bookmarks()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    ds.setRecNo(4);
    const Bookmark mark = ds.bookmark();
    QVERIFY(ds.bookmarkValid(mark));
    // Re-sorting and moving to the first row before returning shows that a bookmark names the row
    // itself, not its position.
    ds.setIndexFieldNames(QStringLiteral("RQ"));
    ds.first();
    ds.gotoBookmark(mark);
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 4);
    ds.deleteRecord();
    // Deleting the marked row makes the bookmark invalid, and jumping to it throws DataError
    // instead of landing elsewhere.
    QVERIFY(!ds.bookmarkValid(mark));
    QVERIFY_THROWS_EXCEPTION(DataError, ds.gotoBookmark(mark));
    // revertRecord takes a bookmark, and on a deleted row it undoes the pending deletion, so the
    // same bookmark becomes valid again.
    ds.revertRecord(mark); // a deleted row comes back
    QVERIFY(ds.bookmarkValid(mark));
    ds.gotoBookmark(mark);
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 4);
    ds.close();
    ds.loadRowSet(test::voucherLines());
    // Even though the same rows are loaded again, a bookmark from before close does not carry over
    // to the reopened dataset.
    QVERIFY(!ds.bookmarkValid(mark)); // a reopened dataset holds other rows
}

void DataSetCursorTest::locate_data()
{
    // The fields column holds one or more field names separated by semicolons, and options holds
    // LocateOption flags as an int.
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("foundId"); // 0: not found
    QTest::newRow("integer key") << "ID" << QVariant(3) << 0 << 3;
    // Text given for an integer key is converted before comparing, so "4" finds ID 4.
    QTest::newRow("integer key as text") << "ID" << QVariant(QStringLiteral("4")) << 0 << 4;
    QTest::newRow("text exact") << "BZ" << QVariant(QStringLiteral("ABC")) << 0 << 4;
    // With CaseInsensitive, an ID 1 value that differs from "ABC" only in case matches as well,
    // and the search returns the first match in row order, so ID 1 wins over the exact match on ID
    // 4.
    QTest::newRow("text ignoring case finds the first") << "BZ" << QVariant(QStringLiteral("ABC"))
                                                        << int(LocateOption::CaseInsensitive) << 1;
    // PartialKey compares only the leading characters. Case still matters here, so "Ab" finds ID 3
    // and not the rows found by the case-insensitive search.
    QTest::newRow("partial") << "BZ" << QVariant(QStringLiteral("Ab")) << int(LocateOption::PartialKey) << 3;
    QTest::newRow("partial ignoring case") << "BZ" << QVariant(QStringLiteral("ab"))
                                           << int(LocateOption::PartialKey | LocateOption::CaseInsensitive) << 1;
    QTest::newRow("Chinese text") << "MC" << QVariant(QStringLiteral("王五")) << 0 << 3;
    // For several key fields, the values come as a QVariantList in the same order as the field
    // names.
    QTest::newRow("two fields") << "RQ;NSL" << QVariant(QVariantList{QDate(2024, 3, 1), 0}) << 0 << 4;
    // An invalid QVariant matches a null field, which here is the BZ of ID 2.
    QTest::newRow("null matches null") << "BZ" << QVariant() << 0 << 2;
    QTest::newRow("not found") << "ID" << QVariant(42) << 0 << 0;
    QTest::newRow("a quote in the key is plain text") << "MC" << QVariant(QStringLiteral("O'Brien")) << 0 << 0;
}

void DataSetCursorTest::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, foundId);
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    // Starting on row 5 lets a failed search prove that the cursor does not move, since the
    // expected ID is then 5.
    ds.setRecNo(5);
    const bool found = ds.locate(fields, values, LocateOptions(options));
    QCOMPARE(found, foundId != 0);
    QCOMPARE(ds.fieldByName("ID")->asInteger(), qint64(found ? foundId : 5));
}

// lookup returns field values from the matching row without moving the cursor or firing scroll
// hooks.
void DataSetCursorTest::lookupDoesNotMove()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    ds.setRecNo(2);
    QCOMPARE(ds.lookup(QStringLiteral("ID"), 5, QStringLiteral("MC")), QVariant(QStringLiteral("赵六")));
    // When several result fields are asked for, the result is a QVariantList in the order the
    // fields are named.
    QCOMPARE(ds.lookup(QStringLiteral("ID"), 5, QStringLiteral("MC;RQ")),
             QVariant(QVariantList{QStringLiteral("赵六"), QDate(2024, 1, 15)}));
    // A key that matches no row gives an invalid QVariant rather than an error. An unknown key
    // field, in contrast, throws.
    QVERIFY(!ds.lookup(QStringLiteral("ID"), 50, QStringLiteral("MC")).isValid());
    QCOMPARE(ds.recNo(), 2);
    QVERIFY_THROWS_EXCEPTION(DataError, ds.lookup(QStringLiteral("XX"), 5, QStringLiteral("MC")));
}

void DataSetCursorTest::sortOrders_data()
{
    // Each case either passes fieldNames to setIndexFieldNames or defines a named index from
    // indexFields, indexOptions and descFields. The descFields entry lists the fields that sort
    // descending within that index.
    QTest::addColumn<QString>("fieldNames");
    QTest::addColumn<QString>("indexFields");
    QTest::addColumn<int>("indexOptions");
    QTest::addColumn<QString>("descFields");
    QTest::addColumn<QList<qint64>>("order");
    using L = QList<qint64>;
    // 阿明 (a) < 李四 (li) < 王五 (wang) < 张三 (zhang) < 赵六 (zhao)
    QTest::newRow("Chinese text in pinyin order") << "MC" << "" << 0 << "" << L{4, 2, 3, 1, 5};
    QTest::newRow("named descending index") << "" << "MC" << int(IndexOption::Descending) << "" << L{5, 1, 3, 2, 4};
    QTest::newRow("dates") << "RQ" << "" << 0 << "" << L{5, 3, 1, 4, 2};
    // Rows with equal NSL keep their load order, so the sort is stable.
    QTest::newRow("numbers, ties in natural order") << "NSL" << "" << 0 << "" << L{2, 4, 3, 1, 5};
    // Rows are ordered by NSL ascending, and only rows with equal NSL are ordered by DJ
    // descending.
    QTest::newRow("two fields, second descending") << "" << "NSL;DJ" << 0 << "DJ" << L{2, 4, 3, 5, 1};
    // The null BZ of ID 2 sorts first, and a lower-case value sorts before the same text in upper
    // case.
    QTest::newRow("nulls first, lower case first") << "BZ" << "" << 0 << "" << L{2, 1, 4, 3, 5};
    QTest::newRow("descending") << "" << "BZ" << int(IndexOption::Descending) << "" << L{5, 3, 4, 1, 2};
    // CaseInsensitive turns the ID 1 and ID 4 values into a tie, so they keep load order (1 before
    // 4). Plain descending order puts 4 first.
    QTest::newRow("descending ignoring case keeps ties natural")
        << "" << "BZ" << int(IndexOption::Descending | IndexOption::CaseInsensitive) << "" << L{5, 3, 1, 4, 2};
    // An empty setIndexFieldNames means no sort, so the rows show in load order.
    QTest::newRow("none") << "" << "" << 0 << "" << L{1, 2, 3, 4, 5};
}

void DataSetCursorTest::sortOrders()
{
    QFETCH(QString, fieldNames);
    QFETCH(QString, indexFields);
    QFETCH(int, indexOptions);
    QFETCH(QString, descFields);
    QFETCH(QList<qint64>, order);
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    // The cursor sits on ID 3 so the test can check that a re-sort keeps the same row current.
    ds.setRecNo(3);
    if (!indexFields.isEmpty()) {
        ds.addIndex(QStringLiteral("i1"), indexFields, IndexOptions(indexOptions), descFields);
        ds.setIndexName(QStringLiteral("i1"));
    } else {
        ds.setIndexFieldNames(fieldNames);
    }
    QCOMPARE(ids(ds), order);
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 3); // the current row stays current
    // recNo becomes the row's position in the new order. For example, with the pinyin order {4, 2,
    // 3, 1, 5}, ID 3 is third, so recNo is 3.
    QCOMPARE(ds.recNo(), int(order.indexOf(3)) + 1);
}

void DataSetCursorTest::toggledSortAlternates()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    // Ascending through IndexFieldNames, then descending through a named index, as title
    // clicks do; the named index is defined once and switching back clears it.
    ds.setIndexFieldNames(QStringLiteral("MC"));
    QCOMPARE(ids(ds), (QList<qint64>{4, 2, 3, 1, 5}));
    // Sorting through setIndexFieldNames creates no named index, so iMC can still be defined
    // without a clash.
    QVERIFY(!ds.hasIndex(QStringLiteral("iMC")));
    ds.addIndex(QStringLiteral("iMC"), QStringLiteral("MC"), IndexOption::Descending);
    ds.setIndexName(QStringLiteral("iMC"));
    // A named index and indexFieldNames exclude each other: choosing one clears the other, as both
    // checks show.
    QVERIFY(ds.indexFieldNames().isEmpty());
    QCOMPARE(ids(ds), (QList<qint64>{5, 1, 3, 2, 4}));
    ds.setIndexFieldNames(QStringLiteral("MC"));
    QVERIFY(ds.indexName().isEmpty());
    QCOMPARE(ids(ds), (QList<qint64>{4, 2, 3, 1, 5}));
    // Both an unknown index name and an unknown field name throw DataError rather than leaving the
    // order unchanged.
    QVERIFY_THROWS_EXCEPTION(DataError, ds.setIndexName(QStringLiteral("nothing")));
    QVERIFY_THROWS_EXCEPTION(DataError, ds.setIndexFieldNames(QStringLiteral("nothing")));
}

void DataSetCursorTest::editedRowMovesToItsPlace()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    ds.setIndexFieldNames(QStringLiteral("ID"));
    DataSource source;
    source.setDataSet(&ds);
    // rowMoved carries the from and to display rows, counted from 0.
    QSignalSpy moved(&source, &DataSource::rowMoved);
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName("ID")->setAsInteger(10);
    ds.post();
    QCOMPARE(ids(ds), (QList<qint64>{1, 3, 4, 5, 10}));
    QCOMPARE(ds.recNo(), 5);
    QCOMPARE(moved.count(), 1);
    // Trace: ID 2 was display row 1. After it becomes 10 it sorts last, at display row 4, which is
    // recNo 5, and the cursor follows it there.
    QCOMPARE(moved.at(0).at(0).toInt(), 1);
    QCOMPARE(moved.at(0).at(1).toInt(), 4);
    // A change that keeps the order leaves the row where it is.
    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName("MC")->setAsString(QStringLiteral("改"));
    ds.post();
    QCOMPARE(ds.recNo(), 2);
    // Changing MC does not touch the ID sort key, so no second rowMoved is sent.
    QCOMPARE(moved.count(), 1);
}

void DataSetCursorTest::insertedRowTakesItsPlace()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    ds.setIndexFieldNames(QStringLiteral("MC"));
    // append adds the row at the end while it is being edited. Only post puts it into MC order.
    ds.append();
    ds.fieldByName("ID")->setAsInteger(6);
    ds.fieldByName("MC")->setAsString(QStringLiteral("刘七")); // liu: after li, before wang
    ds.post();
    QCOMPARE(ids(ds), (QList<qint64>{4, 2, 6, 3, 1, 5}));
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 6);
    // In pinyin order the new row lands third, after 阿明 and 李四, and stays current there.
    QCOMPARE(ds.recNo(), 3);
}

void DataSetCursorTest::filterHook()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    int calls = 0;
    // The hook runs once per row it tests, in the Filter state, and sets accept to keep or hide
    // that row.
    ds.events().onFilterRecord = [&](ClientDataSet &d, bool &accept) {
        ++calls;
        QCOMPARE(d.state(), DataSetState::Filter);
        accept = d.fieldByName("NSL")->asFloat() > 0;
    };
    // Installing the hook does not run it. Only setFiltered starts testing the rows.
    QCOMPARE(calls, 0); // not filtered yet
    ds.setRecNo(4);
    ds.setFiltered(true);
    // Turning the filter on tests each of the five rows exactly once.
    QCOMPARE(calls, 5);
    QCOMPARE(ids(ds), (QList<qint64>{1, 3, 5}));
    QCOMPARE(ds.recordCount(), 3);
    // The current row, ID 4, is rejected, so the cursor moves to the first remaining row. After
    // filtering, the dataset is back in Browse.
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(ds.state(), DataSetState::Browse);
    // Switching off and on again tests every row again.
    ds.setFiltered(false);
    QCOMPARE(ds.recordCount(), 5);
    ds.setFiltered(true);
    // Turning the filter back on tests all five rows again, bringing the count from 5 to 10, so no
    // earlier result is reused.
    QCOMPARE(calls, 10);
    // Sorting keeps the filter.
    ds.setIndexFieldNames(QStringLiteral("RQ"));
    QCOMPARE(ids(ds), (QList<qint64>{5, 3, 1}));
}

void DataSetCursorTest::disabledControlsHearNothing()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    DataSource source;
    source.setDataSet(&ds);
    // All three signals are spied so the test can check that nothing reaches bound controls while
    // they are disabled.
    QSignalSpy changed(&source, &DataSource::dataChanged), reset(&source, &DataSource::dataSetChanged),
        state(&source, &DataSource::stateChanged);
    int hookCalls = 0;
    source.events().onDataChange = [&](Field *) { ++hookCalls; };
    QStringList scrolls;
    ds.events().afterScroll = [&](ClientDataSet &d) { scrolls.append(d.fieldByName("ID")->asString()); };
    ds.disableControls();
    // disableControls nests: two calls need two enableControls calls before notices flow again.
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.fieldByName("SL")->setAsFloat(0);
        ds.post();
    }
    ds.append();
    ds.enableControls();
    // After only one of the two enableControls calls, every data notice and the source's
    // onDataChange hook are still held back.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(hookCalls, 0);
    QCOMPARE(scrolls.size(), 7); // dataset hooks still run
    ds.enableControls();
    // The outer enableControls sends one dataSetChanged in place of every notice skipped, plus one
    // dataChanged and one onDataChange call.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(hookCalls, 1);
    // One stateChanged is sent because the state differs from when controls were disabled.
    // Intermediate states do not each send one.
    QCOMPARE(state.count(), 1); // browse before, insert now
}

void DataSetCursorTest::dataSourceSwitches()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    DataSource source;
    source.setDataSet(&ds);
    QCOMPARE(source.state(), DataSetState::Browse);
    // source.edit returns whether the dataset actually entered Edit.
    QVERIFY(source.edit()); // AutoEdit: typing starts editing
    QCOMPARE(ds.state(), DataSetState::Edit);
    ds.cancel();
    source.setAutoEdit(false);
    // With AutoEdit off, source.edit refuses: it returns false and leaves the dataset in Browse.
    QVERIFY(!source.edit());
    QCOMPARE(ds.state(), DataSetState::Browse);

    QSignalSpy changed(&source, &DataSource::dataChanged);
    source.setEnabled(false);
    // A disabled source reports Inactive whatever the dataset's state, and it forwards nothing.
    QCOMPARE(source.state(), DataSetState::Inactive);
    ds.next();
    QCOMPARE(changed.count(), 0);
    source.setEnabled(true);
    ds.next();
    QCOMPARE(changed.count(), 1);

    int stateHooks = 0;
    source.events().onStateChange = [&] { ++stateHooks; };
    ds.edit();
    ds.cancel();
    // One call for the change to Edit and one for the change back to Browse.
    QCOMPARE(stateHooks, 2);

    {
        ClientDataSet shortLived;
        // The source follows the dataset's lifetime. When shortLived is destroyed at the end of
        // the block, the source loses it and reports Inactive.
        source.setDataSet(&shortLived);
    }
    QVERIFY(!source.dataSet());
    QCOMPARE(source.state(), DataSetState::Inactive);
}

void DataSetCursorTest::rowNotifications()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    DataSource source;
    source.setDataSet(&ds);
    QStringList log;
    // The log writes "+r" for an inserted display row, "-r" for a removed one, "f>t" for a moved
    // row, and "reset" for dataSetChanged.
    connect(&source, &DataSource::rowInserted, [&](int r) { log << QStringLiteral("+%1").arg(r); });
    connect(&source, &DataSource::rowRemoved, [&](int r) { log << QStringLiteral("-%1").arg(r); });
    connect(&source, &DataSource::rowMoved, [&](int f, int t) { log << QStringLiteral("%1>%2").arg(f).arg(t); });
    connect(&source, &DataSource::dataSetChanged, [&] { log << QStringLiteral("reset"); });
    ds.setRecNo(2);
    ds.insert();       // shows as display row 1
    QCOMPARE(ds.displayRowCount(), 6);
    // The unposted new row has an empty bookmark, while the row it pushed down, ID 2, is now
    // display row 2.
    QCOMPARE(ds.displayRowBookmark(1), Bookmark());
    QCOMPARE(ds.displayRowOf(ds.displayRowBookmark(2)), 2);
    ds.cancel();
    ds.setRecNo(3);
    ds.deleteRecord();
    ds.setIndexFieldNames(QStringLiteral("MC"));
    // Trace: insert at display row 1 gives +1, cancel gives -1, and deleting recNo 3 (display row
    // 2) gives -2. Re-sorting is reported as one reset, not as moves.
    QCOMPARE(log, (QStringList{QStringLiteral("+1"), QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("reset")}));
}

QTEST_GUILESS_MAIN(DataSetCursorTest)
#include "tst_dataset_cursor.moc"
