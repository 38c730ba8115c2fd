/*
 * Qt Test suite that opens the client's base-data windows over a logged-in ShellFixture and checks
 * what they save, refuse, show and write. It covers the department and item-category trees, the
 * code list, account lists and their edit window, the find and filter dialogs, exports and
 * printing, and the pickers. Every test shares one database seeded once in initTestCase, so a test
 * that adds rows deletes them again, and one that changes a seeded row puts it back. The fixture
 * records each message's text and answers from the queue filled by answer() and before(). Modal
 * dialogs are driven through ModalDriver callbacks registered before the command that opens them.
 */
#include "ShellFixture.h"

#include "client/basedata/framework/BaseDataWindows.h"
#include "client/basedata/framework/TKingFilterDialog.h"
#include "client/basedata/framework/TMultiSelectFrm.h"
#include "client/basedata/framework/TSearchModalFrm.h"
#include "client/basedata/framework/TTreeModelFrm.h"
#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/framework/TfrmComHelp.h"
#include "client/basedata/framework/TfrmComJbzl.h"
#include "client/basedata/framework/TfrmFindPublic.h"
#include "client/basedata/framework/TreeCatalogues.h"
#include "client/basedata/framework/TstDBTree.h"
#include "client/data/AppContext.h"
#include "client/data/SqlText.h"
#include "client/data/TData.h"
#include "platform/dataset/ClientDataSet.h"
#include "client/shell/TfrmMain.h"
#include "platform/print/PreviewService.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/WindowRegistry.h"
#include "platform/testing/Typing.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace lm;
using namespace lm::client;
using widgets::MessageButton;

namespace {

// A list over the data module's money accounts, with the caption under test.
class AccountList : public TfrmComJbzl
{
public:
    // The caption is what captionDecidesTheList varies to choose between a catalogue and a
    // document list. The grid shows one text column (MC) and one amount column (QCJE), the pair
    // whose footers that test checks.
    explicit AccountList(const QString &caption)
    {
        setWindowTitle(caption);
        TableName = QStringLiteral("ZH");
        setListSource(&Data().dataSource(QStringLiteral("Zh")));
        grid()->dataSetModel()->setColumnFields({QStringLiteral("MC"), QStringLiteral("QCJE")});
    }
};

// A list with the category tree panel, recording what the tree asks for.
class TreeList : public AccountList
{
public:
    TreeList() : AccountList(QStringLiteral("帐户资料")) {}

    // Opening the tree dataset is what fills the tree, since TstDBTree builds itself when its
    // dataset opens; treePanelAsksByNode finds node 2 right after show().
    void SetTreeParam() override
    {
        treePanel()->show();
        treeDataSet()->open();
    }
    // Records the flag instead of filtering, so a test can read the order of requests: a click on
    // the root asks with true, a click on a row's node with false.
    void FilterByTreeNode(bool wholeTree) override { asked.append(wholeTree); }

    // One entry per request, in the order the tree clicks arrived.
    QList<bool> asked;
};

// An edit window over the same accounts: the name is required and must be new.
class AccountEdit : public TfrmComEdit
{
public:
    // The name editor is bound to the MC field of the same Zh source that AccountList lists, and
    // is registered under the label the edit window's messages use.
    AccountEdit()
    {
        setObjectName(QStringLiteral("AccountEdit"));
        setWindowTitle(QStringLiteral("帐户"));
        RzDBEdit_ID->bind(&Data().dataSource(QStringLiteral("Zh")), QStringLiteral("MC"));
        addField(QStringLiteral("帐户名称"), RzDBEdit_ID);
    }

    // The three settings are in place before the base FormShow runs; editWindowChecks types only a
    // name, and the save succeeds with no ID typed.
    void FormShow() override
    {
        AutoIdOnInsert = true;
        RequiredFields = QStringLiteral("MC");
        Data().dataSet(QStringLiteral("Zh")).fieldByName(QStringLiteral("MC"))->setDisplayLabel(QStringLiteral("帐户名称"));
        TfrmComEdit::FormShow();
    }

    // Registers the duplicate check with the label for the message, the table and column to look
    // in, and the value now typed; with the seeded account '现金' typed, the save is refused.
    void SetDuplicateValue() override
    {
        setTextDuplicateRule(QStringLiteral("帐户名称"), QStringLiteral("ZH"), QStringLiteral("MC"),
                             EditDataSet->fieldByName(QStringLiteral("MC"))->asString());
    }
};

// A picker kind over the categories, listing through the data module's Tmp.
class CategoryPicker : public TfrmComHelp
{
public:
    CategoryPicker() { setPickerSource(&Data().dataSource(QStringLiteral("Tmp"))); }

    // The dataset is closed before its command changes and reopened after, so each search runs the
    // new query. 'where 1=1' lets FilterText be appended whether or not the boxes hold anything,
    // and 'order by BH' gives the codes in the order the data rows list them: 101, 102, 201.
    void OpenData() override
    {
        PickerDataSet->close();
        PickerDataSet->setCommandText(QStringLiteral("select ID, BH, MC from SRZCLB where 1=1") + FilterText
                                      + QStringLiteral(" order by BH"));
        PickerDataSet->open();
    }
};

using lm::testing::typeInto;

} // namespace

// Qt Test runs the private slots in declaration order, and the data module, its datasets and the
// database persist between them, so a test that leaves rows, hooks or an open dataset behind
// changes what the later ones see.
class BaseDataWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // init() also runs before each data row, so texts() starts empty in every row as well as every
    // test.
    void init() { m_fixture->messages.clear(); }

    void mainMenuOpensDepartments();
    void departmentAddEditDelete();
    void departmentRefusals_data();
    void departmentRefusals();
    void departmentReferencedIsKept();
    void departmentParentCycles();
    void parentCycleHiddenByFilter();
    void treeDeleteSeesOtherClients_data();
    void treeDeleteSeesOtherClients();
    void refusedSaveKeepsTheRow();
    void itemCategoryUnderSelectedNode();
    void codeListRules();
    void codeListRetakesATakenCode();
    void captionDecidesTheList_data();
    void captionDecidesTheList();
    void closedListLeavesNoHooks();
    void closedListGivesBackOrderAndFilter();
    void treePanelAsksByNode();
    void listOpensCentred();
    void exportAndPrint();
    void exportTypes_data();
    void exportTypes();
    void existingFileIsReplacedOnlyWhenAgreed_data();
    void existingFileIsReplacedOnlyWhenAgreed();
    void editWindowChecks_data();
    void editWindowChecks();
    void findMovesToTheRow();
    void filterConditions_data();
    void filterConditions();
    void filterAmounts_data();
    void filterAmounts();
    void filterDialogIsRemembered();
    void treePickerReturnsTheNode();
    void multiSelectChecks();
    void pickerFilterBoxes_data();
    void pickerFilterBoxes();
    void categoryPickerWritesTheCode();
    void pickerDeleteKeepsUsedRows_data();
    void pickerDeleteKeepsUsedRows();

private:
    // Department windows delete themselves when closed; a test that needs a fresh tree closes its
    // window and opens another.
    TDepartFrm *openDepartments();
    // The texts of the messages raised since the last clear, in the order they were raised.
    QStringList texts() const { return m_fixture->messages.texts(); }

    // Created in initTestCase and destroyed in cleanupTestCase, so one login and one database
    // serve every test.
    std::unique_ptr<ShellFixture> m_fixture;
};

void BaseDataWindowsTest::initTestCase()
{
    // The fixture comes first; the first-run mark and the login come before any row is inserted or
    // any window is opened.
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    // Each literal fills ID and MC, so "2, '财务部'" becomes values (2, '财务部', 1, 0): four
    // departments under parent 1, which departmentReferencedIsKept then finds has children.
    for (const char *row : {"2, '财务部'", "3, '销售部'", "4, '行政部'", "5, '仓储部'"})
        m_fixture->exec(QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (%1, 1, 0)").arg(QString::fromUtf8(row)));
    // A warehouse belongs to 2, so 2 is referenced.
    m_fixture->exec(QStringLiteral("insert into CK (ID, XH, MC, F1) values (1, 1, '主仓库', 2)"));
    // One account, '现金', with an opening amount of 5000: the duplicate name in editWindowChecks
    // and the text the SQL export must contain.
    m_fixture->exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', 0, 5000, 0)"));
    // 101 and 102 have SRL 1 and 201 has SRL 0; 201 is the single row the picker in
    // categoryPickerWritesTheCode lists and writes back.
    for (const char *row : {"1, '101', '销售收入', 1", "2, '102', '服务收入', 1", "3, '201', '办公费', 0"})
        m_fixture->exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (%1)").arg(QString::fromUtf8(row)));
}

void BaseDataWindowsTest::cleanupTestCase()
{
    m_fixture.reset();
}

TDepartFrm *BaseDataWindowsTest::openDepartments()
{
    auto *window = new TDepartFrm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void BaseDataWindowsTest::mainMenuOpensDepartments()
{
    // Registering first lets the main window's mnuBm command find the department window.
    registerBaseDataWindows(widgets::WindowRegistry::instance());
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    // The command opens exactly one MDI child, and its tree is already built when trigger()
    // returns, as findNode("3") then shows.
    main.command(QStringLiteral("mnuBm"))->trigger();
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    auto *window = qobject_cast<TDepartFrm *>(main.mdiArea()->subWindowList().first()->widget());
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("部门资料"));
    QVERIFY(window->tree()->findNode(QStringLiteral("3")));
    QCOMPARE(texts(), QStringList());
    // The sub-windows are closed while main, which owns the MDI area, still exists.
    main.mdiArea()->closeAllSubWindows();
}

void BaseDataWindowsTest::departmentAddEditDelete()
{
    TDepartFrm *window = openDepartments();
    ClientDataSet &ds = *window->dataSet();
    // Node 2 comes from the seeded rows, so the tree was built when the window's dataset opened.
    QVERIFY(window->tree()->findNode(QStringLiteral("2")));

    // Add 60 under nothing, then rename it; the tree follows.
    window->aNew->trigger();
    // On insert the code box is editable; the code typed here becomes the row's ID, 60.
    QVERIFY(window->codeBox()->isEnabled());
    typeInto(window->codeBox(), QStringLiteral("60"));
    typeInto(window->findChild<widgets::DbEdit *>(QStringLiteral("edtName")), QStringLiteral("研发部"));
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select MC from BM where ID = 60")).toString(), QStringLiteral("研发部"));
    // The tree shows the new row without the window being reopened.
    QVERIFY(window->tree()->findNode(QStringLiteral("60")));

    // The tree neither follows nor moves the dataset's cursor, so the row to edit is located in
    // the dataset directly.
    QVERIFY(ds.locate(QStringLiteral("ID"), 60));
    window->aEdit->trigger();
    typeInto(window->findChild<widgets::DbEdit *>(QStringLiteral("edtName")), QStringLiteral("研发中心"));
    // setParentRow gives the row department 3 as its parent; after the save the node has moved
    // under node 3 and shows the new name.
    window->setParentRow(QStringLiteral("3"), QStringLiteral("销售部"));
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select MC from BM where ID = 60")).toString(), QStringLiteral("研发中心"));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ParentCode from BM where ID = 60")).toInt(), 3);
    QTreeWidgetItem *node = window->tree()->findNode(QStringLiteral("60"));
    QCOMPARE(node->text(0), QStringLiteral("研发中心"));
    QCOMPARE(window->tree()->nodeKey(node->parent()), QStringLiteral("3"));

    // Delete it: asked, removed on the server and from the tree.
    window->tree()->setCurrentItem(node);
    // The answer is queued before the command: the question is raised inside aDel's trigger and
    // the fixture answers it from the queue.
    m_fixture->messages.answer(MessageButton::Yes);
    window->aDel->trigger();
    // Only the question is raised, with no refusal after it, since 60 has no children and nothing
    // uses it.
    QCOMPARE(texts(), QStringList{QStringLiteral("确定要删除吗?")});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from BM where ID = 60")).toInt(), 0);
    QVERIFY(!window->tree()->findNode(QStringLiteral("60")));
    window->close();
}

// What the user types, and the refusal the department window answers with.
void BaseDataWindowsTest::departmentRefusals_data()
{
    // Each row: the code and name typed into a new department, and the single message the save
    // must raise.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Code 2 belongs to a seeded department, so the save is refused as a taken code.
    QTest::newRow("taken code") << "2" << "另一个财务部" << "已有同名类型代码，请重新设置部门代码";
    // An empty code or an empty name is refused by the required-field check, which names the
    // field.
    QTest::newRow("no code") << "" << "无代码" << "字段 [部门代码] 不能为空！";
    QTest::newRow("no name") << "61" << "" << "字段 [部门名称] 不能为空！";
}

void BaseDataWindowsTest::departmentRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Counted before the window opens, so the later count shows the refused save wrote nothing.
    const int before = m_fixture->scalar(QStringLiteral("select count(*) from BM")).toInt();
    TDepartFrm *window = openDepartments();
    window->aNew->trigger();
    typeInto(window->codeBox(), code);
    typeInto(window->findChild<widgets::DbEdit *>(QStringLiteral("edtName")), name);
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList{message});
    // After the refusal the row stays in insert and Save stays enabled, so the user can correct
    // the boxes and save again.
    QVERIFY(window->dataSet()->isInserting());
    QVERIFY(window->aSave->isEnabled());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from BM")).toInt(), before);

    // Another node cannot be chosen meanwhile; Esc then No keeps the window.
    m_fixture->messages.clear();
    // While the row is being inserted, a click on another node is refused with a message and the
    // tree's current item is put back.
    QTreeWidgetItem *other = window->tree()->findNode(QStringLiteral("3"));
    window->tree()->setCurrentItem(other);
    emit window->tree()->nodeClicked(QStringLiteral("3"));
    QCOMPARE(texts(), QStringList{QStringLiteral("数据处于编辑状态，不能移动节点！")});
    QVERIFY(window->tree()->currentItem() != other);
    // The No answers the question Esc raises, so the window stays shown with the row still in
    // insert.
    m_fixture->messages.answer(MessageButton::No);
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(window->isVisible());
    // Cancel discards the inserted row before the window closes.
    window->aCancel->trigger();
    window->close();
    QVERIFY(!window->dataSet()->isActive() || window->dataSet()->changeCount() == 0);
}

void BaseDataWindowsTest::departmentReferencedIsKept()
{
    TDepartFrm *window = openDepartments();
    // 2 has staff; 1 has children.
    window->tree()->setCurrentItem(window->tree()->findNode(QStringLiteral("2")));
    // The seeded warehouse row names department 2 in F1, so 2 is refused as referenced, with no
    // question raised first.
    window->aDel->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！")});
    window->tree()->setCurrentItem(window->tree()->findNode(QStringLiteral("1")));
    window->aDel->trigger();
    // Department 1 is the parent of 2 to 5, so it is refused for its children; both rows remain on
    // the server and node 2 remains in the tree.
    QCOMPARE(texts().last(), QStringLiteral("存在子节点，不能删除！"));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from BM where ID in (1, 2)")).toInt(), 2);
    QVERIFY(window->tree()->findNode(QStringLiteral("2")));
    window->close();
}

void BaseDataWindowsTest::departmentParentCycles()
{
    // 70 and 71 name each other as parent, written straight to the table.
    m_fixture->exec(QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (70, '甲', 71, 0)"));
    m_fixture->exec(QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (71, '乙', 70, 0)"));
    TDepartFrm *window = openDepartments();
    // Opening reports the cycle once, naming both keys joined by a full-width comma, and still
    // shows node 70: a row in a cycle goes under the root instead of under its own descendant.
    QCOMPARE(texts().size(), 1);
    QVERIFY(texts().first().contains(QStringLiteral("70，71")));
    QTreeWidgetItem *node70 = window->tree()->findNode(QStringLiteral("70"));
    QVERIFY(node70);

    // Giving 4 its own child as parent is refused.
    m_fixture->exec(QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (72, '丙', 4, 0)"));
    // The window is reopened so its tree reads row 72. The messages are cleared again after
    // opening because 70 and 71 are still there and the cycle is reported once more.
    window->close();
    m_fixture->messages.clear();
    window = openDepartments();
    m_fixture->messages.clear();
    QVERIFY(window->dataSet()->locate(QStringLiteral("ID"), 4));
    // 72 is 4's child, so making 72 the parent of 4 would close a cycle; the save is refused and 4
    // keeps parent 1.
    window->setParentRow(QStringLiteral("72"), QStringLiteral("丙"));
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("上级不能是本身或其下级，请重新选择上级！")});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ParentCode from BM where ID = 4")).toInt(), 1);
    window->aCancel->trigger();
    window->close();
    m_fixture->exec(QStringLiteral("delete from BM where ID in (70, 71, 72)"));
}

// The ancestors are walked over every row: a filter that hides one of them does not let a
// row be put under its own descendant.
void BaseDataWindowsTest::parentCycleHiddenByFilter()
{
    // A chain: 90 at the top, 91 under it, 92 under 91.
    for (const char *row : {"90, '华东', 0", "91, '上海', 90", "92, '浦东', 91"})
        m_fixture->exec(QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (%1, 0)").arg(QString::fromUtf8(row)));
    TDepartFrm *window = openDepartments();
    ClientDataSet &ds = *window->dataSet();
    // The filter keeps names containing '东', 华东 (90) and 浦东 (92), and hides 上海 (91), the link
    // between them.
    ds.events().onFilterRecord = [](ClientDataSet &rows, bool &accept) {
        accept = rows.fieldByName(QStringLiteral("MC"))->asString().contains(QStringLiteral("东"));
    };
    ds.setFiltered(true);
    QVERIFY(!ds.locate(QStringLiteral("ID"), 91));
    QVERIFY(ds.locate(QStringLiteral("ID"), 90));
    // Making 92 the parent of 90 would give 90 → 92 → 91 → 90; the check still sees 91 though the
    // filter hides it, so the save is refused and 90 keeps parent 0.
    window->setParentRow(QStringLiteral("92"), QStringLiteral("浦东"));
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("上级不能是本身或其下级，请重新选择上级！")});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ParentCode from BM where ID = 90")).toInt(), 0);
    window->aCancel->trigger();
    ds.setFiltered(false);
    window->close();
    m_fixture->exec(QStringLiteral("delete from BM where ID in (90, 91, 92)"));
}

// Another client adds a child or saves a row that uses the node, after this window read the
// tree or while the user reads the question: the node stays, and the window says why.
void BaseDataWindowsTest::treeDeleteSeesOtherClients_data()
{
    // Each row: the tree's table, the insert another client makes, whether it lands while the
    // delete question is open, and the messages expected in order.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("atConfirm");
    QTest::addColumn<QStringList>("messages");
    const QString ask = QStringLiteral("确定要删除吗?");
    const QString children = QStringLiteral("存在子节点，不能删除！");
    // Puts 81 under 80 in the department table; typeChild below does the same in Pub_ItemType.
    const QString deptChild = QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (81, '子部门', 80, 0)");
    // Made before the delete, after the tree was built: the child is on the server but not in this
    // window's tree, and the refusal comes without the question.
    QTest::newRow("department: child before") << "BM" << deptChild << false << QStringList{children};
    // Made while the question is open: the question is shown, then the check after the Yes answer
    // refuses.
    QTest::newRow("department: child at confirm") << "BM" << deptChild << true << QStringList{ask, children};
    // Staff in YG and a user group in AppUserGroup that name department 80 both give the
    // referenced refusal.
    QTest::newRow("department: staff at confirm")
        << "BM" << "insert into YG (ID, BH, XM, BMID) values (80, 'T80', '新员工', 80)" << true
        << QStringList{ask, QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！")};
    QTest::newRow("department: user group at confirm")
        << "BM" << "insert into AppUserGroup (gName, bmid) values ('测试组', 80)" << true
        << QStringList{ask, QStringLiteral("部门可能被【仓库，员工，用户组】引用,不能删除！")};
    const QString typeChild = QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode, ZT) values (81, '子类', 80, 0)");
    QTest::newRow("item category: child before") << "Pub_ItemType" << typeChild << false << QStringList{children};
    QTest::newRow("item category: child at confirm") << "Pub_ItemType" << typeChild << true << QStringList{ask, children};
    // An item in HP whose HPLBID is 80 makes category 80 referenced; item categories refuse with a
    // different text from departments.
    QTest::newRow("item category: item at confirm")
        << "Pub_ItemType" << "insert into HP (ID, BH, HPLBID, PM) values (80, 'T80', 80, '螺丝')" << true
        << QStringList{ask, QStringLiteral("该数据已被引用,不能删除！")};
}

void BaseDataWindowsTest::treeDeleteSeesOtherClients()
{
    QFETCH(QString, table);
    QFETCH(QString, meanwhile);
    QFETCH(bool, atConfirm);
    QFETCH(QStringList, messages);
    // Departments key on ID with the name in MC; item categories key on ItemType with the name in
    // TypeName.
    const bool departments = table == QLatin1String("BM");
    const QString key = departments ? QStringLiteral("ID") : QStringLiteral("ItemType");
    const QString name = departments ? QStringLiteral("MC") : QStringLiteral("TypeName");
    // Deletes the rows this test can leave in any of its tables; it also runs first, so rows left
    // by a data row that stopped part way do not disturb the next.
    const auto cleanUp = [&] {
        m_fixture->exec(QStringLiteral("delete from %1 where %2 in (80, 81)").arg(table, key));
        for (const char *other : {"delete from YG where ID = 80", "delete from AppUserGroup where gName = '测试组'",
                                  "delete from HP where ID = 80"})
            m_fixture->exec(QString::fromUtf8(other));
    };
    cleanUp();
    // Node 80 is a top-level row, inserted before the window opens so the tree shows it.
    m_fixture->exec(QStringLiteral("insert into %1 (%2, %3, ParentCode, ZT) values (80, '华北', 0, 0)").arg(table, key, name));
    // static_cast gives both branches of the conditional the common type TTreeModelFrm, the only
    // type the rest of the test needs.
    TTreeModelFrm *window = departments ? static_cast<TTreeModelFrm *>(new TDepartFrm) : new TItemTypeFrm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // With atConfirm the insert runs when the question is raised, before its Yes is returned;
    // without it the insert runs now, after the tree was built.
    if (atConfirm)
        m_fixture->messages.before(QStringLiteral("确定要删除吗?"), [&] { m_fixture->exec(meanwhile); });
    else
        m_fixture->exec(meanwhile);
    // Yes is queued in every row; in the rows refused before asking it goes unused.
    m_fixture->messages.answer(MessageButton::Yes);
    window->tree()->setCurrentItem(window->tree()->findNode(QStringLiteral("80")));
    window->aDel->trigger();
    QCOMPARE(texts(), messages);
    // Whatever the reason for the refusal, the row is still on the server and its node still in
    // the tree.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from %1 where %2 = 80").arg(table, key)).toInt(), 1);
    QVERIFY(window->tree()->findNode(QStringLiteral("80")));
    window->close();
    cleanUp();
}

// The server refuses a change of a row someone else deleted meanwhile: its message is shown
// and the row stays as the user typed it, ready to be saved again.
void BaseDataWindowsTest::refusedSaveKeepsTheRow()
{
    TDepartFrm *window = openDepartments();
    // The window's dataset still holds 4 after another client deletes it on the server.
    QVERIFY(window->dataSet()->locate(QStringLiteral("ID"), 4));
    m_fixture->exec(QStringLiteral("delete from BM where ID = 4"));
    window->aEdit->trigger();
    typeInto(window->findChild<widgets::DbEdit *>(QStringLiteral("edtName")), QStringLiteral("综合部"));
    // The server refuses the update of the deleted row: one message, the row stays in edit with
    // the typed name, and nothing comes back on the server.
    window->aSave->trigger();
    QCOMPARE(texts().size(), 1);
    QVERIFY(window->dataSet()->isEditing());
    QCOMPARE(window->dataSet()->fieldByName(QStringLiteral("MC"))->asString(), QStringLiteral("综合部"));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from BM where ID = 4")).toInt(), 0);
    window->aCancel->trigger();
    window->close();
    // Department 4 is written back with its seeded values, parent 1; filterConditions expects 行政部
    // among the departments.
    m_fixture->exec(QStringLiteral("insert into BM (ID, MC, ParentCode, ZT) values (4, '行政部', 1, 0)"));
}

void BaseDataWindowsTest::itemCategoryUnderSelectedNode()
{
    m_fixture->exec(QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode, ZT) values (1, '原料', 0, 0)"));
    auto *window = new TItemTypeFrm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // With node 1 current, New fills the new row's parent code and name from node 1.
    window->tree()->setCurrentItem(window->tree()->findNode(QStringLiteral("1")));
    window->aNew->trigger();
    QCOMPARE(window->dataSet()->fieldByName(QStringLiteral("ParentCode"))->asString(), QStringLiteral("1"));
    QCOMPARE(window->dataSet()->fieldByName(QStringLiteral("ParentName"))->asString(), QStringLiteral("原料"));
    // Code 1 is the parent's own code, so the save is refused as taken; the row stays in insert
    // for the next code.
    typeInto(window->codeBox(), QStringLiteral("1"));
    typeInto(window->findChild<widgets::DbEdit *>(QStringLiteral("edtName")), QStringLiteral("钢材"));
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("已有同名类型代码，请重新设置类型代码")});
    // With code 2 the save goes through, and the tree puts node 2 under node 1.
    typeInto(window->codeBox(), QStringLiteral("2"));
    window->aSave->trigger();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ParentCode from Pub_ItemType where ItemType = 2")).toInt(), 1);
    QCOMPARE(window->tree()->nodeKey(window->tree()->findNode(QStringLiteral("2"))->parent()), QStringLiteral("1"));
    window->close();
    // The table is emptied; treePanelAsksByNode later inserts codes 1 and 2 again.
    m_fixture->exec(QStringLiteral("delete from Pub_ItemType"));
}

void BaseDataWindowsTest::codeListRules()
{
    // A group (计量单位) holding a list (单位) holding one entry.
    m_fixture->exec(QStringLiteral("delete from Pub_Project"));
    m_fixture->exec(QStringLiteral("insert into Pub_Project (ItemType, TypeName, ParentCode, ZT) values (1, '计量单位', 0, 0)"));
    m_fixture->exec(QStringLiteral("insert into Pub_Project (ItemType, TypeName, ParentCode, ZT) values (2, '单位', 1, 0)"));
    m_fixture->exec(QStringLiteral("insert into Pub_Project (ItemType, TypeName, ParentCode, ZT) values (3, '个', 2, 0)"));
    auto *window = new TPub_ProjectFrm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The window opens with the root current, and New from the root is refused with a message,
    // leaving the dataset out of edit.
    QCOMPARE(window->tree()->currentItem(), window->tree()->rootNode());
    window->aNew->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("请先在左边选择基本信息类别！")});
    QVERIFY(!window->dataSet()->isEditing());

    m_fixture->messages.clear();
    // With list 2 current, New gives the next code, 4, codes 1 to 3 being taken.
    window->tree()->setCurrentItem(window->tree()->findNode(QStringLiteral("2")));
    window->aNew->trigger();
    QCOMPARE(window->dataSet()->fieldByName(QStringLiteral("ItemType"))->asInteger(), 4);
    auto *name = window->findChild<widgets::DbEdit *>(QStringLiteral("edtName"));
    // '个' is already entry 3 in this list, so the name is refused; the row stays in insert and the
    // same name box is typed into again.
    typeInto(name, QStringLiteral("个"));
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("已有同名，请重新设置名称")});
    // '箱' is new and is saved with list 2 as its parent.
    typeInto(name, QStringLiteral("箱"));
    window->aSave->trigger();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ParentCode from Pub_Project where TypeName = '箱'")).toInt(), 2);

    // Renaming an entry to a new name is accepted; to another entry's name refused.
    QVERIFY(window->dataSet()->locate(QStringLiteral("ItemType"), 3));
    window->aEdit->trigger();
    typeInto(name, QStringLiteral("件"));
    window->aSave->trigger();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select TypeName from Pub_Project where ItemType = 3")).toString(), QStringLiteral("件"));
    m_fixture->messages.clear();
    typeInto(name, QStringLiteral("箱"));
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList{QStringLiteral("已有同名，请重新设置名称")});
    window->aCancel->trigger();
    window->close();
}

// Two users add to the same list at once: both were given the same next code, and the one who
// saves second gets the next free code instead, in one save.
void BaseDataWindowsTest::codeListRetakesATakenCode()
{
    // The table is emptied and refilled with a group and one list, so the next code in list 2 is
    // 3.
    m_fixture->exec(QStringLiteral("delete from Pub_Project"));
    m_fixture->exec(QStringLiteral("insert into Pub_Project (ItemType, TypeName, ParentCode, ZT) values (1, '计量单位', 0, 0)"));
    m_fixture->exec(QStringLiteral("insert into Pub_Project (ItemType, TypeName, ParentCode, ZT) values (2, '单位', 1, 0)"));
    auto *window = new TPub_ProjectFrm;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->tree()->setCurrentItem(window->tree()->findNode(QStringLiteral("2")));
    window->aNew->trigger();
    QCOMPARE(window->dataSet()->fieldByName(QStringLiteral("ItemType"))->asInteger(), 3);
    // Another client takes code 3 before this window saves.
    m_fixture->exec(QStringLiteral("insert into Pub_Project (ItemType, TypeName, ParentCode, ZT) values (3, '件', 2, 0)"));
    typeInto(window->findChild<widgets::DbEdit *>(QStringLiteral("edtName")), QStringLiteral("箱"));
    // The save raises no message and leaves no pending change: the row went to the server under a
    // later code, while the other client's 3 keeps its name.
    window->aSave->trigger();
    QCOMPARE(texts(), QStringList());
    QVERIFY(!window->dataSet()->isEditing());
    QCOMPARE(window->dataSet()->changeCount(), 0);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select TypeName from Pub_Project where ItemType = 3")).toString(), QStringLiteral("件"));
    // The code taken is above 3, the row is in list 2, and the tree has a node under that code.
    const int code = m_fixture->scalar(QStringLiteral("select ItemType from Pub_Project where TypeName = '箱'")).toInt();
    QVERIFY(code > 3);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ParentCode from Pub_Project where TypeName = '箱'")).toInt(), 2);
    QVERIFY(window->tree()->findNode(QString::number(code)));
    window->close();
}

void BaseDataWindowsTest::captionDecidesTheList_data()
{
    // The catalogue captions here end in '资料' and '选择'; the document list's caption ends in
    // neither.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("catalogue");
    QTest::newRow("资料") << "帐户资料" << true;
    QTest::newRow("选择") << "帐户选择" << true;
    QTest::newRow("document list") << "帐户登记表" << false;
}

void BaseDataWindowsTest::captionDecidesTheList()
{
    QFETCH(QString, caption);
    QFETCH(bool, catalogue);
    // Audit level 2 is set before the window opens and put back to 1 at the end; under it the test
    // selects status tabs 1 and 2.
    Data().setAuditLevels(2);
    auto *window = new AccountList(caption);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // A catalogue hides the status tabs and the banner, shows delete and SQL export, and names the
    // modify command '编辑'; a document list does the opposite, with '打开(&M)'.
    QCOMPARE(window->isCatalogue(), catalogue);
    QCOMPARE(window->statusTabs()->isVisible(), !catalogue);
    QCOMPARE(window->banner()->isVisible(), !catalogue);
    QCOMPARE(window->banner()->text(), caption);
    QCOMPARE(window->aDel->isVisible(), catalogue);
    QCOMPARE(window->aExportSql->isVisible(), catalogue);
    QCOMPARE(window->aModify->text(), catalogue ? QStringLiteral("编辑") : QStringLiteral("打开(&M)"));
    // Amount columns get a sum footer in document lists only.
    QCOMPARE(window->grid()->isFooterVisible(), !catalogue);
    if (!catalogue) {
        // The text column's footer reads '合计' and the amount column's footer holds a value.
        QCOMPARE(window->grid()->footerText(QStringLiteral("MC")), QStringLiteral("合计"));
        QVERIFY(!window->grid()->footerText(QStringLiteral("QCJE")).isEmpty());
        // Each status tab sets the text added to the list's query: tab 1 keeps rows whose uFlag is
        // not 2, a null uFlag counting as 0, and tab 2 rows whose uFlag is 2.
        window->statusTabs()->setCurrentIndex(1);
        QCOMPARE(window->StatusFilter, QStringLiteral(" and coalesce(uFlag, 0) <> 2"));
        window->statusTabs()->setCurrentIndex(2);
        QCOMPARE(window->StatusFilter, QStringLiteral(" and uFlag=2"));
        // Called directly, since the action is hidden in document lists; the export is refused
        // with a message.
        window->exportSqlText();
        QCOMPARE(texts().last(), QStringLiteral("只有基础资料才能导出为文本文件！"));
    }
    // The hidden commands do nothing.
    const int rows = window->ListDataSet->recordCount();
    for (QAction *hidden : {window->aTotal, window->aSetColumn, window->aSetSort})
        hidden->trigger();
    QCOMPARE(window->ListDataSet->recordCount(), rows);
    window->close();
    Data().setAuditLevels(1);
}

void BaseDataWindowsTest::closedListLeavesNoHooks()
{
    // A hook the test sets on the shared Zh dataset before the list opens is cleared by the close,
    // like the onNewRecord hook the list installs, and the dataset ends closed.
    ClientDataSet &zh = Data().dataSet(QStringLiteral("Zh"));
    zh.events().afterOpen = [](ClientDataSet &) {};
    auto *window = new AccountList(QStringLiteral("帐户资料"));
    window->show();
    QVERIFY(zh.events().onNewRecord);
    window->close();
    QVERIFY(!zh.events().afterOpen);
    QVERIFY(!zh.events().onNewRecord);
    QVERIFY(!zh.isActive());
    // The window has no delete-on-close, so it is deleted here.
    delete window;
}

// A sort or filter set in one list is gone when it closes: the next list on the same dataset
// reads its first packet only.
void BaseDataWindowsTest::closedListGivesBackOrderAndFilter()
{
    // Sixty more accounts, IDs 100 to 159, so the Zh dataset holds more rows than one packet.
    m_fixture->exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) with recursive n(i) as "
                                   "(select 100 union all select i + 1 from n where i < 159) "
                                   "select i, '帐户' || i, 0, 0, 0 from n"));
    ClientDataSet &zh = Data().dataSet(QStringLiteral("Zh"));
    auto *window = new AccountList(QStringLiteral("帐户资料"));
    window->show();
    // Two toggles on the first column still leave an index on the dataset, the state the close
    // must undo.
    window->grid()->toggleSort(0);
    window->grid()->toggleSort(0);
    QVERIFY(!zh.indexName().isEmpty());
    // The filter accepts every row, so only the filtered state is checked after the close.
    zh.events().onFilterRecord = [](ClientDataSet &, bool &accept) { accept = true; };
    zh.setFiltered(true);
    window->close();
    delete window;
    // After the close the index name, the index fields and the filter flag are all cleared.
    QVERIFY(zh.indexName().isEmpty());
    QVERIFY(zh.indexFieldNames().isEmpty());
    QVERIFY(!zh.isFiltered());

    window = new AccountList(QStringLiteral("帐户资料"));
    window->show();
    // The next list holds exactly one packet, with more rows left to read.
    QCOMPARE(zh.recordCount(), zh.packetSize());
    QVERIFY(zh.hasMoreRows());
    window->close();
    delete window;
    // The sixty extra accounts are deleted; account 1 stays.
    m_fixture->exec(QStringLiteral("delete from ZH where ID >= 100"));
}

void BaseDataWindowsTest::treePanelAsksByNode()
{
    // Two categories: 2 under 1.
    m_fixture->exec(QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode, ZT) values (1, '原料', 0, 0)"));
    m_fixture->exec(QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode, ZT) values (2, '钢材', 1, 0)"));
    TreeList window;
    window.show();
    TstDBTree *tree = window.tree();
    QVERIFY(tree->findNode(QStringLiteral("2")));
    // Each click is simulated by setting the current item and emitting nodeClicked with its key,
    // empty for the root.
    tree->setCurrentItem(tree->rootNode());
    emit tree->nodeClicked(QString());
    tree->setCurrentItem(tree->findNode(QStringLiteral("2")));
    emit tree->nodeClicked(QStringLiteral("2"));
    // The root asks for the whole tree, node 2 for that node only.
    QCOMPARE(window.asked, (QList<bool>{true, false}));
    window.close();
    // Closing the window closes the tree dataset that SetTreeParam opened.
    QVERIFY(!window.treeDataSet()->isActive());
    m_fixture->exec(QStringLiteral("delete from Pub_ItemType"));
}

void BaseDataWindowsTest::listOpensCentred()
{
    QMdiArea area;
    // processEvents below lets the sub-window's show and placement finish before anything is
    // measured.
    area.resize(1200, 800);
    area.show();
    auto *list = new AccountList(QStringLiteral("帐户资料"));
    QMdiSubWindow *frame = area.addSubWindow(list);
    frame->show();
    QApplication::processEvents();
    // Two thirds of the main window's usable area, centred in the MDI area.
    const AppContext &context = appContext();
    QVERIFY(context.ChildWidth > 0);
    // Integer division: with ChildWidth 900 the width is 900 - 300 = 600, with 1000 it is 1000 -
    // 333 = 667.
    QCOMPARE(list->size(), QSize(context.ChildWidth - context.ChildWidth / 3, context.ChildHeight - context.ChildHeight / 3));
    QCOMPARE(frame->geometry().center(), area.viewport()->rect().center());
    area.closeAllSubWindows();
}

void BaseDataWindowsTest::exportAndPrint()
{
    QTemporaryDir dir;
    auto *window = new AccountList(QStringLiteral("帐户资料"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();

    // The save dialog answers with a name without extension; the SQL export writes '帐户.txt', a
    // script holding the seeded account's name in quotes.
    m_fixture->dialogs.answer(dir.filePath(QStringLiteral("帐户")));
    window->aExportSql->trigger();
    QFile script(dir.filePath(QStringLiteral("帐户.txt")));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(script.readAll()).contains(QStringLiteral("'现金'")));

    // With '.xlsx' already on the name, the Excel export writes that name and adds no second
    // extension.
    m_fixture->dialogs.answer(dir.filePath(QStringLiteral("帐户.xlsx")));
    window->aExportExcel->trigger();
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("帐户.xlsx"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("帐户.xlsx.xlsx"))));

    // The preview service is swapped for one that writes a PDF, and the previous one is put back
    // right after printing so later tests print as before.
    print::PdfPreviewService pdf(dir.filePath(QStringLiteral("帐户.pdf")));
    print::PreviewService *previous = print::setPreviewService(&pdf);
    window->aPrint->trigger();
    print::setPreviewService(previous);
    // One preview, at least one page, and no message on the way.
    QCOMPARE(pdf.previewCount(), 1);
    QVERIFY(print::pdfPageCount(pdf.path()) > 0);
    QCOMPARE(texts(), QStringList());
    window->close();
}

// The type chosen in the save dialog decides the format; the name gets the type's extension
// unless its last characters already are that extension.
void BaseDataWindowsTest::exportTypes_data()
{
    // type is the filter the save dialog returns as chosen, counting from 1.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("start"); // the file's first bytes
    QTest::addColumn<QByteArray>("row");   // the account's row as the format writes it
    // The account's name as UTF-8 bytes; csv and text expect the separator they write after it, a
    // comma or a tab.
    const QByteArray utf8Row = QStringLiteral("现金").toUtf8();
    QTest::newRow("1 Excel") << 1 << "帐户" << "帐户.xlsx" << QByteArray("PK") << QByteArray();
    // '帐户.CSV' keeps its name: the extension is matched without regard to case. Both csv and text
    // start with the UTF-8 byte order mark EF BB BF.
    QTest::newRow("2 csv") << 2 << "帐户.CSV" << "帐户.CSV" << QByteArray("\xEF\xBB\xBF") << utf8Row + ',';
    // '帐户.html' does not end in '.htm', so '.htm' is added: '帐户.html.htm'.
    QTest::newRow("3 html") << 3 << "帐户.html" << "帐户.html.htm" << QByteArray("<") << utf8Row;
    QTest::newRow("4 rtf") << 4 << "帐户" << "帐户.rtf" << QByteArray("{\\rtf1") << QByteArray("\\u29616");
    // Type 5 writes an .xlsx workbook too, so '帐户.xls' becomes '帐户.xls.xlsx'. Both workbook rows
    // have empty row bytes, contained in any content, so only the start is checked.
    QTest::newRow("5 workbook") << 5 << "帐户.xls" << "帐户.xls.xlsx" << QByteArray("PK") << QByteArray();
    QTest::newRow("6 text") << 6 << "帐户.txt" << "帐户.txt" << QByteArray("\xEF\xBB\xBF") << utf8Row + '\t';
}

void BaseDataWindowsTest::exportTypes()
{
    QFETCH(int, type);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, row);
    QTemporaryDir dir;
    AccountList window(QStringLiteral("帐户资料"));
    window.show();

    m_fixture->dialogs.answer(dir.filePath(chosen), type);
    window.aExportExcel->trigger();
    // The directory is new, so this also shows no second file was written.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{written});
    QFile file(dir.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // On failure the file's first 40 bytes are printed.
    QVERIFY2(content.startsWith(start), content.left(40).constData());
    QVERIFY(content.contains(row));
    // Six types, each a 'description|pattern' pair, joined by '|': 6 × 2 - 1 = 11 separators.
    QCOMPARE(m_fixture->dialogs.requests().constLast().filter.count(QLatin1Char('|')), 11);
    QCOMPARE(texts(), QStringList());
    window.close();
}

// The file the export writes (its extension added) is the one asked about: "否" leaves it as
// it was, "是" replaces it. A file under the name as typed, when the export adds an
// extension, is neither asked about nor touched.
void BaseDataWindowsTest::existingFileIsReplacedOnlyWhenAgreed_data()
{
    // sql chooses the SQL text export over the grid export; type is still handed to the save
    // dialog.
    QTest::addColumn<bool>("sql");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    // The SQL export adds '.txt' even to a name already ending in it, so the typed '帐户.txt' is the
    // file left alone.
    QTest::newRow("sql text") << true << 1 << "帐户.txt" << "帐户.txt.txt";
    QTest::newRow("excel, extension added") << false << 1 << "帐户" << "帐户.xlsx";
    QTest::newRow("csv as typed") << false << 2 << "帐户.csv" << "帐户.csv";
    QTest::newRow("html added to another") << false << 3 << "帐户.html" << "帐户.html.htm";
}

void BaseDataWindowsTest::existingFileIsReplacedOnlyWhenAgreed()
{
    QFETCH(bool, sql);
    QFETCH(int, type);
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QTemporaryDir dir;
    auto contentOf = [&](const QString &name) {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Both names are filled with 'old' first; when they are the same, one file is written twice.
    for (const QString &name : {chosen, written}) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    AccountList window(QStringLiteral("帐户资料"));
    window.show();
    QAction *action = sql ? window.aExportSql : window.aExportExcel;
    // The question names the file the export writes, not the one typed.
    const QString question = QStringLiteral("文件“%1”已经存在，要替换它吗？").arg(written);

    m_fixture->dialogs.answer(dir.filePath(chosen), type);
    m_fixture->messages.answer(MessageButton::No);
    action->trigger();
    QCOMPARE(texts(), QStringList{question});
    // The question offers exactly Yes and No.
    QVERIFY(m_fixture->messages.last().buttons == (MessageButton::Yes | MessageButton::No));
    QCOMPARE(contentOf(written), QByteArray("old"));

    m_fixture->messages.clear();
    m_fixture->dialogs.answer(dir.filePath(chosen), type);
    m_fixture->messages.answer(MessageButton::Yes);
    action->trigger();
    QCOMPARE(texts(), QStringList{question});
    // After Yes the written file holds new content, and the typed name, when it differs, still
    // holds 'old'.
    QVERIFY(contentOf(written) != "old" && !contentOf(written).isEmpty());
    if (chosen != written)
        QCOMPARE(contentOf(chosen), QByteArray("old"));
    // Hidden files are counted too, so no temporary file may be left beside the one or two
    // expected.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), chosen == written ? 1 : 2);
    window.close();
}

// New accounts through the edit window: what is typed as the name, and what comes of it.
void BaseDataWindowsTest::editWindowChecks_data()
{
    // saved tells whether the name reaches the server; the quote and wildcard rows are saved as
    // the text typed.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("saved");
    QTest::newRow("duplicate") << "现金" << "帐户名称不能重复，请重新输入！" << false;
    QTest::newRow("required") << "" << "'帐户名称'未录入, 请继续录入!" << false;
    QTest::newRow("quote") << "x' or '1'='1" << "" << true;
    QTest::newRow("wildcards") << "%_" << "" << true;
}

void BaseDataWindowsTest::editWindowChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    const int before = m_fixture->scalar(QStringLiteral("select count(*) from ZH")).toInt();
    // The list opens first, on the shared Zh source the edit window is bound to.
    auto *list = new AccountList(QStringLiteral("帐户资料"));
    list->show();
    AccountEdit edit;
    // Set before show(); the window then titles itself '帐户基础资料增加' and shows the insert-new button.
    edit.EditMode = QStringLiteral("A");
    edit.show();
    QCOMPARE(edit.windowTitle(), QStringLiteral("帐户基础资料增加"));
    QVERIFY(edit.btnInsert_New->isVisible());
    typeInto(edit.RzDBEdit_ID, name);
    // A saved account closes the window; a refused one keeps it open with one message.
    edit.btnOk_New->click();
    QCOMPARE(texts(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(edit.isVisible(), !saved);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from ZH")).toInt(), before + (saved ? 1 : 0));
    if (saved) {
        // The name goes through SqlText::quote so the count looks for the typed text itself,
        // quotes included.
        QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from ZH where MC = ") + SqlText::quote(name)).toInt(), 1);
        // Removes the saved account, keeping the seeded one with ID 1.
        m_fixture->exec(QStringLiteral("delete from ZH where ID > 1"));
    } else {
        // Cancel closes the refused window before the list closes.
        edit.btnCancel_New->click();
    }
    list->close();
    delete list;
}

void BaseDataWindowsTest::findMovesToTheRow()
{
    TDepartFrm *window = openDepartments();
    ClientDataSet &ds = *window->dataSet();
    // The search starts from the first row; TfrmFindPublic searches the window's dataset through
    // its grid.
    ds.first();
    TfrmFindPublic find(ds, *window->grid());
    find.fieldBox()->setCurrentIndex(1); // 部门名称
    find.textBox()->setText(QStringLiteral("售"));
    // '销售部' is the seeded name containing '售', so the search stops on that row.
    QVERIFY(find.search(false));
    QCOMPARE(ds.fieldByName(QStringLiteral("MC"))->asString(), QStringLiteral("销售部"));
    // Whole match: "售" alone is no name.
    find.wholeBox()->setChecked(true);
    // The failed search leaves the cursor on the row it was on and says so.
    const int row = ds.recNo();
    QVERIFY(!find.search(false));
    QCOMPARE(texts(), QStringList{QStringLiteral("数据没找到，请重新输入条件!")});
    QCOMPARE(ds.recNo(), row);
    // Typed quotes and wildcards are plain text here.
    find.wholeBox()->setChecked(false);
    // A quote or a wildcard typed as text matches no row.
    for (const QString &odd : {QStringLiteral("x' or '1'='1"), QStringLiteral("%_")}) {
        find.textBox()->setText(odd);
        QVERIFY(!find.search(false));
    }
    window->close();
}

void BaseDataWindowsTest::filterConditions_data()
{
    // Each line reads connector;field;operator;value; with 0 joining by and and 1 by or, as the
    // row names use them. names lists the departments kept, compared sorted.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("contains") << QStringList{"0;MC;10;部;"}
                              << QStringList{"财务部", "仓储部", "行政部", "销售部", "总部"};
    QTest::newRow("or begins") << QStringList{"0;MC;0;总部;", "1;MC;6;财;"} << QStringList{"财务部", "总部"};
    // Both conditions must hold: with 2 as 'above', as in filterAmounts, ID above 2 leaves 3 to 5,
    // and the MC condition on '销' drops 3, 销售部.
    QTest::newRow("and") << QStringList{"0;ID;2;2;", "0;MC;11;销;"} << QStringList{"仓储部", "行政部"};
    // The third line's connector joins it to the first two as a group: ID 2 with the name '无'
    // holds for no row, so only ID 5, 仓储部, is kept.
    QTest::newRow("(A and B) or C") << QStringList{"0;ID;0;2;", "0;MC;0;无;", "1;ID;0;5;"} << QStringList{"仓储部"};
    QTest::newRow("boolean") << QStringList{"0;ZT;0;False;", "0;ID;4;3;"} << QStringList{"财务部", "总部"};
    // Quotes and wildcards are compared as text, so neither line keeps a row.
    QTest::newRow("quote text") << QStringList{"0;MC;0;x' or '1'='1;"} << QStringList{};
    QTest::newRow("wildcards") << QStringList{"0;MC;10;%_;"} << QStringList{};
}

void BaseDataWindowsTest::filterConditions()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, names);
    TDepartFrm *window = openDepartments();
    ClientDataSet &ds = *window->dataSet();
    // Walks every row with the dataset's own cursor and asks the filter for each, without setting
    // the dataset's filter.
    QStringList accepted;
    for (ds.first(); !ds.eof(); ds.next())
        if (kingfilter::accepts(ds, lines))
            accepted.append(ds.fieldByName(QStringLiteral("MC"))->asString());
    // Both lists are sorted, so the dataset's row order does not matter.
    accepted.sort();
    names.sort();
    QCOMPARE(accepted, names);
    window->close();
}

// Amounts compare as numbers, typed plain or as the column shows them, never as their texts
// ("9.00" is not above "100").
void BaseDataWindowsTest::filterAmounts_data()
{
    // The field is JE, a Float shown with '#,0.00'; amounts lists the kept values in row order.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("amounts");
    // Above 100 keeps 100.5 and 1500 but not 9, though '9.00' is above '100' as text.
    QTest::newRow("above") << "0;JE;2;100;" << QStringList{"100.5", "1500"};
    // The value typed as the column shows it, '1,500.00', still compares as 1500.
    QTest::newRow("as shown") << "0;JE;3;1,500.00;" << QStringList{"1500"};
    // At most 100.50 keeps 9 and 100.5, the equal value included.
    QTest::newRow("at most") << "0;JE;5;100.50;" << QStringList{"9", "100.5"};
    QTest::newRow("equal") << "0;JE;0;9;" << QStringList{"9"};
    // A value that is no number keeps no row.
    QTest::newRow("not a number") << "0;JE;2;abc;" << QStringList{};
}

void BaseDataWindowsTest::filterAmounts()
{
    QFETCH(QString, line);
    QFETCH(QStringList, amounts);
    // An in-memory dataset made with createDataSet, so the test needs no table.
    ClientDataSet rows;
    rows.addField({.name = QStringLiteral("JE"), .type = FieldType::Float, .displayFormat = QStringLiteral("#,0.00")});
    rows.createDataSet();
    for (double amount : {9.0, 100.5, 1500.0}) {
        rows.append();
        rows.fieldByName(QStringLiteral("JE"))->setAsFloat(amount);
        rows.post();
    }
    QStringList accepted;
    for (rows.first(); !rows.eof(); rows.next())
        if (kingfilter::accepts(rows, {line}))
            accepted << QString::number(rows.fieldByName(QStringLiteral("JE"))->asFloat());
    QCOMPARE(accepted, amounts);
}

void BaseDataWindowsTest::filterDialogIsRemembered()
{
    TDepartFrm *window = openDepartments();
    ClientDataSet &ds = *window->dataSet();
    // All rows, to compare against after the filter is cancelled.
    const int all = ds.recordCount();
    testing::ModalDriver driver;
    // The callback runs when the KingFilter dialog opens inside aFilter's trigger; failures() is
    // checked once the trigger returns.
    driver.next<TKingFilter>(QStringLiteral("KingFilter"), [](TKingFilter *dialog) {
        dialog->fieldBox()->setCurrentIndex(1); // 部门名称
        dialog->operatorBox()->setCurrentIndex(dialog->operatorBox()->findText(QStringLiteral("包含")));
        dialog->valueBox()->setCurrentText(QStringLiteral("售"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnAdd"))->click();
        QCOMPARE(dialog->conditionList()->item(0)->text(), QStringLiteral("部门名称 包含 售 ;"));
        // A replacement the field cannot take is refused and the line stays.
        const QStringList kept = dialog->lines();
        dialog->conditionList()->setCurrentRow(0);
        dialog->fieldBox()->setCurrentIndex(0); // 部门代码, a number
        dialog->valueBox()->setCurrentText(QStringLiteral("abc"));
        dialog->findChild<QPushButton *>(QStringLiteral("btnReplace"))->click();
        QCOMPARE(dialog->lines(), kept);
        dialog->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    });
    window->aFilter->trigger();
    QVERIFY(driver.failures().isEmpty());
    // OK applies the condition: one row left, 销售部.
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.fieldByName(QStringLiteral("MC"))->asString(), QStringLiteral("销售部"));

    // Opened again the condition is there; cancelling shows every row.
    driver.next<TKingFilter>(QStringLiteral("KingFilter"), [](TKingFilter *dialog) {
        QCOMPARE(dialog->conditionList()->count(), 1);
        dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
    });
    window->aFilter->trigger();
    QVERIFY(driver.failures().isEmpty());
    // Cancel shows every row again, yet the conditions stored under the dataset's store name still
    // hold the one line.
    QCOMPARE(ds.recordCount(), all);
    QCOMPARE(kingfilter::conditions(kingfilter::storeName(ds)).size(), 1);
    window->close();
}

void BaseDataWindowsTest::treePickerReturnsTheNode()
{
    // Nothing chosen: the root, OK with an empty key.
    testing::ModalDriver driver;
    // Nothing is chosen: the picker opens on the root, titled for the parent department, and OK is
    // clicked at once.
    driver.next<TSearchModalFrm>(QStringLiteral("SearchModalFrm"), [](TSearchModalFrm *picker) {
        QCOMPARE(picker->windowTitle(), QStringLiteral("选择上级部门"));
        QCOMPARE(picker->tree()->currentItem(), picker->tree()->rootNode());
        picker->okButton()->click();
    });
    // key and text start as 'x' so the test sees them overwritten with empty strings.
    QString key = QStringLiteral("x"), text = QStringLiteral("x");
    QVERIFY(TSearchModalFrm::pick(nullptr, QStringLiteral("Depart"), key, text));
    QCOMPARE(key, QString());
    QCOMPARE(text, QString());
    // The picker opened the shared Bm dataset itself and closed it again.
    QVERIFY(!Data().dataSet(QStringLiteral("Bm")).isActive());

    // The shared department dataset another window has open stays open.
    ClientDataSet &departments = Data().dataSet(QStringLiteral("Bm"));
    // Opened here, as another window would: the picker leaves it open.
    departments.open();
    driver.next<TSearchModalFrm>(QStringLiteral("SearchModalFrm"), [](TSearchModalFrm *picker) { picker->okButton()->click(); });
    QVERIFY(TSearchModalFrm::pick(nullptr, QStringLiteral("Depart"), key, text));
    QVERIFY(driver.failures().isEmpty());
    QVERIFY(departments.isActive());
    // Closed again so later tests find it as before.
    departments.close();

    // The department window's parent box: the chosen node becomes the parent.
    TDepartFrm *window = openDepartments();
    // Department 5 is located; its parent box's button then opens the picker, where node 3 is
    // chosen.
    QVERIFY(window->dataSet()->locate(QStringLiteral("ID"), 5));
    driver.next<TSearchModalFrm>(QStringLiteral("SearchModalFrm"), [](TSearchModalFrm *picker) {
        picker->tree()->setCurrentItem(picker->tree()->findNode(QStringLiteral("3")));
        picker->okButton()->click();
    });
    // buttonClicked is emitted directly, as a click on the box's button would.
    emit window->parentBox()->buttonClicked();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(window->dataSet()->fieldByName(QStringLiteral("ParentName"))->asString(), QStringLiteral("销售部"));
    // Saving writes parent 3, and the tree moves node 5 under node 3.
    window->aSave->trigger();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ParentCode from BM where ID = 5")).toInt(), 3);
    QCOMPARE(window->tree()->nodeKey(window->tree()->findNode(QStringLiteral("5"))->parent()), QStringLiteral("3"));
    window->close();
    // Department 5 gets back parent 1.
    m_fixture->exec(QStringLiteral("update BM set ParentCode = 1 where ID = 5"));
}

void BaseDataWindowsTest::multiSelectChecks()
{
    // A second warehouse beside the seeded '主仓库'.
    m_fixture->exec(QStringLiteral("insert into CK (ID, XH, MC, F1) values (2, 2, '分仓库', 0)"));
    TMultiSelectFrm dialog;
    // '(2)' preselects warehouse 2; the list holds the entry for all, then warehouses 1 and 2,
    // each shown as name(ID).
    dialog.load(QStringLiteral("stock"), QStringLiteral("(2)"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("请选择仓库"));
    QCOMPARE(dialog.list()->count(), 3);
    QCOMPARE(dialog.list()->item(2)->text(), QStringLiteral("分仓库(2)"));
    QCOMPARE(dialog.list()->item(2)->checkState(), Qt::Checked);
    dialog.list()->item(1)->setCheckState(Qt::Checked);
    dialog.confirm();
    // confirm builds the IDs comma-separated in parentheses and the names comma-separated.
    QCOMPARE(dialog.idList(), QStringLiteral("(1,2)"));
    QCOMPARE(dialog.nameList(), QStringLiteral("主仓库,分仓库"));
    // "所有(0)" excludes the others.
    dialog.list()->item(0)->setCheckState(Qt::Checked);
    QCOMPARE(dialog.list()->item(1)->checkState(), Qt::Unchecked);
    dialog.confirm();
    QCOMPARE(dialog.idList(), QStringLiteral("(0)"));
    QCOMPARE(dialog.nameList(), QStringLiteral("所有"));
    // Nothing checked: told what to choose.
    dialog.list()->item(0)->setCheckState(Qt::Unchecked);
    dialog.confirm();
    // With nothing checked, confirm tells the user what to choose.
    QCOMPARE(texts(), QStringList{QStringLiteral("请选择仓库")});
    m_fixture->exec(QStringLiteral("delete from CK where ID = 2"));
}

// What is typed into the picker's boxes, and the categories listed after "查找".
void BaseDataWindowsTest::pickerFilterBoxes_data()
{
    // listed is the BH codes in order after the search.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("nothing") << "" << "" << QStringList{"101", "102", "201"};
    QTest::newRow("code prefix") << "10" << "" << QStringList{"101", "102"};
    QTest::newRow("name part") << "" << "服务" << QStringList{"102"};
    // A typed quote, in either box, lists nothing, so it does not widen the query.
    QTest::newRow("quote") << "" << "x' or '1'='1" << QStringList{};
    QTest::newRow("quote in code") << "1' or '1'='1" << "" << QStringList{};
    QTest::newRow("wildcards") << "%_" << "" << QStringList{"101", "102", "201"};
}

void BaseDataWindowsTest::pickerFilterBoxes()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, listed);
    CategoryPicker picker;
    picker.show();
    // The picker is made the active window before keys are typed into its boxes.
    picker.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&picker));
    typeInto(picker.codeFilter(), code);
    typeInto(picker.nameFilter(), name);
    // Return in the name box runs the search.
    QTest::keyClick(picker.nameFilter(), Qt::Key_Return);
    QStringList codes;
    for (picker.PickerDataSet->first(); !picker.PickerDataSet->eof(); picker.PickerDataSet->next())
        codes << picker.PickerDataSet->fieldByName(QStringLiteral("BH"))->asString();
    QCOMPARE(codes, listed);
    // OK is enabled only while the search lists a row.
    QCOMPARE(picker.btnOk->isEnabled(), !listed.isEmpty());
    QCOMPARE(texts(), QStringList());
    picker.reject();
}

void BaseDataWindowsTest::categoryPickerWritesTheCode()
{
    // A one-row in-memory target whose aBH field is posted as 'x'.
    ClientDataSet line;
    line.addField({.name = QStringLiteral("aBH"), .type = FieldType::String, .size = 6});
    line.createDataSet();
    line.append();
    line.fieldByName(QStringLiteral("aBH"))->setAsString(QStringLiteral("x"));
    line.post();

    TfrmSrzclbHelp picker;
    // With this title the picker lists one category, 201.
    picker.setWindowTitle(QStringLiteral("选择收支类别 - 支出类"));
    // Values go from the picker's BH field into the target's aBH field.
    picker.TargetDataSet = &line;
    picker.TargetFields = QStringLiteral("aBH");
    picker.SourceFields = QStringLiteral("BH");
    picker.show();
    QCOMPARE(picker.PickerDataSet->recordCount(), 1);
    // OK writes '201' into aBH, leaves the line in edit without posting, and closes the picker's
    // dataset.
    picker.btnOk->click();
    QCOMPARE(line.fieldByName(QStringLiteral("aBH"))->asString(), QStringLiteral("201"));
    QVERIFY(line.isEditing());
    QVERIFY(!picker.PickerDataSet->isActive());
}

// The picker's "删除(&D)" deletes a category only while no voucher line uses it, also one saved
// while the user reads the question; a picker with no such delete does not offer one.
void BaseDataWindowsTest::pickerDeleteKeepsUsedRows_data()
{
    QTest::addColumn<QString>("usedBy");
    QTest::addColumn<bool>("atConfirm");
    QTest::addColumn<QStringList>("messages");
    const QString ask = QStringLiteral("确定要删除此项资料吗?");
    const QString used = QStringLiteral("该数据已被引用,不能删除！");
    QTest::newRow("unused") << "" << false << QStringList{ask};
    QTest::newRow("expense line") << "FYKZ" << false << QStringList{used};
    QTest::newRow("income line at confirm") << "QTSR" << true << QStringList{ask, used};
}

void BaseDataWindowsTest::pickerDeleteKeepsUsedRows()
{
    QFETCH(QString, usedBy);
    QFETCH(bool, atConfirm);
    QFETCH(QStringList, messages);
    {
        // A CategoryPicker keeps the delete button hidden; its scope ends before the category
        // picker under test opens.
        CategoryPicker plain;
        plain.show();
        QVERIFY(plain.btnDel->isHidden());
        plain.reject();
    }
    // Removes category 10 and any voucher line naming it, in both tables; it runs before the row
    // as well as after.
    const auto cleanUp = [this] {
        for (const char *row : {"delete from FYKZ where SRZCLBID = 10", "delete from QTSR where SRZCLBID = 10",
                                "delete from SRZCLB where ID = 10"})
            m_fixture->exec(QString::fromUtf8(row));
    };
    cleanUp();
    // Category 10, code 901, is the row the picker deletes.
    m_fixture->exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (10, '901', '杂项', 0)"));
    // A voucher line in FYKZ or QTSR naming category 10; not run for the unused row.
    const QString use = QStringLiteral("insert into %1 (ZBID, HH, SRZCLBID, JE) values (1, 1, 10, 5)").arg(usedBy);
    // Used before: the line exists when the picker opens, and the delete is refused without
    // asking.
    if (!usedBy.isEmpty() && !atConfirm)
        m_fixture->exec(use);
    // At confirm: the line is written when the question is raised, so the check after Yes finds
    // it.
    if (atConfirm)
        m_fixture->messages.before(QStringLiteral("确定要删除此项资料吗?"), [&] { m_fixture->exec(use); });
    m_fixture->messages.answer(MessageButton::Yes);

    TfrmSrzclbHelp picker;
    picker.setWindowTitle(QStringLiteral("选择收支类别 - 支出类"));
    picker.show();
    QVERIFY(picker.btnDel->isVisible());
    QVERIFY(picker.PickerDataSet->locate(QStringLiteral("BH"), QStringLiteral("901")));
    picker.btnDel->click();
    QCOMPARE(texts(), messages);
    // The category is kept whenever a line uses it, and the picker's list then still holds 901;
    // otherwise both the row and its list entry are gone.
    const bool kept = !usedBy.isEmpty();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from SRZCLB where ID = 10")).toInt(), kept ? 1 : 0);
    QCOMPARE(picker.PickerDataSet->locate(QStringLiteral("BH"), QStringLiteral("901")), kept);
    picker.reject();
    cleanUp();
}

QTEST_MAIN(BaseDataWindowsTest)
#include "tst_base_data_windows.moc"
