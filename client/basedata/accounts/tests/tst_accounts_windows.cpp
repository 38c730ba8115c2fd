/*
 * Drives the accounts windows through the real shell and list classes against a test database. It
 * covers menu entries, new rows, required fields, the account-class switch, refused saves, guarded
 * deletes, the picker and transfers. initTestCase seeds three accounts, a payment method, two
 * categories and two staff, and later tests depend on those IDs. Tests that add rows delete or
 * restore them, but one saved transfer remains. Edit dialogs are modal, so inEditWindow hands each
 * one to a ModalDriver callback and cancels it if it is still open. The fixture captures messages,
 * clears them before each test, and answers questions that are queued in advance.
 */
#include "ShellFixture.h"

#include "client/basedata/accounts/AccountsWindows.h"
#include "client/basedata/accounts/TfrmArapType.h"
#include "client/basedata/accounts/TfrmArapYhck.h"
#include "client/basedata/accounts/TfrmArapZcLb.h"
#include "client/basedata/accounts/TfrmArapZh.h"
#include "client/basedata/accounts/TfrmYhckqkCk.h"
#include "client/data/TData.h"
#include "client/shell/TfrmMain.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/DbRadioGroup.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTest>

#include <functional>

using namespace lm;
using namespace lm::client;
using widgets::MessageButton;

namespace {

using lm::testing::columnTitles;
using lm::testing::typeInto;

// Compared whole with captured message texts, so punctuation must match exactly.
const QString kConfirmDelete = QStringLiteral("确定要删除此项资料吗?");
const QString kReferenced = QStringLiteral("该数据已被引用,不能删除！");

// Chooses an entry of a drop-down as the user does, which writes it into the field.
void choose(QComboBox *box, const QString &text)
{
    // When text is not found, findText gives -1 and the current index becomes -1, which the next
    // check reports with the missing text.
    box->setCurrentIndex(box->findText(text));
    QVERIFY2(box->currentIndex() >= 0, qPrintable(text));
    // setCurrentIndex does not emit activated, the signal a user's choice sends, so it is emitted
    // here to reach the field.
    emit box->activated(box->currentIndex());
}

// The control Tab moves to from this one (skipping its own inner editor).
QWidget *nextTabStop(QWidget *from)
{
    // Walks the focus chain at most once round and stops on returning to from. Children of from,
    // controls without tab focus and disabled controls are skipped; nullptr means nothing
    // qualified.
    for (QWidget *next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain()) {
        if (!from->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled())
            return next;
    }
    return nullptr;
}

// Fills the edit window's controls as a user does: "objectName=value" each, typed into an
// edit, chosen in a drop-down or clicked among radio buttons.
void fill(QWidget *window, const QStringList &entries)
{
    for (const QString &entry : entries) {
        // Only the first '=' splits the entry, so a value may itself contain '='.
        const QString name = entry.section(QLatin1Char('='), 0, 0);
        const QString value = entry.section(QLatin1Char('='), 1);
        // findChild searches all descendants by object name, so the control may sit anywhere in
        // the dialog.
        QWidget *control = window->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            typeInto(edit, value);
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            choose(combo, value);
        } else if (auto *radio = qobject_cast<widgets::DbRadioGroup *>(control)) {
            // The button is matched by its caption, e.g. "银行存款类" for the bank class.
            const QList<QAbstractButton *> buttons = radio->findChildren<QAbstractButton *>();
            const auto button = std::find_if(buttons.begin(), buttons.end(),
                                             [&](QAbstractButton *b) { return b->text() == value; });
            QVERIFY2(button != buttons.end(), qPrintable(value));
            (*button)->click();
        } else {
            // Any other widget kind fails the test and names the control.
            QFAIL(qPrintable(QStringLiteral("不能填写 ") + name));
        }
    }
}

} // namespace

class AccountsWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Clearing before every test makes texts() hold only the current test's messages.
    void init() { m_fixture->messages.clear(); }

    void menuOpensTheWindows_data();
    void menuOpensTheWindows();
    void newRowSaved_data();
    void newRowSaved();
    void requiredFieldRefused_data();
    void requiredFieldRefused();
    void accountClassEnablesBankBoxes();
    void refusedSaveKeepsTheInput();
    void deleteUnlessUsed_data();
    void deleteUnlessUsed();
    void deleteRefusedWhenUsedMeanwhile();
    void pickerReturnsTheRow_data();
    void pickerReturnsTheRow();
    void transferSavedListedAndViewed();
    void transferBetweenOneAccountRefused();

private:
    QStringList texts() const { return m_fixture->messages.texts(); }
    // The list window the shell opens for this class, shown on its own.
    TfrmComJbzl *openList(const QString &className);
    // Opens the edit window with the list's command (aNew or aModify) and runs `step` in it.
    void inEditWindow(TfrmComJbzl *list, QAction *command, const std::function<void(TfrmComEdit *)> &step);

    // Built once in initTestCase and shared by every test, together with its database.
    std::unique_ptr<ShellFixture> m_fixture;
};

void AccountsWindowsTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    // Registration lets WindowRegistry::create build the list windows by class name, as openList
    // does.
    registerAccountsWindows(widgets::WindowRegistry::instance());
    // Account 1 is cash and accounts 2 and 3 are bank accounts. The trailing 0 fills QMJE, e.g.
    // the first row becomes values (1, '现金', 0, '', '', 5000, 0).
    for (const char *row : {"1, '现金', 0, '', '', 5000", "2, '工商银行', 1, '中国工商银行', '6222020200001234567', 100000",
                            "3, '建设银行', 1, '中国建设银行', '6227000012345678901', 20000"})
        m_fixture->exec(QStringLiteral("insert into ZH (ID, MC, YHL, KHYH, YHZH, QCJE, QMJE) values (%1, 0)")
                            .arg(QString::fromUtf8(row)));
    m_fixture->exec(QStringLiteral("insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)"));
    // Category 1 (SRL 1) is income and category 2 (code 201) is expense; the picker test expects
    // code 201.
    for (const char *row : {"1, '101', '销售收入', 1, ''", "2, '201', '办公费', 0, '文具'"})
        m_fixture->exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL, BZ) values (%1)").arg(QString::fromUtf8(row)));
    // Exactly two staff: the transfer test expects two handlers and types code 002.
    m_fixture->exec(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (1, '001', '王芳', 1)"));
    m_fixture->exec(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (2, '002', '李强', 1)"));
}

void AccountsWindowsTest::cleanupTestCase()
{
    m_fixture.reset();
}

TfrmComJbzl *AccountsWindowsTest::openList(const QString &className)
{
    // The result is not checked for null, so the class name must be registered and must derive
    // from TfrmComJbzl.
    auto *window = qobject_cast<TfrmComJbzl *>(widgets::WindowRegistry::instance().create(className));
    // Each test's close() then frees the window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void AccountsWindowsTest::inEditWindow(TfrmComJbzl *list, QAction *command,
                                       const std::function<void(TfrmComEdit *)> &step)
{
    // Maps the list's object name to its dialog's object name, the name ModalDriver waits for.
    static const QHash<QString, QString> editWindows = {{QStringLiteral("frmArapZh"), QStringLiteral("frmZhEdit")},
                                                         {QStringLiteral("frmArapType"), QStringLiteral("frmSfkfsEdit")},
                                                         {QStringLiteral("frmArapZcLb"), QStringLiteral("frmSrzclbEdit")},
                                                         {QStringLiteral("frmArapYhck"), QStringLiteral("frmYhckqkEdit")}};
    testing::ModalDriver driver;
    // The handler is registered before the trigger so it is in place when the modal dialog opens.
    driver.next<TfrmComEdit>(editWindows.value(list->objectName()), [&](TfrmComEdit *edit) {
        step(edit);
        // A dialog left open, e.g. after a refused save, is cancelled so the command can return.
        if (edit->isVisible())
            edit->btnCancel_New->click();
    });
    command->trigger();
    // The callback ran without a failed check, and the list dropped its dialog afterwards.
    QVERIFY(driver.failures().isEmpty());
    QVERIFY(driver.finished());
    QVERIFY(!list->EditForm);
}

void AccountsWindowsTest::menuOpensTheWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("catalogue");

    // catalogue is false only for transfers, which have no export action and show a footer.
    QTest::newRow("accounts") << "mnuZh" << "frmArapZh" << "帐户资料"
                              << QStringList{"帐户名称", "类别", "开户银行", "银行帐号", "期初余额"} << true;
    QTest::newRow("payment methods") << "mnuSfkfs" << "frmArapType" << "收付款方式资料"
                                     << QStringList{"名称", "缺省帐户"} << true;
    QTest::newRow("categories") << "mnuSrzclb" << "frmArapZcLb" << "收入支出类别资料"
                                << QStringList{"编号", "名称", "类别", "说明"} << true;
    QTest::newRow("transfers") << "mnuYhckqk" << "frmArapYhck" << "银行存款/取款单总表"
                               << QStringList{"日期", "经办人", "转出帐户", "转入帐户", "票号", "金额", "备注"} << false;
}

void AccountsWindowsTest::menuOpensTheWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(bool, catalogue);

    // A new main window is built for each data row; closing all subwindows at the end leaves
    // nothing for the next row.
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    main.command(command)->trigger();
    QCOMPARE(texts(), QStringList());
    // Exactly one subwindow proves the command opened a single list.
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    auto *list = qobject_cast<TfrmComJbzl *>(main.mdiArea()->subWindowList().first()->widget());
    QVERIFY(list);
    QCOMPARE(list->objectName(), name);
    QCOMPARE(list->windowTitle(), caption);
    QCOMPARE(columnTitles(list->grid()), titles);
    QVERIFY(list->aDel->isVisible());
    QVERIFY(!list->statusTabs()->isVisible());
    QCOMPARE(list->aExportSql->isVisible(), catalogue);
    // The transfer list sums its amounts.
    QCOMPARE(list->grid()->isFooterVisible(), !catalogue);
    main.mdiArea()->closeAllSubWindows();
}

// A new row typed into each catalogue's dialog: what reaches the server and what the list
// shows for it.
void AccountsWindowsTest::newRowSaved_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shownField");
    QTest::addColumn<QString>("shown");

    // The new account gets ID 4 after the seeded 1 to 3, and the bank class is stored as YHL 1.
    QTest::newRow("bank account")
        << "TfrmArapZh"
        << QStringList{"RzDBEdit_ID=农业银行", "rgYHL=银行存款类", "edtKHYH=中国农业银行", "edtYHZH=6228480402564890018",
                       "edtQCJE=2500.5"}
        << "select ID || '|' || YHL || '|' || KHYH || '|' || YHZH || '|' || QCJE from ZH where MC = '农业银行'"
        << "4|1|中国农业银行|6228480402564890018|2500.5" << "YHL" << "银行存款类";
    // The payment method gets ID 2, and ZHID 2 is account 2; the list shows that account by name
    // in aZHMC.
    QTest::newRow("payment method")
        << "TfrmArapType" << QStringList{"RzDBEdit_ID=转帐支票", "cbZHID=工商银行"}
        << "select ID || '|' || ZHID from SFKFS where MC = '转帐支票'" << "2|2" << "aZHMC" << "工商银行";
    // The category gets ID 3, and "收入类" is stored as SRL 1.
    QTest::newRow("income category")
        << "TfrmArapZcLb" << QStringList{"RzDBEdit_ID=102", "edtMC=利息收入", "edtBZ=存款利息", "rgSRL=收入类"}
        << "select ID || '|' || SRL || '|' || MC || '|' || BZ from SRZCLB where BH = '102'" << "3|1|利息收入|存款利息"
        << "SRL" << "收入类";
}

void AccountsWindowsTest::newRowSaved()
{
    QFETCH(QString, list);
    QFETCH(QStringList, entries);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QFETCH(QString, shownField);
    QFETCH(QString, shown);

    TfrmComJbzl *window = openList(list);
    inEditWindow(window, window->aNew, [&](TfrmComEdit *edit) {
        QCOMPARE(edit->windowTitle(), QStringLiteral("基础资料增加"));
        fill(edit, entries);
        edit->btnOk_New->click();
        QVERIFY(!edit->isVisible());
    });
    QCOMPARE(texts(), QStringList());
    // The query joins the columns with '|', so one scalar compares the whole stored row.
    QCOMPARE(m_fixture->scalar(stored).toString(), expected);
    // The list's current row is the new one; displayText shows the radio caption, not the stored
    // number.
    QCOMPARE(window->ListDataSet->fieldByName(shownField)->displayText(), shown);
    window->close();
}

// A required field left empty: the dialog says which, stays open, and nothing is saved.
void AccountsWindowsTest::requiredFieldRefused_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("table");

    // The message names the missing field by its caption, not by its column.
    QTest::newRow("account without a name") << "TfrmArapZh" << QStringList{"edtQCJE=100"}
                                            << "'帐户名称'未录入, 请继续录入!" << "ZH";
    QTest::newRow("payment method without a name") << "TfrmArapType" << QStringList{"cbZHID=现金"}
                                                   << "'名称'未录入, 请继续录入!" << "SFKFS";
    QTest::newRow("category without a code") << "TfrmArapZcLb" << QStringList{"edtMC=租金收入"}
                                             << "'编号'未录入, 请继续录入!" << "SRZCLB";
    QTest::newRow("category without a name") << "TfrmArapZcLb" << QStringList{"RzDBEdit_ID=105"}
                                             << "'名称'未录入, 请继续录入!" << "SRZCLB";
    QTest::newRow("transfer without the account paid from")
        << "TfrmArapYhck" << QStringList{"cbZRZHID=工商银行", "edtJE=100"} << "'转出帐户'未录入, 请继续录入!" << "YHCKQK";
}

void AccountsWindowsTest::requiredFieldRefused()
{
    QFETCH(QString, list);
    QFETCH(QStringList, entries);
    QFETCH(QString, message);
    QFETCH(QString, table);

    // Counting rows before and after shows that nothing reached the server.
    const QString count = QStringLiteral("select count(*) from ") + table;
    const int before = m_fixture->scalar(count).toInt();
    TfrmComJbzl *window = openList(list);
    inEditWindow(window, window->aNew, [&](TfrmComEdit *edit) {
        fill(edit, entries);
        edit->btnOk_New->click();
        QCOMPARE(texts(), QStringList{message});
        QVERIFY(edit->isVisible());
        // Still inserting means the input is kept for another try.
        QVERIFY(edit->EditDataSet->isInserting());
    });
    QCOMPARE(m_fixture->scalar(count).toInt(), before);
    // No pending change is left in the list dataset.
    QCOMPARE(window->ListDataSet->changeCount(), 0);
    window->close();
}

void AccountsWindowsTest::accountClassEnablesBankBoxes()
{
    TfrmComJbzl *window = openList(QStringLiteral("TfrmArapZh"));
    // Account 3 is a bank account (YHL 1), so the class box opens at index 0 with the bank boxes
    // enabled.
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 3));
    inEditWindow(window, window->aModify, [&](TfrmComEdit *edit) {
        auto *account = qobject_cast<TfrmZhEdit *>(edit);
        QVERIFY(account);
        QCOMPARE(edit->windowTitle(), QStringLiteral("基础资料修改"));
        QCOMPARE(account->kindBox()->itemIndex(), 0);
        QVERIFY(account->bankBox()->isEnabled());
        // Cash: the bank boxes are closed and keep what they hold.
        account->kindBox()->button(1)->click();
        QVERIFY(!account->bankBox()->isEnabled());
        QVERIFY(!account->accountNumberBox()->isEnabled());
        QCOMPARE(account->bankBox()->text(), QStringLiteral("中国建设银行"));
        account->kindBox()->button(0)->click();
        QVERIFY(account->bankBox()->isEnabled());
        account->kindBox()->button(1)->click();
        edit->btnOk_New->click();
    });
    QCOMPARE(texts(), QStringList());
    // YHL is stored as 0, and KHYH keeps its bank name although the box was disabled.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select YHL || '|' || KHYH from ZH where ID = 3")).toString(),
             QStringLiteral("0|中国建设银行"));
    QCOMPARE(window->ListDataSet->fieldByName(QStringLiteral("YHL"))->displayText(), QStringLiteral("现金类"));
    window->close();
    // Restores account 3 to a bank account for the tests that follow.
    m_fixture->exec(QStringLiteral("update ZH set YHL = 1 where ID = 3"));
}

// The server refuses a change of a row someone else deleted meanwhile: its message is shown,
// the dialog keeps the input, and the list's next save is not held up by it.
void AccountsWindowsTest::refusedSaveKeepsTheInput()
{
    // Row 40 is deleted on the server after the list has loaded it, so the list still shows a row
    // that no longer exists.
    m_fixture->exec(QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (40, '240', '杂费', 0)"));
    TfrmComJbzl *window = openList(QStringLiteral("TfrmArapZcLb"));
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 40));
    m_fixture->exec(QStringLiteral("delete from SRZCLB where ID = 40"));
    inEditWindow(window, window->aModify, [&](TfrmComEdit *edit) {
        auto *category = qobject_cast<TfrmSrzclbEdit *>(edit);
        typeInto(category->nameBox(), QStringLiteral("其它杂费"));
        edit->btnOk_New->click();
        // Exactly one message, the server's refusal; its text is not fixed.
        QCOMPARE(texts().size(), 1);
        QVERIFY(edit->isVisible());
        QCOMPARE(category->nameBox()->text(), QStringLiteral("其它杂费"));
    });
    // The refused save did not bring the row back.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from SRZCLB where ID = 40")).toInt(), 0);

    m_fixture->messages.clear();
    // A second edit on row 2 shows that the failed save left nothing pending to block it.
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 2));
    inEditWindow(window, window->aModify, [&](TfrmComEdit *edit) {
        fill(edit, {QStringLiteral("edtBZ=文具纸张")});
        edit->btnOk_New->click();
    });
    QCOMPARE(texts(), QStringList());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select BZ from SRZCLB where ID = 2")).toString(), QStringLiteral("文具纸张"));
    window->close();
}

// A row another table uses stays, with the reason; an unused one is deleted after the
// question. Payment methods are deleted without a check.
void AccountsWindowsTest::deleteUnlessUsed_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("use");
    QTest::addColumn<bool>("deleted");

    // Every account case reuses this row with ID 50, the ID the test locates. Referencing rows use
    // ID 900, and detail lines use ZBID 900.
    const QString account = QStringLiteral("insert into ZH (ID, MC, YHL) values (50, '待删帐户', 0)");
    const QString category = QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (50, '250', '待删类别', 0)");
    QTest::newRow("account of an expense voucher")
        << "TfrmArapZh" << account << "insert into FYKZZB (ID, DJBH, ZHID) values (900, 'KZ2024050001', 50)" << false;
    QTest::newRow("account of an income voucher")
        << "TfrmArapZh" << account << "insert into QTSRZB (ID, DJBH, ZHID) values (900, 'SR2024050001', 50)" << false;
    QTest::newRow("account paid into by a transfer")
        << "TfrmArapZh" << account << "insert into YHCKQK (ID, ZCZHID, ZRZHID) values (900, 1, 50)" << false;
    QTest::newRow("account paid from by a transfer")
        << "TfrmArapZh" << account << "insert into YHCKQK (ID, ZCZHID, ZRZHID) values (900, 50, 1)" << false;
    QTest::newRow("default account of a payment method")
        << "TfrmArapZh" << account << "insert into SFKFS (ID, MC, ZHID) values (900, '汇票', 50)" << false;
    QTest::newRow("account of a sales receipt")
        << "TfrmArapZh" << account << "insert into XSSKZB (ID, DJBH, ZHID) values (900, 'SK2024050001', 50)" << false;
    // An empty use string inserts no reference.
    QTest::newRow("unused account") << "TfrmArapZh" << account << "" << true;
    QTest::newRow("category of an expense line")
        << "TfrmArapZcLb" << category << "insert into FYKZ (ZBID, HH, SRZCLBID, JE) values (900, 1, 50, 10)" << false;
    QTest::newRow("category of an income line")
        << "TfrmArapZcLb" << category << "insert into QTSR (ZBID, HH, SRZCLBID, JE) values (900, 1, 50, 10)" << false;
    QTest::newRow("unused category") << "TfrmArapZcLb" << category << "" << true;
    // Payment methods have no reference check, so this row is always expected to be deleted.
    QTest::newRow("payment method")
        << "TfrmArapType" << "insert into SFKFS (ID, MC, ZHID) values (50, '待删方式', 1)" << "" << true;
}

void AccountsWindowsTest::deleteUnlessUsed()
{
    QFETCH(QString, list);
    QFETCH(QString, row);
    QFETCH(QString, use);
    QFETCH(bool, deleted);

    m_fixture->exec(row);
    if (!use.isEmpty())
        m_fixture->exec(use);
    TfrmComJbzl *window = openList(list);
    const int rows = window->ListDataSet->recordCount();
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 50));
    // The Yes answer is queued before the trigger because the question is modal; a refused delete
    // asks nothing.
    m_fixture->messages.answer(MessageButton::Yes);
    window->aDel->trigger();
    // The window's own TableName selects the table for the existence check.
    const QString table = window->TableName;
    const QString exists = QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ID = 50");
    if (deleted) {
        QCOMPARE(texts(), QStringList{kConfirmDelete});
        QCOMPARE(m_fixture->scalar(exists).toInt(), 0);
        // The list loses exactly one row and no longer has ID 50.
        QCOMPARE(window->ListDataSet->recordCount(), rows - 1);
        QVERIFY(!window->ListDataSet->locate(QStringLiteral("ID"), 50));
    } else {
        // Refused before asking, the row stays where it was.
        QCOMPARE(texts(), QStringList{kReferenced});
        QCOMPARE(m_fixture->messages.last().title, QStringLiteral("资料删除失败"));
        QCOMPARE(m_fixture->scalar(exists).toInt(), 1);
        QCOMPARE(window->ListDataSet->recordCount(), rows);
        // After a refusal, the current row is still ID 50.
        QCOMPARE(window->ListDataSet->fieldByName(QStringLiteral("ID"))->asInteger(), 50);
    }
    QCOMPARE(window->ListDataSet->changeCount(), 0);
    window->close();
    // Deletes IDs 50 and 900 from every table touched, whichever case ran; the detail tables are
    // keyed by ZBID instead.
    for (const char *table : {"ZH", "SRZCLB", "SFKFS", "FYKZZB", "QTSRZB", "XSSKZB", "YHCKQK"})
        m_fixture->exec(QStringLiteral("delete from %1 where ID in (50, 900)").arg(QLatin1String(table)));
    m_fixture->exec(QStringLiteral("delete from FYKZ where ZBID = 900"));
    m_fixture->exec(QStringLiteral("delete from QTSR where ZBID = 900"));
}

// A voucher saved by another client after the check found the account unused, before the
// user confirmed: the delete, checking again on the server, keeps the account.
void AccountsWindowsTest::deleteRefusedWhenUsedMeanwhile()
{
    m_fixture->exec(QStringLiteral("insert into ZH (ID, MC, YHL) values (51, '临时帐户', 0)"));
    TfrmComJbzl *window = openList(QStringLiteral("TfrmArapZh"));
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 51));
    // The hook runs when the confirmation appears, after the first check found account 51 unused,
    // and inserts a voucher that uses it.
    m_fixture->messages.before(kConfirmDelete, [this] {
        m_fixture->exec(QStringLiteral("insert into FYKZZB (ID, DJBH, ZHID) values (901, 'KZ2024050002', 51)"));
    });
    m_fixture->messages.answer(MessageButton::Yes);
    window->aDel->trigger();
    // Both messages appear, the question and then the refusal from the second check.
    QCOMPARE(texts(), (QStringList{kConfirmDelete, kReferenced}));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from ZH where ID = 51")).toInt(), 1);
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 51));
    QCOMPARE(window->ListDataSet->changeCount(), 0);
    window->close();
    m_fixture->exec(QStringLiteral("delete from FYKZZB where ID = 901"));
    m_fixture->exec(QStringLiteral("delete from ZH where ID = 51"));
}

void AccountsWindowsTest::pickerReturnsTheRow_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");

    // Accounts and payment methods have no code, so PickedCode is expected empty; the category's
    // code is 201.
    QTest::newRow("account") << "TfrmArapZh" << 2 << "" << "工商银行";
    QTest::newRow("payment method") << "TfrmArapType" << 1 << "" << "现金";
    QTest::newRow("category") << "TfrmArapZcLb" << 2 << "201" << "办公费";
}

void AccountsWindowsTest::pickerReturnsTheRow()
{
    QFETCH(QString, list);
    QFETCH(int, id);
    QFETCH(QString, code);
    QFETCH(QString, name);

    TfrmComJbzl *window = openList(list);
    // Select mode relabels aSelect as "选中退出".
    window->SetSelectMode(true);
    QCOMPARE(window->aSelect->text(), QStringLiteral("选中退出"));
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), id));
    window->aSelect->trigger();
    QVERIFY(window->Selected);
    // PickedKey holds the ID as text, e.g. "2".
    QCOMPARE(window->PickedKey, QString::number(id));
    QCOMPARE(window->PickedCode, code);
    QCOMPARE(window->PickedName, name);
    window->close();
}

void AccountsWindowsTest::transferSavedListedAndViewed()
{
    // Pins the current time for this scope, so the new transfer's default date can be compared
    // exactly.
    const FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 30)));
    auto *window = qobject_cast<TfrmArapYhck *>(openList(QStringLiteral("TfrmArapYhck")));
    QVERIFY(window);
    inEditWindow(window, window->aNew, [&](TfrmComEdit *edit) {
        auto *transfer = qobject_cast<TfrmYhckqkEdit *>(edit);
        QCOMPARE(edit->windowTitle(), QStringLiteral("银行存款/取款基础资料增加"));
        QCOMPARE(transfer->dateBox()->fieldLink()->field()->asString(), QStringLiteral("2024-05-06"));
        // The two seeded staff.
        QCOMPARE(transfer->handlerBox()->count(), 2);
        // Tab goes through the fields in the order they are shown.
        QCOMPARE(nextTabStop(transfer->dateBox()), edit->RzDBEdit_ID);
        QCOMPARE(nextTabStop(edit->RzDBEdit_ID), transfer->amountBox());
        QCOMPARE(nextTabStop(transfer->handlerBox()), transfer->fromBox());
        QCOMPARE(nextTabStop(transfer->toBox()), edit->btnPrior);
        // A staff code typed as the person in charge becomes the name.
        typeInto(transfer->handlerBox()->lineEdit(), QStringLiteral("002"));
        fill(edit, {QStringLiteral("RzDBEdit_ID=ZZ0012"), QStringLiteral("edtJE=1234.5"), QStringLiteral("edtBZ=存入备用金"),
                    QStringLiteral("cbZCZHID=现金"), QStringLiteral("cbZRZHID=工商银行")});
        edit->btnOk_New->click();
        QVERIFY(!edit->isVisible());
    });
    QCOMPARE(texts(), QStringList());
    // The highest ID is taken as the new transfer, which assumes new IDs increase.
    const qint64 id = m_fixture->scalar(QStringLiteral("select max(ID) from YHCKQK")).toLongLong();
    // Account 1 (cash) is paid from and account 2 is paid into.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select RQ || '|' || JSR || '|' || ZCZHID || '|' || ZRZHID || '|' || PH"
                                              " || '|' || JE || '|' || BZ from YHCKQK where ID = %1")
                                   .arg(id))
                 .toString(),
             QStringLiteral("2024-05-06|李强|1|2|ZZ0012|1234.5|存入备用金"));
    ClientDataSet &list = *window->ListDataSet;
    QCOMPARE(list.fieldByName(QStringLiteral("aZCZHMC"))->asString(), QStringLiteral("现金"));
    QCOMPARE(list.fieldByName(QStringLiteral("aZRZHMC"))->asString(), QStringLiteral("工商银行"));
    // With this the only transfer, the footer sum equals its amount, grouped with two decimals.
    QCOMPARE(window->grid()->footerText(QStringLiteral("JE")), QStringLiteral("1,234.50"));

    // The view the reports open shows the stored row.
    {
        // Built directly by ID, as the reports do; showing it triggers formShow, which reads the
        // row.
        TfrmYhckqkCk view(id);
        view.show();
        QCOMPARE(view.windowTitle(), QStringLiteral("银行存款/取款"));
        const QStringList shown = {view.valueLabel(QStringLiteral("RQ"))->text(), view.valueLabel(QStringLiteral("JSR"))->text(),
                                   view.valueLabel(QStringLiteral("aZCZHMC"))->text(),
                                   view.valueLabel(QStringLiteral("aZRZHMC"))->text(),
                                   view.valueLabel(QStringLiteral("PH"))->text(), view.valueLabel(QStringLiteral("JE"))->text(),
                                   view.valueLabel(QStringLiteral("BZ"))->text()};
        QCOMPARE(shown, (QStringList{"2024-05-06", "李强", "现金", "工商银行", "ZZ0012", "1,234.50", "存入备用金"}));
        // Esc closes the view.
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(!view.isVisible());
    }

    // A transfer is deleted like a catalogue row.
    QVERIFY(list.locate(QStringLiteral("ID"), id));
    m_fixture->messages.answer(MessageButton::Yes);
    window->aDel->trigger();
    QCOMPARE(texts(), QStringList{kConfirmDelete});
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from YHCKQK where ID = %1").arg(id)).toInt(), 0);
    window->close();
}

void AccountsWindowsTest::transferBetweenOneAccountRefused()
{
    TfrmComJbzl *window = openList(QStringLiteral("TfrmArapYhck"));
    const int before = m_fixture->scalar(QStringLiteral("select count(*) from YHCKQK")).toInt();
    inEditWindow(window, window->aNew, [&](TfrmComEdit *edit) {
        auto *transfer = qobject_cast<TfrmYhckqkEdit *>(edit);
        // The same account is chosen for both sides.
        fill(edit, {QStringLiteral("edtJE=300"), QStringLiteral("cbZCZHID=建设银行"), QStringLiteral("cbZRZHID=建设银行")});
        edit->btnOk_New->click();
        QCOMPARE(texts(), QStringList{QStringLiteral("'转出帐户'与'转入帐户'不能相同, 请重新录入!")});
        QCOMPARE(m_fixture->messages.last().title, QStringLiteral("录入错误"));
        QVERIFY(edit->isVisible());
        // Focus goes back to the account paid from.
        QCOMPARE(edit->focusWidget(), transfer->fromBox());
        // Another account paid into, and the transfer is saved.
        m_fixture->messages.clear();
        // Changing only the account paid into to cash makes the transfer valid.
        fill(edit, {QStringLiteral("cbZRZHID=现金")});
        edit->btnOk_New->click();
        QCOMPARE(texts(), QStringList());
        QVERIFY(!edit->isVisible());
    });
    // Exactly one row was added, the second save; this row is not removed afterwards.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from YHCKQK")).toInt(), before + 1);
    window->close();
}

// The test slots run in their declared order; the transfer tests expect earlier tests to have
// removed their rows.
QTEST_MAIN(AccountsWindowsTest)
#include "tst_accounts_windows.moc"
