/*
 * Drives the client data layer's dialogs and helpers against a test server. Modal dialogs are
 * answered by a ModalDriver, message boxes are captured by ScriptedMessages, and beeps are counted
 * by FakeDesktop. One TestServer serves the whole run. Each test gets a fresh TestClient whose
 * data sets have the refusal hooks installed and whose CK table holds warehouse 1, so adding
 * another warehouse 1 is refused on apply. The reconcile tests queue the dialog's answer before
 * calling applyUpdates, because the dialog opens inside that call.
 */
#include "ClientDataFixture.h"

#include "client/data/ui/DataUiFunctions.h"
#include "client/data/ui/ReconcileDialog.h"
#include "platform/testing/FakeDesktop.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/ScriptedMessages.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTableWidget>

using namespace lm;
using namespace lm::client;
using namespace lm::client::testing;
using lm::testing::FakeDesktop;
using lm::testing::ModalDriver;
using lm::testing::ScriptedMessages;

namespace {

// Finds a button by object name and clicks it; when the dialog lacks it, QVERIFY2 fails with the
// name as message and returns before the click.
void click(QWidget *dialog, const char *button)
{
    auto *target = dialog->findChild<QAbstractButton *>(QString::fromLatin1(button));
    QVERIFY2(target, button);
    target->click();
}

} // namespace

class DataUiTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void reconcileDialogCancelUndoesTheRow();
    void reconcileDialogCorrectTakesEditedValues();
    void reconcileDialogAbortKeepsTheRow();
    void refusedRowsOfOtherDataSetsAreReported();
    void applyErrorsShownOnRequest();

    void checkDataReferenced();
    void billNoToId();
    void numericKeyFilter_data();
    void numericKeyFilter();
    void codeListDropDowns_data();
    void codeListDropDowns();
    void showModalForm();
    void findGridColumn_data();
    void findGridColumn();
    void drawCellText_data();
    void drawCellText();

private:
    // Adds a warehouse whose ID the server already holds; the apply refuses it.
    void addClashingWarehouse(ClientDataSet &warehouses);

    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
};

void DataUiTest::initTestCase()
{
    // One server for all tests, created before the first init.
    m_server = std::make_unique<TestServer>();
}

void DataUiTest::init()
{
    // A new client per test, so pending changes and installed hooks never leak; cleanup destroys
    // it before the next init.
    m_client = std::make_unique<TestClient>(*m_server, m_server->newAccountSet());
    // The reconcile dialog and the refusal message that the tests below expect are reached through
    // these hooks.
    installRefusalHandling(m_client->data);
    // This existing warehouse 1 is what addClashingWarehouse collides with.
    m_client->exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, '主仓库')"));
}

void DataUiTest::cleanup()
{
    m_client.reset();
}

void DataUiTest::addClashingWarehouse(ClientDataSet &warehouses)
{
    // Opening loads the server's warehouse 1, so after the post the set holds two rows with ID 1,
    // the new one pending.
    warehouses.open();
    warehouses.append();
    warehouses.fieldByName(QStringLiteral("ID"))->setAsInteger(1);
    warehouses.fieldByName(QStringLiteral("MC"))->setAsString(QStringLiteral("新仓库"));
    warehouses.post();
}

void DataUiTest::reconcileDialogCancelUndoesTheRow()
{
    ClientDataSet &warehouses = m_client->data.dataSet(QStringLiteral("Ck"));
    addClashingWarehouse(warehouses);
    QString shownMessage;
    ModalDriver driver;
    // Runs when the dialog named ReconcileErrorForm opens inside applyUpdates; it reads the shown
    // error, then picks rbCancel before OK.
    driver.next(QStringLiteral("ReconcileErrorForm"), [&](QWidget *dialog) {
        shownMessage = dialog->findChild<QLabel *>(QStringLiteral("ErrorMessage"))->text();
        click(dialog, "rbCancel");
        click(dialog, "OKBtn");
    });
    // 1 is the number of refused rows in this apply.
    QCOMPARE(warehouses.applyUpdates(0), 1);
    QVERIFY2(driver.finished() && driver.failures().isEmpty(), qPrintable(driver.failures().join(u'\n')));
    QCOMPARE(shownMessage, warehouses.lastApplyErrors().first().message);
    // Cancel undoes the pending insert: no changes remain and only the server's warehouse 1 is
    // left in the set.
    QCOMPARE(warehouses.changeCount(), 0);
    QCOMPARE(warehouses.recordCount(), 1);
}

void DataUiTest::reconcileDialogCorrectTakesEditedValues()
{
    ClientDataSet &warehouses = m_client->data.dataSet(QStringLiteral("Ck"));
    addClashingWarehouse(warehouses);
    ModalDriver driver;
    driver.next(QStringLiteral("ReconcileErrorForm"), [&](QWidget *dialog) {
        auto *values = dialog->findChild<QTableWidget *>(QStringLiteral("UpdateData"));
        // Row 0 of the table is the ID column; column 2 shows the server's 1, and typing 2 into
        // the written column must switch the choice to rbCorrect.
        QCOMPARE(values->item(0, 0)->text(), QStringLiteral("ID"));
        QCOMPARE(values->item(0, 2)->text(), QStringLiteral("1"));      // the server's row
        values->item(0, 1)->setText(QStringLiteral("2"));
        QVERIFY(dialog->findChild<QAbstractButton *>(QStringLiteral("rbCorrect"))->isChecked());
        click(dialog, "OKBtn");
    });
    QCOMPARE(warehouses.applyUpdates(0), 1);
    QVERIFY2(driver.finished() && driver.failures().isEmpty(), qPrintable(driver.failures().join(u'\n')));
    // The corrected row stays pending with ID 2, so the second apply has no refusals and the
    // server gets the new name under ID 2.
    QCOMPARE(warehouses.changeCount(), 1);
    QVERIFY(warehouses.locate(QStringLiteral("ID"), 2));
    QCOMPARE(warehouses.applyUpdates(0), 0);
    QCOMPARE(m_client->value(QStringLiteral("select MC from CK where ID = 2")).toString(), QStringLiteral("新仓库"));
}

void DataUiTest::reconcileDialogAbortKeepsTheRow()
{
    ClientDataSet &warehouses = m_client->data.dataSet(QStringLiteral("Ck"));
    addClashingWarehouse(warehouses);
    ModalDriver driver;
    // CancelBtn rejects the dialog, which leaves the action at Abort.
    driver.next(QStringLiteral("ReconcileErrorForm"), [&](QWidget *dialog) { click(dialog, "CancelBtn"); });
    QCOMPARE(warehouses.applyUpdates(0), 1);
    QVERIFY2(driver.finished() && driver.failures().isEmpty(), qPrintable(driver.failures().join(u'\n')));
    // Abort keeps the insert pending and leaves the server's warehouse 1 unchanged.
    QCOMPARE(warehouses.changeCount(), 1);
    QCOMPARE(m_client->value(QStringLiteral("select MC from CK where ID = 1")).toString(), QStringLiteral("主仓库"));
}

void DataUiTest::refusedRowsOfOtherDataSetsAreReported()
{
    // Server accounts 1 and 2 make both rows appended below clash.
    m_client->exec(QStringLiteral("insert into ZH (ID, MC) values (1, '现金'), (2, '银行')"));
    ScriptedMessages messages;
    // Zh is not among the sets given a dialog, so its hook shows a refusal message instead.
    ClientDataSet &accounts = m_client->data.dataSet(QStringLiteral("Zh"));
    accounts.open();
    for (int id : {1, 2}) {
        accounts.append();
        accounts.fieldByName(QStringLiteral("ID"))->setAsInteger(id);
        accounts.fieldByName(QStringLiteral("MC"))->setAsString(QStringLiteral("重复"));
        accounts.post();
    }
    // Both rows are refused, but only one message appears for the save, and it must quote the
    // server's text.
    QCOMPARE(accounts.applyUpdates(-1), 2);
    QCOMPARE(messages.shown().size(), 1);
    const QString serverMessage = accounts.lastApplyErrors().first().message;
    QVERIFY(!serverMessage.isEmpty());
    QCOMPARE(messages.last().text, refusedRowMessage(serverMessage));
    QVERIFY(messages.last().text.contains(serverMessage));
    QCOMPARE(accounts.changeCount(), 2);

    // The user corrects the rows and saves again.
    for (int id : {1, 2}) {
        // lastApplyErrors keeps the refused rows in order, so entry id - 1 is the row appended
        // with that ID, and its bookmark returns to it for editing.
        accounts.gotoBookmark(accounts.lastApplyErrors().at(id - 1).record);
        accounts.edit();
        accounts.fieldByName(QStringLiteral("ID"))->setAsInteger(id + 10);
        accounts.post();
    }
    // IDs 11 and 12 are free, so the save goes through without a new message and the server ends
    // with four accounts.
    QCOMPARE(accounts.applyUpdates(0), 0);
    QCOMPARE(messages.shown().size(), 1);
    QCOMPARE(m_client->value(QStringLiteral("select count(*) from ZH")).toInt(), 4);
}

void DataUiTest::applyErrorsShownOnRequest()
{
    ScriptedMessages messages;
    ClientDataSet &warehouses = m_client->data.dataSet(QStringLiteral("Ck"));
    // With no hook the refusal is silent; the errors stay readable through lastApplyErrors.
    warehouses.events().onReconcileError = nullptr;  // a window that took the hooks over
    addClashingWarehouse(warehouses);
    QCOMPARE(warehouses.applyUpdates(0), 1);
    QVERIFY(messages.shown().isEmpty());
    // Shows the first error on request and returns true.
    QVERIFY(showApplyErrors(warehouses));
    QCOMPARE(messages.last().text, refusedRowMessage(warehouses.lastApplyErrors().first().message));
    // After cancelUpdates nothing is pending, so the next apply leaves no errors and
    // showApplyErrors returns false without a box.
    warehouses.cancelUpdates();
    QCOMPARE(warehouses.applyUpdates(0), 0);
    QVERIFY(!showApplyErrors(warehouses));
    QCOMPARE(messages.shown().size(), 1);
}

void DataUiTest::checkDataReferenced()
{
    // An LLZB row pointing at warehouse 1 through CKID is the reference that CheckDataReferenced
    // must find.
    m_client->exec(QStringLiteral("insert into LLZB (ID, CKID) values (1, 1)"));
    ScriptedMessages messages;
    QVERIFY(CheckDataReferenced(m_client->data, QStringLiteral("CK"), QStringLiteral("1")));
    QCOMPARE(messages.last().title, QStringLiteral("资料删除失败"));
    QCOMPARE(messages.last().text, QStringLiteral("仓库可能被单据引用,不能删除！"));
    QCOMPARE(messages.last().icon, widgets::MessageIcon::Warning);
    // Warehouse 2 is not referenced: the result is false and no second box appears.
    QVERIFY(!CheckDataReferenced(m_client->data, QStringLiteral("CK"), QStringLiteral("2")));
    QCOMPARE(messages.shown().size(), 1);
}

void DataUiTest::billNoToId()
{
    ScriptedMessages messages;
    // Only an empty number shows the box and gives 0.
    QCOMPARE(BillNoToId(QString()), 0);
    QCOMPARE(messages.last().text, QStringLiteral("单号格式错误！"));
    // The letter prefix is dropped: CS2008080001 gives 2008080001.
    QCOMPARE(BillNoToId(QStringLiteral("CS2008080001")), 2008080001);
    // A malformed number raises instead of showing a box, so the message count stays at 1.
    QVERIFY(!errorOf([] { BillNoToId(QStringLiteral("ABC")); }).isEmpty());
    QCOMPARE(messages.shown().size(), 1);
}

void DataUiTest::numericKeyFilter_data()
{
    QTest::addColumn<QChar>("key");
    QTest::addColumn<bool>("passes");
    QTest::newRow("digit") << QChar(u'7') << true;
    QTest::newRow("zero") << QChar(u'0') << true;
    QTest::newRow("point") << QChar(u'.') << true;
    QTest::newRow("minus") << QChar(u'-') << true;
    QTest::newRow("backspace") << QChar(u'\b') << true;
    QTest::newRow("letter") << QChar(u'a') << false;
    QTest::newRow("comma") << QChar(u',') << false;
    QTest::newRow("plus") << QChar(u'+') << false;
    QTest::newRow("Chinese") << QChar(0x4E00) << false;
}

void DataUiTest::numericKeyFilter()
{
    QFETCH(QChar, key);
    QFETCH(bool, passes);
    FakeDesktop desktop;
    QChar typed = key;
    NumericKeyFilter(typed);
    // A refused key becomes the null character with one beep; an accepted key is left unchanged
    // with no beep.
    QCOMPARE(typed, passes ? key : QChar());
    QCOMPARE(desktop.beeps(), passes ? 0 : 1);
}

void DataUiTest::codeListDropDowns_data()
{
    QTest::addColumn<QString>("controlName");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    const QStringList units = {QStringLiteral("个"), QStringLiteral("箱")};
    const QStringList nations = {QStringLiteral("汉族"), QStringLiteral("回族")};
    // DW is refilled even when it already holds two entries, so "a" and "b" are replaced.
    QTest::newRow("units always reload") << "DW" << QStringList{QStringLiteral("a"), QStringLiteral("b")} << units;
    QTest::newRow("empty list loads") << "MZ" << QStringList{} << nations;
    // One entry still counts as not loaded; two entries are kept as they are.
    QTest::newRow("single entry reloads") << "MZ" << QStringList{QStringLiteral("x")} << nations;
    QTest::newRow("two entries stay") << "MZ" << QStringList{QStringLiteral("x"), QStringLiteral("y")}
                                      << QStringList{QStringLiteral("x"), QStringLiteral("y")};
    // BZ maps to no list, so the empty combo stays empty.
    QTest::newRow("unknown control") << "BZ" << QStringList{} << QStringList{};
}

void DataUiTest::codeListDropDowns()
{
    QFETCH(QString, controlName);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    // The lists are rebuilt on every run: rows 11 and 12 carry ParentCode 10, the ItemType of
    // 计量单位, and rows 21 and 22 carry 20, the ItemType of 民族; the expected lists are exactly those
    // child names.
    m_client->exec(QStringLiteral("delete from Pub_Project"));
    m_client->exec(QStringLiteral(
        "insert into Pub_Project (ItemType, TypeName, ParentCode) values "
        "(10, '计量单位', 0), (11, '个', 10), (12, '箱', 10), (20, '民族', 0), (21, '汉族', 20), (22, '回族', 20)"));
    QComboBox combo;
    // LoadCodeListFor chooses the list from the object name, so the name must be set before the
    // call.
    combo.setObjectName(controlName);
    combo.addItems(before);
    LoadCodeListFor(&combo, m_client->data.Tmp());
    QStringList items;
    for (int i = 0; i < combo.count(); ++i)
        items << combo.itemText(i);
    QCOMPARE(items, after);
}

void DataUiTest::showModalForm()
{
    auto &registry = widgets::WindowRegistry::instance();
    // The factory builds a plain QDialog with the object name the driver waits for; it is removed
    // at the end so the registry singleton keeps nothing from this test.
    registry.add(QStringLiteral("TfrmAccepting"), [](QWidget *parent) {
        auto *dialog = new QDialog(parent);
        dialog->setObjectName(QStringLiteral("frmAccepting"));
        return dialog;
    });
    ModalDriver driver;
    // Two queued answers, one for each ShowModalForm call: accept gives true, then reject gives
    // false.
    driver.next(QStringLiteral("frmAccepting"), [](QWidget *dialog) { static_cast<QDialog *>(dialog)->accept(); });
    driver.next(QStringLiteral("frmAccepting"), [](QWidget *dialog) { static_cast<QDialog *>(dialog)->reject(); });
    QVERIFY(ShowModalForm(QStringLiteral("TfrmAccepting")));
    QVERIFY(!ShowModalForm(QStringLiteral("TfrmAccepting")));
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    // An unregistered class name must raise, which errorOf turns into non-empty error text.
    QVERIFY(!errorOf([] { ShowModalForm(QStringLiteral("TfrmMissing")); }).isEmpty());
    registry.remove(QStringLiteral("TfrmAccepting"));
}

void DataUiTest::findGridColumn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("column");
    // The indexes are positions among the grid's shown columns of CK ordered by XH.
    QTest::newRow("same case") << "MC" << 2;
    QTest::newRow("other case") << "xh" << 1;
    // The name is not trimmed before comparing, so a leading blank finds nothing.
    QTest::newRow("blanks are compared") << " MC" << -1;
    QTest::newRow("blank name") << "  " << -1;
    // WZ exists but is hidden before the grid is attached, so the grid has no column for it.
    QTest::newRow("not shown") << "WZ" << -1;
}

void DataUiTest::findGridColumn()
{
    QFETCH(QString, name);
    QFETCH(int, column);

    ClientDataSet &warehouses = m_client->data.dataSet(QStringLiteral("Ck"));
    warehouses.setCommandText(QStringLiteral("select * from CK order by XH"));
    warehouses.open();
    warehouses.fieldByName(QStringLiteral("WZ"))->setVisible(false);
    widgets::DbGrid grid;
    grid.setDataSource(&m_client->data.dataSource(QStringLiteral("Ck")));
    QCOMPARE(FindGridColumn(grid, name), column);
}

void DataUiTest::drawCellText_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("left");   // expected first inked column, -1 for none
    QTest::addColumn<int>("right");  // expected last inked column

    // The cell spans x 10 to 109. Left text starts 2 pixels in, at 12. Right text ends at the
    // exclusive edge 109 + 1 - 2 = 108, so its last ink is near 107. A value of -2 for centre asks
    // for equal margins instead of a fixed column.
    QTest::newRow("left") << 0 << 12 << -1;
    QTest::newRow("right") << 1 << -1 << 107;
    QTest::newRow("centre") << 2 << -2 << -2;
    QTest::newRow("unknown alignment draws nothing") << 3 << -1 << -1;
}

void DataUiTest::drawCellText()
{
    QFETCH(int, alignment);
    QFETCH(int, left);
    QFETCH(int, right);

    QImage image(140, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QRect cell(10, 5, 100, 30);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    DrawCellText(painter, alignment, cell, QStringLiteral("IIII"));
    painter.end();

    // Columns are scanned left to right, so first is the leftmost dark column and last is the
    // rightmost.
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
    if (alignment == 3) {
        QCOMPARE(first, -1);
        return;
    }
    // The clip must keep every inked pixel inside the cell.
    QVERIFY(first >= cell.left() && last <= cell.right());
    if (left >= 0)
        QVERIFY2(qAbs(first - left) <= 2, qPrintable(QString::number(first)));
    if (right >= 0)
        QVERIFY2(qAbs(last - right) <= 2, qPrintable(QString::number(last)));
    if (left == -2)
        QVERIFY2(qAbs((first - cell.left()) - (cell.right() - last)) <= 3, qPrintable(QStringLiteral("%1 %2").arg(first).arg(last)));
}

// Creates a QApplication, which the widgets need.
QTEST_MAIN(DataUiTest)
#include "tst_data_ui.moc"
