/*
 * Drives the item picker and the item edit window against a ShellFixture database and checks what
 * they list, write and refuse. initTestCase logs in once, registers the base-data windows and
 * seeds categories, five items, two warehouses, stock movements and the unit code lists. Each test
 * then opens its own picker, and an edit window over it, through openPicker and openEdit, and
 * closes them with reject or a cancel button. Modal windows that the code opens are answered by a
 * ModalDriver, whose failures list must be empty afterwards. init and cleanup keep the messages
 * and the HP table separate from one test to the next.
 */
#include "ShellFixture.h"

#include "client/basedata/framework/BaseDataWindows.h"
#include "client/basedata/framework/TSearchModalFrm.h"
#include "client/basedata/framework/TreeCatalogues.h"
#include "client/basedata/framework/TstDBTree.h"
#include "client/basedata/items/TfrmItemEdit.h"
#include "client/basedata/items/TfrmSelectItem.h"
#include "client/data/AppContext.h"
#include "client/data/SqlText.h"
#include "client/data/TData.h"
#include "platform/core/Pinyin.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace lm;
using namespace lm::client;
using lm::testing::typeInto;
using widgets::MessageButton;

namespace {

// These are the in-use item codes in code order. D400 has ZT 0 and is left out, so this is what an
// unfiltered picker lists.
const QString kAll = QStringLiteral("A100 A110 B200 C300");

// The codes the picker lists, in order, separated by blanks.
QString listed(const TfrmSelectItem &picker)
{
    // The walk moves the picker's current row. This is why callers that then act on a row call
    // first() or locate() after it.
    ClientDataSet &items = *picker.PickerDataSet;
    QStringList codes;
    for (items.first(); !items.eof(); items.next())
        codes << items.fieldByName(QStringLiteral("BH"))->asString();
    return codes.join(QLatin1Char(' '));
}

// The document lines a picker writes into: just the item code.
std::unique_ptr<ClientDataSet> documentLines()
{
    // The dataset has one string field, aBH, of size 20. createDataSet opens it empty, so each
    // test starts with zero lines and appends as it needs.
    auto lines = std::make_unique<ClientDataSet>();
    lines->addField({.name = QStringLiteral("aBH"), .type = FieldType::String, .size = 20});
    lines->createDataSet();
    return lines;
}

// This is the same walk as listed, but over aBH. It returns a list, so that QCOMPARE shows each
// line on a mismatch.
QStringList codesOf(ClientDataSet &lines)
{
    QStringList codes;
    for (lines.first(); !lines.eof(); lines.next())
        codes << lines.fieldByName(QStringLiteral("aBH"))->asString();
    return codes;
}

// Returns the combo box entries in order, so a unit drop-down can be compared as a whole.
QStringList comboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

} // namespace

// Each private slot is a Qt Test case. A slot ending in _data feeds rows to the slot of the same
// name through QFETCH.
class ItemWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // The fixture records messages across tests. Clearing them here lets each test compare texts()
    // with only what it produced itself.
    void init() { m_fixture->messages.clear(); }
    // The seeded items have IDs 1 to 5. Deleting the rows above them drops whatever a test saved,
    // such as E500 or E600, so the same code can be saved again by the next data row.
    void cleanup() { m_fixture->exec(QStringLiteral("delete from HP where ID > 5")); }

    void pickerLists_data();
    void pickerLists();
    void showAllClearsTheConditions();
    void documentChoosesAnItem();
    void addToBillAppendsLines();
    void stockPerWarehouse();
    void editCommandsFollowTheGroup();
    void newItemFromThePicker();
    void editWindowFollowsTheUser();
    void saveRefusals_data();
    void saveRefusals();
    void newUnitThroughTheCodeLists();
    void stockSummedAfterSave_data();
    void stockSummedAfterSave();
    void destroyedWithoutClosing();

private:
    // The picker shown and active, over the items as it lists them at first.
    std::unique_ptr<TfrmSelectItem> openPicker();
    // A new item's edit window over the picker's list, shown and active.
    std::unique_ptr<TfrmItemEdit> openEdit(TfrmSelectItem &picker, const QString &mode);
    // Finds a named child widget, by default a DbEdit. The result is null when no child of that
    // name and type exists.
    template<typename T = widgets::DbEdit>
    static T *box(const QWidget &window, const char *name)
    {
        return window.findChild<T *>(QString::fromLatin1(name));
    }
    // Returns the texts of the messages shown since init cleared them.
    QStringList texts() const { return m_fixture->messages.texts(); }

    // Created in initTestCase and reset in cleanupTestCase. Every test shares it, so the seeded
    // rows and the login hold for all of them.
    std::unique_ptr<ShellFixture> m_fixture;
};

void ItemWindowsTest::initTestCase()
{
    // The fixture must exist and be logged in before any data is touched. The windows are
    // registered once for the whole run.
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    registerBaseDataWindows(widgets::WindowRegistry::instance());
    // Categories: 原料 > 钢材 > 螺纹钢, and 成品.
    for (const char *row : {"1, '原料', 0", "2, '钢材', 1", "3, '螺纹钢', 2", "4, '成品', 0"})
        m_fixture->exec(QStringLiteral("insert into Pub_ItemType (ItemType, TypeName, ParentCode, ZT) values (%1, 0)")
                            .arg(QString::fromUtf8(row)));
    // D400 is no longer in use.
    for (const char *row : {"1, 'A100', 1, '螺丝', 'LS', 1, 1, 0, 8", "2, 'A110', 2, '螺母', 'LM', 1, 1, 0, 0",
                            "3, 'B200', 3, '钢板', 'GB', 1, 1, 0, 0", "4, 'C300', 4, '货柜', 'HG', 1, 0, 1, 0",
                            "5, 'D400', 1, '旧螺丝', 'JLS', 0, 1, 0, 0"})
        m_fixture->exec(QStringLiteral("insert into HP (ID, BH, HPLBID, PM, S1, ZT, IsMaterial, IsProduct, JQJ, DW, ITMP, "
                                       "QCJE) values (%1, '个', 0, 100)")
                            .arg(QString::fromUtf8(row)));
    // Two warehouses, with IDs 1 and 2. The stock rows below and stockPerWarehouse refer to them
    // by ID.
    m_fixture->exec(QStringLiteral("insert into CK (ID, XH, MC, F1) values (1, 1, '主仓库', 1)"));
    m_fixture->exec(QStringLiteral("insert into CK (ID, XH, MC, F1) values (2, 2, '分仓库', 1)"));
    // A100: 10 in and 3 out of 主仓库, 5 into 分仓库, and a row dated after today.
    for (const char *row : {"'2024-01-01', 1, 1, 10, 1", "'2024-01-02', -1, 1, 3, 1", "'2024-01-03', 1, 1, 5, 2",
                            "'2999-01-01', 1, 1, 100, 1"})
        m_fixture->exec(QStringLiteral("insert into Inv_ItemList (RQ, Flag, HPID, SL, CKID) values (%1)").arg(QString::fromUtf8(row)));
    // A110 opened with 4 (cost 100) and holds 6.
    m_fixture->exec(QStringLiteral("insert into HPKC (CKID, HPID, QCS, JCS) values (1, 2, 4, 6)"));
    // The units of measure under the code lists' group, in place of the lists a new account set
    // comes with.
    m_fixture->exec(QStringLiteral("delete from Pub_Project"));
    // 计量单位, key 2, sits under 基本资料 and holds 个 and 件. The unit drop-down lists these, and
    // newUnitThroughTheCodeLists adds 箱 under the same node.
    for (const char *row : {"1, '基本资料', 0", "2, '计量单位', 1", "3, '个', 2", "4, '件', 2"})
        m_fixture->exec(QStringLiteral("insert into Pub_Project (ItemType, TypeName, ParentCode, ZT) values (%1, 0)")
                            .arg(QString::fromUtf8(row)));
}

void ItemWindowsTest::cleanupTestCase()
{
    // Resetting the fixture ends the session that all the tests shared.
    m_fixture.reset();
}

std::unique_ptr<TfrmSelectItem> ItemWindowsTest::openPicker()
{
    auto picker = std::make_unique<TfrmSelectItem>();
    picker->show();
    // If activation never comes, only a warning is printed and the test goes on. Later
    // focus-driven checks may then fail in its place.
    picker->activateWindow();
    // Activation comes with the window system's events, a moment after the window shows.
    if (!QTest::qWaitFor([&] { return picker->isActiveWindow(); }))
        qWarning("the picker did not become active");
    // The caller owns the window, and it is destroyed when the pointer goes out of scope.
    return picker;
}

// EditMode is set before the window shows. The tests use "A" for a new item and "M" for the
// picker's current row, whose titles are 基础资料增加 and 基础资料修改.
std::unique_ptr<TfrmItemEdit> ItemWindowsTest::openEdit(TfrmSelectItem &picker, const QString &mode)
{
    auto edit = std::make_unique<TfrmItemEdit>(&picker);
    edit->EditMode = mode;
    edit->show();
    edit->activateWindow();
    if (!QTest::qWaitFor([&] { return edit->isActiveWindow(); }))
        qWarning("the edit window did not become active");
    return edit;
}

// How the list is asked for, and the codes listed (in use only, by code).
void ItemWindowsTest::pickerLists_data()
{
    QTest::addColumn<QString>("how");      // shown, typed (code box), find (name box), tree (node key)
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("materials");
    QTest::addColumn<bool>("products");
    QTest::addColumn<QString>("codes");
    // Each row gives how the list is asked for, the text, the materials box, the products box and
    // the expected codes.
    QTest::newRow("shown") << "shown" << "" << false << false << kAll;
    QTest::newRow("code prefix") << "typed" << "A1" << false << false << "A100 A110";
    QTest::newRow("mnemonic in any case") << "typed" << "lm" << false << false << "A110";
    // The quote is matched as part of the text. Nothing is listed, and pickerLists also checks
    // that no message appears.
    QTest::newRow("typed quote") << "typed" << "x' or '1'='1" << false << false << "";
    QTest::newRow("typed wildcards") << "typed" << "%_" << false << false << kAll;
    QTest::newRow("name part") << "find" << "螺" << false << false << "A100 A110";
    QTest::newRow("name quote") << "find" << "x' or '1'='1" << false << false << "";
    QTest::newRow("name wildcards") << "find" << "%_" << false << false << kAll;
    // Materials alone lists the IsMaterial items. C300 is the only in-use item without that flag.
    QTest::newRow("materials") << "find" << "" << true << false << "A100 A110 B200";
    QTest::newRow("products") << "find" << "" << false << true << "C300";
    // Category 1 lists the items of 原料 and of its child 钢材, which are A100 and A110. B200, in the
    // grandchild 螺纹钢, is not listed. Category 2 likewise reaches one level down, to 螺纹钢.
    QTest::newRow("category and its children") << "tree" << "1" << false << false << "A100 A110";
    QTest::newRow("middle category") << "tree" << "2" << false << false << "A110 B200";
    // None of category 1's items is a product, so the list is empty and OK must be disabled.
    QTest::newRow("category of products") << "tree" << "1" << false << true << "";
    // An empty key selects the root node, which lists every in-use item.
    QTest::newRow("root") << "tree" << "" << false << false << kAll;
}

void ItemWindowsTest::pickerLists()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(bool, materials);
    QFETCH(bool, products);
    QFETCH(QString, codes);
    auto picker = openPicker();
    QCOMPARE(picker->windowTitle(), QStringLiteral("选择货品"));
    // The tree opens fully expanded.
    for (const char *category : {"1", "2"})
        QVERIFY(picker->tree()->findNode(QLatin1String(category))->isExpanded());
    // The kind boxes are set before the list is asked for, so their filter applies to the query
    // that each mode triggers.
    picker->materialBox()->setChecked(materials);
    picker->productBox()->setChecked(products);
    if (how == QLatin1String("typed")) {
        typeInto(picker->codeFilter(), text);
    } else if (how == QLatin1String("find")) {
        typeInto(picker->nameFilter(), text);
        picker->btnFind->click();
    } else if (how == QLatin1String("tree")) {
        TstDBTree *tree = picker->tree();
        // An empty text selects the root node. Otherwise findNode looks up the category by its
        // key.
        tree->setCurrentItem(text.isEmpty() ? tree->rootNode() : tree->findNode(text));
        // The click signal is emitted directly, carrying the same key that setCurrentItem just
        // selected.
        emit tree->nodeClicked(text);
    }
    QCOMPARE(listed(*picker), codes);
    // OK is enabled exactly when at least one item is listed.
    QCOMPARE(picker->btnOk->isEnabled(), !codes.isEmpty());
    QCOMPARE(texts(), QStringList());
    picker->reject();
}

void ItemWindowsTest::showAllClearsTheConditions()
{
    auto picker = openPicker();
    picker->materialBox()->setChecked(true);
    typeInto(picker->nameFilter(), QStringLiteral("螺母"));
    picker->btnFind->click();
    QCOMPARE(listed(*picker), QStringLiteral("A110"));
    // Ticking 显示全部货品 empties the name filter, unticks the kind boxes and lists kAll again. The
    // later step checks the link the other way round.
    picker->showAllBox()->setChecked(true);
    QCOMPARE(listed(*picker), kAll);
    QVERIFY(picker->nameFilter()->text().isEmpty());
    QVERIFY(!picker->materialBox()->isChecked());
    // Ticking a kind again leaves "显示全部货品".
    picker->productBox()->setChecked(true);
    QVERIFY(!picker->showAllBox()->isChecked());
    picker->reject();
}

// A document line's code button, through the picker the document form is given: the picker
// opens on the document's choices, and the item chosen is written into the current line,
// which the document then posts.
void ItemWindowsTest::documentChoosesAnItem()
{
    // HpHelp is the shared item dataset that the picker uses. Its query and indexes are recorded
    // here, so the test can check afterwards that they come back unchanged.
    ClientDataSet &items = Data().dataSet(QStringLiteral("HpHelp"));
    const QString query = items.commandText();
    auto lines = documentLines();
    lines->append();
    testing::ModalDriver driver;
    // The driver answers the next modal frmSelectItem. The checks inside the lambda run while that
    // window is open.
    driver.next<TfrmSelectItem>(QStringLiteral("frmSelectItem"), [](TfrmSelectItem *picker) {
        QVERIFY(picker->materialBox()->isChecked());
        QVERIFY(!picker->productBox()->isChecked());
        QCOMPARE(picker->codeFilter()->text(), QStringLiteral("A1"));
        QCOMPARE(listed(*picker), QStringLiteral("A100 A110"));
        // A sort by a title click is the picker's own.
        picker->grid()->toggleSort(0);
        picker->grid()->toggleSort(0);
        QCOMPARE(listed(*picker), QStringLiteral("A110 A100"));
        // Under this sort, first() is the A110 row, so OK picks A110.
        picker->PickerDataSet->first();
        picker->btnOk->click();
    });
    installItemPicker();
    // The checks inside the driver show how the arguments land: true and false become materials
    // ticked and products not, and "A1" ends up in the code box.
    QVERIFY(itemPicker()(nullptr, {lines.get(), true, false, QStringLiteral("A1")}));
    QVERIFY(driver.failures().isEmpty());
    // The line is still being inserted. The picker writes the code into it but does not post it.
    QVERIFY(lines->isInserting());
    QCOMPARE(lines->fieldByName(QStringLiteral("aBH"))->asString(), QStringLiteral("A110"));
    // The item dataset is given back as it was.
    QVERIFY(!items.isActive());
    QCOMPARE(items.commandText(), query);
    QVERIFY(items.indexName().isEmpty());
    QVERIFY(items.indexFieldNames().isEmpty());

    // Cancelled: the line keeps what it had.
    driver.next<TfrmSelectItem>(QStringLiteral("frmSelectItem"), [](TfrmSelectItem *picker) { picker->btnCancel->click(); });
    // Cancel makes the call return false, and aBH keeps A110 from the first pick.
    QVERIFY(!itemPicker()(nullptr, {lines.get(), false, false, QString()}));
    QCOMPARE(lines->fieldByName(QStringLiteral("aBH"))->asString(), QStringLiteral("A110"));
}

void ItemWindowsTest::addToBillAppendsLines()
{
    auto lines = documentLines();
    auto picker = openPicker();
    // BH of the picker's current row is copied into aBH of the document line.
    picker->TargetDataSet = lines.get();
    picker->TargetFields = QStringLiteral("aBH");
    picker->SourceFields = QStringLiteral("BH");
    // Twice the same item: two posted lines, from the button and from the grid's menu.
    picker->btnAddToBill->click();
    picker->findChild<QAction *>(QStringLiteral("mnuAddToBill"))->trigger();
    QCOMPARE(codesOf(*lines), (QStringList{"A100", "A100"}));
    QVERIFY(!lines->isEditing());
    // A line the document is inserting is filled instead of a new one.
    lines->append();
    QVERIFY(picker->PickerDataSet->locate(QStringLiteral("BH"), QStringLiteral("B200")));
    picker->btnAddToBill->click();
    QCOMPARE(lines->recordCount(), 3);
    // Every listed item, and the picker stays on its item.
    picker->btnAddAllToBill->click();
    QCOMPARE(codesOf(*lines), (QStringList{"A100", "A100", "B200", "A100", "A110", "B200", "C300"}));
    QCOMPARE(picker->PickerDataSet->fieldByName(QStringLiteral("BH"))->asString(), QStringLiteral("B200"));
    // The picker stays open after adding.
    QVERIFY(picker->isVisible());
    QCOMPARE(texts(), QStringList());
    picker->reject();
}

void ItemWindowsTest::stockPerWarehouse()
{
    auto picker = openPicker();
    // serverDate must equal today's date as yyyy-MM-dd, because the stock below is summed up to
    // that date.
    QCOMPARE(picker->serverDate(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    ClientDataSet &stock = *picker->stockDataSet();
    QStringList rows;
    for (stock.first(); !stock.eof(); stock.next())
        rows << stock.fieldByName(QStringLiteral("mc"))->asString() + u'=' + stock.fieldByName(QStringLiteral("qty"))->asString();
    // The rows are sorted so that the comparison does not depend on warehouse order. The 2999 row
    // of 100 lies after the server date and is left out, and Flag -1 subtracts its 3.
    rows.sort();
    // Up to today: 10 - 3 in 主仓库, 5 in 分仓库.
    QCOMPARE(rows, (QStringList{"主仓库=7", "分仓库=5"}));
    const QAbstractItemModel *titles = picker->stockGrid()->dataSetModel();
    QCOMPARE(titles->headerData(0, Qt::Horizontal).toString(), QStringLiteral("仓库名称"));
    QCOMPARE(titles->headerData(1, Qt::Horizontal).toString(), QStringLiteral("数量"));
    // Another item, another stock; nothing listed, nothing shown.
    QVERIFY(picker->PickerDataSet->locate(QStringLiteral("BH"), QStringLiteral("C300")));
    QVERIFY(stock.isEmpty());
    typeInto(picker->codeFilter(), QStringLiteral("Z"));
    QVERIFY(!stock.isActive());
    picker->reject();
}

void ItemWindowsTest::editCommandsFollowTheGroup()
{
    // The new group 出纳 starts with no function rights.
    m_fixture->exec(QStringLiteral("insert into AppUserGroup (gName, gMemo, bmid) values ('出纳', '', 1)"));
    AppContext &context = appContext();
    // The whole context is copied, so that the logged-in user can be restored for the tests that
    // follow.
    const AppContext saved = context;
    context.UserCode = QStringLiteral("clerk");
    context.GroupName = QStringLiteral("出纳");
    auto picker = openPicker();
    QVERIFY(!picker->btnNew->isEnabled());
    QVERIFY(!picker->btnModify->isEnabled());
    QVERIFY(!picker->btnDel->isEnabled());
    picker->reject();

    // With this right row, new and modify are enabled while delete stays disabled.
    m_fixture->exec(QStringLiteral("insert into Sys_GroupFuncRight values ('LM', '出纳', '0206', 'mnuHp', '', '2024-01-01')"));
    picker = openPicker();
    QVERIFY(picker->btnNew->isEnabled());
    QVERIFY(picker->btnModify->isEnabled());
    QVERIFY(!picker->btnDel->isEnabled());
    picker->reject();
    // Restores the user and group that the rest of the tests run as.
    context = saved;
}

// "增加" in the picker: a new item, saved on the server and shown in the picker's list.
void ItemWindowsTest::newItemFromThePicker()
{
    auto picker = openPicker();
    testing::ModalDriver driver;
    driver.next<TfrmItemEdit>(QStringLiteral("frmItemEdit"), [](TfrmItemEdit *edit) {
        QCOMPARE(edit->windowTitle(), QStringLiteral("基础资料增加"));
        typeInto(edit->RzDBEdit_ID, QStringLiteral("E500"));
        typeInto(box(*edit, "edtPM"), QStringLiteral("扳手"));
        // The category's key brings its name.
        edit->EditDataSet->fieldByName(QStringLiteral("HPLBID"))->setAsInteger(4);
        QCOMPARE(edit->categoryBox()->text(), QStringLiteral("成品"));
        edit->btnOk_New->click();
    });
    picker->btnNew->click();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    // The concatenation checks several columns at once: name 扳手, category 4, then ZT, IsMaterial,
    // IsProduct and HPHSFFID, each 1.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select PM || HPLBID || ZT || IsMaterial || IsProduct || HPHSFFID "
                                              "from HP where BH = 'E500'")).toString(),
             QStringLiteral("扳手41111"));
    // After the save, the picker's current row is the new E500, with its category name joined in
    // aHPLBMC.
    QCOMPARE(picker->PickerDataSet->fieldByName(QStringLiteral("BH"))->asString(), QStringLiteral("E500"));
    QCOMPARE(picker->PickerDataSet->fieldByName(QStringLiteral("aHPLBMC"))->asString(), QStringLiteral("成品"));
    picker->reject();
}

// The window's answers to what the user does: defaults, mnemonic code, prices, category.
void ItemWindowsTest::editWindowFollowsTheUser()
{
    auto picker = openPicker();
    auto edit = openEdit(*picker, QStringLiteral("A"));
    // A new item starts in use, as a material and as a product.
    for (const char *flag : {"chkZT", "chkIsMaterial", "chkIsProduct"})
        QVERIFY2(box<widgets::DbCheckBox>(*edit, flag)->isChecked(), flag);
    // The units come from the 计量单位 code list, 个 and then 件.
    QCOMPARE(comboTexts(edit->unitBox()), (QStringList{"个", "件"}));

    // Leaving the name fills an empty mnemonic code with its initials, never over one typed.
    widgets::DbEdit *name = box(*edit, "edtPM");
    widgets::DbEdit *mnemonic = box(*edit, "edtS1");
    // The fill happens when focus moves from the name box to the mnemonic box. Three characters
    // give three initials.
    name->setFocus();
    typeInto(name, QStringLiteral("扳手钳"));
    mnemonic->setFocus();
    QCOMPARE(mnemonic->text(), PinyinInitials(QStringLiteral("扳手钳")));
    QCOMPARE(mnemonic->text().size(), 3);
    // BSQ1 is typed over the filled initials, so when the name is left a second time the code is
    // no longer empty.
    typeInto(mnemonic, QStringLiteral("BSQ1"));
    name->setFocus();
    typeInto(name, QStringLiteral("扳手"));
    mnemonic->setFocus();
    QCOMPARE(edit->EditDataSet->fieldByName(QStringLiteral("S1"))->asString(), QStringLiteral("BSQ1"));

    // Leaving the purchase price at 12.5 fills the sales price (0), not the retail price (8).
    widgets::DbEdit *retail = box(*edit, "edtJQJ");
    // The retail price is set to 8 first, so the check can show that the purchase price leaves it
    // alone.
    retail->setFocus();
    typeInto(retail, QStringLiteral("8"));
    widgets::DbEdit *purchase = box(*edit, "edtJJ");
    // The sales price JJJ is filled when focus moves from edtJJ to the name box.
    purchase->setFocus();
    typeInto(purchase, QStringLiteral("12.5"));
    name->setFocus();
    QCOMPARE(edit->EditDataSet->fieldByName(QStringLiteral("JJJ"))->asFloat(), 12.5);
    QCOMPARE(edit->EditDataSet->fieldByName(QStringLiteral("JQJ"))->asFloat(), 8.0);

    // The category's find button: the chosen node is the category.
    testing::ModalDriver driver;
    // The category button's search dialog is modal, so the driver answers it.
    driver.next<TSearchModalFrm>(QStringLiteral("SearchModalFrm"), [](TSearchModalFrm *tree) {
        QCOMPARE(tree->windowTitle(), QStringLiteral("选择货品类别"));
        // Node key 2 is 钢材, so HPLBID becomes 2.
        tree->tree()->setCurrentItem(tree->tree()->findNode(QStringLiteral("2")));
        tree->okButton()->click();
    });
    // buttonClicked is emitted directly to open the category search.
    emit edit->categoryBox()->buttonClicked();
    QVERIFY(driver.failures().isEmpty());
    QCOMPARE(edit->EditDataSet->fieldByName(QStringLiteral("HPLBID"))->asInteger(), 2);
    QCOMPARE(edit->categoryBox()->text(), QStringLiteral("钢材"));
    QCOMPARE(texts(), QStringList());
    edit->btnCancel_New->click();
    picker->reject();
}

// A new item as the user fills it, the command that saves it and the refusal, if any.
void ItemWindowsTest::saveRefusals_data()
{
    QTest::addColumn<QString>("command"); // ok (确定), new (新增), next (后一, answering Yes)
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("category");
    QTest::addColumn<QString>("lowest");
    QTest::addColumn<QString>("highest");
    QTest::addColumn<QString>("message"); // empty: saved
    const QString takenCode = QStringLiteral("货品编号不能重复，请重新输入货品编号！");
    const QString takenName = QStringLiteral("【货品名称】不能重复，请重新输入！");
    // A100 is a seeded code, and 螺丝 is A100's name. Each of the three commands must refuse these
    // rows in the same way.
    QTest::newRow("code taken, 确定") << "ok" << "A100" << "新货" << 1 << "" << "" << takenCode;
    QTest::newRow("code taken, 新增") << "new" << "A100" << "新货" << 1 << "" << "" << takenCode;
    QTest::newRow("code taken, 后一") << "next" << "A100" << "新货" << 1 << "" << "" << takenCode;
    QTest::newRow("name taken, 确定") << "ok" << "E600" << "螺丝" << 1 << "" << "" << takenName;
    QTest::newRow("name taken, 新增") << "new" << "E600" << "螺丝" << 1 << "" << "" << takenName;
    QTest::newRow("name taken, 后一") << "next" << "E600" << "螺丝" << 1 << "" << "" << takenName;
    // Category 0 means saveRefusals leaves HPLBID unset.
    QTest::newRow("no category") << "ok" << "E600" << "新货" << 0 << "" << "" << "'货品类别'未录入, 请继续录入!";
    const QString stockBounds = QStringLiteral("最低库存应该小于最高库存，请重新输入！");
    QTest::newRow("lowest above highest, 确定") << "ok" << "E600" << "新货" << 1 << "10" << "5" << stockBounds;
    QTest::newRow("lowest above highest, 新增") << "new" << "E600" << "新货" << 1 << "10" << "5" << stockBounds;
    QTest::newRow("lowest above highest, 后一") << "next" << "E600" << "新货" << 1 << "10" << "5" << stockBounds;
    // Equal bounds pass. Only a lowest stock above the highest is refused.
    QTest::newRow("lowest equals highest") << "ok" << "E600" << "新货" << 1 << "5" << "5" << "";
    // A code containing a quote, or % and _, is saved as typed and read back by an exact match.
    QTest::newRow("quote in code") << "ok" << "x' or '1'='1" << "引号" << 1 << "" << "" << "";
    QTest::newRow("wildcards in code") << "new" << "%_" << "通配符" << 1 << "" << "" << "";
}

void ItemWindowsTest::saveRefusals()
{
    QFETCH(QString, command);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(int, category);
    QFETCH(QString, lowest);
    QFETCH(QString, highest);
    QFETCH(QString, message);
    // The count is taken before anything is typed, so the check below measures exactly the rows
    // this save added.
    const int before = m_fixture->scalar(QStringLiteral("select count(*) from HP")).toInt();
    auto picker = openPicker();
    auto edit = openEdit(*picker, QStringLiteral("A"));
    typeInto(edit->RzDBEdit_ID, code);
    typeInto(box(*edit, "edtPM"), name);
    if (category)
        edit->EditDataSet->fieldByName(QStringLiteral("HPLBID"))->setAsInteger(category);
    // An empty lowest or highest types nothing, and the bound is left as the window set it.
    typeInto(box(*edit, "edtSX"), lowest);
    typeInto(box(*edit, "edtXX"), highest);
    if (command == QLatin1String("ok"))
        edit->btnOk_New->click();
    else if (command == QLatin1String("new"))
        edit->btnInsert_New->click();
    else {
        // 后一 asks whether to save first. The Yes answer is queued before the click, and the
        // question itself is removed from the compared texts.
        m_fixture->messages.answer(MessageButton::Yes);
        edit->btnNext->click();
    }
    // Only the refusal message, if any, remains after the save question is removed.
    QStringList shown = texts();
    shown.removeAll(QStringLiteral("是否保存对当前资料的修改?"));
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
    const bool saved = message.isEmpty();
    // A save adds exactly one row, and a refusal adds none.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select count(*) from HP")).toInt(), before + (saved ? 1 : 0));
    if (saved) {
        // SqlText::quote keeps a code containing a quote literal inside the check query.
        QCOMPARE(m_fixture->scalar(QStringLiteral("select PM from HP where BH = ") + SqlText::quote(code)).toString(), name);
    } else {
        // Refused: the window keeps what was typed.
        QVERIFY(edit->isVisible());
        QCOMPARE(edit->EditDataSet->fieldByName(QStringLiteral("BH"))->asString(), code);
    }
    // On a refusal, cancel discards the typed item. A saved item is removed later by cleanup.
    edit->btnCancel_New->click();
    picker->reject();
}

void ItemWindowsTest::newUnitThroughTheCodeLists()
{
    auto picker = openPicker();
    auto edit = openEdit(*picker, QStringLiteral("A"));
    testing::ModalDriver driver;
    // btnNewUnit opens the code lists window modally. The driver selects 计量单位, key 2, adds 箱 and
    // saves it.
    driver.next<TPub_ProjectFrm>(QStringLiteral("Pub_ProjectFrm"), [](TPub_ProjectFrm *lists) {
        lists->tree()->setCurrentItem(lists->tree()->findNode(QStringLiteral("2")));
        lists->aNew->trigger();
        typeInto(lists->findChild<widgets::DbEdit *>(QStringLiteral("edtName")), QStringLiteral("箱"));
        lists->aSave->trigger();
        // Closing the window ends the modal call, after which the edit window reloads its units.
        lists->close();
    });
    edit->btnNewUnit->click();
    QVERIFY(driver.failures().isEmpty());
    // The reloaded drop-down shows the new unit last.
    QCOMPARE(comboTexts(edit->unitBox()), (QStringList{"个", "件", "箱"}));
    edit->unitBox()->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's
    // choice would emit it. That is what writes 箱 into DW.
    emit edit->unitBox()->activated(2);
    QCOMPARE(edit->EditDataSet->fieldByName(QStringLiteral("DW"))->asString(), QStringLiteral("箱"));
    QCOMPARE(texts(), QStringList());
    edit->btnCancel_New->click();
    picker->reject();
}

// After a save the stock is summed; with an opening quantity the retail price becomes the
// opening unit cost.
void ItemWindowsTest::stockSummedAfterSave_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<double>("retail");
    // A110's stock row opens with 4, and its seeded QCJE is 100, so the retail price becomes 100 /
    // 4 = 25. A100 has no opening row and keeps its seeded 8.
    QTest::newRow("opened with 4 at 100") << "A110" << 25.0;
    QTest::newRow("no opening quantity") << "A100" << 8.0;
}

void ItemWindowsTest::stockSummedAfterSave()
{
    QFETCH(QString, code);
    QFETCH(double, retail);
    // Builds the tail " from HP where BH = '<code>'" that each select below is prefixed to.
    const QString item = QStringLiteral(" from HP where BH = '") + code + u'\'';
    // ITMP is seeded as 0, and each save must raise it by exactly one.
    const int counter = m_fixture->scalar(QStringLiteral("select ITMP") + item).toInt();
    auto picker = openPicker();
    QVERIFY(picker->PickerDataSet->locate(QStringLiteral("BH"), code));
    // "M" opens the row that locate just made current in the picker.
    auto edit = openEdit(*picker, QStringLiteral("M"));
    QCOMPARE(edit->windowTitle(), QStringLiteral("基础资料修改"));
    typeInto(box(*edit, "edtGG"), QStringLiteral("M8"));
    edit->btnOk_New->click();
    QCOMPARE(texts(), QStringList());
    QCOMPARE(m_fixture->scalar(QStringLiteral("select GG") + item).toString(), QStringLiteral("M8"));
    QCOMPARE(m_fixture->scalar(QStringLiteral("select JQJ") + item).toDouble(), retail);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ITMP") + item).toInt(), counter + 1);
    picker->reject();
}

// A window destroyed without being closed no longer follows the focus: leaving the name as
// the window goes fills no mnemonic code into the list's row.
void ItemWindowsTest::destroyedWithoutClosing()
{
    // C300's mnemonic is emptied, so a fill from its name would show up. It is set back to HG at
    // the end.
    m_fixture->exec(QStringLiteral("update HP set S1 = '' where BH = 'C300'"));
    auto picker = openPicker();
    QVERIFY(picker->PickerDataSet->locate(QStringLiteral("BH"), QStringLiteral("C300")));
    auto edit = openEdit(*picker, QStringLiteral("M"));
    ClientDataSet &items = *edit->EditDataSet;
    box(*edit, "edtPM")->setFocus();
    QVERIFY(!items.isEditing());
    // Destroying the window without closing it moves focus off the name box. The row must stay
    // unedited, with S1 still empty.
    edit.reset();
    QVERIFY(!items.isEditing());
    QCOMPARE(items.fieldByName(QStringLiteral("S1"))->asString(), QString());
    picker->reject();
    // Restores C300's mnemonic for the tests that follow.
    m_fixture->exec(QStringLiteral("update HP set S1 = 'HG' where BH = 'C300'"));
}

// Creates the application object and runs each slot in declaration order, with init and cleanup
// around each one.
QTEST_MAIN(ItemWindowsTest)
#include "tst_item_windows.moc"
