// DataSetModel and DbGrid over a dataset: the model stays in step, the grid's row and the
// dataset's cursor follow each other, title clicks sort with marks, the footer sums.
#include "platform/core/DataTypes.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/tests/SampleRows.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/GridFooter.h"
#include "platform/widgets/GridHeader.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

using namespace lm;
using namespace lm::widgets;

namespace {

// Four rows whose JE values sum to 1200.5 + 100 + 0.25 + 3000 = 4300.75 and whose IDs sum to 10;
// row 2 has a null BZ.
RowSet lines()
{
    auto column = [](const char *name, FieldType type) { return ColumnInfo{QString::fromLatin1(name), type}; };
    RowSet set;
    set.columns = {column("ID", FieldType::Integer), column("MC", FieldType::String), column("JE", FieldType::Float),
                   column("BZ", FieldType::String)};
    set.rows = {Row{qint64(1), QStringLiteral("张三"), 1200.5, QStringLiteral("a")},
                Row{qint64(2), QStringLiteral("李四"), 100.0, QVariant()},
                Row{qint64(3), QStringLiteral("王五"), 0.25, QStringLiteral("c")},
                Row{qint64(4), QStringLiteral("阿明"), 3000.0, QStringLiteral("d")}};
    return set;
}

// The model shows exactly the dataset's display rows and the display text of each field.
void compareWithDataSet(const DataSetModel &model, ClientDataSet &ds)
{
    QCOMPARE(model.rowCount(), ds.displayRowCount());
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column) {
            QString expected;
            // The callback runs with the fields reading display row row, so displayText() gives
            // the text the model must show there.
            ds.readDisplayRow(row, [&] { expected = model.fieldAt(column)->displayText(); });
            QCOMPARE(model.index(row, column).data().toString(), expected);
        }
}

QStringList names(const DataSetModel &model)
{
    QStringList result;
    const int column = model.columnOf(QStringLiteral("MC"));
    for (int row = 0; row < model.rowCount(); ++row)
        result.append(model.index(row, column).data().toString());
    return result;
}

// Clicks the middle of a column's title, in the header viewport's coordinates.
void clickTitle(DbGrid &grid, int column)
{
    QHeaderView *header = grid.horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class DataSetGridTest : public QObject
{
    Q_OBJECT

private slots:
    void modelStaysInStep();
    void columnsAndTitles();
    void currentRowFollowsBothWays();
    void titleClicksSortWithMarks();
    void footerSums();
    void packetsOnDemand();
};

void DataSetGridTest::modelStaysInStep()
{
    ClientDataSet ds;
    DataSource source;
    source.setDataSet(&ds);
    DataSetModel model;
    model.setDataSource(&source);
    // The tester checks that every model signal and count agrees with the data after each change
    // below and fails the test through QtTest otherwise.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);

    ds.loadRowSet(lines());
    ds.fieldByName("JE")->setDisplayFormat(QStringLiteral("#,0.00"));
    compareWithDataSet(model, ds);
    QCOMPARE(model.index(0, 2).data().toString(), QStringLiteral("1,200.50"));

    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName("JE")->setAsFloat(7);
    // The edited value shows in row 1 (recNo 2) before the post, formatted as "7.00".
    QCOMPARE(model.index(1, 2).data().toString(), QStringLiteral("7.00")); // the row being edited
    ds.post();
    // Insert adds a fifth row at once, and cancel must take it away again.
    ds.insert();
    QCOMPARE(model.rowCount(), 5);
    ds.fieldByName("MC")->setAsString(QStringLiteral("新"));
    compareWithDataSet(model, ds);
    ds.cancel();
    compareWithDataSet(model, ds);
    ds.append();
    ds.fieldByName("ID")->setAsInteger(5);
    ds.fieldByName("MC")->setAsString(QStringLiteral("刘七"));
    ds.setIndexFieldNames(QStringLiteral("MC")); // posts, then sorts
    compareWithDataSet(model, ds);
    ds.append();
    ds.fieldByName("MC")->setAsString(QStringLiteral("白八"));
    ds.post(); // moves to its place in the order
    compareWithDataSet(model, ds);
    ds.first();
    ds.deleteRecord();
    compareWithDataSet(model, ds);
    // Keeps only rows with JE above 50.
    ds.events().onFilterRecord = [](ClientDataSet &d, bool &accept) { accept = d.fieldByName("JE")->asFloat() > 50; };
    ds.setFiltered(true);
    compareWithDataSet(model, ds);
    // While controls are disabled the dataset changes twice; the model must catch up when they are
    // enabled again.
    ds.disableControls();
    ds.setFiltered(false);
    ds.cancelUpdates();
    ds.enableControls();
    compareWithDataSet(model, ds);
    // A disabled source shows no rows; a closed dataset shows no rows and no columns.
    source.setEnabled(false);
    QCOMPARE(model.rowCount(), 0);
    source.setEnabled(true);
    ds.close();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.columnCount(), 0);
    ds.loadRowSet(lines());
    compareWithDataSet(model, ds);
}

void DataSetGridTest::columnsAndTitles()
{
    ClientDataSet ds;
    FieldDef je;
    je.name = QStringLiteral("JE");
    je.displayLabel = QStringLiteral("金额");
    // A field defined before loading supplies JE's title; the loaded columns without a definition
    // are titled by their names.
    ds.addField(je);
    ds.loadRowSet(lines());
    // BZ is hidden, leaving three of the four columns.
    ds.fieldByName("BZ")->setVisible(false);
    DataSource source;
    source.setDataSet(&ds);
    DataSetModel model;
    model.setDataSource(&source);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("金额"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("MC"));
    // The float column is right-aligned and its UserRole gives the raw value, not the display
    // text.
    QCOMPARE(model.index(0, 2).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
    QCOMPARE(model.index(0, 2).data(Qt::UserRole), QVariant(1200.5));
    // Chooses the columns and their order; "id" is matched to ID regardless of case, and MC, not
    // listed, has no column.
    model.setColumnFields({QStringLiteral("BZ"), QStringLiteral("id")});
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.fieldAt(0), ds.fieldByName("BZ"));
    QCOMPARE(model.columnOf(QStringLiteral("ID")), 1);
    QCOMPARE(model.columnOf(QStringLiteral("MC")), -1);
}

void DataSetGridTest::currentRowFollowsBothWays()
{
    ClientDataSet ds;
    ds.loadRowSet(lines());
    DataSource source;
    source.setDataSet(&ds);
    DbGrid grid;
    grid.setDataSource(&source);
    grid.resize(400, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.currentIndex().row(), 0);

    // Grid rows count from 0 and recNo from 1, so recNo 3 is row 2.
    ds.setRecNo(3);
    QCOMPARE(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model()->index(1, 1));
    QCOMPARE(ds.recNo(), 2);
    QTest::keyClick(grid.viewport(), Qt::Key_Down);
    QCOMPARE(ds.recNo(), 3);

    ds.append();
    // The appended row is the fifth, row 4.
    QCOMPARE(grid.currentIndex().row(), 4);
    grid.setCurrentIndex(grid.model()->index(0, 0)); // leaving the untouched new row drops it
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(grid.model()->rowCount(), 4);
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(grid.currentIndex().row(), 0);

    // A move the dataset refuses puts the grid back.
    ds.events().beforeScroll = [](ClientDataSet &) { throw Abort(); };
    grid.setCurrentIndex(grid.model()->index(3, 0));
    QCOMPARE(ds.recNo(), 1);
    QCOMPARE(grid.currentIndex().row(), 0);
}

void DataSetGridTest::titleClicksSortWithMarks()
{
    ClientDataSet ds;
    ds.loadRowSet(lines());
    DataSource source;
    source.setDataSet(&ds);
    DbGrid grid;
    grid.setDataSource(&source);
    grid.resize(500, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    using Mark = std::optional<Qt::SortOrder>;
    QCOMPARE(grid.sortMark(1), Mark());

    // The first click on a title sorts ascending through indexFieldNames and sets the mark.
    clickTitle(grid, 1);
    QCOMPARE(ds.indexFieldNames(), QStringLiteral("MC"));
    QCOMPARE(grid.sortMark(1), Mark(Qt::AscendingOrder));
    QCOMPARE(grid.gridHeader()->sortMark(1), GridHeader::SortMark::Ascending);
    QCOMPARE(names(*grid.dataSetModel()),
             (QStringList{QStringLiteral("阿明"), QStringLiteral("李四"), QStringLiteral("王五"), QStringLiteral("张三")}));

    // A second click on the same title sorts descending through an index named iMC and clears
    // indexFieldNames.
    clickTitle(grid, 1);
    QCOMPARE(ds.indexName(), QStringLiteral("iMC"));
    QVERIFY(ds.indexFieldNames().isEmpty());
    QCOMPARE(grid.sortMark(1), Mark(Qt::DescendingOrder));
    QCOMPARE(names(*grid.dataSetModel()),
             (QStringList{QStringLiteral("张三"), QStringLiteral("王五"), QStringLiteral("李四"), QStringLiteral("阿明")}));

    // Another title starts ascending again, the old mark goes, and only one index definition
    // remains.
    clickTitle(grid, 2); // ascending again, now by amount
    QCOMPARE(ds.indexFieldNames(), QStringLiteral("JE"));
    QCOMPARE(grid.sortMark(1), Mark());
    QCOMPARE(grid.sortMark(2), Mark(Qt::AscendingOrder));
    QCOMPARE(ds.indexDefs().size(), 1);

    // The mark follows the dataset when it reopens with its order.
    ds.close();
    QCOMPARE(grid.sortMark(2), Mark());
    ds.loadRowSet(lines());
    QCOMPARE(grid.sortMark(2), Mark(Qt::AscendingOrder));

    // With sorting on title clicks turned off, the click leaves both the order and the mark as
    // they were.
    grid.setSortOnTitleClick(false);
    clickTitle(grid, 1);
    QCOMPARE(ds.indexFieldNames(), QStringLiteral("JE"));
    QCOMPARE(grid.sortMark(2), Mark(Qt::AscendingOrder));
}

void DataSetGridTest::footerSums()
{
    ClientDataSet ds;
    ds.loadRowSet(lines());
    ds.fieldByName("JE")->setDisplayFormat(QStringLiteral("#,0.00"));
    DataSource source;
    source.setDataSet(&ds);
    DbGrid grid;
    grid.setDataSource(&source);
    grid.resize(500, 150);
    grid.setFooterVisible(true);
    grid.setFooterSum(QStringLiteral("JE"));
    grid.setFooterSum(QStringLiteral("ID"));
    grid.setFooterText(QStringLiteral("MC"), QStringLiteral("合计"));
    grid.setFooterColor(QColor(0xE7, 0xEF, 0xEF));
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));

    // 4300.75 formatted with JE's "#,0.00"; ID is summed as a plain 10; MC shows fixed text and BZ
    // nothing.
    QCOMPARE(grid.footerText(QStringLiteral("JE")), QStringLiteral("4,300.75"));
    QCOMPARE(grid.footerText(QStringLiteral("ID")), QStringLiteral("10"));
    QCOMPARE(grid.footerText(QStringLiteral("MC")), QStringLiteral("合计"));
    QCOMPARE(grid.footerText(QStringLiteral("BZ")), QString());
    QCOMPARE(grid.footer()->color(), QColor(0xE7, 0xEF, 0xEF));

    ds.setRecNo(2);
    ds.edit();
    ds.fieldByName("JE")->setAsFloat(0.5);
    // Row 2's 100 becomes 0.5 before the post: 4300.75 - 99.5 = 4201.25.
    QCOMPARE(grid.footerText(QStringLiteral("JE")), QStringLiteral("4,201.25")); // follows typing
    ds.post();
    ds.append();
    ds.fieldByName("JE")->setAsFloat(-201.25);
    // The new row's -201.25 counts while it is appended, giving 4000.00; the cancel removes it.
    QCOMPARE(grid.footerText(QStringLiteral("JE")), QStringLiteral("4,000.00"));
    ds.cancel();
    ds.setRecNo(2);
    ds.deleteRecord();
    // Deleting row 2, now 0.5, gives 4201.25 - 0.5 = 4200.75.
    QCOMPARE(grid.footerText(QStringLiteral("JE")), QStringLiteral("4,200.75"));

    // The footer sits under the rows and the rows can still all be scrolled into view.
    QVERIFY(grid.footer()->isVisible());
    QVERIFY(grid.footer()->geometry().top() > grid.viewport()->geometry().bottom());
    QVERIFY(grid.rect().contains(grid.footer()->geometry()));
    QCOMPARE(grid.footer()->geometry().left(), grid.viewport()->geometry().left());
    QCOMPARE(grid.footer()->width(), grid.viewport()->width());
    // Reloads the four rows and appends 40 with IDs 10 to 49, enough to need scrolling above the
    // footer.
    ds.loadRowSet(lines());
    for (int i = 0; i < 40; ++i) {
        ds.append();
        ds.fieldByName("ID")->setAsInteger(10 + i);
        ds.post();
    }
    ds.last();
    QApplication::processEvents();
    const QRect lastRow = grid.visualRect(grid.model()->index(grid.model()->rowCount() - 1, 0));
    QVERIFY(grid.viewport()->rect().contains(lastRow));
    // 10 from the first four rows plus 10 + 11 + ... + 49 = 1180, giving 1190.
    QCOMPARE(grid.footerText(QStringLiteral("ID")), QString::number(10 + (10 + 49) * 40 / 2));

    // A total wider than its column widens the column instead of losing its first digits.
    int je = 0;
    while (grid.dataSetModel()->fieldAt(je)->fieldName() != QLatin1String("JE"))
        ++je;
    // Narrows JE to 10 pixels so its total cannot fit.
    grid.horizontalHeader()->resizeSection(je, 10);
    ds.first();
    ds.edit();
    ds.fieldByName("JE")->setAsFloat(123456789.5);
    ds.post();
    // QTRY waits for the column to be widened past the width of the footer's JE text.
    QTRY_VERIFY(grid.horizontalHeader()->sectionSize(je)
                > grid.footer()->fontMetrics().horizontalAdvance(grid.footerText(QStringLiteral("JE"))));
}

// A grid over a dataset read in packets: scrolling to the end reads the next packet, a
// footer sum reads every packet first (queued, never while painting).
void DataSetGridTest::packetsOnDemand()
{
    test::ScriptedService service;
    service.rows = test::manyVoucherLines(120);
    ClientDataSet ds;
    ds.setDataService(&service);
    ds.setProviderName(QStringLiteral("pFykz"));
    // Reads 50 rows per packet from the 120 the service holds, so opening reads the first 50.
    ds.setPacketSize(50);
    DataSource source;
    source.setDataSet(&ds);
    DbGrid grid;
    grid.setDataSource(&source);
    grid.resize(500, 200);
    ds.open();
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QCOMPARE(grid.model()->rowCount(), 50);
    QVERIFY(grid.model()->canFetchMore({}));

    // Reaching the bottom reads the second packet, 100 rows in all, without moving the cursor.
    grid.scrollToBottom();
    QTRY_COMPARE(grid.model()->rowCount(), 100);
    compareWithDataSet(*grid.dataSetModel(), ds);
    QCOMPARE(ds.recNo(), 1); // reading more rows leaves the cursor where it is

    grid.setFooterVisible(true);
    grid.setFooterSum(QStringLiteral("ID"));
    // Painting reads nothing from the server: the rest of the rows come right after.
    grid.footer()->repaint();
    QCOMPARE(grid.model()->rowCount(), 100);
    QTRY_COMPARE(grid.model()->rowCount(), 120);
    QVERIFY(!grid.model()->canFetchMore({}));
    // The expected total assumes IDs 1 to 120: 120 * 121 / 2 = 7260.
    QCOMPARE(grid.footerText(QStringLiteral("ID")), QString::number(120 * 121 / 2));
}

QTEST_MAIN(DataSetGridTest)
#include "tst_dataset_grid.moc"
