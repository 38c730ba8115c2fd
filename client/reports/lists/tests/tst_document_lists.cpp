/*
 * Drives the two cash-voucher lists end to end against a shell fixture whose clock is fixed. It
 * covers the menu commands, the opening date range from the settings file, the status tabs, the
 * date box and date entry, the refused, failed and permitted deletes, and the voucher windows
 * opened from the list. Each case starts from the same seven vouchers, which init writes straight
 * into the tables, with February's bill counters set just past them. The fixture records every
 * message and answers it with whatever was queued beforehand. A ModalDriver takes over each
 * voucher window as it opens.
 */
#include "ShellFixture.h"
#include "client/data/tests/RefusingTrigger.h"

#include "client/data/AppContext.h"
#include "client/data/ListPeriodSettings.h"
#include "client/data/TData.h"
#include "client/documents/cash/CashDocumentWindows.h"
#include "client/documents/cash/CashVouchers.h"
#include "client/reports/lists/CashVoucherLists.h"
#include "client/reports/lists/DocumentListWindows.h"
#include "client/security/rights/TGlobal.h"
#include "client/shell/TfrmMain.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <optional>

using namespace lm;
using namespace lm::client;
using lm::testing::columnTitles;
using widgets::MessageButton;

namespace {

// The numbers the list shows, in its order.
QStringList listedNumbers(const TfrmComJbzl *list)
{
    QStringList numbers;
    // Reads the DJBH column of the grid's model row by row, so the order is the order of the
    // grid's rows.
    const widgets::DataSetModel *model = list->grid()->dataSetModel();
    const int column = model->columnOf(QStringLiteral("DJBH"));
    for (int row = 0; row < model->rowCount(); ++row)
        numbers.append(model->data(model->index(row, column)).toString());
    return numbers;
}

// Returns the shown text of a field in the first row whose DJBH matches. The "<not listed>" result
// lets a case check that a voucher is absent with the same comparison.
QString shownText(const TfrmComJbzl *list, const QString &number, const QString &field)
{
    const widgets::DataSetModel *model = list->grid()->dataSetModel();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->data(model->index(row, model->columnOf(QStringLiteral("DJBH")))).toString() == number)
            return model->data(model->index(row, model->columnOf(field))).toString();
    }
    return QStringLiteral("<not listed>");
}

// Keys and focus reach a window only while it is active.
void activate(QWidget *window)
{
    window->activateWindow();
    // Fails the case when the window does not become active in time.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

// Each private slot is one Qt Test case. A _data slot feeds rows to the case of the same name, and
// each row runs between init and cleanup.
class DocumentListsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void menuOpensTheLists();
    void initialRange_data();
    void initialRange();
    void statusTabs_data();
    void statusTabs();
    void dateBoxSwitchesTheRange();
    void enterInADateReloads();
    void deleteCases_data();
    void deleteCases();
    void failedDeleteKeepsEverything();
    void deleteNeedsTheRight();
    void opensTheVoucherInItsMode_data();
    void opensTheVoucherInItsMode();
    void voucherEnteredThroughTheList();
    void voucherSavesAfterAListDelete();

private:
    // The texts of every message the fixture has caught since the last clear.
    QStringList texts() const { return m_fixture->messages.texts(); }
    // Writes the period choice of the system settings. day, a and b matter only for the choices
    // that use them.
    void writeRange(int itemIndex, int day = 0, const QDate &a = {}, const QDate &b = {});
    template <typename List>
    List *openList();
    // A voucher as the document window stores it: its ID is the number from its first digit.
    void addVoucher(const char *table, const QString &number, const QDate &date, int flag, double amount);
    // Runs a query that returns a single value and reads that value as an integer.
    int count(const QString &select) { return m_fixture->scalar(select).toInt(); }

    // The fixture lives for the whole run. The clock is replaced in each init.
    std::unique_ptr<ShellFixture> m_fixture;
    std::unique_ptr<FixedClock> m_clock;
};

void DocumentListsTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    // The rights holder exists before any list asks for the Delete right.
    rights::TGlobal::instance().createRights(m_fixture->data);
    // Both registries are filled so that the lists and the voucher windows can be built by class
    // name.
    registerDocumentListWindows(widgets::WindowRegistry::instance());
    registerCashDocumentWindows(widgets::WindowRegistry::instance());
    // Account 1, payment method 1 on that account and category 201 are what every voucher and the
    // entry case refer to.
    m_fixture->exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', 0, 0, 0)"));
    m_fixture->exec(QStringLiteral("insert into ZH (ID, MC, YHL, QCJE, QMJE) values (2, '工行', 1, 0, 0)"));
    m_fixture->exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '现金支付', 1)"));
    m_fixture->exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, '201', '办公费', 0)"));
    m_fixture->exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (2, '101', '利息收入', 1)"));
}

void DocumentListsTest::cleanupTestCase()
{
    // The rights holder is destroyed before the fixture it was created from is reset.
    rights::TGlobal::instance().destroyRights();
    m_fixture.reset();
}

// Every case starts on 15 February 2024 with five expense vouchers around it and two income
// vouchers, and no settings file.
void DocumentListsTest::init()
{
    m_fixture->exec(QStringLiteral("update CompanyInfo set fAuditNum = 1"));
    rights::TGlobal::instance().createRights(m_fixture->data);
    m_clock = std::make_unique<FixedClock>(QDateTime(QDate(2024, 2, 15), QTime(10, 0)));
    m_fixture->messages.clear();
    // One audit level unless a case sets more.
    m_fixture->data.setAuditLevels(1);
    // With no settings file the lists open on today only, as the "no file" row checks.
    QFile::remove(m_fixture->paths.systemSetFile());
    // Headers and lines of both kinds are emptied, so the IDs and numbers present are exactly the
    // seven added below.
    for (const char *table : {"FYKZZB", "FYKZ", "QTSRZB", "QTSR"})
        m_fixture->exec(QStringLiteral("delete from ") + QLatin1String(table));
    // Expense vouchers: one in January, one on the 1st, two today with uFlag 1 and 2, and one in
    // March. Their amounts are 50, 100, 200, 300 and 70.
    addVoucher("FYKZ", QStringLiteral("KZ2024010001"), QDate(2024, 1, 20), 0, 50);
    addVoucher("FYKZ", QStringLiteral("KZ2024020001"), QDate(2024, 2, 1), 0, 100);
    addVoucher("FYKZ", QStringLiteral("KZ2024020002"), QDate(2024, 2, 15), 1, 200);
    addVoucher("FYKZ", QStringLiteral("KZ2024020003"), QDate(2024, 2, 15), 2, 300);
    addVoucher("FYKZ", QStringLiteral("KZ2024030001"), QDate(2024, 3, 1), 0, 70);
    // Income vouchers: one today, and one on the 10th with uFlag 1.
    addVoucher("QTSR", QStringLiteral("SR2024020001"), QDate(2024, 2, 15), 0, 500);
    addVoucher("QTSR", QStringLiteral("SR2024020002"), QDate(2024, 2, 10), 1, 600);
    // The counters of February go on after these numbers.
    m_fixture->exec(QStringLiteral("delete from MaxBillNo"));
    // MaxNo 4 and 3 make the next February numbers KZ2024020004 and SR2024020003, which the entry
    // and opening cases expect.
    m_fixture->exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('FYKZ202402', 4)"));
    m_fixture->exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('QTSR202402', 3)"));
}

void DocumentListsTest::cleanup()
{
    // Only the clock is released per case; the next init makes a new one.
    m_clock.reset();
}

void DocumentListsTest::addVoucher(const char *table, const QString &number, const QDate &date, int flag, double amount)
{
    const QString lines = QLatin1String(table);
    // The ID is the number from its first digit onward. KZ2024020001 gives 2024020001, and
    // KZ'20240201 gives 20240201.
    const qint64 id = number.mid(number.indexOf(QRegularExpression(QStringLiteral("[0-9]")))).toLongLong();
    // Quotes in the number are doubled so the SQL literal keeps the quote from the deleteCases
    // row. The header table is the lines table's name with ZB added.
    m_fixture->exec(QStringLiteral("insert into %1ZB (ID, DJBH, RQ, SFKFSID, ZHID, JSR, JE, CZY, uFlag) "
                                   "values (%2, '%3', '%4', 1, 1, '张三', %5, 'SYS', %6)")
                        .arg(lines)
                        .arg(id)
                        .arg(QString(number).replace(QLatin1Char('\''), QStringLiteral("''")))
                        .arg(date.toString(Qt::ISODate))
                        .arg(amount)
                        .arg(flag));
    // Each header gets two lines of half its amount, so the lines add up to the header's JE: 300
    // gives two lines of 150.
    for (int line = 1; line <= 2; ++line)
        m_fixture->exec(QStringLiteral("insert into %1 (ZBID, HH, RQ, SRZCLBID, ZY, JE) values (%2, %3, '%4', 1, '摘要', %5)")
                            .arg(lines)
                            .arg(id)
                            .arg(line)
                            .arg(date.toString(Qt::ISODate))
                            .arg(amount / 2));
}

void DocumentListsTest::writeRange(int itemIndex, int day, const QDate &a, const QDate &b)
{
    // Creates the System directory, which may not exist yet under the fixture's paths.
    QDir().mkpath(m_fixture->paths.systemDir());
    ListPeriodSettings settings;
    settings.itemIndex = itemIndex;
    settings.day = day;
    settings.dateA = a;
    settings.dateB = b;
    // QVERIFY in a void helper returns only from the helper; the calling case goes on after a
    // failed write.
    QVERIFY(settings.write(m_fixture->paths.systemSetFile()));
}

template <typename List>
List *DocumentListsTest::openList()
{
    // The list has no parent, so it is a top-level window. WA_DeleteOnClose deletes it on close,
    // which is why every case ends with close().
    auto *list = new List;
    list->setAttribute(Qt::WA_DeleteOnClose);
    // The cases read the grid right after show, so the list has loaded by then.
    list->show();
    return list;
}

void DocumentListsTest::menuOpensTheLists()
{
    // A real main window on the fixture's data. Its menu commands open the lists as MDI children
    // in the order they are triggered.
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    main.command(QStringLiteral("mnuFykz"))->trigger();
    main.command(QStringLiteral("mnuQtsr"))->trigger();
    const QList<QMdiSubWindow *> windows = main.mdiArea()->subWindowList();
    QCOMPARE(windows.size(), 2);
    auto *expenses = qobject_cast<TfrmArapFykzWork *>(windows.at(0)->widget());
    QVERIFY(expenses);
    QCOMPARE(expenses->windowTitle(), QStringLiteral("费用开支单总表"));
    QCOMPARE(columnTitles(expenses->grid()),
             (QStringList{"单号", "日期", "经办人", "付款方式", "付款来源", "票号", "总金额", "备注", "是否审核"}));
    // The status tabs show, while the delete button stays hidden and the delete is reached through
    // its key.
    QVERIFY(expenses->statusTabs()->isVisible());
    QVERIFY(!expenses->aDel->isVisible());
    // With no settings file, only today's two expense vouchers are listed.
    QCOMPARE(listedNumbers(expenses), (QStringList{"KZ2024020002", "KZ2024020003"}));
    // The payment method's and the account's names are shown through lookups from SFKFSID and
    // ZHID.
    QCOMPARE(shownText(expenses, QStringLiteral("KZ2024020002"), QStringLiteral("aSFKFSMC")), QStringLiteral("现金支付"));
    QCOMPARE(shownText(expenses, QStringLiteral("KZ2024020002"), QStringLiteral("aZHMC")), QStringLiteral("现金"));
    QCOMPARE(shownText(expenses, QStringLiteral("KZ2024020003"), QStringLiteral("JE")), QStringLiteral("300.00"));
    // The footer adds up only the listed rows: 200 + 300 = 500.00.
    QCOMPARE(expenses->grid()->footerText(QStringLiteral("JE")), QStringLiteral("500.00"));
    auto *incomes = qobject_cast<TfrmArapQtsrWork *>(windows.at(1)->widget());
    QVERIFY(incomes);
    QCOMPARE(incomes->windowTitle(), QStringLiteral("其它收入单总表"));
    QCOMPARE(columnTitles(incomes->grid()),
             (QStringList{"单号", "日期", "经办人", "收款方式", "收款去向", "票号", "总金额", "备注"}));
    // Only SR2024020001 is dated today; SR2024020002 on the 10th is outside the range.
    QCOMPARE(listedNumbers(incomes), QStringList{"SR2024020001"});
    // Opening either list raised no message.
    QCOMPARE(texts(), QStringList());
    // Closing the children before main goes out of scope.
    main.mdiArea()->closeAllSubWindows();
}

// The range the lists open with, from the system settings' file (none: today).
void DocumentListsTest::initialRange_data()
{
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<int>("day");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("dated");
    QTest::addColumn<QStringList>("listed");
    const QDate today(2024, 2, 15);
    // Each row gives the stored choice, its day count, the dates the pickers should show, whether
    // the box is ticked, and the expense numbers listed.
    QTest::newRow("no file") << -1 << 0 << today << today << true << QStringList{"KZ2024020002", "KZ2024020003"};
    QTest::newRow("当日") << 0 << 0 << today << today << true << QStringList{"KZ2024020002", "KZ2024020003"};
    // 当月 covers all of February 2024, a leap year, so the range ends on the 29th.
    QTest::newRow("当月") << 1 << 0 << QDate(2024, 2, 1) << QDate(2024, 2, 29) << true
                        << QStringList{"KZ2024020001", "KZ2024020002", "KZ2024020003"};
    // 当日前 with day 26 starts 26 days before the 15th, on 20 January, so KZ2024010001 is included.
    QTest::newRow("当日前") << 2 << 26 << QDate(2024, 1, 20) << today << true
                         << QStringList{"KZ2024010001", "KZ2024020001", "KZ2024020002", "KZ2024020003"};
    // 时间由 uses the stored dates, which initialRange writes as 16 February to 31 March, so only the
    // March voucher is listed.
    QTest::newRow("时间由") << 3 << 0 << QDate(2024, 2, 16) << QDate(2024, 3, 31) << true << QStringList{"KZ2024030001"};
    // 所有 leaves both pickers on today but clears the box, so vouchers of every date are listed.
    QTest::newRow("所有") << 4 << 0 << today << today << false
                        << QStringList{"KZ2024010001", "KZ2024020001", "KZ2024020002", "KZ2024020003", "KZ2024030001"};
    // An index outside the known choices falls back to today.
    QTest::newRow("unknown") << 9 << 0 << today << today << true << QStringList{"KZ2024020002", "KZ2024020003"};
}

void DocumentListsTest::initialRange()
{
    QFETCH(int, itemIndex);
    QFETCH(int, day);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, dated);
    QFETCH(QStringList, listed);
    // The -1 row writes no file at all.
    if (itemIndex >= 0)
        writeRange(itemIndex, day, QDate(2024, 2, 16), QDate(2024, 3, 31));
    auto *list = openList<TfrmArapFykzWork>();
    QCOMPARE(list->dtpRqa->date(), from);
    QCOMPARE(list->dtpRqb->date(), to);
    // The box, both pickers and both actions all follow dated together.
    QCOMPARE(list->CheckBox1->isChecked(), dated);
    QCOMPARE(list->dtpRqa->isEnabled(), dated);
    QCOMPARE(list->dtpRqb->isEnabled(), dated);
    QCOMPARE(list->aViewMode->isChecked(), dated);
    QCOMPARE(list->aSetViewMode->isEnabled(), dated);
    QCOMPARE(listedNumbers(list), listed);
    QCOMPARE(texts(), QStringList());
    list->close();
}

// The status tabs over every date: "审核" holds the vouchers every audit level has passed,
// "草稿" the rest, and the audit column says which. A voucher without an audit level (stored
// as null) is a draft.
void DocumentListsTest::statusTabs_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("shownForOne");
    const QStringList all{"KZ2024010001", "KZ2024020001", "KZ2024020002", "KZ2024020003", "KZ2024030001"};
    // A voucher counts as audited only when its uFlag equals the number of levels. With one level
    // KZ2024020002 (uFlag 1) is audited and KZ2024020003 (uFlag 2) is a draft; with two levels it
    // is the other way round.
    QTest::newRow("one level, 全部") << 1 << 0 << all << "审核";
    QTest::newRow("one level, 草稿") << 1 << 1 << QStringList{"KZ2024010001", "KZ2024020001", "KZ2024020003", "KZ2024030001"} << "<not listed>";
    QTest::newRow("one level, 审核") << 1 << 2 << QStringList{"KZ2024020002"} << "审核";
    QTest::newRow("two levels, 全部") << 2 << 0 << all << "草稿";
    QTest::newRow("two levels, 草稿") << 2 << 1 << QStringList{"KZ2024010001", "KZ2024020001", "KZ2024020002", "KZ2024030001"} << "草稿";
    QTest::newRow("two levels, 审核") << 2 << 2 << QStringList{"KZ2024020003"} << "<not listed>";
}

void DocumentListsTest::statusTabs()
{
    QFETCH(int, levels);
    QFETCH(int, tab);
    QFETCH(QStringList, listed);
    QFETCH(QString, shownForOne);
    m_fixture->data.setAuditLevels(levels);
    // A null uFlag on the January voucher checks that a stored null counts as a draft.
    m_fixture->exec(QStringLiteral("update FYKZZB set uFlag = null where DJBH = 'KZ2024010001'"));
    // All dates are listed, so the tab alone decides what appears.
    writeRange(ListPeriodSettings::All);
    auto *list = openList<TfrmArapFykzWork>();
    // Tab 0 is 全部, 1 草稿 and 2 审核.
    list->statusTabs()->setCurrentIndex(tab);
    QCOMPARE(listedNumbers(list), listed);
    // KZ2024020002 has passed one level.
    QCOMPARE(shownText(list, QStringLiteral("KZ2024020002"), QStringLiteral("uFlag")), shownForOne);
    // KZ2024010001 is not listed under 审核, so its audit text is checked only on the other tabs.
    if (tab != 2)
        QCOMPARE(shownText(list, QStringLiteral("KZ2024010001"), QStringLiteral("uFlag")), QStringLiteral("草稿"));
    // Ticking "日期:" keeps the status: today's vouchers of that state.
    list->CheckBox1->setChecked(true);
    // Today's subset is the February numbers other than KZ2024020001, which leaves the two dated
    // the 15th, kept in the tab's order.
    QStringList today;
    for (const QString &number : listed)
        if (number.startsWith(QLatin1String("KZ20240200")) && number != QLatin1String("KZ2024020001"))
            today << number;
    QCOMPARE(listedNumbers(list), today);
    list->close();
}

void DocumentListsTest::dateBoxSwitchesTheRange()
{
    // Opens with all dates and the box cleared.
    writeRange(ListPeriodSettings::All);
    auto *list = openList<TfrmArapFykzWork>();
    QCOMPARE(listedNumbers(list).size(), 5);
    // F2 ticks "日期:": today only, the dates usable.
    list->aViewMode->trigger();
    QVERIFY(list->CheckBox1->isChecked());
    QVERIFY(list->aViewMode->isChecked());
    QVERIFY(list->dtpRqa->isEnabled());
    QVERIFY(list->lblTo->isEnabled());
    QVERIFY(list->aSetViewMode->isEnabled());
    QCOMPARE(listedNumbers(list), (QStringList{"KZ2024020002", "KZ2024020003"}));
    // F4 goes to the first date, then to the second.
    activate(list);
    list->aSetViewMode->trigger();
    QVERIFY(list->dtpRqa->hasFocus());
    list->aSetViewMode->trigger();
    QVERIFY(list->dtpRqb->hasFocus());
    // Clearing the box by hand lists every date again.
    list->CheckBox1->click();
    QVERIFY(!list->aViewMode->isChecked());
    QVERIFY(!list->dtpRqb->isEnabled());
    QVERIFY(!list->aSetViewMode->isEnabled());
    QCOMPARE(listedNumbers(list).size(), 5);
    QCOMPARE(texts(), QStringList());
    list->close();
}

// Enter in a date ends the entry: the list follows the new range and nothing opens.
void DocumentListsTest::enterInADateReloads()
{
    // With no settings file the list opens on today to today.
    auto *list = openList<TfrmArapFykzWork>();
    activate(list);
    list->dtpRqa->setFocus();
    QVERIFY(list->dtpRqa->hasFocus());
    // 1 February to 15 February takes in three vouchers.
    list->dtpRqa->setDate(QDate(2024, 2, 1));
    // Return with the focus in a date reloads the list and moves the focus to the grid instead of
    // opening a voucher.
    QTest::keyClick(list->dtpRqa, Qt::Key_Return);
    QCOMPARE(listedNumbers(list), (QStringList{"KZ2024020001", "KZ2024020002", "KZ2024020003"}));
    QVERIFY(list->grid()->hasFocus());
    // Leaving a date by moving on does the same.
    list->dtpRqb->setFocus();
    list->dtpRqb->setDate(QDate(2024, 3, 1));
    // Moving to the grid is a focus-out of dtpRqb. The list reloads for 1 February to 1 March,
    // which is four vouchers including KZ2024030001.
    list->grid()->setFocus();
    QCOMPARE(listedNumbers(list).size(), 4);
    QCOMPARE(texts(), QStringList());
    list->close();
}

// Ctrl+Del on the current voucher, asked and answered Yes.
void DocumentListsTest::deleteCases_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("storedFlag");   // uFlag on the server when the delete runs
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("deleted");
    const QString audited = QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据");
    // A draft is asked about and, on Yes, removed.
    QTest::newRow("draft") << "KZ2024020001" << 1 << 0 << QStringList{"确实要删除吗？"} << true;
    // The case adds this voucher itself; its quoted number must reach the server intact.
    QTest::newRow("number with a quote") << "KZ'20240201" << 1 << 0 << QStringList{"确实要删除吗？"} << true;
    // A stored uFlag of 1 with one level is refused before the question.
    QTest::newRow("audited") << "KZ2024020002" << 1 << 1 << QStringList{audited} << false;
    // With two levels a single pass already blocks the delete, even though the tabs still count
    // the voucher as a draft.
    QTest::newRow("first of two levels") << "KZ2024020002" << 2 << 1 << QStringList{audited} << false;
    // The list still holds uFlag 0, so the question comes; the server then refuses because the
    // stored flag is 1.
    QTest::newRow("audited meanwhile") << "KZ2024020001" << 1 << 1 << QStringList{"确实要删除吗？", audited} << false;
}

void DocumentListsTest::deleteCases()
{
    QFETCH(QString, number);
    QFETCH(int, levels);
    QFETCH(int, storedFlag);
    QFETCH(QStringList, messages);
    QFETCH(bool, deleted);
    if (number.contains(QLatin1Char('\'')))
        addVoucher("FYKZ", number, QDate(2024, 2, 1), 0, 10);
    m_fixture->data.setAuditLevels(levels);
    writeRange(ListPeriodSettings::All);
    auto *list = openList<TfrmArapFykzWork>();
    // locate makes the voucher the current row, which the delete acts on.
    QVERIFY(list->ListDataSet->locate(QStringLiteral("DJBH"), number));
    const qint64 id = list->ListDataSet->fieldByName(QStringLiteral("ID"))->asInteger();
    // Changes only the server row, so the list keeps the uFlag it loaded. That is how the "audited
    // meanwhile" row gets past the check in the list.
    m_fixture->exec(QStringLiteral("update FYKZZB set uFlag = %1 where ID = %2").arg(storedFlag).arg(id));
    const int before = listedNumbers(list).size();
    // The answer is queued before the key, so the confirmation returns Yes without a real dialog.
    m_fixture->messages.answer(MessageButton::Yes);
    activate(list);
    list->grid()->setFocus();
    // Ctrl+Del reaches the delete through the key, so the window must be active and the grid
    // focused.
    QTest::keyClick(list->grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(texts(), messages);
    QCOMPARE(listedNumbers(list).contains(number), !deleted);
    QCOMPARE(listedNumbers(list).size(), deleted ? before - 1 : before);
    // No change is left pending in the list's dataset, whether the delete went through or was
    // refused.
    QCOMPARE(list->ListDataSet->changeCount(), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where ID = %1").arg(id)), deleted ? 0 : 1);
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZ where ZBID = %1").arg(id)), deleted ? 0 : 2);
    // Nothing else went.
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZ where ZBID <> %1").arg(id)), 2 * (before - 1));
    list->close();
}

// A delete the server cannot finish leaves the header, its lines and the listed row.
void DocumentListsTest::failedDeleteKeepsEverything()
{
    // A trigger on the lines table refuses the delete of voucher 2024020001's lines with the
    // message 明细被锁定. The optional lets the case remove it as soon as the delete has run.
    auto fault = std::make_optional<lm::testing::RefusingTrigger>(
        m_fixture->server().databases(), QStringLiteral("001"), QStringLiteral("FYKZ"), QStringLiteral("delete"),
        QStringLiteral("明细被锁定"), QStringLiteral("OLD.ZBID = 2024020001"));
    writeRange(ListPeriodSettings::All);
    auto *list = openList<TfrmArapFykzWork>();
    QVERIFY(list->ListDataSet->locate(QStringLiteral("DJBH"), QStringLiteral("KZ2024020001")));
    m_fixture->messages.answer(MessageButton::Yes);
    // Called directly, without key or focus; the Yes is already queued.
    list->aDelExecute();
    // Removed before the checks, so later cases run without the trigger.
    fault.reset();
    // Two messages: the question and the failure, which carries the server's text.
    QCOMPARE(texts().size(), 2);
    QVERIFY(texts().last().startsWith(QStringLiteral("删除单据失败！")));
    QVERIFY(texts().last().contains(QStringLiteral("明细被锁定")));
    // The header and both lines survive because the delete ran as one transaction.
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where ID = 2024020001")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZ where ZBID = 2024020001")), 2);
    QVERIFY(listedNumbers(list).contains(QStringLiteral("KZ2024020001")));
    list->close();
}

// The list's delete is the document's delete: a group without the Delete right of the
// voucher cannot use it.
void DocumentListsTest::deleteNeedsTheRight()
{
    // A group 出纳 whose rights on mnuFykz are Insert and Auditing1 but not Delete.
    m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('出纳', '', 1)"));
    m_fixture->exec(QStringLiteral("insert into Sys_GroupFuncRight values ('LM', '出纳', '0501', 'mnuFykz', 'Insert,Auditing1', '2024-02-15')"));
    // The shared context is switched to that group's user and restored at the end.
    AppContext &context = appContext();
    const AppContext saved = context;
    context.UserCode = QStringLiteral("cn");
    context.GroupName = QStringLiteral("出纳");
    writeRange(ListPeriodSettings::All);
    auto *list = openList<TfrmArapFykzWork>();
    QVERIFY(list->ListDataSet->locate(QStringLiteral("DJBH"), QStringLiteral("KZ2024020001")));
    list->aDelExecute();
    // Refused with the rights message, before any question.
    QCOMPARE(texts(), QStringList{"您没有删除此单据的权限！"});
    // Granting Delete is enough: the next delete reloads the rights, so it goes through without
    // reopening the list.
    m_fixture->exec(QStringLiteral("update Sys_GroupFuncRight set FuncItems = 'Insert,Delete' where UserGroupNo = '出纳'"));
    m_fixture->messages.answer(MessageButton::Yes);
    list->aDelExecute();
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where ID = 2024020001")), 0);
    context = saved;
    list->close();
    // Removes the group's rows so later cases see only the standard user's rights.
    m_fixture->exec(QStringLiteral("delete from Sys_GroupFuncRight where UserGroupNo = '出纳'"));
    m_fixture->exec(QStringLiteral("delete from AppUserGroup where gName = '出纳'"));
}

// How each command opens the voucher of the current row: "增加" a new one, "打开" the row to
// change, "查看" (and Enter in the grid while "打开" may not be used) the row to look at.
void DocumentListsTest::opensTheVoucherInItsMode_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("mode");
    // A new document's window is in mode "A" once it has started the document.
    QTest::newRow("增加") << "aNew" << "A";
    QTest::newRow("打开") << "aModify" << "M";
    QTest::newRow("查看") << "aView" << "V";
    QTest::newRow("Enter, 打开 barred") << "Enter" << "V";
}

void DocumentListsTest::opensTheVoucherInItsMode()
{
    QFETCH(QString, command);
    QFETCH(QString, mode);
    // Only SR2024020001 is dated today, so it is the current row of the income list.
    auto *list = openList<TfrmArapQtsrWork>();
    // An enabled view command confirms there is a current row and the action is not barred.
    QVERIFY(list->aView->isEnabled());
    testing::ModalDriver driver;
    QString shownNumber;
    QString shownMode;
    bool editable = false;
    // The driver handles the next modal frmQtsr. It records the mode, the number and whether the
    // lines are editable, then cancels and closes.
    driver.next<TfrmQtsr>(QStringLiteral("frmQtsr"), [&](TfrmQtsr *voucher) {
        shownMode = voucher->FEditMode;
        shownNumber = voucher->DBEditBillNo->text();
        editable = voucher->DBGrid1->isEditable();
        voucher->aCancel->trigger();
        voucher->aExit->trigger();
    });
    if (command == QLatin1String("Enter")) {
        // Data 1 plus SetButton leaves aModify disabled, as the check below confirms, so Enter
        // falls back to view. The data is reset afterwards.
        list->aModify->setData(1);
        list->SetButton();
        QVERIFY(!list->aModify->isEnabled());
        activate(list);
        list->grid()->setFocus();
        QTest::keyClick(list->grid(), Qt::Key_Return);
        list->aModify->setData(0);
    } else {
        // The action is found by object name: aNew, aModify or aView.
        list->findChild<QAction *>(command)->trigger();
    }
    // Failures the driver recorded are joined with '|' into the message.
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
    QCOMPARE(shownMode, mode);
    // Only view mode leaves the lines read-only.
    QCOMPARE(editable, mode != QLatin1String("V"));
    if (mode == QLatin1String("A"))
        QCOMPARE(shownNumber, QStringLiteral("SR2024020003"));
    else
        QCOMPARE(shownNumber, QStringLiteral("SR2024020001"));
    QCOMPARE(texts(), QStringList());
    // Cancelling left the list as it was.
    QCOMPARE(listedNumbers(list), QStringList{"SR2024020001"});
    list->close();
}

// The clerk's round: a new expense voucher entered from this month's list, saved, found in
// the list, opened and audited, then listed under "审核" and no longer deletable.
void DocumentListsTest::voucherEnteredThroughTheList()
{
    // This month holds three February expense vouchers.
    writeRange(ListPeriodSettings::ThisMonth);
    auto *list = openList<TfrmArapFykzWork>();
    QCOMPARE(listedNumbers(list).size(), 3);
    testing::ModalDriver driver;
    driver.next<TfrmFykz>(QStringLiteral("frmFykz"), [](TfrmFykz *voucher) {
        const int method = voucher->cbSFKFS->findText(QStringLiteral("现金支付"));
        voucher->cbSFKFS->setCurrentIndex(method);
        // Choosing the method and emitting activated runs the voucher's own handler, as a user's
        // pick would.
        emit voucher->cbSFKFS->activated(method);
        widgets::DataSetModel *model = voucher->DBGrid1->dataSetModel();
        // Two lines of category 201 for 120 and 30, totalling 150.
        for (const auto &[code, amount] : {std::pair{"201", "120"}, std::pair{"201", "30"}}) {
            // A new line is inserted only once the current one holds data, so the first pass fills
            // the empty row.
            if (voucher->MxDataSet()->isModified())
                voucher->aInsert->trigger();
            // currentRow can be -1 on an empty grid; row 0 is used then.
            const int row = std::max(model->currentRow(), 0);
            model->setData(model->index(row, model->columnOf(QStringLiteral("aBH"))), QString::fromLatin1(code), Qt::EditRole);
            model->setData(model->index(row, model->columnOf(QStringLiteral("JE"))), QString::fromLatin1(amount), Qt::EditRole);
        }
        voucher->aSave->trigger();
        voucher->aExit->trigger();
    });
    list->aNew->trigger();
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
    QCOMPARE(texts(), QStringList());
    // MaxNo 4 makes this number KZ2024020004 and its ID 2024020004, by the rule addVoucher
    // follows.
    const QString number = QStringLiteral("KZ2024020004");
    QVERIFY(listedNumbers(list).contains(number));
    QCOMPARE(shownText(list, number, QStringLiteral("JE")), QStringLiteral("150.00"));
    // The account's name comes through payment method 1, which is on account 1.
    QCOMPARE(shownText(list, number, QStringLiteral("aZHMC")), QStringLiteral("现金"));
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZ where ZBID = 2024020004")), 2);

    QVERIFY(list->ListDataSet->locate(QStringLiteral("DJBH"), number));
    m_fixture->messages.answer(MessageButton::Yes);
    driver.next<TfrmFykz>(QStringLiteral("frmFykz"), [](TfrmFykz *voucher) {
        QCOMPARE(voucher->DBEditBillNo->text(), QStringLiteral("KZ2024020004"));
        voucher->aAudit->trigger();
        QCOMPARE(voucher->pStatus->text(), QStringLiteral("已审核"));
        QVERIFY(!voucher->DBGrid1->isEditable());
        voucher->aExit->trigger();
    });
    list->aModify->trigger();
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
    // With one level the audited voucher now shows 审核.
    QCOMPARE(shownText(list, number, QStringLiteral("uFlag")), QStringLiteral("审核"));
    list->statusTabs()->setCurrentIndex(2);
    // Under 审核 it is listed with KZ2024020002, the other voucher at uFlag 1.
    QCOMPARE(listedNumbers(list), (QStringList{"KZ2024020002", number}));
    QVERIFY(list->ListDataSet->locate(QStringLiteral("DJBH"), number));
    // Cleared so that only the delete's message is compared.
    m_fixture->messages.clear();
    list->aDelExecute();
    QCOMPARE(texts(), QStringList{"本单据已经审核,不能删除。请反审后再删除单据"});
    // uFlag is still 1 on the server, so the voucher was neither deleted nor changed.
    QCOMPARE(count(QStringLiteral("select uFlag from FYKZZB where ID = 2024020004")), 1);
    list->close();
}

// A list delete leaves nothing pending in the shared headers: a voucher opened from the same
// list afterwards saves as usual.
void DocumentListsTest::voucherSavesAfterAListDelete()
{
    writeRange(ListPeriodSettings::All);
    auto *list = openList<TfrmArapFykzWork>();
    QVERIFY(list->ListDataSet->locate(QStringLiteral("DJBH"), QStringLiteral("KZ2024020001")));
    m_fixture->messages.answer(MessageButton::Yes);
    list->aDelExecute();
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where ID = 2024020001")), 0);
    // KZ2024030001 has JE 70, which is two lines of 35.
    QVERIFY(list->ListDataSet->locate(QStringLiteral("DJBH"), QStringLiteral("KZ2024030001")));
    testing::ModalDriver driver;
    driver.next<TfrmFykz>(QStringLiteral("frmFykz"), [](TfrmFykz *voucher) {
        widgets::DataSetModel *model = voucher->DBGrid1->dataSetModel();
        voucher->MxDataSet()->first();
        // The first line goes from 35 to 40, so the header total becomes 40 + 35 = 75.
        model->setData(model->index(model->currentRow(), model->columnOf(QStringLiteral("JE"))), QStringLiteral("40"), Qt::EditRole);
        voucher->aSave->trigger();
        voucher->aExit->trigger();
    });
    list->aModify->trigger();
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
    // The only message is the delete's question; the save raised none.
    QCOMPARE(texts(), QStringList{"确实要删除吗？"});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select JE from FYKZZB where ID = 2024030001")).toDouble(), 75.0);
    QCOMPARE(list->ListDataSet->changeCount(), 0);
    list->close();
}

// QTEST_MAIN creates the application object the widgets need and runs each private slot in order.
QTEST_MAIN(DocumentListsTest)
#include "tst_document_lists.moc"
