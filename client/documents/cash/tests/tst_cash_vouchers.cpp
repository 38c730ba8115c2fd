/*
 * Drives the two cash voucher windows as a clerk would, through their widgets, against a test
 * server held by ShellFixture, and checks both the windows and the stored rows. initTestCase logs
 * in and seeds the accounts, payment methods, categories and staff that the cases share. init and
 * cleanup reset messages, settings and voucher tables around each case, and cleanup closes any
 * window a case left open. The stale-save case opens a second client through OtherClient and uses
 * ActingAs to work a window as that user.
 */
#include "ShellFixture.h"
#include "VoucherTyping.h"

#include "client/basedata/framework/TfrmComHelp.h"
#include "client/basedata/partners/PartnerWindows.h"
#include "client/basedata/partners/TfrmEemployee.h"
#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/data/TData.h"
#include "client/documents/cash/CashVouchers.h"
#include "client/security/rights/TGlobal.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace lm;
using namespace lm::client;
using namespace lm::testing;
using widgets::MessageButton;

class CashVouchersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void expenseWithTwoLines();
    void requiredHeaderFields_data();
    void requiredHeaderFields();
    void methodFillsItsAccount();
    void handlerFromStaffCodeOrPicker();
    void unknownCodeOpensThePicker_data();
    void unknownCodeOpensThePicker();
    void incomeTotalFollowsTheAmounts();
    void auditedVoucherIsReadOnly();
    void longNamesFitTheirColumns();
    void staleSaveOfASecondUserIsRefused_data();
    void staleSaveOfASecondUserIsRefused();

private:
    // Creates the window without a parent and shows it in the given mode: with "A" the tests get a
    // new voucher, with "M" the header row the dataset is positioned on. m_form keeps the window
    // for cleanup.
    template <typename Form>
    Form *openForm(const QString &mode);
    // The header row of that number, positioned on, as a list leaves it.
    void positionOn(const QString &dataSet, const QString &number);
    qint64 count(const QString &sql) { return m_fixture->scalar(sql).toLongLong(); }
    QStringList texts() const { return m_fixture->messages.texts(); }

    std::unique_ptr<ShellFixture> m_fixture;
    // A QPointer turns null when a case deletes its form itself, so cleanup closes only a window
    // that still exists.
    QPointer<CashVoucherForm> m_form;
};

namespace {

// A second user's client on the same server: a connection and a data module of its own.
struct OtherClient
{
    // The session factory ignores host and port and opens a new session on the fixture's own
    // server; a failed connectAct or SYS login stops the whole run with qFatal.
    explicit OtherClient(ShellFixture &fixture)
        : connection([&fixture](const QString &, quint16) { return fixture.server().newSession(); })
    {
        connection.open();
        if (connection.connectAct(QStringLiteral("001")) != 0
            || data.service().login(QStringLiteral("SYS"), QString()).outcome != remote::LoginResult::LoggedIn)
            qFatal("the second client cannot log in");
    }

    // connection is declared before data, so data is built on an already constructed connection;
    // the constructor body then opens it and logs in.
    ClientConnection connection;
    TData data{connection};
};

// While it lives, the windows opened and worked are the given client's.
class ActingAs
{
public:
    // The destructor restores the given module even when a failed check leaves the scope early, so
    // later steps use the first client again.
    ActingAs(TData &acting, TData &restored) : m_restored(restored) { setData(&acting); }
    ~ActingAs() { setData(&m_restored); }

private:
    TData &m_restored;
};

} // namespace

// The seeded rows are used by the cases and deleted by none: accounts 1 and 2, methods 1 and 2
// paying from accounts 1 and 2, expense categories 201 and 202 (SRL 0), income category 101 (SRL
// 1) and staff member 001 in department 2.
void CashVouchersTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    // Registers the partner module's windows so that they can be opened by class name during the
    // cases.
    registerPartnerWindows(widgets::WindowRegistry::instance());
    for (const char *sql : {
             "insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', 0, 0, 0)",
             "insert into ZH (ID, MC, YHL, QCJE, QMJE) values (2, '工商银行', 1, 0, 0)",
             "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)",
             "insert into SFKFS (ID, MC, ZHID) values (2, '转帐支票', 2)",
             "insert into SRZCLB (ID, BH, MC, SRL) values (1, '201', '办公费', 0)",
             "insert into SRZCLB (ID, BH, MC, SRL) values (2, '202', '差旅费', 0)",
             "insert into SRZCLB (ID, BH, MC, SRL) values (3, '101', '利息收入', 1)",
             "insert into BM (ID, MC, ParentCode, ZT) values (2, '财务部', 1, 0)",
             "insert into YG (ID, BH, XM, BMID, LZ) values (1, '001', '张会计', 2, 0)",
         })
        m_fixture->exec(QString::fromUtf8(sql));
}

void CashVouchersTest::cleanupTestCase()
{
    m_fixture.reset();
}

// Each case starts with no recorded messages, fAuditNum set to 1 in CompanyInfo and rights built
// anew from the data module, whatever the case before changed.
void CashVouchersTest::init()
{
    m_fixture->messages.clear();
    m_fixture->exec(QStringLiteral("update CompanyInfo set fAuditNum = 1"));
    rights::TGlobal::instance().createRights(Data());
}

void CashVouchersTest::cleanup()
{
    // This runs only when the case's window still exists; it is closed and then deleted at once
    // rather than left to the event loop.
    if (m_form) {
        m_fixture->messages.answer(MessageButton::No);   // drop what a failed case left pending
        m_form->close();
        delete m_form;
    }
    // The voucher tables are emptied so that the next case's counts see no earlier vouchers;
    // category 4 exists only for the stale-save case.
    for (const char *table : {"FYKZZB", "FYKZ", "QTSRZB", "QTSR"})
        m_fixture->exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    m_fixture->exec(QStringLiteral("delete from SRZCLB where ID = 4"));
    // Closing the header datasets makes the next case's positionOn or window read the rows afresh.
    for (const char *dataSet : {"Fykzzb", "Qtsrzb"})
        Data().dataSet(QLatin1String(dataSet)).close();
}

template <typename Form>
Form *CashVouchersTest::openForm(const QString &mode)
{
    auto *form = new Form;
    m_form = form;
    form->FEditMode = mode;
    form->show();
    return form;
}

// Closing and reopening re-reads rows that raw SQL or another window has just stored; a failed
// locate fails the case, but QVERIFY returns only from this helper, so the caller goes on.
void CashVouchersTest::positionOn(const QString &dataSet, const QString &number)
{
    ClientDataSet &headers = Data().dataSet(dataSet);
    headers.close();
    headers.open();
    QVERIFY(headers.locate(QStringLiteral("DJBH"), number));
}

// A new expense voucher: number KZ + month + counter, the method's account, two lines whose
// categories come from their codes, one batch writing header and lines with the lines' total.
void CashVouchersTest::expenseWithTwoLines()
{
    // Mode A gives a new draft numbered KZ, today's yyyyMM and 0001.
    auto *form = openForm<TfrmFykz>(QStringLiteral("A"));
    QCOMPARE(form->windowTitle(), QStringLiteral("费用开支"));
    const QString number = QStringLiteral("KZ") + Clock::today().toString(QStringLiteral("yyyyMM")) + QStringLiteral("0001");
    QCOMPARE(form->DBEditBillNo->text(), number);
    QCOMPARE(form->pStatus->text(), QStringLiteral("草稿"));
    choose(form->cbSFKFS, QStringLiteral("现金"));
    testing::typeInto(form->edtBZ, QStringLiteral("三月份"));
    typeLine(form, QStringLiteral("201"), QStringLiteral("100"));
    QCOMPARE(form->MxDataSet()->fieldByName(QStringLiteral("aMC"))->asString(), QStringLiteral("办公费"));
    typeLine(form, QStringLiteral("202"), QStringLiteral("50.5"));
    QCOMPARE(form->MxDataSet()->fieldByName(QStringLiteral("SRZCLBID"))->asInteger(), 2);
    form->aSave->trigger();

    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    // The header ID is the number without its prefix: the ten digits after KZ, read as an integer.
    const qint64 id = number.mid(2).toLongLong();
    // ZHID 1 comes from the method, and JE 150.5 is 100 + 50.5; uFlag must be 0 or null, so the
    // new voucher is not yet audited.
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where ID = %1 and DJBH = '%2' and SFKFSID = 1 and ZHID = 1 "
                                  "and JE = 150.5 and BZ = '三月份' and CZY = '%3' and coalesce(uFlag, 0) = 0")
                       .arg(id)
                       .arg(number, appContext().UserName)),
             1);
    // Each stored line reads HH:SRZCLBID:JE, numbered in the order the lines were typed.
    QCOMPARE(rowsText(m_fixture->rows(QStringLiteral("select HH, SRZCLBID, JE from FYKZ where ZBID = %1 order by HH").arg(id))),
             QStringLiteral("1:1:100.0,2:2:50.5"));
    QCOMPARE(form->DBGrid1->footerText(QStringLiteral("JE")), QStringLiteral("150.50"));
    QVERIFY(form->aAudit->isEnabled());
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("aSFKFSMC"))->asString(), QStringLiteral("现金"));
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("aZHMC"))->asString(), QStringLiteral("现金"));

    // Opened again as a list opens it: the lines come back with their categories.
    form->close();
    delete form;
    positionOn(QStringLiteral("Fykzzb"), number);
    form = openForm<TfrmFykz>(QStringLiteral("M"));
    QCOMPARE(form->MxDataSet()->recordCount(), 2);
    QCOMPARE(form->MxDataSet()->fieldByName(QStringLiteral("aBH"))->asString(), QStringLiteral("201"));
    QCOMPARE(form->cbSFKFS->currentText(), QStringLiteral("现金"));
    QCOMPARE(form->edtBZ->text(), QStringLiteral("三月份"));
}

// Each row leaves one required header field empty and expects exactly the message that names it by
// its label.
void CashVouchersTest::requiredHeaderFields_data()
{
    QTest::addColumn<bool>("method");
    QTest::addColumn<bool>("account");
    QTest::addColumn<QString>("message");
    QTest::newRow("no method") << false << true << "'付款方式'未录入, 请继续录入!";
    QTest::newRow("no account") << true << false << "'付款账户'未录入, 请继续录入!";
}

void CashVouchersTest::requiredHeaderFields()
{
    QFETCH(bool, method);
    QFETCH(bool, account);
    QFETCH(QString, message);
    auto *form = openForm<TfrmFykz>(QStringLiteral("A"));
    // In the no-method row the account is chosen on its own; in the no-account row the method
    // fills in account 2, so the field is cleared to 0 directly.
    if (method)
        choose(form->cbSFKFS, QStringLiteral("转帐支票"));
    if (account)
        choose(form->cbZH, QStringLiteral("工商银行"));
    else
        form->ZbDataSet()->fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
    typeLine(form, QStringLiteral("201"), QStringLiteral("10"));
    form->aSave->trigger();
    // The refusal shows only that message, stores no header and leaves the voucher open for saving
    // again.
    QCOMPARE(texts(), QStringList{message});
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB")), 0);
    QVERIFY(form->aSave->isEnabled());
}

// A method brings its own account; the account may still be changed afterwards.
void CashVouchersTest::methodFillsItsAccount()
{
    auto *form = openForm<TfrmFykz>(QStringLiteral("A"));
    // Method 2 fills in account 2, 工商银行; choosing account 1 afterwards changes the account and its
    // name but leaves the method as 2.
    choose(form->cbSFKFS, QStringLiteral("转帐支票"));
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("ZHID"))->asInteger(), 2);
    QCOMPARE(form->cbZH->currentText(), QStringLiteral("工商银行"));
    choose(form->cbZH, QStringLiteral("现金"));
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("ZHID"))->asInteger(), 1);
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("aZHMC"))->asString(), QStringLiteral("现金"));
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("SFKFSID"))->asInteger(), 2);
}

// The handler: a staff code typed becomes the name; the button picks from the staff list.
void CashVouchersTest::handlerFromStaffCodeOrPicker()
{
    auto *form = openForm<TfrmFykz>(QStringLiteral("A"));
    // Typed, then left.
    testing::typeInto(form->edtJSR, QStringLiteral("001"));
    form->edtJSR->fieldLink()->commit();
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("JSR"))->asString(), QStringLiteral("张会计"));
    testing::typeInto(form->edtJSR, QStringLiteral("李四"));
    form->edtJSR->fieldLink()->commit();
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("JSR"))->asString(), QStringLiteral("李四"));

    // The driver handles the next modal window of that class: it must be in select mode, and
    // selecting staff member 001 writes the name back.
    testing::ModalDriver driver;
    driver.next<TfrmEemployee>(QStringLiteral("TfrmEemployee"), [](TfrmEemployee *staff) {
        QVERIFY(staff->SelectMode);
        QVERIFY(staff->ListDataSet->locate(QStringLiteral("BH"), QStringLiteral("001")));
        staff->aSelect->trigger();
    });
    emit form->edtJSR->buttonClicked();
    // Checks run inside the driver's handler are collected as its failures and reported here.
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("JSR"))->asString(), QStringLiteral("张会计"));
}

// A code that names no category opens the expense categories; a pick fills the line, no
// pick leaves the code empty.
void CashVouchersTest::unknownCodeOpensThePicker_data()
{
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("picked") << true << "202" << "差旅费";
    QTest::newRow("cancelled") << false << "" << "";
}

void CashVouchersTest::unknownCodeOpensThePicker()
{
    QFETCH(bool, pick);
    QFETCH(QString, code);
    QFETCH(QString, name);
    auto *form = openForm<TfrmFykz>(QStringLiteral("A"));
    testing::ModalDriver driver;
    QStringList offered;
    // Records the codes the picker offers; only 201 and 202 are expected, so income category 101
    // is not among them.
    driver.next<TfrmSrzclbHelp>(QStringLiteral("frmSrzclbHelp"), [&](TfrmSrzclbHelp *picker) {
        QCOMPARE(picker->windowTitle(), QStringLiteral("选择收支类别 - 支出类"));
        for (picker->PickerDataSet->first(); !picker->PickerDataSet->eof(); picker->PickerDataSet->next())
            offered << picker->PickerDataSet->fieldByName(QStringLiteral("BH"))->asString();
        if (pick) {
            QVERIFY(picker->PickerDataSet->locate(QStringLiteral("BH"), QStringLiteral("202")));
            picker->btnOk->click();
        } else {
            picker->btnCancel->click();
        }
    });
    // Typing code 999, which names no category, opens the picker modally within this call.
    setCell(form, QStringLiteral("aBH"), QStringLiteral("999"));
    QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(u'|')));
    QCOMPARE(offered, (QStringList{"201", "202"}));
    ClientDataSet &lines = *form->MxDataSet();
    QCOMPARE(lines.fieldByName(QStringLiteral("aBH"))->asString(), code);
    QCOMPARE(lines.fieldByName(QStringLiteral("aMC"))->asString(), name);
}

// The other-income voucher's total follows every amount typed, to the cent, and comes back
// when a line goes.
void CashVouchersTest::incomeTotalFollowsTheAmounts()
{
    auto *form = openForm<TfrmQtsr>(QStringLiteral("A"));
    QCOMPARE(form->windowTitle(), QStringLiteral("其它收入"));
    QVERIFY(form->DBEditBillNo->text().startsWith(QStringLiteral("SR")));
    ClientDataSet &header = *form->ZbDataSet();
    choose(form->cbSFKFS, QStringLiteral("转帐支票"));
    // 100.004 counts as 100.0 in the header total, since amounts are rounded to cents; retyping
    // the same line then replaces 100 with 120.
    typeLine(form, QStringLiteral("101"), QStringLiteral("100.004"));
    QCOMPARE(header.fieldByName(QStringLiteral("JE"))->asFloat(), 100.0);
    setCell(form, QStringLiteral("JE"), QStringLiteral("120"));
    QCOMPARE(header.fieldByName(QStringLiteral("JE"))->asFloat(), 120.0);
    typeLine(form, QStringLiteral("101"), QStringLiteral("30.5"));
    QCOMPARE(header.fieldByName(QStringLiteral("JE"))->asFloat(), 150.5);
    // Queues Yes for the delete confirmation; deleting the current 30.5 line brings the total back
    // to 120.
    m_fixture->messages.answer(MessageButton::Yes);
    form->aDelete->trigger();
    QCOMPARE(header.fieldByName(QStringLiteral("JE"))->asFloat(), 120.0);
    form->aSave->trigger();
    // The delete confirmation is the only message, so the save raised none.
    QVERIFY2(texts() == QStringList{QStringLiteral("确定要删除此项资料吗?")}, qPrintable(texts().join(u'|')));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select JE from QTSRZB")).toDouble(), 120.0);
    QCOMPARE(rowsText(m_fixture->rows(QStringLiteral("select JE from QTSR"))), QStringLiteral("120.0"));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ZHID from QTSRZB")).toInt(), 2);
}

// Audited, the voucher is shown as such and can no longer be changed or deleted.
void CashVouchersTest::auditedVoucherIsReadOnly()
{
    auto *form = openForm<TfrmFykz>(QStringLiteral("A"));
    choose(form->cbSFKFS, QStringLiteral("现金"));
    typeLine(form, QStringLiteral("201"), QStringLiteral("80"));
    form->aSave->trigger();
    QVERIFY(form->aAudit->isEnabled());
    // Yes answers the audit confirmation; afterwards uFlag is 1, and the header panel, the grid
    // and the delete and insert actions are locked while un-auditing stays possible.
    m_fixture->messages.answer(MessageButton::Yes);
    form->aAudit->trigger();
    QCOMPARE(texts(), QStringList{"确定要审核此单据吗?"});
    QCOMPARE(count(QStringLiteral("select uFlag from FYKZZB")), 1);
    QCOMPARE(form->pStatus->text(), QStringLiteral("已审核"));
    QVERIFY(!form->DBGrid1->isEditable());
    QVERIFY(!form->Panel1->isEnabled());
    QVERIFY(!form->aDel->isEnabled());
    QVERIFY(!form->aInsert->isEnabled());
    QVERIFY(form->aUnAudit->isEnabled());
    // No posting: the stock ledger is not a money book.
    QCOMPARE(count(QStringLiteral("select count(*) from Inv_Itemlist")), 0);
}

// The operator and the handler are kept in 8 characters, user and staff names in 20: a
// longer name is cut to fit instead of making the voucher impossible to save.
void CashVouchersTest::longNamesFitTheirColumns()
{
    // The user name is swapped for a 13-character one and restored by the guard however the case
    // ends, and staff member 002 with a 17-character name is removed the same way.
    const QString userName = appContext().UserName;
    appContext().UserName = QStringLiteral("Administrator");
    const auto restore = qScopeGuard([&] { appContext().UserName = userName; });
    m_fixture->exec(QStringLiteral("insert into YG (ID, BH, XM, BMID, LZ) values (2, '002', 'Christopher Robin', 2, 0)"));
    const auto dropStaff = qScopeGuard([&] { m_fixture->exec(QStringLiteral("delete from YG where ID = 2")); });

    auto *form = openForm<TfrmFykz>(QStringLiteral("A"));
    choose(form->cbSFKFS, QStringLiteral("现金"));
    testing::typeInto(form->edtJSR, QStringLiteral("002"));
    form->edtJSR->fieldLink()->commit();
    // The handler is cut to its first 8 characters: Christop.
    QCOMPARE(form->ZbDataSet()->fieldByName(QStringLiteral("JSR"))->asString(), QStringLiteral("Christop"));
    typeLine(form, QStringLiteral("201"), QStringLiteral("12"));
    form->aSave->trigger();

    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    // Both 8-character cuts are what gets stored, and the save raises no message.
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where CZY = 'Administ' and JSR = 'Christop' and JE = 12")), 1);
}

void CashVouchersTest::staleSaveOfASecondUserIsRefused_data()
{
    QTest::addColumn<int>("otherLine");        // the line the other user works on
    QTest::addColumn<QString>("otherAmount");  // its new amount; empty: the line is deleted
    QTest::addColumn<QString>("message");      // what this window shows
    QTest::addColumn<QString>("stored");       // the lines as the other user saved them: HH:category:JE
    QTest::newRow("line above deleted, lines renumbered") << 1 << "" << "明细表保存失败！" << "1:2:50.0,2:4:30.0";
    QTest::newRow("same line changed") << 2 << "60" << "明细表保存失败！" << "1:1:100.0,2:2:60.0,3:4:30.0";
    QTest::newRow("another line changed") << 1 << "110" << "主表保存失败！" << "1:1:110.0,2:2:50.0,3:4:30.0";
}

// Two users open the same draft voucher; the other one saves first. This window's save from
// its older copy (line 2 from 50 to 80) is refused whole, keeps its changes pending and leaves
// the voucher as the other user saved it, its total the sum of its lines.
void CashVouchersTest::staleSaveOfASecondUserIsRefused()
{
    QFETCH(int, otherLine);
    QFETCH(QString, otherAmount);
    QFETCH(QString, message);
    QFETCH(QString, stored);

    // A fixed draft whose ID is the number's digits, with a header total of 180 = 100 + 50 + 30.
    const QString number = QStringLiteral("KZ2024030001");
    const qint64 id = 2024030001;
    m_fixture->exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (4, '203', '通讯费', 0)"));
    m_fixture->exec(QStringLiteral("insert into FYKZZB (ID, DJBH, RQ, SFKFSID, ZHID, JE, CZY, uFlag) "
                                   "values (%1, '%2', '2024-03-05', 1, 1, 180, '%3', 0)")
                        .arg(id)
                        .arg(number, appContext().UserName));
    for (const char *line : {"1, 1, 100", "2, 2, 50", "3, 4, 30"})
        m_fixture->exec(QStringLiteral("insert into FYKZ (ZBID, RQ, HH, SRZCLBID, JE) values (%1, '2024-03-05', %2)")
                            .arg(id)
                            .arg(QLatin1String(line)));

    positionOn(QStringLiteral("Fykzzb"), number);
    // This window opens the voucher first and keeps its copy of the three lines.
    auto *form = openForm<TfrmFykz>(QStringLiteral("M"));
    QCOMPARE(form->MxDataSet()->recordCount(), 3);

    OtherClient other(*m_fixture);
    {
        // Inside this scope the windows work on the other client's module, so its positionOn and
        // window use their own copy; otherForm, declared after acting, is destroyed before the
        // first module is restored.
        ActingAs acting(other.data, m_fixture->data);
        positionOn(QStringLiteral("Fykzzb"), number);
        TfrmFykz otherForm;
        otherForm.FEditMode = QStringLiteral("M");
        otherForm.show();
        // Record numbers count from 1, so otherLine 1 is the line with HH 1.
        otherForm.MxDataSet()->setRecNo(otherLine);
        if (otherAmount.isEmpty()) {
            m_fixture->messages.answer(MessageButton::Yes);
            otherForm.aDelete->trigger();
        } else {
            setCell(&otherForm, QStringLiteral("JE"), otherAmount);
        }
        otherForm.aSave->trigger();
        QVERIFY(!otherForm.aSave->isEnabled());
        otherForm.close();
    }
    const auto storedLines = [&] {
        return rowsText(m_fixture->rows(QStringLiteral("select HH, SRZCLBID, JE from FYKZ where ZBID = %1 order by HH").arg(id)));
    };
    QCOMPARE(storedLines(), stored);
    // Drops the other window's messages so that only this window's are compared.
    m_fixture->messages.clear();

    form->MxDataSet()->setRecNo(2);
    setCell(form, QStringLiteral("JE"), QStringLiteral("80"));
    form->aSave->trigger();

    // The message is the part that failed, followed by a line asking to reopen the voucher.
    QCOMPARE(texts(), QStringList{message + QStringLiteral("\n单据已被其他用户修改，请重新打开后再修改")});
    QCOMPARE(storedLines(), stored);
    // The header total still equals the sum of the stored lines, so no part of this save went
    // through.
    QCOMPARE(count(QStringLiteral("select count(*) from FYKZZB where ID = %1 and JE = (select sum(JE) from FYKZ where ZBID = %1)")
                       .arg(id)),
             1);
    // The refused changes stay pending, and the save can be tried again.
    QVERIFY(form->aSave->isEnabled());
    QVERIFY(form->MxDataSet()->changeCount() > 0);
}

QTEST_MAIN(CashVouchersTest)
#include "tst_cash_vouchers.moc"
