/*
 * Runs the rights holder against a fixture database. initTestCase logs in, registers the security
 * windows and seeds departments, warehouses, staff, groups and one clerk. Each test then builds
 * its own TSystemFunctionRight or main window over that data. Data-driven cases cover object
 * grants and audit levels, department scopes including a stored parent cycle, page-setup parsing,
 * company settings, and how group rights gate commands and windows opened by class name. Grants
 * stay in the database across tests, so tests use distinct object names or clear the group's rows
 * first.
 */
#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/SqlText.h"
#include "client/security/SecurityWindows.h"
#include "client/security/rights/DepartmentTree.h"
#include "client/security/rights/TGlobal.h"
#include "client/shell/TfrmMain.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

using namespace lm;
using namespace lm::client;
using rights::TSystemFunctionRight;

namespace {

// Every row a select returns, its first column as text.
QStringList column(TData &data, const QString &select)
{
    PooledDataSet rows(data);
    rows->setCommandText(select);
    rows->open();
    QStringList values;
    for (rows->first(); !rows->eof(); rows->next())
        values << rows->fields().first()->value().toString();
    return values;
}

QList<int> levels(std::initializer_list<int> list)
{
    // Lets the data tables build QList<int> values from brace lists.
    return QList<int>(list);
}

} // namespace

class RightsHolderTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void objectRights_data();
    void objectRights();
    void sysHoldsEverything();
    void loadingAnotherObjectDropsAuditLevels();
    void departmentScope_data();
    void departmentScope();
    void departmentCycleEndsWithAMessage();
    void pageSetup_data();
    void pageSetup();
    void companySettingsReadAtStart();
    void groupRightsGovernEveryPath_data();
    void groupRightsGovernEveryPath();

private:
    void grant(const QString &group, const QString &object, const QString &items);
    std::unique_ptr<ShellFixture> m_fixture;
};

void RightsHolderTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    // Registration lets openChild create these windows by class name in
    // groupRightsGovernEveryPath.
    registerSecurityWindows(widgets::WindowRegistry::instance());
    // Departments: 1 at the top, 2 under 1, 3 under 2 (two levels deep), 4 on its own, and
    // 5 and 6 each the other's parent.
    m_fixture->exec(QStringLiteral("delete from BM"));
    // A parent of 0 is the top. The loop between 5 and 6 stays stored, so every non-SYS
    // ComputeScope meets it.
    m_fixture->exec(QStringLiteral("insert into BM (ID, MC, ParentCode) values (1, '总部', 0), (2, '财务', 1), "
                                   "(3, '出纳室', 2), (4, '门市', 0), (5, '甲', 6), (6, '乙', 5)"));
    m_fixture->exec(QStringLiteral("delete from CK"));
    // In the expected scopes a warehouse belongs to the department in F1: group 出纳 (departments 1,
    // 2 and 3) sees 总仓 and 出纳仓, but not 门市仓 with F1 4.
    m_fixture->exec(QStringLiteral("insert into CK (ID, MC, XH, F1) values (1, '总仓', 1, 1), (2, '出纳仓', 2, 3), (3, '门市仓', 3, 4)"));
    m_fixture->exec(QStringLiteral("delete from YG"));
    // Staff 张三 sits in department 3 and 李四 in department 4, which separates the scopes of 出纳 and
    // 门市.
    m_fixture->exec(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (1, '01', '张三', 3), (2, '02', '李四', 4)"));
    // Department values go into the SQL unquoted, so "NULL" stores a null bmid and "99" names a
    // department that does not exist; "Sales'1" checks quoting.
    for (const auto &[group, department] : {std::pair{"出纳", "1"}, {"Sales'1", "2"}, {"门市", "4"},
                                            {"无部门", "NULL"}, {"失踪部门", "99"}, {"循环", "5"}})
        m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values (")
                        + SqlText::quote(QString::fromUtf8(group)) + QStringLiteral(", '', ")
                        + QString::fromUtf8(department) + QStringLiteral(")"));
    // The clerk "cn" belongs to group 出纳 and is used as the non-SYS user throughout.
    m_fixture->exec(QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (80, 'cn', '出纳员', '', '出纳')"));
}

void RightsHolderTest::cleanupTestCase()
{
    m_fixture.reset();
}

void RightsHolderTest::grant(const QString &group, const QString &object, const QString &items)
{
    // Items go in quoted, so an empty text stores a grant with no right items.
    m_fixture->exec(QStringLiteral("insert into Sys_GroupFuncRight values ('LM', ") + SqlText::quote(group)
                    + QStringLiteral(", '01', ") + SqlText::quote(object) + QStringLiteral(", ")
                    + SqlText::quote(items) + QStringLiteral(", '2024-01-01')"));
}

// The flags and audit levels of one object's grant, and which levels are held.
void RightsHolderTest::objectRights_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("items"); // empty: no grant row
    // Letters: I Insert, D Delete, A Auditing, U UnAudit, P Print.
    QTest::addColumn<QString>("flags"); // I D A U P that hold
    QTest::addColumn<QList<int>>("auditLevels");
    QTest::addColumn<QList<int>>("held");
    QTest::addColumn<QList<int>>("notHeld");
    QTest::newRow("all but un-audit") << "出纳" << "Insert,Delete,Auditing1,Auditing2,Print" << "IDAP"
                                      << levels({1, 2}) << levels({1, 2}) << levels({3});
    // Levels are kept in stored order (1, 10), while held checks them in another order, because
    // HoldsAuditLevel only tests membership.
    QTest::newRow("level ten") << "出纳" << "Auditing1,Auditing10" << "A" << levels({1, 10}) << levels({10, 1})
                               << levels({2});
    // "UnAudit" does not contain "Auditing", so only U holds and no level is parsed.
    QTest::newRow("un-audit only") << "出纳" << "UnAudit" << "U" << levels({}) << levels({}) << levels({1});
    QTest::newRow("no grant") << "出纳" << "" << "" << levels({}) << levels({}) << levels({1});
    QTest::newRow("quote in the group") << "Sales'1" << "Insert,Auditing3" << "IA" << levels({3}) << levels({3})
                                        << levels({1});
}

void RightsHolderTest::objectRights()
{
    QFETCH(QString, group);
    QFETCH(QString, items);
    QFETCH(QString, flags);
    QFETCH(QList<int>, auditLevels);
    QFETCH(QList<int>, held);
    QFETCH(QList<int>, notHeld);
    // The quote and the row tag in the object name give each row its own grant and exercise
    // quoting of the object.
    const QString object = QStringLiteral("frmO'bject") + QString::fromUtf8(QTest::currentDataTag());
    if (!items.isEmpty())
        grant(group, object, items);
    TSystemFunctionRight holder(m_fixture->data);
    holder.LoadObjectRights(group, QStringLiteral("cn"), object);
    QCOMPARE(holder.Insert, flags.contains(QLatin1Char('I')));
    QCOMPARE(holder.Delete, flags.contains(QLatin1Char('D')));
    QCOMPARE(holder.Auditing, flags.contains(QLatin1Char('A')));
    QCOMPARE(holder.UnAudit, flags.contains(QLatin1Char('U')));
    QCOMPARE(holder.Print, flags.contains(QLatin1Char('P')));
    QCOMPARE(holder.AuditLevels, auditLevels);
    for (int level : held) {
        // Each call also sets holder.Auditing to its answer, which the next check reads.
        QVERIFY2(holder.HoldsAuditLevel(QStringLiteral("cn"), level), qPrintable(QString::number(level)));
        QVERIFY(holder.Auditing);
    }
    for (int level : notHeld) {
        QVERIFY2(!holder.HoldsAuditLevel(QStringLiteral("cn"), level), qPrintable(QString::number(level)));
        QVERIFY(!holder.Auditing);
    }
}

void RightsHolderTest::sysHoldsEverything()
{
    TSystemFunctionRight holder(m_fixture->data);
    // The mixed-case "sYs" still counts as SYS, though the object has no grant.
    holder.LoadObjectRights(QStringLiteral("无部门"), QStringLiteral("sYs"), QStringLiteral("frmNothingGranted"));
    QVERIFY(holder.Insert && holder.Delete && holder.Auditing && holder.UnAudit && holder.Print);
    QVERIFY(holder.HoldsAuditLevel(QStringLiteral("SYS"), 10));
    // For SYS, ComputeScope returns before any query, so the full default scope from construction
    // stays: all 3 warehouses and both staff.
    QCOMPARE(holder.ComputeScope(QStringLiteral("sys"), QStringLiteral("无部门")), QString());
    QVERIFY(holder.Scope.all);
    QCOMPARE(column(m_fixture->data, QStringLiteral("select MC from ") + holder.WarehouseSource).size(), 3);
    QCOMPARE(column(m_fixture->data, holder.StaffNameQuery), (QStringList{QStringLiteral("张三"), QStringLiteral("李四")}));
}

void RightsHolderTest::loadingAnotherObjectDropsAuditLevels()
{
    // The second load must clear the first object's levels, because LoadObjectRights empties
    // AuditLevels before reading.
    grant(QStringLiteral("门市"), QStringLiteral("frmAudited"), QStringLiteral("Auditing1,Auditing2"));
    grant(QStringLiteral("门市"), QStringLiteral("frmPlain"), QStringLiteral("Insert,Print"));
    TSystemFunctionRight holder(m_fixture->data);
    holder.LoadObjectRights(QStringLiteral("门市"), QStringLiteral("cn"), QStringLiteral("frmAudited"));
    QCOMPARE(holder.AuditLevels, levels({1, 2}));
    holder.LoadObjectRights(QStringLiteral("门市"), QStringLiteral("cn"), QStringLiteral("frmPlain"));
    QVERIFY(holder.AuditLevels.isEmpty());
    QVERIFY(!holder.HoldsAuditLevel(QStringLiteral("cn"), 1));
}

// What a group sees of departments, warehouses and staff; every scope text runs.
void RightsHolderTest::departmentScope_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("idList");
    QTest::addColumn<QStringList>("warehouses");
    QTest::addColumn<QStringList>("departments");
    QTest::addColumn<QStringList>("staff");
    QTest::newRow("two levels below") << "出纳" << "1,2,3" << QStringList{"总仓", "出纳仓"}
                                      << QStringList{"总部", "财务", "出纳室"} << QStringList{"张三"};
    QTest::newRow("quote in the group") << "Sales'1" << "2,3" << QStringList{"出纳仓"} << QStringList{"财务", "出纳室"}
                                        << QStringList{"张三"};
    // An empty scope lists "-1", which matches no row, so every scope text returns nothing.
    QTest::newRow("no department") << "无部门" << "-1" << QStringList() << QStringList() << QStringList();
    QTest::newRow("department deleted") << "失踪部门" << "-1" << QStringList() << QStringList() << QStringList();
    QTest::newRow("no such group") << "没有这组" << "-1" << QStringList() << QStringList() << QStringList();
}

void RightsHolderTest::departmentScope()
{
    QFETCH(QString, group);
    QFETCH(QString, idList);
    QFETCH(QStringList, warehouses);
    QFETCH(QStringList, departments);
    QFETCH(QStringList, staff);
    TSystemFunctionRight holder(m_fixture->data);
    // The returned cycle message is ignored here.
    holder.ComputeScope(QStringLiteral("cn"), group); // the stored cycle's message: departmentCycleEndsWithAMessage
    QCOMPARE(holder.DeptIdList, idList);
    const auto names = [this](const QString &select) { return column(m_fixture->data, select); };
    // WarehouseSource and DeptSource are used as derived tables after "from".
    QCOMPARE(names(QStringLiteral("select MC from ") + holder.WarehouseSource + QStringLiteral(" order by ID")), warehouses);
    QCOMPARE(names(QStringLiteral("select MC from ") + holder.DeptSource + QStringLiteral(" order by ID")), departments);
    QCOMPARE(names(QStringLiteral("select MC from BM where ID in (") + holder.DeptIdList + QStringLiteral(") order by ID")),
             departments);
    QCOMPARE(names(holder.StaffNameQuery), staff);
    // The shared lists' texts run through their providers.
    ClientDataSet &list = m_fixture->data.dataSet(QStringLiteral("Ck"));
    const QString before = list.commandText();
    list.close();
    list.setCommandText(holder.WarehouseQuery);
    list.open();
    QCOMPARE(list.recordCount(), warehouses.size());
    list.close();
    list.setCommandText(before);
}

void RightsHolderTest::departmentCycleEndsWithAMessage()
{
    TSystemFunctionRight holder(m_fixture->data);
    const QString message = holder.ComputeScope(QStringLiteral("cn"), QStringLiteral("出纳"));
    // Cycle IDs are joined with "、", so 5 and 6 appear as "5、6".
    QVERIFY2(message.contains(QStringLiteral("循环")) && message.contains(QStringLiteral("5、6")), qPrintable(message));
    QCOMPARE(holder.DeptIdList, QStringLiteral("1,2,3"));
    // A group whose department is in the cycle reaches it from both before the loop closes.
    QCOMPARE(holder.ComputeScope(QStringLiteral("cn"), QStringLiteral("循环")), QString());
    QCOMPARE(holder.DeptIdList, QStringLiteral("5,6"));
    // The walk alone: a department that is its own parent.
    const rights::DepartmentTree tree({{QStringLiteral("7"), QStringLiteral("7")}, {QStringLiteral("8"), QStringLiteral("0")}});
    const rights::DepartmentTree::Scope scope = tree.below(QStringLiteral("8"));
    QCOMPARE(scope.ids, QStringList{QStringLiteral("8")});
    QCOMPARE(scope.inCycle, QStringList{QStringLiteral("7")});
}

void RightsHolderTest::pageSetup_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QList<double>>("margins");
    const QList<double> defaults{1.5, 1.5, 1, 1, 0.5, 0.5};
    QTest::newRow("six numbers") << "2,2.5,1,1,0.3,0.4" << true << QList<double>{2, 2.5, 1, 1, 0.3, 0.4};
    QTest::newRow("trailing comma") << "2,2,2,2,1,1," << true << QList<double>{2, 2, 2, 2, 1, 1};
    QTest::newRow("more than six") << "3,3,3,3,3,3,x" << true << QList<double>{3, 3, 3, 3, 3, 3};
    QTest::newRow("not a number") << "1.5,x,1,1,0.5,0.5" << false << defaults;
    QTest::newRow("decimal comma") << "1,5,1,5,1,1,0,5,0,5" << true << QList<double>{1, 5, 1, 5, 1, 1};
    QTest::newRow("five pieces") << "1,1,1,1,1" << false << defaults;
    QTest::newRow("empty") << "" << false << defaults;
}

void RightsHolderTest::pageSetup()
{
    QFETCH(QString, stored);
    QFETCH(bool, read);
    QFETCH(QList<double>, margins);
    rights::TExcelPageSetup setup;
    QCOMPARE(setup.read(stored), read);
    QCOMPARE((QList<double>{setup.TopMargin, setup.BottomMargin, setup.LeftMargin, setup.RightMargin,
                            setup.HeaderMargin, setup.FooterMargin}),
             margins);
}

void RightsHolderTest::companySettingsReadAtStart()
{
    // The page-setup text fails on "x", so BottomMargin keeps its default 1.5 while the other
    // settings read normally.
    m_fixture->exec(QStringLiteral("update CompanyInfo set fAuditNum = 2, fExportModalFile = 'm.xls', "
                                   "fExportModalRow = 3, fExcelPageSetup = '1.5,x,1,1,0.5,0.5'"));
    {
        TSystemFunctionRight holder(m_fixture->data);
        QCOMPARE(holder.fAuditNum, 2);
        QCOMPARE(holder.fExportModalFile, QStringLiteral("m.xls"));
        QCOMPARE(holder.fExportModalRow, 3);
        QCOMPARE(holder.ExcelPageSetup.BottomMargin, 1.5);
        QCOMPARE(holder.DeptIdList, sql::DepartmentScope().idList());
    }
    // The main window starts with the bad page setup and owns the holder while it lives.
    {
        // Constructing the main window creates the global holder, and destroying it removes the
        // holder again.
        shell::TfrmMain main(m_fixture->data, m_fixture->paths);
        QVERIFY(rights::TGlobal::instance().rights());
        QCOMPARE(rights::TGlobal::instance().rights()->fAuditNum, 2);
    }
    QVERIFY(!rights::TGlobal::instance().rights());
    // Restores the settings that the other tests rely on.
    m_fixture->exec(QStringLiteral("update CompanyInfo set fAuditNum = 1, fExportModalFile = '', fExportModalRow = 0, "
                                   "fExcelPageSetup = ''"));
}

// A clerk of 出纳 granted only the user list: each command is open or refused alike from the
// menu, by its shortcut path (a disabled command does not run) and by window class name.
void RightsHolderTest::groupRightsGovernEveryPath_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("granted") << "mnuUser" << "TfrmSysUser" << true;
    QTest::newRow("not granted") << "mnuPopedom" << "TfrmPopedom" << false;
    QTest::newRow("log not granted") << "mnuLog" << "TfrmLog" << false;
}

void RightsHolderTest::groupRightsGovernEveryPath()
{
    QFETCH(QString, command);
    QFETCH(QString, windowClass);
    QFETCH(bool, allowed);
    // Clears earlier grants to 出纳 so that only mnuUser is granted, with an empty item text.
    m_fixture->exec(QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = '出纳'"));
    grant(QStringLiteral("出纳"), QStringLiteral("mnuUser"), QString());
    m_fixture->logIn(QStringLiteral("cn"));
    m_fixture->messages.clear();
    {
        shell::TfrmMain main(m_fixture->data, m_fixture->paths);
        const QString cycle = QStringLiteral("循环");
        // Creating the main window computes the clerk's scope, which meets the 5–6 loop; its
        // message is the first one shown.
        QVERIFY(m_fixture->messages.texts().first().contains(cycle)); // the stored cycle, said once
        m_fixture->messages.clear();
        QCOMPARE(main.command(command)->isEnabled(), allowed);
        // A disabled command does not run, so no window opens when it is refused.
        main.runCommand(command);
        QCOMPARE(main.mdiArea()->subWindowList().size(), allowed ? 1 : 0);
        main.mdiArea()->closeAllSubWindows();
        // Opening by class name is checked against the same group rights; a refusal adds the one
        // message compared below.
        main.openChild(windowClass);
        QCOMPARE(main.mdiArea()->subWindowList().size(), allowed ? 1 : 0);
        QCOMPARE(m_fixture->messages.texts(),
                 allowed ? QStringList() : QStringList{QStringLiteral("您没有使用此功能的权限！")});
        // Commands no right governs stay open.
        QVERIFY(main.command(QStringLiteral("Password_mnu"))->isEnabled());
        main.mdiArea()->closeAllSubWindows();
    }
    // Logs back in as the default user for the remaining tests.
    m_fixture->logIn();
}

QTEST_MAIN(RightsHolderTest)
#include "tst_rights_holder.moc"
