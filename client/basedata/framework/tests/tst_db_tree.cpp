/*
 * Tests a tree widget, TstDBTree, that builds its nodes from the rows of a ClientDataSet reached
 * through a DataSource. codeRows turns a compact text layout into rows, and dump prints the tree
 * as nested keys, so each case compares a single string. init creates a fresh dataset, source and
 * tree for every test, and cleanup destroys them. Tests that change rows after loading first call
 * syncThroughHooks, which routes the dataset's post and delete events to the tree's matching
 * hooks.
 */
#include "client/basedata/framework/TstDBTree.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"

#include <QSignalSpy>
#include <QTest>

using namespace lm;
using namespace lm::client;

namespace {

// Rows as "key/parent/name" separated by ";".
RowSet codeRows(const QString &layout)
{
    // All three columns are 50-character strings. The key, the parent key and the name are stored
    // in that order, which is the order row values are appended below.
    RowSet rows;
    for (const char *name : {"ItemType", "ParentCode", "TypeName"}) {
        ColumnInfo column;
        column.name = QString::fromLatin1(name);
        column.type = FieldType::String;
        column.size = 50;
        rows.columns.append(column);
    }
    // SkipEmptyParts makes an empty layout give no rows at all, and a trailing ';' adds nothing.
    for (const QString &row : layout.split(u';', Qt::SkipEmptyParts)) {
        const QStringList parts = row.split(u'/');
        // value() returns an empty string for a missing part. So "1//a" gives key 1 with an empty
        // parent, and "5/9/lost" gives key 5, parent 9 and name lost.
        rows.rows.append({parts.value(0), parts.value(1), parts.value(2)});
    }
    return rows;
}

// The tree as keys: "全部[1[3],10,2]"; the root shows as "全部".
QString dump(const TstDBTree &tree, const QTreeWidgetItem *item)
{
    // The root is found by pointer because its key is empty, as nodeKeyAndText shows, so it needs
    // a fixed label.
    QString text = item == tree.rootNode() ? QStringLiteral("全部") : tree.nodeKey(item);
    // Leaves print without brackets, so "1[3]" means node 1 holds only the leaf 3.
    if (item->childCount() == 0)
        return text;
    QStringList children;
    for (int i = 0; i < item->childCount(); ++i)
        children.append(dump(tree, item->child(i)));
    return text + u'[' + children.join(u',') + u']';
}

// With a root node this is the single root entry. Without one, as in withoutRootNode, the
// top-level items are joined by commas, for example "1[3],2,4".
QString dump(const TstDBTree &tree)
{
    QStringList top;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        top.append(dump(tree, tree.topLevelItem(i)));
    return top.join(u',');
}

} // namespace

class DbTreeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void builtOnOpen_data();
    void builtOnOpen();
    void nodeTextAndKeys();
    void withoutRootNode();
    void lateParentAdoptsOrphans();
    void editMovesAndRefreshesTheNode();
    void deleteSendsChildrenToTheRoot();
    void oneOpenBranchPerLevel_data();
    void oneOpenBranchPerLevel();
    void closeEmptiesAndReopenRebuilds();
    void clickTellsTheKey();

private:
    void syncThroughHooks();

    // Each test gets new objects from init, so no state carries over between test functions.
    std::unique_ptr<ClientDataSet> m_rows;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<TstDBTree> m_tree;
};

void DbTreeTest::init()
{
    m_rows = std::make_unique<ClientDataSet>();
    m_rows->setObjectName(QStringLiteral("Pub_ItemType"));
    m_source = std::make_unique<DataSource>();
    m_source->setDataSet(m_rows.get());
    m_tree = std::make_unique<TstDBTree>();
    m_tree->setKeyField(QStringLiteral("ItemType"));
    m_tree->setUpKeyField(QStringLiteral("ParentCode"));
    m_tree->setDisplayFields(QStringLiteral("TypeName"));
    m_tree->setSortField(QStringLiteral("TypeName"));
    // The source is attached after every field name is set, so the rows loaded later in each test
    // are read with these settings.
    m_tree->setDataSource(m_source.get());
}

// The tree is destroyed first, then the source it was given, then the dataset that source points
// to.
void DbTreeTest::cleanup()
{
    m_tree.reset();
    m_source.reset();
    m_rows.reset();
}

void DbTreeTest::syncThroughHooks()
{
    TstDBTree *tree = m_tree.get();
    // The lambdas hold the raw tree pointer that init created. Loading alone builds the tree, so
    // only tests that append, edit or delete need these hooks.
    m_rows->events().beforePost = [tree](ClientDataSet &) { tree->beforePost(); };
    m_rows->events().afterPost = [tree](ClientDataSet &) { tree->afterPost(); };
    m_rows->events().beforeDelete = [tree](ClientDataSet &) { tree->beforeDelete(); };
    m_rows->events().afterDelete = [tree](ClientDataSet &) { tree->afterDelete(); };
}

// Columns are the row layout, the display fields, the expected dump and the expected orphan keys,
// in the order the tree reports them.
void DbTreeTest::builtOnOpen_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("displayFields");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QStringList>("orphans");

    const QString name = QStringLiteral("TypeName");
    // Siblings are ordered by key text, so "10" comes before "2". Ordering by name (a, b, c) would
    // have given 1,2,10.
    QTest::newRow("siblings by key text") << "2//b;10//c;1//a" << name << "全部[1,10,2]" << QStringList{};
    // Row 3 is listed before its parent 1, and row 4 before its parent 3, yet both still nest.
    QTest::newRow("nested, parents listed last") << "3/1/x;4/3/y;1//a;2//b" << name << "全部[1[3[4]],2]"
                                                 << QStringList{};
    QTest::newRow("children by key text") << "1//a;1.10/1/x;1.2/1/y;1.1/1/z" << name << "全部[1[1.1,1.10,1.2]]"
                                          << QStringList{};
    // Uppercase sorts before lowercase, so B (0x42) comes before a (0x61).
    QTest::newRow("key text is case-sensitive in order") << "b//x;B//y;a//z" << name << "全部[B,a,b]" << QStringList{};
    // Finding a parent ignores case: "a1" finds the row keyed "A1".
    QTest::newRow("parent key in another case") << "A1//a;x/a1/b" << name << "全部[A1[x]]" << QStringList{};
    // An unknown parent puts the node under the root and also lists it as an orphan.
    QTest::newRow("parent that names no row") << "1//a;5/9/lost" << name << "全部[1,5]" << QStringList{"5"};
    // In a two-row cycle the first loaded row goes under the root and the other nests under it.
    // Neither counts as an orphan.
    QTest::newRow("two rows naming each other") << "5/6/a;6/5/b" << name << "全部[5[6]]" << QStringList{};
    QTest::newRow("a row naming itself") << "7/7/a;8/7/b" << name << "全部[7[8]]" << QStringList{};
    QTest::newRow("longer cycle") << "1/3/a;2/1/b;3/2/c" << name << "全部[1[2[3]]]" << QStringList{};
    QTest::newRow("no rows") << "" << name << "全部" << QStringList{};
    // A display field that is not in the rows leaves the tree with no items, not even the root.
    QTest::newRow("display field missing") << "1//a;2//b" << "TypeName,NoSuchField" << "" << QStringList{};
    QTest::newRow("key field as text") << "1//a" << "" << "全部[1]" << QStringList{};
}

void DbTreeTest::builtOnOpen()
{
    QFETCH(QString, rows);
    QFETCH(QString, displayFields);
    QFETCH(QString, tree);
    QFETCH(QStringList, orphans);

    m_tree->setDisplayFields(displayFields);
    // The display fields are set before loading, so the build uses each case's value.
    m_rows->loadRowSet(codeRows(rows));
    QCOMPARE(dump(*m_tree), tree);
    QStringList orphanKeys;
    for (QTreeWidgetItem *orphan : m_tree->orphans())
        orphanKeys.append(m_tree->nodeKey(orphan));
    QCOMPARE(orphanKeys, orphans);
    // The tree leaves the dataset's cursor alone.
    if (!m_rows->isEmpty())
        QCOMPARE(m_rows->recNo(), 1);
}

void DbTreeTest::nodeTextAndKeys()
{
    // The field list may contain a space after the comma. The node text joins the values with a
    // space, giving "钢材 2".
    m_tree->setDisplayFields(QStringLiteral("TypeName, ItemType"));
    m_rows->loadRowSet(codeRows(QStringLiteral("1//原材料;2/1/钢材")));
    QTreeWidgetItem *steel = m_tree->findNode(QStringLiteral("2"));
    QVERIFY(steel);
    QCOMPARE(steel->text(0), QStringLiteral("钢材 2"));
    QCOMPARE(m_tree->nodeParentKey(steel), QStringLiteral("1"));
    QCOMPARE(m_tree->nodeSortKey(steel), QStringLiteral("钢材"));
    QCOMPARE(m_tree->rootNode()->text(0), QStringLiteral("全部"));
    // The root carries no key, which is also what nodeClicked reports for it.
    QCOMPARE(m_tree->nodeKey(m_tree->rootNode()), QString());
    // setNodeData is a per-node value slot that stays separate from the key and the text.
    m_tree->setNodeData(steel, 42);
    QCOMPARE(m_tree->nodeData(steel).toInt(), 42);
    QCOMPARE(m_tree->findNode(QStringLiteral("3")), nullptr);
    // A fresh build leaves the root collapsed.
    QVERIFY(!m_tree->rootNode()->isExpanded());
}

void DbTreeTest::withoutRootNode()
{
    // Empty options drop stRootNode, so rows with no parent or an unknown parent become top-level
    // items.
    m_tree->setOptions({});
    m_rows->loadRowSet(codeRows(QStringLiteral("2//b;1//a;3/1/c;4/9/d")));
    QCOMPARE(dump(*m_tree), QStringLiteral("1[3],2,4"));
    QCOMPARE(m_tree->rootNode(), nullptr);
}

void DbTreeTest::lateParentAdoptsOrphans()
{
    m_rows->loadRowSet(codeRows(QStringLiteral("1//a;5/9/waits;6/9/waits too")));
    syncThroughHooks();
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[1,5,6]"));

    // Row 9 names 1 as its parent, and its posting brings the waiting rows 5 and 6 under it.
    m_rows->append();
    m_rows->fieldByName(QStringLiteral("ItemType"))->setAsString(QStringLiteral("9"));
    m_rows->fieldByName(QStringLiteral("ParentCode"))->setAsString(QStringLiteral("1"));
    m_rows->fieldByName(QStringLiteral("TypeName"))->setAsString(QStringLiteral("late"));
    m_rows->post();
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[1[9[5,6]]]"));
    QVERIFY(m_tree->orphans().isEmpty());
    QCOMPARE(m_tree->findNode(QStringLiteral("9"))->text(0), QStringLiteral("late"));
}

void DbTreeTest::editMovesAndRefreshesTheNode()
{
    m_rows->loadRowSet(codeRows(QStringLiteral("1//a;2//b;3/1/c;4/3/d")));
    syncThroughHooks();
    QVERIFY(m_rows->locate(QStringLiteral("ItemType"), QStringLiteral("3")));
    // The selected node differs from the row being edited, which shows the move follows the
    // dataset's current row and not the selection.
    m_tree->setCurrentItem(m_tree->findNode(QStringLiteral("1")));  // another node selected
    m_rows->edit();
    m_rows->fieldByName(QStringLiteral("ParentCode"))->setAsString(QStringLiteral("2"));
    m_rows->fieldByName(QStringLiteral("TypeName"))->setAsString(QStringLiteral("moved"));
    m_rows->post();
    // Node 4 moves along with 3, so the whole subtree is moved, not rebuilt under the old parent.
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[1,2[3[4]]]"));
    QCOMPARE(m_tree->findNode(QStringLiteral("3"))->text(0), QStringLiteral("moved"));

    // A parent below the node itself would make a cycle: the node goes under the root.
    m_rows->edit();
    m_rows->fieldByName(QStringLiteral("ParentCode"))->setAsString(QStringLiteral("4"));
    m_rows->post();
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[1,2,3[4]]"));

    // A parent that names no row makes it an orphan, until it is moved again.
    m_rows->edit();
    m_rows->fieldByName(QStringLiteral("ParentCode"))->setAsString(QStringLiteral("77"));
    m_rows->post();
    // Only 3 becomes an orphan. Its child 4 stays under it.
    QCOMPARE(m_tree->orphans().size(), 1);
    m_rows->edit();
    m_rows->fieldByName(QStringLiteral("ParentCode"))->setAsString(QStringLiteral("1"));
    m_rows->post();
    QVERIFY(m_tree->orphans().isEmpty());
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[1[3[4]],2]"));
}

void DbTreeTest::deleteSendsChildrenToTheRoot()
{
    m_rows->loadRowSet(codeRows(QStringLiteral("1//a;2/1/b;3/1/c;4/2/d")));
    syncThroughHooks();
    QVERIFY(m_rows->locate(QStringLiteral("ItemType"), QStringLiteral("1")));
    // The deleted row's children 2 and 3 move to the root as orphans, and grandchild 4 stays under
    // 2.
    m_rows->deleteRecord();
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[2[4],3]"));
    QCOMPARE(m_tree->orphans().size(), 2);
    QCOMPARE(m_tree->findNode(QStringLiteral("1")), nullptr);

    // The row comes back: its children return under it.
    m_rows->append();
    m_rows->fieldByName(QStringLiteral("ItemType"))->setAsString(QStringLiteral("1"));
    m_rows->fieldByName(QStringLiteral("TypeName"))->setAsString(QStringLiteral("again"));
    m_rows->post();
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[1[2[4],3]]"));
}

void DbTreeTest::oneOpenBranchPerLevel_data()
{
    QTest::addColumn<bool>("mutex");
    QTest::addColumn<bool>("firstStaysOpen");
    QTest::newRow("one open branch") << true << false;
    QTest::newRow("free expanding") << false << true;
}

void DbTreeTest::oneOpenBranchPerLevel()
{
    QFETCH(bool, mutex);
    QFETCH(bool, firstStaysOpen);

    // stMutexExpand is added on top of stRootNode so both cases keep the root node.
    m_tree->setOptions(mutex ? TstDBTree::Options(TstDBTree::stRootNode) | TstDBTree::stMutexExpand
                             : TstDBTree::Options(TstDBTree::stRootNode));
    m_rows->loadRowSet(codeRows(QStringLiteral("1//a;2//b;3/1/c;4/2/d;5/3/e")));
    m_tree->show();
    // Opening the whole tree leaves every branch open.
    m_tree->expandAll();
    for (const char *key : {"1", "2", "3"})
        QVERIFY2(m_tree->findNode(QLatin1String(key))->isExpanded(), key);
    // Everything is closed and then only the root is opened, so the later expansions start from a
    // known state.
    m_tree->collapseAll();
    m_tree->expandItem(m_tree->rootNode());
    QTreeWidgetItem *first = m_tree->findNode(QStringLiteral("1"));
    QTreeWidgetItem *deeper = m_tree->findNode(QStringLiteral("3"));
    QTreeWidgetItem *second = m_tree->findNode(QStringLiteral("2"));
    m_tree->expandItem(first);
    m_tree->expandItem(deeper);
    // With mutex on, opening 2 closes its sibling 1. Without it, 1 stays open.
    m_tree->expandItem(second);
    QVERIFY(second->isExpanded());
    QCOMPARE(first->isExpanded(), firstStaysOpen);
    QVERIFY(m_tree->rootNode()->isExpanded());
    // 3 sits one level below 1, so it keeps its expanded flag even though its parent closed.
    QVERIFY(deeper->isExpanded()); // only siblings close
}

void DbTreeTest::closeEmptiesAndReopenRebuilds()
{
    m_rows->loadRowSet(codeRows(QStringLiteral("1//a;2/1/b")));
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[1[2]]"));
    m_rows->close();
    // Closing the dataset removes every item, the root included.
    QCOMPARE(m_tree->topLevelItemCount(), 0);
    m_rows->loadRowSet(codeRows(QStringLiteral("7//x")));
    QCOMPARE(dump(*m_tree), QStringLiteral("全部[7]"));

    // Without the rows' fields nothing is built, and nothing fails.
    m_tree->setKeyField(QStringLiteral("ID"));
    // An unknown key field makes the rebuild produce no items, not even the root.
    m_tree->rebuild();
    QCOMPARE(m_tree->topLevelItemCount(), 0);
}

void DbTreeTest::clickTellsTheKey()
{
    m_rows->loadRowSet(codeRows(QStringLiteral("1//a;2/1/b")));
    m_tree->show();
    m_tree->expandAll();
    // The signal's first argument is the clicked node's key.
    QSignalSpy clicked(m_tree.get(), &TstDBTree::nodeClicked);
    for (QTreeWidgetItem *item : {m_tree->findNode(QStringLiteral("2")), m_tree->rootNode()}) {
        const QRect place = m_tree->visualItemRect(item);
        // Each item is clicked at the centre of its visible rectangle. That is why the tree is
        // shown and fully expanded first.
        QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, place.center());
    }
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("2"));
    QCOMPARE(clicked.at(1).at(0).toString(), QString());
    // Clicking nodes does not move the dataset's cursor.
    QCOMPARE(m_rows->recNo(), 1);
}

// QTEST_MAIN supplies main and the application object that the shown and clicked widget needs.
QTEST_MAIN(DbTreeTest)
#include "tst_db_tree.moc"
