// The group panel over a grid: titles dropped into it group the rows (groups within groups
// for more titles) under header rows with counts and sums, a double click on a grouped row
// acts on that row of the grid, and letting a title go shows the plain grid again.
#include "platform/core/DataTypes.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/GroupedGrid.h"

#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

using namespace lm;
using namespace lm::widgets;

namespace {

RowSet movements()
{
    auto column = [](const char *name, FieldType type) { return ColumnInfo{QString::fromLatin1(name), type}; };
    RowSet set;
    set.columns = {column("LX", FieldType::String), column("ZH", FieldType::String), column("JE", FieldType::Float)};
    set.rows = {Row{QStringLiteral("收入"), QStringLiteral("现金"), 100.0},
                Row{QStringLiteral("支出"), QStringLiteral("现金"), 30.5},
                Row{QStringLiteral("收入"), QStringLiteral("银行"), 250.0},
                Row{QStringLiteral("收入"), QStringLiteral("现金"), 20.0}};
    return set;
}

struct Window
{
    ClientDataSet ds;
    DataSource source;
    DbGrid *grid = new DbGrid;
    GroupedGrid grouped{grid};

    Window()
    {
        load(movements());
        source.setDataSet(&ds);
        grid->setDataSource(&source);
        grid->setFooterVisible(true);
        grid->setFooterSum(QStringLiteral("JE"));
        grouped.resize(500, 300);
        grouped.show();
    }

    // The rows, with titles and formats for the fields made anew.
    void load(const RowSet &rows)
    {
        ds.loadRowSet(rows);
        ds.fieldByName(QStringLiteral("LX"))->setDisplayLabel(QStringLiteral("类型"));
        ds.fieldByName(QStringLiteral("ZH"))->setDisplayLabel(QStringLiteral("帐户"));
        ds.fieldByName(QStringLiteral("JE"))->setDisplayFormat(QStringLiteral("#,0.00"));
    }

    // Drops a column title on the panel, as the end of a drag from the grid's title row.
    void drop(const QString &field)
    {
        QMimeData data;
        data.setData(GroupPanel::mimeType(), field.toUtf8());
        QDragEnterEvent enter(QPoint(10, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grouped.panel(), &enter);
        QDropEvent event(QPointF(10, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grouped.panel(), &event);
    }

    // Each row of the grouped view as "indent + first cell | JE cell".
    QStringList shown() const
    {
        QStringList lines;
        const QAbstractItemModel *model = grouped.groupedView()->model();
        std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex first = model->index(row, 0, parent);
                lines << QString(depth * 2, u' ') + first.data().toString() + u'|'
                             + model->index(row, 2, parent).data().toString();
                walk(first, depth + 1);
            }
        };
        walk({}, 0);
        return lines;
    }
};

} // namespace

class GroupedGridTest : public QObject
{
    Q_OBJECT

private slots:
    void droppedTitlesGroupTheRows();
    void doubleClickActsOnTheRow();
    void keyboardGroupsAndOpens();
    void groupsFollowNewRows();
    void titleDraggedInAndOut();
};

void GroupedGridTest::droppedTitlesGroupTheRows()
{
    Window w;
    QVERIFY(w.grid->isVisible());
    w.drop(QStringLiteral("LX"));
    QVERIFY(!w.grid->isVisible());
    QVERIFY(w.grouped.groupedView()->isVisible());
    QCOMPARE(w.shown(), (QStringList{"类型：收入（3 条）|370.00", "  收入|100.00", "  收入|250.00", "  收入|20.00",
                                     "类型：支出（1 条）|30.50", "  支出|30.50"}));
    QLabel *title = w.grouped.panel()->findChild<QLabel *>(QStringLiteral("LX"));
    QVERIFY(title && title->isVisible());
    QCOMPARE(title->text(), QStringLiteral("类型"));

    // A second title groups within the groups; the same title twice changes nothing.
    w.drop(QStringLiteral("ZH"));
    w.drop(QStringLiteral("ZH"));
    QCOMPARE(w.grouped.groupFields(), (QStringList{"LX", "ZH"}));
    QCOMPARE(w.shown(), (QStringList{"类型：收入（3 条）|370.00", "  帐户：现金（2 条）|120.00", "    收入|100.00",
                                     "    收入|20.00", "  帐户：银行（1 条）|250.00", "    收入|250.00",
                                     "类型：支出（1 条）|30.50", "  帐户：现金（1 条）|30.50", "    支出|30.50"}));

    // Letting both titles go shows the plain grid again.
    w.grouped.ungroup(QStringLiteral("LX"));
    QCOMPARE(w.shown().first(), QStringLiteral("帐户：现金（3 条）|150.50"));
    w.grouped.ungroup(QStringLiteral("ZH"));
    QVERIFY(w.grid->isVisible());
    QVERIFY(!w.grouped.groupedView()->isVisible());
}

void GroupedGridTest::doubleClickActsOnTheRow()
{
    Window w;
    w.drop(QStringLiteral("LX"));
    QSignalSpy opened(w.grid, &QAbstractItemView::doubleClicked);
    const QAbstractItemModel *model = w.grouped.groupedView()->model();
    // A double click activates the row it is on.
    const auto doubleClick = [&w](const QModelIndex &index) { emit w.grouped.groupedView()->activated(index); };
    // A header row opens nothing.
    doubleClick(model->index(0, 1));
    QCOMPARE(opened.count(), 0);
    // The third row under 收入 is the fourth row of the dataset.
    doubleClick(model->index(2, 1, model->index(0, 0)));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(w.ds.recNo(), 4);
    QCOMPARE(w.ds.fieldByName(QStringLiteral("JE"))->asFloat(), 20.0);
}

// Without a mouse: the title menu groups and ungroups, the focus moves with the view, and
// Enter on a grouped row acts as the double click.
void GroupedGridTest::keyboardGroupsAndOpens()
{
    Window w;
    w.grid->setFocus();
    QTRY_VERIFY(w.grid->hasFocus());
    const int lx = w.grid->dataSetModel()->columnOf(QStringLiteral("LX"));
    std::unique_ptr<QMenu> menu(w.grouped.titleMenu(lx));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("按此列分组"));
    menu->actions().first()->trigger();
    QCOMPARE(w.grouped.groupFields(), QStringList{QStringLiteral("LX")});
    QTreeView *view = w.grouped.groupedView();
    QTRY_VERIFY(view->hasFocus());

    QSignalSpy opened(w.grid, &QAbstractItemView::doubleClicked);
    view->setCurrentIndex(view->model()->index(2, 1, view->model()->index(0, 0)));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(opened.count(), 1);
    QCOMPARE(w.ds.recNo(), 4);

    menu.reset(w.grouped.titleMenu(lx));
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("取消全部分组"));
    menu->actions().first()->trigger();
    QVERIFY(w.grouped.groupFields().isEmpty());
    QTRY_VERIFY(w.grid->hasFocus());
    w.grouped.groupBy(QStringLiteral("lx"));
    w.grouped.ungroup(QStringLiteral("LX"));
    QVERIFY(w.grouped.groupFields().isEmpty());
}

void GroupedGridTest::groupsFollowNewRows()
{
    Window w;
    w.drop(QStringLiteral("LX"));
    RowSet fewer = movements();
    fewer.rows.removeFirst();
    w.load(fewer);
    QCoreApplication::processEvents();
    QCOMPARE(w.shown().first(), QStringLiteral("类型：支出（1 条）|30.50"));
    QCOMPARE(w.shown().size(), 5);
}

// The whole gesture: a column title dragged from the grid's title row and let go over the
// panel groups the rows; the panel's title dragged out onto the rows lets the grouping go.
void GroupedGridTest::titleDraggedInAndOut()
{
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        QSKIP("dragging needs a window system (run under xvfb-run with QT_QPA_PLATFORM=xcb)");
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.grouped));
    QWindow *window = w.grouped.windowHandle();
    // Presses at `from`, moves far enough to start a drag, and lets go at `to` once the drag runs.
    auto drag = [&](QWidget *source, const QPoint &from, QWidget *target) {
        const QPoint to = target->mapTo(&w.grouped, target->rect().center());
        QTimer::singleShot(50, [&, to] {
            QTest::mouseMove(window, to);
            QTest::mouseRelease(window, Qt::LeftButton, {}, to);
        });
        QTest::mousePress(window, Qt::LeftButton, {}, source->mapTo(&w.grouped, from));
        QTest::mouseMove(window, source->mapTo(&w.grouped, from + QPoint(20, 20)));
    };
    QWidget *header = w.grid->horizontalHeader()->viewport();
    drag(header, QPoint(w.grid->horizontalHeader()->sectionViewportPosition(1) + 10, header->height() / 2),
         w.grouped.panel());
    QTRY_COMPARE(w.grouped.groupFields(), QStringList{"ZH"});
    QTRY_VERIFY(w.grouped.groupedView()->isVisible());

    QLabel *title = w.grouped.panel()->findChild<QLabel *>(QStringLiteral("ZH"));
    QVERIFY(title);
    drag(title, title->rect().center(), w.grouped.groupedView());
    QTRY_COMPARE(w.grouped.groupFields(), QStringList());
    QVERIFY(w.grid->isVisible());
}

QTEST_MAIN(GroupedGridTest)
#include "tst_grouped_grid.moc"
