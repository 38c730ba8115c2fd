/*
 * Tests the system settings window against a logged-in server session held by one ShellFixture,
 * which initTestCase creates and cleanupTestCase releases. Before every test, init empties
 * SystemSet.ini, resets the CompanyInfo row and the audit-level items, and clears three document
 * tables, so each test starts from the same known state. Each test opens a window, types or
 * chooses values, clicks "确定" (btnOk_New), then checks the scripted messages, the CompanyInfo row,
 * the Sys_FuncItem rows whose IndexNo starts with "04", and the INI files. setAuditLevels and
 * auditItems write and read those items directly, so the expectations do not depend on the window.
 * RacedSettings lets a test run a statement between the window's own check and its save.
 */
#include "ShellFixture.h"
#include "client/data/tests/RefusingTrigger.h"

#include "client/data/TData.h"
#include "client/shell/TSystemSetFrm.h"
#include "client/shell/TfrmMain.h"
#include "platform/core/Clock.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <optional>
#include <utility>

using namespace lm;

namespace {

using lm::testing::typeInto;

// The only message expected after a save goes through; each successful save below checks for
// exactly this list.
const QString kReLogin = QStringLiteral("修改系统设置后，请关闭软件重新登录！");
// The refusal shown when the number of audit levels changes while a document is past an audit
// level or a ledger row exists.
const QString kAudited = QStringLiteral("重新设置多层审核时，不能有已经审核的单据。请把已经审核的单据全部消审！");

// Looks a control up by object name. qFatal stops the whole run rather than failing one test, so a
// renamed control is reported by name at once. T defaults to QLineEdit so text fields need no
// template argument.
template<typename T = QLineEdit>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Chooses an entry as the user does, which writes it into the field.
void choose(QComboBox *box, const QString &text)
{
    // findText returns -1 for a missing entry, which clears the selection. setCurrentIndex alone
    // does not emit activated, because Qt emits it only for user interaction, so it is emitted
    // here to run the window's handler, which writes the entry into the bound field.
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

} // namespace

// The system settings window over a real server session: what it shows, what "确定" saves,
// and the guard around the number of audit levels.
class ShellSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Releases the server session and the fixture once every test has run.
    void cleanupTestCase() { m_fixture.reset(); }
    void init();

    void showsTheStoredSettings();
    void savesEverythingTogether();
    // Each *_data slot supplies rows to the slot of the same name without the suffix, and QtTest
    // runs that slot once per row.
    void auditLevelItems_data();
    void auditLevelItems();
    void auditLevelsGuard_data();
    void auditLevelsGuard();
    void unchangedLevelsNeverTouchTheItems();
    void reversedDateRangeRefused();
    void failedItemWriteSavesNothing();
    void printSettingsRefused_data();
    void printSettingsRefused();
    void pageSetupShownOnlyWhenComplete_data();
    void pageSetupShownOnlyWhenComplete();
    void browseChoosesTheTemplate();
    void menuOpensItModally();
    void reportDesignKeptPerComputer();

private:
    // The returned pointer destroys the window when the test's scope ends, so no window outlives
    // its test into the next init.
    std::unique_ptr<shell::TSystemSetFrm> open();
    void setAuditLevels(int levels);
    // The audit-level items as "IndexNo/FuncItemNo/FuncItemName ObjectType", by IndexNo.
    QStringList auditItems();

    // Shared by every test, so logging in happens only once per run.
    std::unique_ptr<ShellFixture> m_fixture;
};

void ShellSettingsTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    // The first-run step is marked done before logging in. The settings windows are then
    // registered with the window registry, which the menu test uses when TfrmMain opens
    // "SystemSetFrm".
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    shell::registerSettingsWindows(widgets::WindowRegistry::instance());
}

void ShellSettingsTest::init()
{
    m_fixture->messages.clear();
    // Without SystemSet.ini, the window shows its default date range, which showsTheStoredSettings
    // relies on.
    QFile::remove(m_fixture->paths.systemSetFile());
    // The company name is set to '' rather than NULL, so checks such as fCompanyName ||
    // fExcelPageSetup yield only the other column when the name was not saved. The page setup here
    // matches the defaults expected in the page-setup and print tests.
    m_fixture->exec(QStringLiteral("update CompanyInfo set fCompanyName = '', fLawMan = NULL, fAddress = NULL, "
                                   "fWhich = NULL, fTel = NULL, fPostCode = NULL, fHomePage = NULL, fIsOrderKC = 0, "
                                   "fExportModalFile = '', fExportModalRow = 0, fExcelPageSetup = '1.5,1.5,1,1,0.5,0.5'"));
    // Sets one level with no items, which is the starting point that auditLevelItems and
    // failedItemWriteSavesNothing expect.
    setAuditLevels(1);
    // Removes the documents and ledger rows inserted by auditLevelsGuard and
    // unchangedLevelsNeverTouchTheItems; otherwise they would block changing the number of levels
    // in later tests.
    for (const char *table : {"FYKZZB", "CGDDZB", "Inv_Itemlist"})
        m_fixture->exec(QStringLiteral("delete from ") + QLatin1String(table));
}

std::unique_ptr<shell::TSystemSetFrm> ShellSettingsTest::open()
{
    auto window = std::make_unique<shell::TSystemSetFrm>();
    window->show();
    return window;
}

void ShellSettingsTest::setAuditLevels(int levels)
{
    // Level 1 has no item. Each level from 2 up gets IndexNo "04" + (level - 1). For 3 levels this
    // gives 041/Auditing2/旧2 and 042/Auditing3/旧3. The "旧" names tell these rows apart from the
    // ones the window writes, such as "二审".
    m_fixture->exec(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels));
    m_fixture->exec(QStringLiteral("delete from Sys_FuncItem where IndexNo like '04%'"));
    for (int level = 2; level <= levels; ++level)
        m_fixture->exec(QStringLiteral("insert into Sys_FuncItem (ObjectType, IndexNo, FuncItemNo, FuncItemName) "
                                       "values ('Bill', '04%1', 'Auditing%2', '旧%2')")
                            .arg(level - 1)
                            .arg(level));
}

// Reads through the admin session with the pTmp provider. Ordering by IndexNo keeps the list
// stable for QCOMPARE; with a single-digit suffix the string order matches the level order.
QStringList ShellSettingsTest::auditItems()
{
    remote::FetchRequest request;
    request.provider = QStringLiteral("pTmp");
    request.commandText = QStringLiteral("select IndexNo, FuncItemNo, FuncItemName, ObjectType from Sys_FuncItem "
                                         "where IndexNo like '04%' order by IndexNo");
    QStringList items;
    for (const Row &row : remote::fetchAll(m_fixture->admin(), request).rows)
        items << QStringLiteral("%1/%2/%3 %4").arg(row.at(0).toString(), row.at(1).toString(), row.at(2).toString(),
                                                   row.at(3).toString());
    return items;
}

// A missing SystemSet.ini shows "当日", day 1 and today; the row's values are in their
// fields, the odd captions on their stored columns.
void ShellSettingsTest::showsTheStoredSettings()
{
    // Pins the clock that the window's default dates come from, so both dates below can be
    // compared to 2024-03-05.
    FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    m_fixture->exec(QStringLiteral("update CompanyInfo set fCompanyName = '岚木商行', fWhich = '100001', "
                                   "fPostCode = '010-1234', fHomePage = 'a@b.cn', fIsOrderKC = 1, "
                                   "fExportModalFile = 'C:\\m.xlsx', fExportModalRow = 3, "
                                   "fExcelPageSetup = '2,2.5,1,1,0.5,0.25'"));
    setAuditLevels(2);
    const auto window = open();
    QCOMPARE(window->windowTitle(), QStringLiteral("系统设置"));
    QCOMPARE(window->PageControl1->count(), 3);
    QCOMPARE(window->PageControl1->tabText(0), QStringLiteral("基本信息"));
    QCOMPARE(window->PageControl1->tabText(1), QStringLiteral("单据"));
    QCOMPARE(window->PageControl1->tabText(2), QStringLiteral("打印设置"));
    // Navigation and insert buttons are hidden because the window edits the single CompanyInfo
    // row.
    for (QPushButton *hidden : {window->btnPrior, window->btnNext, window->btnInsert_New})
        QVERIFY(hidden->isHidden());
    QCOMPARE(window->RzDBEdit_ID->text(), QStringLiteral("岚木商行"));
    QCOMPARE(child(window.get(), "edtWhich")->text(), QStringLiteral("100001"));
    QCOMPARE(child(window.get(), "edtPostCode")->text(), QStringLiteral("010-1234"));
    QCOMPARE(child(window.get(), "edtHomePage")->text(), QStringLiteral("a@b.cn"));
    QVERIFY(child<widgets::DbCheckBox>(window.get(), "chkIsOrderKC")->isChecked());
    auto *levels = child<widgets::DbComboBox>(window.get(), "cbAuditNum");
    QCOMPARE(levels->count(), 10);
    QCOMPARE(levels->currentText(), QStringLiteral("2"));
    QCOMPARE(child(window.get(), "edtExportModalFile")->text(), QStringLiteral("C:\\m.xlsx"));
    QCOMPARE(child(window.get(), "edtExportModalRow")->text(), QStringLiteral("3"));
    QStringList margins;
    // The six margin fields in this order match the six comma-separated pieces of fExcelPageSetup:
    // '2,2.5,1,1,0.5,0.25' shows top 2, bottom 2.5, and footer 0.25.
    for (const char *name : {"edtTopMargin", "edtBottomMargin", "edtLeftMargin", "edtRightMargin", "edtHeaderMargin",
                             "edtFooterMargin"})
        margins << child(window.get(), name)->text();
    QCOMPARE(margins, (QStringList{"2", "2.5", "1", "1", "0.5", "0.25"}));

    // These are the values with SystemSet.ini removed: "当日", a day count of 1, and today in both
    // dates.
    QVERIFY(child<QRadioButton>(window.get(), "rbRange0")->isChecked());
    QCOMPARE(child<QRadioButton>(window.get(), "rbRange0")->text(), QStringLiteral("当日"));
    QCOMPARE(child<QSpinBox>(window.get(), "spnDay")->value(), 1);
    QCOMPARE(child<widgets::DateEdit>(window.get(), "dtpDateA")->value(), QDate(2024, 3, 5));
    QCOMPARE(child<widgets::DateEdit>(window.get(), "dtpDateB")->value(), QDate(2024, 3, 5));
    // The day count only for "当日前", the dates only for "时间由".
    const QList<std::tuple<const char *, bool, bool>> enabling = {
        {"rbRange0", false, false}, {"rbRange2", true, false}, {"rbRange3", false, true}, {"rbRange4", false, false}};
    // rbRange2 enables only the day count, rbRange3 only the two dates, and rbRange0 and rbRange4
    // neither.
    for (const auto &[range, day, dates] : enabling) {
        child<QRadioButton>(window.get(), range)->click();
        QCOMPARE(child<QSpinBox>(window.get(), "spnDay")->isEnabled(), day);
        QCOMPARE(child<widgets::DateEdit>(window.get(), "dtpDateA")->isEnabled(), dates);
        QCOMPARE(child<widgets::DateEdit>(window.get(), "dtpDateB")->isEnabled(), dates);
    }
    // The row is edited in place: the stepping keys neither ask nor save.
    typeInto(window->RzDBEdit_ID, QStringLiteral("改了"));
    // Ctrl+PageDown and Ctrl+PageUp must leave the typed text in place and show no question, since
    // there is no other row to step to.
    for (Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageUp})
        QTest::keyClick(window->RzDBEdit_ID, key, Qt::ControlModifier);
    QCOMPARE(window->RzDBEdit_ID->text(), QStringLiteral("改了"));
    // Cancel rejects the dialog and writes nothing, so the stored name is still the one set at the
    // top of the test.
    window->btnCancel_New->click();
    QCOMPARE(window->result(), int(QDialog::Rejected));
    QCOMPARE(m_fixture->messages.texts(), QStringList());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fCompanyName from CompanyInfo")).toString(), QStringLiteral("岚木商行"));
}

// "确定" saves the row and the date range, asks for a new start, and the window shows the
// same values when opened again.
void ShellSettingsTest::savesEverythingTogether()
{
    {
        const auto window = open();
        typeInto(window->RzDBEdit_ID, QStringLiteral("新公司"));
        typeInto(child(window.get(), "edtLawMan"), QStringLiteral("王五"));
        typeInto(child(window.get(), "edtWhich"), QStringLiteral("200002"));
        child<widgets::DbCheckBox>(window.get(), "chkIsOrderKC")->click();
        typeInto(child(window.get(), "edtTopMargin"), QStringLiteral("2"));
        typeInto(child(window.get(), "edtFooterMargin"), QStringLiteral("0.75"));
        typeInto(child(window.get(), "edtExportModalFile"), QStringLiteral("/模板/t.XLSX"));
        typeInto(child(window.get(), "edtExportModalRow"), QStringLiteral("4"));
        child<QRadioButton>(window.get(), "rbRange3")->click();
        child<widgets::DateEdit>(window.get(), "dtpDateA")->setValue(QDate(2024, 1, 1));
        child<widgets::DateEdit>(window.get(), "dtpDateB")->setValue(QDate(2024, 1, 31));
        child<QSpinBox>(window.get(), "spnDay")->setValue(7);
        window->btnOk_New->click();
        QCOMPARE(m_fixture->messages.texts(), QStringList{kReLogin});
        QCOMPARE(window->result(), int(QDialog::Accepted));
    }
    // Joins every saved column with '|' so one query checks them all; a column left NULL would
    // turn the whole result NULL. Only top and footer were typed, so the setup becomes
    // 2,1.5,1,1,0.5,0.75 with the other four from init. fIsOrderKC becomes 1 because the click
    // toggled init's 0.
    const QString stored = QStringLiteral("select fCompanyName || '|' || fLawMan || '|' || fWhich || '|' || fIsOrderKC || '|' "
                                          "|| fExcelPageSetup || '|' || fExportModalFile || '|' || fExportModalRow "
                                          "from CompanyInfo");
    QCOMPARE(m_fixture->scalar(stored).toString(), QStringLiteral("新公司|王五|200002|1|2,1.5,1,1,0.5,0.75|/模板/t.XLSX|4"));
    // The number of levels was left at 1, so no items are written.
    QCOMPARE(auditItems(), QStringList());
    // The range goes to SystemSet.ini under CurrentWork: ItemIndex 3 for rbRange3, and dates in
    // ISO form. Day keeps 7 even though rbRange3 disables the day box.
    const QSettings ini(m_fixture->paths.systemSetFile(), QSettings::IniFormat);
    QCOMPARE(ini.value(QStringLiteral("CurrentWork/ItemIndex")).toString(), QStringLiteral("3"));
    QCOMPARE(ini.value(QStringLiteral("CurrentWork/Day")).toString(), QStringLiteral("7"));
    QCOMPARE(ini.value(QStringLiteral("CurrentWork/DateA")).toString(), QStringLiteral("2024-01-01"));
    QCOMPARE(ini.value(QStringLiteral("CurrentWork/DateB")).toString(), QStringLiteral("2024-01-31"));

    m_fixture->messages.clear();
    // A new window reads the saved row and INI back, which shows the save round-trips.
    const auto again = open();
    QCOMPARE(again->RzDBEdit_ID->text(), QStringLiteral("新公司"));
    QCOMPARE(child(again.get(), "edtTopMargin")->text(), QStringLiteral("2"));
    QVERIFY(child<QRadioButton>(again.get(), "rbRange3")->isChecked());
    QCOMPARE(child<QSpinBox>(again.get(), "spnDay")->value(), 7);
    QCOMPARE(child<widgets::DateEdit>(again.get(), "dtpDateB")->value(), QDate(2024, 1, 31));
    again->btnCancel_New->click();
}

// The items of the higher audit levels follow the new number: "04" + k, Auditing(k + 1) and
// the numeral of k + 1, ten levels included.
void ShellSettingsTest::auditLevelItems_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("items");
    // Going from 2 back to 1 leaves no items at all, so the "旧2" item written by setAuditLevels is
    // removed.
    QTest::newRow("1 to 2") << 1 << 2 << QStringList{"041/Auditing2/二审 Bill"};
    QTest::newRow("2 back to 1") << 2 << 1 << QStringList();
    QTest::newRow("1 to 3") << 1 << 3 << QStringList{"041/Auditing2/二审 Bill", "042/Auditing3/三审 Bill"};
    QStringList ten;
    const QStringList numerals{"二", "三", "四", "五", "六", "七", "八", "九", "十"};
    // Builds the ten-level row: level 2 gives 041/Auditing2/二审, and level 10 gives
    // 049/Auditing10/十审.
    for (int level = 2; level <= 10; ++level)
        ten << QStringLiteral("04%1/Auditing%2/%3审 Bill").arg(level - 1).arg(level).arg(numerals.at(level - 2));
    QTest::newRow("1 to 10") << 1 << 10 << ten;
}

void ShellSettingsTest::auditLevelItems()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, items);
    // Starting from the "旧" items makes the comparison prove that the old items are replaced, not
    // merely added to.
    setAuditLevels(from);
    const auto window = open();
    choose(child<widgets::DbComboBox>(window.get(), "cbAuditNum"), QString::number(to));
    window->btnOk_New->click();
    QCOMPARE(m_fixture->messages.texts(), QStringList{kReLogin});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fAuditNum from CompanyInfo")).toInt(), to);
    QCOMPARE(auditItems(), items);
}

// Any document past an audit level, or any ledger row, keeps the number of levels: the
// message, the window stays open, nothing is saved. So too when another client audits the
// document after the window checked and before the save reaches the server.
void ShellSettingsTest::auditLevelsGuard_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("meanwhile");
    const QList<QPair<const char *, const char *>> documents = {
        {"audited expense voucher", "insert into FYKZZB (ID, DJBH, RQ, uFlag) values (202401001, 'KZ2401000001', '2024-01-05', 1)"},
        {"purchase order at the first of two levels",
         "insert into CGDDZB (ID, DJBH, RQ, uFlag) values (202401001, 'CD2401000001', '2024-01-05', 1)"},
        {"stock ledger row", "insert into Inv_Itemlist (RQ, DJBH, HPID, SL) values ('2024-01-05', 'CS20240100001', 1, 2)"},
    };
    // Three documents, each with and without the race, make six rows, such as "stock ledger row,
    // meanwhile".
    for (const bool meanwhile : {false, true}) {
        for (const auto &[name, document] : documents)
            QTest::addRow("%s%s", name, meanwhile ? ", meanwhile" : "") << QString::fromUtf8(document) << meanwhile;
    }
}

namespace {

// The settings window with a pause between its own check and the save's transaction.
class RacedSettings : public shell::TSystemSetFrm
{
public:
    // Runs once, inside the save, after the window has done its own check.
    std::function<void()> meanwhile;

    QList<remote::BatchStep> StepsSavedWith() override
    {
        // std::exchange empties the callback before calling it, so it runs at most once even if
        // the steps are built again. The test checks that it is empty afterwards to prove the hook
        // was reached.
        if (meanwhile)
            std::exchange(meanwhile, {})();
        return TSystemSetFrm::StepsSavedWith();
    }
};

} // namespace

void ShellSettingsTest::auditLevelsGuard()
{
    QFETCH(QString, document);
    QFETCH(bool, meanwhile);
    // Two levels, so lowering them to 1 would remove the 041 item if the guard let the save
    // through.
    setAuditLevels(2);
    const auto window = std::make_unique<RacedSettings>();
    window->show();
    // In the meanwhile rows the document does not exist when the window checks, so the refusal has
    // to come from the save itself.
    if (meanwhile)
        window->meanwhile = [&] { m_fixture->exec(document); };
    else
        m_fixture->exec(document);
    typeInto(window->RzDBEdit_ID, QStringLiteral("不会保存"));
    choose(child<widgets::DbComboBox>(window.get(), "cbAuditNum"), QStringLiteral("1"));
    window->btnOk_New->click();
    QVERIFY(!window->meanwhile);
    QCOMPARE(m_fixture->messages.texts(), QStringList{kAudited});
    QVERIFY(window->isVisible());
    // With the name set to '' by init, the result "2" shows that both the level count and the
    // typed name were left unsaved.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fAuditNum || fCompanyName from CompanyInfo")).toString(), QStringLiteral("2"));
    QCOMPARE(auditItems(), QStringList{"041/Auditing2/旧2 Bill"});
    window->btnCancel_New->click();
}

// "时间由" with its first date after its second is refused before anything is saved, with the
// page and the first date shown.
void ShellSettingsTest::reversedDateRangeRefused()
{
    const auto window = open();
    typeInto(window->RzDBEdit_ID, QStringLiteral("不会保存"));
    child<QRadioButton>(window.get(), "rbRange3")->click();
    auto *dateA = child<widgets::DateEdit>(window.get(), "dtpDateA");
    dateA->setValue(QDate(2024, 3, 10));
    child<widgets::DateEdit>(window.get(), "dtpDateB")->setValue(QDate(2024, 3, 5));
    window->btnOk_New->click();
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("单据列表默认日期的开始日期不能晚于结束日期，请重新输入！")});
    // Index 1 is the "单据" page that holds the date range.
    QCOMPARE(window->PageControl1->currentIndex(), 1);
    // The first date may hand focus to an inner editor, so either it or one of its children must
    // have focus.
    QVERIFY(dateA->isAncestorOf(window->focusWidget()) || window->focusWidget() == dateA);
    QVERIFY(window->isVisible());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fCompanyName from CompanyInfo")).toString(), QString());
    QVERIFY(!QFile::exists(m_fixture->paths.systemSetFile()));

    // The same dates the right way round are saved.
    m_fixture->messages.clear();
    // The same window, once the dates are in order, saves and writes SystemSet.ini.
    dateA->setValue(QDate(2024, 3, 1));
    window->btnOk_New->click();
    QCOMPARE(m_fixture->messages.texts(), QStringList{kReLogin});
    QVERIFY(QFile::exists(m_fixture->paths.systemSetFile()));
}

// With the number of levels as it was, documents in any state do not stop a save, and the
// items stay as they are.
void ShellSettingsTest::unchangedLevelsNeverTouchTheItems()
{
    setAuditLevels(2);
    // uFlag 2 on a two-level setup; it does not matter, because the guard applies only when the
    // number of levels changes.
    m_fixture->exec(QStringLiteral("insert into FYKZZB (ID, DJBH, RQ, uFlag) values (202401001, 'KZ2401000001', '2024-01-05', 2)"));
    const auto window = open();
    typeInto(window->RzDBEdit_ID, QStringLiteral("改名"));
    window->btnOk_New->click();
    QCOMPARE(m_fixture->messages.texts(), QStringList{kReLogin});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fCompanyName from CompanyInfo")).toString(), QStringLiteral("改名"));
    QCOMPARE(auditItems(), QStringList{"041/Auditing2/旧2 Bill"});
}

// An item the database refuses takes the whole save back: the number of levels, the other
// fields and the old items stay; the server's reason is shown and the window stays open.
void ShellSettingsTest::failedItemWriteSavesNothing()
{
    // The trigger refuses inserts into Sys_FuncItem whose FuncItemNo is Auditing3, with the reason
    // "不许第三层". Going from 1 to 3 inserts Auditing2 first, so the check that no items remain shows
    // that the earlier insert is rolled back too. It is wrapped in std::optional so reset() can
    // drop the trigger before the retry.
    auto fault = std::make_optional<lm::testing::RefusingTrigger>(
        m_fixture->server().databases(), QStringLiteral("001"), QStringLiteral("Sys_FuncItem"), QStringLiteral("insert"),
        QStringLiteral("不许第三层"), QStringLiteral("NEW.FuncItemNo = 'Auditing3'"));
    const auto window = open();
    typeInto(window->RzDBEdit_ID, QStringLiteral("不会保存"));
    choose(child<widgets::DbComboBox>(window.get(), "cbAuditNum"), QStringLiteral("3"));
    window->btnOk_New->click();
    fault.reset();

    // Exactly one message: the server's refusal as an error, with no "请重新登录" after it.
    QCOMPARE(m_fixture->messages.shown().size(), 1);
    QVERIFY2(m_fixture->messages.last().text.contains(QStringLiteral("不许第三层")), qPrintable(m_fixture->messages.last().text));
    QCOMPARE(m_fixture->messages.last().icon, widgets::MessageIcon::Error);
    QVERIFY(window->isVisible());
    // "1" alone means fAuditNum is still 1 and the name is still ''.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fAuditNum || fCompanyName from CompanyInfo")).toString(), QStringLiteral("1"));
    QCOMPARE(auditItems(), QStringList());
    QVERIFY(!QFile::exists(m_fixture->paths.systemSetFile()));

    // The change is still there to be saved once the cause is gone.
    m_fixture->messages.clear();
    // The window kept the chosen 3 and the typed name, so the same click now saves both: "3不会保存".
    window->btnOk_New->click();
    QCOMPARE(m_fixture->messages.texts(), QStringList{kReLogin});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fAuditNum || fCompanyName from CompanyInfo")).toString(),
             QStringLiteral("3不会保存"));
}

// A margin that is not a number, or a template that is not .xlsx, is refused before anything
// is saved, with the print page shown.
void ShellSettingsTest::printSettingsRefused_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The margins refused are a letter, a decimal comma, an empty field, and a negative number;
    // each message names the margin by its caption.
    QTest::newRow("letter") << "edtBottomMargin" << "x" << "页边距“下”必须是数字（单位：厘米，例如 1.5），请重新输入！";
    QTest::newRow("decimal comma") << "edtLeftMargin" << "1,5" << "页边距“左”必须是数字（单位：厘米，例如 1.5），请重新输入！";
    QTest::newRow("empty") << "edtFooterMargin" << "" << "页边距“页脚”必须是数字（单位：厘米，例如 1.5），请重新输入！";
    QTest::newRow("negative") << "edtTopMargin" << "-1" << "页边距“上”必须是数字（单位：厘米，例如 1.5），请重新输入！";
    // The old .xls format is refused, and the message quotes the file name as typed.
    QTest::newRow("old spreadsheet template")
        << "edtExportModalFile" << "m.xls"
        << "Excel模板文件必须是 Excel 2007 及以后的 .xlsx 文件（m.xls 不是），请另存为 .xlsx 后重新选择！";
}

void ShellSettingsTest::printSettingsRefused()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    const auto window = open();
    typeInto(window->RzDBEdit_ID, QStringLiteral("不会保存"));
    // The row names the control as a string; child needs it as a const char*.
    typeInto(child(window.get(), control.toLatin1().constData()), typed);
    window->btnOk_New->click();
    QCOMPARE(m_fixture->messages.texts(), QStringList{message});
    // Index 2 is the "打印设置" page, which the window switches to when it refuses.
    QCOMPARE(window->PageControl1->currentIndex(), 2);
    QVERIFY(window->isVisible());
    // Only init's setup comes back, so neither the typed name nor the bad value reached the row.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fCompanyName || fExcelPageSetup from CompanyInfo")).toString(),
             QStringLiteral("1.5,1.5,1,1,0.5,0.5"));
    window->btnCancel_New->click();
}

// The stored page setup fills the margins only when it has six pieces or more.
void ShellSettingsTest::pageSetupShownOnlyWhenComplete_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("shown");
    const QStringList defaults{"1.5", "1.5", "1", "1", "0.5", "0.5"};
    // Seven pieces show the first six. Five pieces, and "2,3,4,5,6," with its empty sixth piece,
    // both fall back to the defaults.
    QTest::newRow("six") << "2,3,4,5,6,7" << QStringList{"2", "3", "4", "5", "6", "7"};
    QTest::newRow("seven") << "2,3,4,5,6,7,8" << QStringList{"2", "3", "4", "5", "6", "7"};
    QTest::newRow("five") << "2,3,4,5,6" << defaults;
    QTest::newRow("six with a trailing comma") << "2,3,4,5,6," << defaults;
    QTest::newRow("empty") << "" << defaults;
}

void ShellSettingsTest::pageSetupShownOnlyWhenComplete()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, shown);
    m_fixture->exec(QStringLiteral("update CompanyInfo set fExcelPageSetup = '%1'").arg(stored));
    const auto window = open();
    QStringList margins;
    for (const char *name : {"edtTopMargin", "edtBottomMargin", "edtLeftMargin", "edtRightMargin", "edtHeaderMargin",
                             "edtFooterMargin"})
        margins << child(window.get(), name)->text();
    QCOMPARE(margins, shown);
    window->btnCancel_New->click();
}

void ShellSettingsTest::browseChoosesTheTemplate()
{
    const auto window = open();
    // Scripts the path the file dialog returns, before the browse button opens it.
    m_fixture->dialogs.answer(QStringLiteral("/srv/模板/出库.xlsx"));
    child<widgets::DbButtonEdit>(window.get(), "edtExportModalFile")->button()->click();
    QCOMPARE(m_fixture->dialogs.requests().size(), 1);
    const widgets::FileDialogRequest request = m_fixture->dialogs.requests().first();
    // The filter uses pipe-separated pairs of caption and pattern, and the dialog starts in the
    // client folder.
    QCOMPARE(request.filter, QStringLiteral("所有文件(*.*)|*.*|Excel 2000 模板(*.xls)|*.xls|Excel 2007 模板(*.xlsx)|*.xlsx"));
    QCOMPARE(request.directory, m_fixture->paths.clientDir());
    QCOMPARE(child(window.get(), "edtExportModalFile")->text(), QStringLiteral("/srv/模板/出库.xlsx"));
    // The chosen .xlsx passes the template check, so OK stores the browsed path.
    window->btnOk_New->click();
    QCOMPARE(m_fixture->scalar(QStringLiteral("select fExportModalFile from CompanyInfo")).toString(),
             QStringLiteral("/srv/模板/出库.xlsx"));
}

void ShellSettingsTest::menuOpensItModally()
{
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    testing::ModalDriver driver;
    bool modal = false;
    // The callback is set before the menu action fires, because the modal window blocks trigger()
    // until it closes. The callback records whether the window is modal and cancels it so
    // trigger() returns.
    driver.next(QStringLiteral("SystemSetFrm"), [&](QWidget *window) {
        modal = window->isModal();
        window->findChild<QPushButton *>(QStringLiteral("btnCancel_New"))->click();
    });
    main.command(QStringLiteral("mnuSystemSet"))->trigger();
    // Anything the driver recorded as going wrong is printed as the failure text.
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
    QVERIFY(modal);
    QCOMPARE(m_fixture->messages.texts(), QStringList());
}

// "报表打印格式设计" is off until ticked; it is kept in System/DefRpt.ini, section "Options".
void ShellSettingsTest::reportDesignKeptPerComputer()
{
    const QString file = m_fixture->paths.systemDir() + QStringLiteral("/DefRpt.ini");
    // Removing the file makes the box start unchecked. In the first pass on is true: unchecked,
    // ticked, saved as "1". In the second pass the file now says 1, so the box starts checked, is
    // unticked, and is saved as "0".
    QFile::remove(file);
    for (const bool on : {true, false}) {
        const auto window = open();
        auto *box = child<QCheckBox>(window.get(), "chkReportDesign");
        QCOMPARE(box->text(), QStringLiteral("报表打印格式设计"));
        QCOMPARE(box->isChecked(), !on);
        box->click();
        window->btnOk_New->click();
        QCOMPARE(window->result(), int(QDialog::Accepted));
        const QSettings ini(file, QSettings::IniFormat);
        QCOMPARE(ini.value(QStringLiteral("Options/ReportDesign")).toString(), on ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

QTEST_MAIN(ShellSettingsTest)
#include "tst_shell_settings.moc"
