/*
 * Drives the staff, supplier and customer windows end to end against a ShellFixture server.
 * initTestCase logs in, registers the windows and seeds departments (two of them forming a parent
 * cycle), staff, regions, suppliers, customers and one document on each side. Each test opens a
 * window and scripts its modal edit window through ModalDriver callbacks, which run when the
 * dialog with that object name appears. It then checks the captured messages and the rows the
 * server holds. Several tests delete the rows they added, so that later tests see the seeded data.
 */
#include "ShellFixture.h"
#include "client/data/tests/RefusingTrigger.h"

#include "client/basedata/framework/BaseDataWindows.h"
#include "client/basedata/framework/TreeCatalogues.h"
#include "client/basedata/framework/TstDBTree.h"
#include "client/basedata/partners/PartnerWindows.h"
#include "client/basedata/partners/TfrmEemployee.h"
#include "client/basedata/partners/TfrmEmployeeEdit.h"
#include "client/basedata/partners/TfrmVendCust.h"
#include "client/data/TData.h"
#include "client/shell/TfrmMain.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/Typing.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace lm;
using namespace lm::client;
using lm::testing::columnTitles;
using lm::testing::doubleClickRow;
using lm::testing::typeInto;
using widgets::MessageButton;
using widgets::MessageIcon;

namespace {

// Chooses an entry as the user does, which writes it into the field.
void choose(QComboBox *box, const QString &text)
{
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand; the
    // data-aware box writes the field on it.
    box->setCurrentIndex(box->findText(text));
    emit box->activated(box->currentIndex());
}

// The values of one field of every row, in the list's order.
QStringList columnValues(ClientDataSet &dataSet, const QString &field)
{
    // Walks from first to eof, so the dataset's cursor is left past the last row.
    QStringList values;
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        values.append(dataSet.fieldByName(field)->asString());
    return values;
}

template<typename T>
T *child(QWidget *window, const char *name)
{
    // A missing child aborts the whole run, because every caller dereferences the result straight
    // away.
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

template<typename T>
T *open()
{
    auto *window = new T;
    // WA_DeleteOnClose makes each test's closing call free the window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    return window;
}

void clickNode(TfrmComJbzl *list, const QString &key)
{
    TstDBTree *tree = list->tree();
    // An empty key means the root node, the whole tree.
    QTreeWidgetItem *node = key.isEmpty() ? tree->rootNode() : tree->findNode(key);
    QVERIFY2(node, qPrintable(key));
    tree->setCurrentItem(node);
    // The node's click signal is emitted with the key, as a user click would emit it.
    emit tree->nodeClicked(key);
}

} // namespace

class PartnerWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Clears captured messages so each test's texts() holds only its own.
    void init() { m_fixture->messages.clear(); }

    void menuOpensStaff();
    void staffOfDepartments_data();
    void staffOfDepartments();
    void newStaffMember();
    void staffRequiredFields_data();
    void staffRequiredFields();
    void staffModified();
    void photoSavedWithNewRow();
    void photoReplacedAndCleared();
    void failedPhotoKeepsTheOldOne();
    void newStaffWithPhotoTakesAFreshId();
    void staffDeleteTakesPhotos_data();
    void staffDeleteTakesPhotos();
    void staffPicker_data();
    void staffPicker();
    void partnerLists_data();
    void partnerLists();
    void newPartner_data();
    void newPartner();
    void partnerRefusals_data();
    void partnerRefusals();
    void partnerEditedToTakenName();
    void partnerDelete_data();
    void partnerDelete();
    void partnerUsedMeanwhile_data();
    void partnerUsedMeanwhile();
    void partnerPicker_data();
    void partnerPicker();

private:
    QStringList texts() const { return m_fixture->messages.texts(); }
    // Converts the first value of a query to an integer; it is also used for single-ID selects.
    qint64 count(const QString &select) { return m_fixture->scalar(select).toLongLong(); }
    // A picture file in the test's folder.
    QString picture(const QString &name, const char *format);
    // Adds a photo row for the staff member straight on the server.
    void storePhoto(qint64 staffId, qint64 photoId);
    // Removes the supplier or customer 50 and the documents naming it.
    void removeTemporaryPartner();

    // The fixture lives from initTestCase to cleanupTestCase. The temporary folder holding the
    // picture files goes with the test object.
    std::unique_ptr<ShellFixture> m_fixture;
    QTemporaryDir m_files;
};

void PartnerWindowsTest::initTestCase()
{
    // The first run is marked done before logging in; both registrations are needed for menu
    // commands and for WindowRegistry::create.
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    registerBaseDataWindows(widgets::WindowRegistry::instance());
    registerPartnerWindows(widgets::WindowRegistry::instance());
    // Departments: 总部 (1) > 财务部 (2) > 会计组 (3), 总部 > 销售部 (4), and 甲组 (5) and 乙组 (6)
    // each the other's parent.
    for (const char *statement : {
             "insert into BM (ID, MC, ParentCode, ZT) values (2, '财务部', 1, 0)",
             "insert into BM (ID, MC, ParentCode, ZT) values (3, '会计组', 2, 0)",
             "insert into BM (ID, MC, ParentCode, ZT) values (4, '销售部', 1, 0)",
             "insert into BM (ID, MC, ParentCode, ZT) values (5, '甲组', 6, 0)",
             "insert into BM (ID, MC, ParentCode, ZT) values (6, '乙组', 5, 0)",
             "insert into YG (ID, BH, XM, BMID, LZ) values (1, 'Y01', '王一', 1, 0)",
             "insert into YG (ID, BH, XM, BMID, LZ) values (2, 'Y02', '李二', 2, 0)",
             "insert into YG (ID, BH, XM, BMID, LZ) values (3, 'Y03', '张三', 3, 0)",
             "insert into YG (ID, BH, XM, BMID, LZ) values (4, 'Y04', '赵四', 4, 0)",
             "insert into YG (ID, BH, XM, BMID, LZ) values (5, 'Y05', '钱五', 5, 0)",
             "insert into YG (ID, BH, XM, BMID, LZ) values (6, 'Y06', '孙六', 6, 1)",
             "insert into DQ (ID, MC) values (1, '华东')",
             "insert into DQ (ID, MC) values (2, '华北')",
             "insert into GYS (ID, BH, MC, QC, ZT) values (1, 'G01', '东方五金', '东方五金有限公司', 0)",
             "insert into GYS (ID, BH, MC, ZT) values (2, 'G02', '停用供应商', 1)",
             "insert into GYS (ID, BH, MC, ZT) values (3, 'G03', '西部木业', 0)",
             "insert into KH (ID, BH, MC, DQID, ZT) values (1, 'K01', '南方商贸', 1, 0)",
             "insert into KH (ID, BH, MC, DQID, ZT) values (2, 'K02', '北方百货', 2, 0)",
             "insert into CGSHZB (ID, DJBH, GYSID) values (1, 'CS2024010001', 1)",
             "insert into XSKDZB (ID, DJBH, KHID) values (1, 'XS2024010001', 1)",
         })
        m_fixture->exec(QString::fromUtf8(statement));
}

void PartnerWindowsTest::cleanupTestCase()
{
    // Shuts the client and server down before the test object is destroyed.
    m_fixture.reset();
}

QString PartnerWindowsTest::picture(const QString &name, const char *format)
{
    // The picture is a solid 24×32 image saved with an explicit format, so the file holds that
    // format whatever its extension says.
    QImage image(24, 32, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_files.filePath(name);
    if (!image.save(path, format))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Inserts a photo with extension ".jpg" whose two bytes make no readable picture, so
// staffPhotoImage returns a null image for it.
void PartnerWindowsTest::storePhoto(qint64 staffId, qint64 photoId)
{
    // The picture's bytes travel as a parameter: a blob literal is not portable SQL.
    m_fixture->admin().execute({remote::Module::Datas, QStringLiteral("pTmp"),
                                QStringLiteral("insert into Yg_Pict (ID, YGID, Ext, pict) values (%1, %2, '.jpg', :pict)")
                                    .arg(photoId)
                                    .arg(staffId),
                                {{QStringLiteral("pict"), QByteArray("\xFF\xD8", 2)}}});
}

void PartnerWindowsTest::menuOpensStaff()
{
    // The menu command opens exactly one MDI child; the test checks its first six column titles,
    // its tree and its delete action.
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    main.command(QStringLiteral("mnuYg"))->trigger();
    const QList<QMdiSubWindow *> windows = main.mdiArea()->subWindowList();
    QCOMPARE(windows.size(), 1);
    auto *staff = qobject_cast<TfrmEemployee *>(windows.first()->widget());
    QVERIFY(staff);
    QCOMPARE(staff->windowTitle(), QStringLiteral("员工资料"));
    QCOMPARE(columnTitles(staff->grid()).mid(0, 6), (QStringList{"编号", "助记码", "姓名", "部门", "性别", "出生日期"}));
    QVERIFY(staff->treePanel()->isVisible());
    QVERIFY(staff->tree()->findNode(QStringLiteral("3")));
    QVERIFY(staff->aDel->isVisible());
    QCOMPARE(texts(), QStringList());
    main.mdiArea()->closeAllSubWindows();
}

// The node clicked, the staff listed (by code) and the message shown.
void PartnerWindowsTest::staffOfDepartments_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("message");
    // The root lists every staff member, the one who has left (Y06) included.
    QTest::newRow("root") << "" << QStringList{"Y01", "Y02", "Y03", "Y04", "Y05", "Y06"} << "";
    QTest::newRow("with a level below") << "2" << QStringList{"Y02", "Y03"} << "";
    QTest::newRow("leaf") << "4" << QStringList{"Y04"} << "";
    QTest::newRow("in a parent cycle") << "5" << QStringList{"Y05", "Y06"}
                                       << "部门资料的上级部门构成循环（部门 ID：5、6），这些部门的员工各列出一次。"
                                          "请在部门资料中改正它们的上级部门。";
}

void PartnerWindowsTest::staffOfDepartments()
{
    QFETCH(QString, node);
    QFETCH(QStringList, codes);
    QFETCH(QString, message);
    auto *window = open<TfrmEemployee>();
    // Node 4 is clicked first, so the root case shows that the whole tree resets a narrowed list.
    clickNode(window, QStringLiteral("4"));
    clickNode(window, node);
    QCOMPARE(columnValues(*window->ListDataSet, QStringLiteral("BH")), codes);
    QCOMPARE(texts(), message.isEmpty() ? QStringList() : QStringList{message});
    window->close();
}

void PartnerWindowsTest::newStaffMember()
{
    // Pins today to 2024-05-06, so the new row's date defaults can be compared.
    FixedClock clock(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
    auto *window = open<TfrmEemployee>();
    testing::ModalDriver driver;
    // Reads the nationality code list from Pub_Project, joined with "/" and split again, to
    // compare with the box's entries.
    const QStringList nationalities =
        lm::testing::rowsText(m_fixture->rows(QStringLiteral("select TypeName from Pub_Project where ParentCode = "
                                                             "(select ItemType from Pub_Project where TypeName = '民族')")),
                              QString(), QStringLiteral("/"))
            .split(u'/');
    QVERIFY(nationalities.contains(QStringLiteral("回族")));
    driver.next<TfrmEmployeeEdit>(QStringLiteral("frmEmployeeEdit"), [&](TfrmEmployeeEdit *edit) {
        QCOMPARE(edit->windowTitle(), QStringLiteral("员工信息"));
        // Leaving a box below needs the dialog to have the focus.
        QVERIFY(QTest::qWaitForWindowActive(edit));
        ClientDataSet &row = *edit->EditDataSet;
        QCOMPARE(row.fieldByName(QStringLiteral("RZRQ"))->asDate(), QDate(2024, 5, 6));
        QCOMPARE(row.fieldByName(QStringLiteral("QDRQ"))->asDate(), QDate(2024, 5, 6));
        QCOMPARE(row.fieldByName(QStringLiteral("MZ"))->asString(), QStringLiteral("汉族"));
        QCOMPARE(row.fieldByName(QStringLiteral("XB"))->asString(), QStringLiteral("男"));
        for (const char *flag : {"YWYBZ", "LZ", "HF", "CB"}) {
            QVERIFY2(!row.fieldByName(QLatin1String(flag))->asBoolean(), flag);
            QCOMPARE(static_cast<QCheckBox *>(edit->control(QLatin1String(flag)))->checkState(), Qt::Unchecked);
        }
        // The nationalities come from their code list when the list drops down.
        auto *nationality = static_cast<QComboBox *>(edit->control(QStringLiteral("MZ")));
        // Opening the popup fires dropDown, which loads the code list into the box.
        nationality->showPopup();
        nationality->hidePopup();
        QStringList entries;
        for (int i = 0; i < nationality->count(); ++i)
            entries.append(nationality->itemText(i));
        QCOMPARE(entries, nationalities);
        QCOMPARE(nationality->currentText(), QStringLiteral("汉族"));
        choose(nationality, QStringLiteral("回族"));
        typeInto(edit->RzDBEdit_ID, QStringLiteral("Y10"));
        auto *name = static_cast<QLineEdit *>(edit->control(QStringLiteral("XM")));
        typeInto(name, QStringLiteral("周小明"));
        // Leaving the name fills the empty mnemonic code.
        edit->control(QStringLiteral("ZW"))->setFocus();
        QCOMPARE(static_cast<QLineEdit *>(edit->control(QStringLiteral("S1")))->text(), QStringLiteral("ZXM"));
        choose(static_cast<QComboBox *>(edit->control(QStringLiteral("BMID"))), QStringLiteral("销售部"));
        QCOMPARE(row.fieldByName(QStringLiteral("aBMMC"))->asString(), QStringLiteral("销售部"));
        edit->btnOk_New->click();
    });
    window->aNew->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    // The new ID 7 follows the largest seeded staff ID, 6. RZRQ carries the pinned date.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select ID || ' ' || XM || ' ' || S1 || ' ' || BMID || ' ' || RZRQ || ' ' || MZ "
                                              "from YG where BH = 'Y10'"))
                 .toString(),
             QStringLiteral("7 周小明 ZXM 4 2024-05-06 回族"));
    // After the save, the list's current row shows the department name the edit window filled.
    QCOMPARE(window->ListDataSet->fieldByName(QStringLiteral("aBMMC"))->asString(), QStringLiteral("销售部"));
    window->close();
}

void PartnerWindowsTest::staffRequiredFields_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("department");
    QTest::addColumn<QString>("message");
    // Each row leaves one required field empty; the warning names it by its caption.
    QTest::newRow("code") << "" << "吴九" << "财务部" << "'编号'未录入, 请继续录入!";
    QTest::newRow("name") << "Y20" << "" << "财务部" << "'姓名'未录入, 请继续录入!";
    QTest::newRow("department") << "Y20" << "吴九" << "" << "'部门'未录入, 请继续录入!";
}

void PartnerWindowsTest::staffRequiredFields()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, department);
    QFETCH(QString, message);
    const qint64 before = count(QStringLiteral("select count(*) from YG"));
    auto *window = open<TfrmEemployee>();
    testing::ModalDriver driver;
    driver.next<TfrmEmployeeEdit>(QStringLiteral("frmEmployeeEdit"), [&](TfrmEmployeeEdit *edit) {
        typeInto(edit->RzDBEdit_ID, code);
        typeInto(static_cast<QLineEdit *>(edit->control(QStringLiteral("XM"))), name);
        if (!department.isEmpty())
            choose(static_cast<QComboBox *>(edit->control(QStringLiteral("BMID"))), department);
        edit->btnOk_New->click();
        // A refused save shows a warning and leaves the dialog open; cancelling it stores nothing.
        QCOMPARE(texts(), QStringList{message});
        QCOMPARE(m_fixture->messages.last().icon, MessageIcon::Warning);
        QVERIFY(edit->isVisible());
        edit->btnCancel_New->click();
    });
    window->aNew->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) from YG")), before);
    window->close();
}

// Edits are saved; the staff catalogue has no duplicate rule, so a code or name already used
// is taken as well.
void PartnerWindowsTest::staffModified()
{
    auto *window = open<TfrmEemployee>();
    QVERIFY(window->ListDataSet->locate(QStringLiteral("BH"), QStringLiteral("Y04")));
    testing::ModalDriver driver;
    // The first dialog modifies Y04. The second, opened with aNew, saves a second Y01/王一, which is
    // accepted.
    driver.next<TfrmEmployeeEdit>(QStringLiteral("frmEmployeeEdit"), [this](TfrmEmployeeEdit *edit) {
        QCOMPARE(static_cast<QLineEdit *>(edit->control(QStringLiteral("XM")))->text(), QStringLiteral("赵四"));
        typeInto(static_cast<QLineEdit *>(edit->control(QStringLiteral("XM"))), QStringLiteral("赵肆"));
        choose(static_cast<QComboBox *>(edit->control(QStringLiteral("BMID"))), QStringLiteral("财务部"));
        // "新增部门" opens the department catalogue; a department added there can be chosen.
        testing::ModalDriver departments;
        // A nested driver answers the department catalogue that "新增部门" opens. The catalogue first
        // reports the seeded cycle, then saves 人事部 with ID 9.
        departments.next<TDepartFrm>(QStringLiteral("DepartFrm"), [this](TDepartFrm *catalogue) {
            // It tells of the cycle among the test's departments as it opens.
            QCOMPARE(texts().size(), 1);
            m_fixture->messages.clear();
            catalogue->newRow();
            typeInto(catalogue->codeBox(), QStringLiteral("9"));
            catalogue->dataSet()->fieldByName(QStringLiteral("MC"))->setAsString(QStringLiteral("人事部"));
            catalogue->saveRows();
            catalogue->returnClose();
        });
        child<QPushButton>(edit, "btnAddDepartment")->click();
        QVERIFY(departments.finished() && departments.failures().isEmpty());
        // The lookup offers the new department once the catalogue closes, because addDepartment
        // reopens the dataset.
        QVERIFY(static_cast<QComboBox *>(edit->control(QStringLiteral("BMID")))->findText(QStringLiteral("人事部")) >= 0);
        edit->btnOk_New->click();
    });
    window->aModify->trigger();
    driver.next<TfrmEmployeeEdit>(QStringLiteral("frmEmployeeEdit"), [](TfrmEmployeeEdit *edit) {
        typeInto(edit->RzDBEdit_ID, QStringLiteral("Y01"));
        typeInto(static_cast<QLineEdit *>(edit->control(QStringLiteral("XM"))), QStringLiteral("王一"));
        choose(static_cast<QComboBox *>(edit->control(QStringLiteral("BMID"))), QStringLiteral("总部"));
        edit->btnOk_New->click();
    });
    window->aNew->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    // XM and BMID are concatenated: "赵肆2" means name 赵肆 in department 2.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select XM || BMID from YG where BH = 'Y04'")).toString(), QStringLiteral("赵肆2"));
    QCOMPARE(count(QStringLiteral("select count(*) from YG where BH = 'Y01' and XM = '王一'")), 2);
    // Restores Y04, removes the extra Y01 and department 9 for later tests.
    m_fixture->exec(QStringLiteral("delete from YG where BH = 'Y01' and ID <> 1"));
    m_fixture->exec(QStringLiteral("update YG set XM = '赵四', BMID = 4 where BH = 'Y04'"));
    m_fixture->exec(QStringLiteral("delete from BM where ID = 9"));
    window->close();
}

void PartnerWindowsTest::photoSavedWithNewRow()
{
    const QString jpeg = picture(QStringLiteral("new.jpg"), "JPEG");
    auto *window = open<TfrmEemployee>();
    testing::ModalDriver driver;
    driver.next<TfrmEmployeeEdit>(QStringLiteral("frmEmployeeEdit"), [&](TfrmEmployeeEdit *edit) {
        typeInto(edit->RzDBEdit_ID, QStringLiteral("Y30"));
        typeInto(static_cast<QLineEdit *>(edit->control(QStringLiteral("XM"))), QStringLiteral("郑三十"));
        choose(static_cast<QComboBox *>(edit->control(QStringLiteral("BMID"))), QStringLiteral("会计组"));
        // Queues the path that the next open-file dialog returns.
        m_fixture->dialogs.answer(jpeg);
        child<QPushButton>(edit, "btnLoadPicture")->click();
        QVERIFY(!edit->photo()->pixmap().isNull());
        // Nothing is stored before the row is.
        QCOMPARE(count(QStringLiteral("select count(*) from Yg_Pict")), 0);
        // Typing on keeps the picture.
        typeInto(static_cast<QLineEdit *>(edit->control(QStringLiteral("JG"))), QStringLiteral("杭州"));
        edit->btnOk_New->click();
    });
    window->aNew->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    // The last file request carries the edit window's filter string.
    QCOMPARE(m_fixture->dialogs.requests().last().filter,
             QStringLiteral("all(*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|*.jpg;*.jpeg|*.jpg;*.jpeg|*.bmp|*.bmp"));
    const qint64 id = count(QStringLiteral("select ID from YG where BH = 'Y30'"));
    QVERIFY(id > 0);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select Ext from Yg_Pict where YGID = %1").arg(id)).toString(),
             QStringLiteral(".jpg"));
    QFile file(jpeg);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The stored bytes equal the file's bytes, so the photo is kept as the file and not
    // re-encoded.
    QCOMPARE(m_fixture->scalar(QStringLiteral("select pict from Yg_Pict where YGID = %1").arg(id)).toByteArray(),
             file.readAll());
    window->close();
}

void PartnerWindowsTest::photoReplacedAndCleared()
{
    // Staff 3 starts with photo 50, whose bytes make no picture.
    storePhoto(3, 50);
    auto *window = open<TfrmEemployee>();
    QVERIFY(window->ListDataSet->locate(QStringLiteral("BH"), QStringLiteral("Y03")));
    testing::ModalDriver driver;
    driver.next<TfrmEmployeeEdit>(QStringLiteral("frmEmployeeEdit"), [&](TfrmEmployeeEdit *edit) {
        // The stored bytes are no picture: nothing shows.
        QVERIFY(edit->photo()->pixmap().isNull());
        // A file that holds no picture is refused and changes nothing.
        QFile text(m_files.filePath(QStringLiteral("text.jpg")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no picture");
        text.close();
        m_fixture->dialogs.answer(text.fileName());
        child<QPushButton>(edit, "btnLoadPicture")->click();
        QCOMPARE(texts(), QStringList{QStringLiteral("不支持图片格式！")});
        // The ID select still returns 50: the refused file left the stored photo in place.
        QCOMPARE(count(QStringLiteral("select ID from Yg_Pict where YGID = 3")), 50);

        // A picture replaces the stored one at once.
        m_fixture->dialogs.answer(picture(QStringLiteral("Photo.BMP"), "BMP"));
        child<QPushButton>(edit, "btnLoadPicture")->click();
        QVERIFY(!edit->photo()->pixmap().isNull());
        // The BMP replaces photo 50 with 51, the next free ID. Its extension is stored in lower
        // case although the file is "Photo.BMP", so the row reads "51.bmp".
        QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select ID, Ext from Yg_Pict where YGID = 3 order by ID")), QString()),
                 QStringLiteral("51.bmp"));

        // Stepping to another row shows that row's photo (none).
        edit->btnNext->click();
        QVERIFY(edit->photo()->pixmap().isNull());
        edit->btnPrior->click();
        QVERIFY(!edit->photo()->pixmap().isNull());

        m_fixture->messages.clear();
        // Answers Yes to the confirmation that clearing a saved row's photo asks for.
        m_fixture->messages.answer(MessageButton::Yes);
        child<QPushButton>(edit, "btnClearPicture")->click();
        QCOMPARE(texts(), QStringList{QStringLiteral("确实要删除图片吗？")});
        QCOMPARE(m_fixture->messages.last().title, QStringLiteral("询问"));
        QVERIFY(edit->photo()->pixmap().isNull());
        QCOMPARE(count(QStringLiteral("select count(*) from Yg_Pict where YGID = 3")), 0);
        edit->btnCancel_New->click();
    });
    window->aModify->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    window->close();
}

// A photo the database refuses leaves the stored one.
void PartnerWindowsTest::failedPhotoKeepsTheOldOne()
{
    storePhoto(4, 60);
    // A trigger refuses Yg_Pict inserts with the given text. It is held in an optional so reset()
    // can drop it before the checks.
    auto fault = std::make_optional<lm::testing::RefusingTrigger>(
        m_fixture->server().databases(), QStringLiteral("001"), QStringLiteral("Yg_Pict"), QStringLiteral("insert"),
        QStringLiteral("照片被拒绝"));
    auto *window = open<TfrmEemployee>();
    QVERIFY(window->ListDataSet->locate(QStringLiteral("BH"), QStringLiteral("Y04")));
    testing::ModalDriver driver;
    driver.next<TfrmEmployeeEdit>(QStringLiteral("frmEmployeeEdit"), [&](TfrmEmployeeEdit *edit) {
        m_fixture->dialogs.answer(picture(QStringLiteral("refused.jpg"), "JPEG"));
        child<QPushButton>(edit, "btnLoadPicture")->click();
        edit->btnCancel_New->click();
    });
    window->aModify->trigger();
    fault.reset();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(texts().size(), 1);
    QVERIFY2(texts().first().startsWith(QStringLiteral("保存图片失败！")) && texts().first().contains(QStringLiteral("照片被拒绝")),
             qPrintable(texts().first()));
    // The batch's delete of photo 60 was not written together with the refused insert, so 60
    // remains.
    QCOMPARE(lm::testing::rowsText(m_fixture->rows(QStringLiteral("select ID from Yg_Pict where YGID = 4 order by ID"))),
             QStringLiteral("60"));
    m_fixture->exec(QStringLiteral("delete from Yg_Pict where YGID = 4"));
    window->close();
}

// A new staff member with a photo whose ID another client took after a failed save takes a
// fresh ID on the next save, and the photo goes with it.
void PartnerWindowsTest::newStaffWithPhotoTakesAFreshId()
{
    auto fault = std::make_optional<lm::testing::RefusingTrigger>(
        m_fixture->server().databases(), QStringLiteral("001"), QStringLiteral("Yg_Pict"), QStringLiteral("insert"),
        QStringLiteral("照片被拒绝"));
    auto *window = open<TfrmEemployee>();
    qint64 firstId = 0;
    QStringList afterRetry;
    testing::ModalDriver driver;
    driver.next<TfrmEmployeeEdit>(QStringLiteral("frmEmployeeEdit"), [&](TfrmEmployeeEdit *edit) {
        typeInto(edit->RzDBEdit_ID, QStringLiteral("Y31"));
        typeInto(static_cast<QLineEdit *>(edit->control(QStringLiteral("XM"))), QStringLiteral("钱三一"));
        choose(static_cast<QComboBox *>(edit->control(QStringLiteral("BMID"))), QStringLiteral("会计组"));
        m_fixture->dialogs.answer(picture(QStringLiteral("retry.jpg"), "JPEG"));
        child<QPushButton>(edit, "btnLoadPicture")->click();
        // The first OK fails on the refused photo insert, and the row is not stored either.
        // firstId is the ID the row tried to take.
        edit->btnOk_New->click();
        firstId = edit->EditDataSet->fieldByName(QStringLiteral("ID"))->asInteger();
        // Meanwhile another client saves a staff member under that ID.
        fault.reset();
        // With the trigger gone, another client takes firstId; the second OK must then save under
        // a new ID, with the photo following it.
        m_fixture->exec(QStringLiteral("insert into YG (ID, BH, XM, BMID, LZ) values (%1, 'Y32', '孙三二', 1, 0)").arg(firstId));
        m_fixture->messages.clear();
        edit->btnOk_New->click();
        afterRetry = texts();
    });
    window->aNew->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(afterRetry, QStringList());
    const qint64 id = count(QStringLiteral("select ID from YG where BH = 'Y31'"));
    QVERIFY(id > firstId);
    QCOMPARE(m_fixture->scalar(QStringLiteral("select Ext from Yg_Pict where YGID = %1").arg(id)).toString(),
             QStringLiteral(".jpg"));
    QCOMPARE(count(QStringLiteral("select count(*) from Yg_Pict where YGID = %1").arg(firstId)), 0);
    m_fixture->exec(QStringLiteral("delete from Yg_Pict where YGID = %1").arg(id));
    m_fixture->exec(QStringLiteral("delete from YG where BH in ('Y31', 'Y32')"));
    window->close();
}

// Deleting a staff member deletes its photos in the same transaction: when the row is gone
// from the server already the delete is refused and the photos stay.
void PartnerWindowsTest::staffDeleteTakesPhotos_data()
{
    QTest::addColumn<bool>("goneBefore");
    QTest::newRow("deleted") << false;
    QTest::newRow("refused") << true;
}

void PartnerWindowsTest::staffDeleteTakesPhotos()
{
    QFETCH(bool, goneBefore);
    // Staff 40 gets two photos, 70 and 71.
    m_fixture->exec(QStringLiteral("insert into YG (ID, BH, XM, BMID) values (40, 'Y40', '冯四十', 1)"));
    storePhoto(40, 70);
    storePhoto(40, 71);
    auto *window = open<TfrmEemployee>();
    QVERIFY(window->ListDataSet->locate(QStringLiteral("BH"), QStringLiteral("Y40")));
    // When goneBefore is set, the row is removed on the server after the list has loaded it.
    if (goneBefore)
        m_fixture->exec(QStringLiteral("delete from YG where ID = 40"));
    m_fixture->messages.answer(MessageButton::Yes);
    window->aDel->trigger();
    QCOMPARE(texts().first(), QStringLiteral("确定要删除此项资料吗?"));
    // A refused delete adds a second message, keeps both photos and leaves Y40 in the list.
    QCOMPARE(texts().size(), goneBefore ? 2 : 1);
    QCOMPARE(count(QStringLiteral("select count(*) from Yg_Pict where YGID = 40")), goneBefore ? 2 : 0);
    QCOMPARE(window->ListDataSet->locate(QStringLiteral("BH"), QStringLiteral("Y40")), goneBefore);
    m_fixture->exec(QStringLiteral("delete from Yg_Pict where YGID = 40"));
    window->close();
}

void PartnerWindowsTest::staffPicker_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("picked");
    QTest::newRow("in service") << "Y03" << true;
    QTest::newRow("left") << "Y06" << false;
}

void PartnerWindowsTest::staffPicker()
{
    QFETCH(QString, code);
    QFETCH(bool, picked);
    // The window lives on the stack; the refused case closes it by hand because it stays open.
    TfrmEemployee window;
    window.SetSelectMode(true);
    window.show();
    QCOMPARE(window.windowTitle(), QStringLiteral("请选择员工"));
    QCOMPARE(window.aSelect->text(), QStringLiteral("选中退出"));
    QCOMPARE(window.aExit->text(), QStringLiteral("取消退出"));
    QVERIFY(!window.exportAction()->isVisible());
    QVERIFY(window.ListDataSet->locate(QStringLiteral("BH"), code));
    window.aSelect->trigger();
    QCOMPARE(window.Selected, picked);
    QCOMPARE(window.isVisible(), !picked);
    if (picked) {
        // The picked values are name, code and department name: 张三, Y03, 会计组.
        QCOMPARE((QStringList{window.PickedKey, window.PickedCode, window.PickedDept}),
                 (QStringList{"张三", "Y03", "会计组"}));
        QCOMPARE(texts(), QStringList());
    } else {
        QCOMPARE(texts(), QStringList{QStringLiteral("不能选择已经离职的员工!")});
        QCOMPARE(m_fixture->messages.last().title, QStringLiteral("信息"));
        QCOMPARE(m_fixture->messages.last().icon, MessageIcon::Warning);
        window.close();
    }
}

// Each list shows the rows in use, by code, under its captions.
void PartnerWindowsTest::partnerLists_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("suppliers") << "TfrmVendCust" << "供应商资料"
                               << QStringList{"编号", "简称", "全称", "联系人", "电话", "传真", "地址", "邮编", "电子邮箱"}
                               << QStringList{"东方五金", "西部木业"};
    QTest::newRow("customers") << "TfrmCust" << "客户资料"
                               << QStringList{"编号", "简称", "全称", "所属地区", "联系人", "电话", "传真", "地址", "邮编",
                                              "网址", "电子邮箱"}
                               << QStringList{"南方商贸", "北方百货"};
}

void PartnerWindowsTest::partnerLists()
{
    QFETCH(QString, className);
    QFETCH(QString, caption);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, names);
    // Creates the window by class name through the registry that initTestCase filled.
    std::unique_ptr<QWidget> created(widgets::WindowRegistry::instance().create(className));
    auto *window = qobject_cast<PartnerList *>(created.get());
    QVERIFY(window);
    window->show();
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(columnTitles(window->grid()), titles);
    QCOMPARE(columnValues(*window->ListDataSet, QStringLiteral("MC")), names);
    QCOMPARE(texts(), QStringList());
    window->close();
}

// A new row of each catalogue: typed values, the ID after the largest, the region's name.
void PartnerWindowsTest::newPartner_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("stored");
    // The stored values are concatenated ID, BH, MC, YHZH and ZT: 4, G10, 北方钢材, 62220001, 0. The
    // customer row appends DQID 2 (华北) after its ID 3.
    QTest::newRow("supplier") << false << "select ID || BH || MC || YHZH || ZT from GYS where BH = 'G10'"
                              << "4G10北方钢材622200010";
    QTest::newRow("customer") << true << "select ID || BH || MC || YHZH || ZT || DQID from KH where BH = 'K10'"
                              << "3K10北方钢材6222000102";
}

void PartnerWindowsTest::newPartner()
{
    QFETCH(bool, customer);
    QFETCH(QString, check);
    QFETCH(QString, stored);
    std::unique_ptr<PartnerList> window(customer ? static_cast<PartnerList *>(new TfrmCust)
                                                 : static_cast<PartnerList *>(new TfrmVendCust));
    window->show();
    testing::ModalDriver driver;
    driver.next<PartnerEdit>(customer ? QStringLiteral("frmCustomEdit") : QStringLiteral("frmVendCustEdit"),
                             [&](PartnerEdit *edit) {
                                 QCOMPARE(edit->windowTitle(), QStringLiteral("基础资料增加"));
                                 QVERIFY(QTest::qWaitForWindowActive(edit));
                                 QCOMPARE(edit->PageControl1->tabText(1), QStringLiteral("银行信息"));
                                 typeInto(edit->RzDBEdit_ID, customer ? QStringLiteral("K10") : QStringLiteral("G10"));
                                 // Enter moves on to the next field, the buttons come last.
                                 QTest::keyClick(edit->RzDBEdit_ID, Qt::Key_Return);
                                 QCOMPARE(edit->focusWidget(), child<QWidget>(edit, "dbMC"));
                                 typeInto(child<QLineEdit>(edit, "dbMC"), QStringLiteral("北方钢材"));
                                 typeInto(child<QLineEdit>(edit, "dbYHZH"), QStringLiteral("62220001"));
                                 if (customer) {
                                     choose(edit->regionBox(), QStringLiteral("华北"));
                                     QCOMPARE(edit->EditDataSet->fieldByName(QStringLiteral("aDQMC"))->asString(),
                                              QStringLiteral("华北"));
                                 }
                                 edit->btnOk_New->click();
                             });
    window->aNew->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    QCOMPARE(m_fixture->scalar(check).toString(), stored);
    QVERIFY(window->ListDataSet->locate(QStringLiteral("MC"), QStringLiteral("北方钢材")));
    window->close();
}

void PartnerWindowsTest::partnerRefusals_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("message");
    // A taken short name, a missing code, a missing name and a missing region are each refused
    // with their own message.
    QTest::newRow("supplier short name taken") << false << "G11" << "东方五金" << "" << "【供应商简称】不能重复，请重新输入！";
    QTest::newRow("supplier without code") << false << "" << "新供应商" << "" << "'编号'未录入, 请继续录入!";
    QTest::newRow("customer short name taken") << true << "K11" << "南方商贸" << "华东" << "【客户简称】不能重复，请重新输入！";
    QTest::newRow("customer without name") << true << "K11" << "" << "华东" << "'简称'未录入, 请继续录入!";
    QTest::newRow("customer without region") << true << "K11" << "新客户" << "" << "'所属地区'未录入, 请继续录入!";
}

void PartnerWindowsTest::partnerRefusals()
{
    QFETCH(bool, customer);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, region);
    QFETCH(QString, message);
    const QString table = customer ? QStringLiteral("KH") : QStringLiteral("GYS");
    const qint64 before = count(QStringLiteral("select count(*) from ") + table);
    std::unique_ptr<PartnerList> window(customer ? static_cast<PartnerList *>(new TfrmCust)
                                                 : static_cast<PartnerList *>(new TfrmVendCust));
    window->show();
    testing::ModalDriver driver;
    driver.next<PartnerEdit>(customer ? QStringLiteral("frmCustomEdit") : QStringLiteral("frmVendCustEdit"),
                             [&](PartnerEdit *edit) {
                                 typeInto(edit->RzDBEdit_ID, code);
                                 typeInto(child<QLineEdit>(edit, "dbMC"), name);
                                 if (!region.isEmpty())
                                     choose(edit->regionBox(), region);
                                 edit->btnOk_New->click();
                                 // The refusal keeps the dialog open; cancelling it adds no row.
                                 QCOMPARE(texts(), QStringList{message});
                                 QVERIFY(edit->isVisible());
                                 edit->btnCancel_New->click();
                             });
    window->aNew->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) from ") + table), before);
    window->close();
}

// Only new rows are checked for a taken short name.
void PartnerWindowsTest::partnerEditedToTakenName()
{
    TfrmVendCust window;
    window.show();
    QVERIFY(window.ListDataSet->locate(QStringLiteral("BH"), QStringLiteral("G03")));
    testing::ModalDriver driver;
    driver.next<PartnerEdit>(QStringLiteral("frmVendCustEdit"), [](PartnerEdit *edit) {
        // The modify title differs from the add title. The taken name 东方五金 is accepted for an
        // existing row, and the row is reset afterwards.
        QCOMPARE(edit->windowTitle(), QStringLiteral("基础资料修改"));
        typeInto(child<QLineEdit>(edit, "dbMC"), QStringLiteral("东方五金"));
        edit->btnOk_New->click();
    });
    window.aModify->trigger();
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QCOMPARE(texts(), QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from GYS where MC = '东方五金'")), 2);
    m_fixture->exec(QStringLiteral("update GYS set MC = '西部木业' where BH = 'G03'"));
    window.close();
}

// A supplier or customer named by any document header stays; an unused one goes.
void PartnerWindowsTest::partnerDelete_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("use");
    // Document header templates naming partner 50 under document ID 900, one row for each of the
    // four document tables per side.
    const QString supplierUse = QStringLiteral("insert into %1 (ID, DJBH, GYSID) values (900, 'X', 50)");
    const QString customerUse = QStringLiteral("insert into %1 (ID, DJBH, KHID) values (900, 'X', 50)");
    for (const char *table : {"CGDDZB", "CGSHZB", "CGTHZB", "CGFKZB"})
        QTest::newRow(table) << false << supplierUse.arg(QLatin1String(table));
    QTest::newRow("supplier unused") << false << QString();
    for (const char *table : {"XSDDZB", "XSKDZB", "XSTHZB", "XSSKZB"})
        QTest::newRow(table) << true << customerUse.arg(QLatin1String(table));
    QTest::newRow("customer unused") << true << QString();
}

void PartnerWindowsTest::partnerDelete()
{
    QFETCH(bool, customer);
    QFETCH(QString, use);
    const QString table = customer ? QStringLiteral("KH") : QStringLiteral("GYS");
    m_fixture->exec(QStringLiteral("insert into %1 (ID, BH, MC, ZT) values (50, 'P50', '待删单位', 0)").arg(table));
    if (!use.isEmpty())
        m_fixture->exec(use);
    std::unique_ptr<PartnerList> window(customer ? static_cast<PartnerList *>(new TfrmCust)
                                                 : static_cast<PartnerList *>(new TfrmVendCust));
    window->show();
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 50));
    m_fixture->messages.answer(MessageButton::Yes);
    window->aDel->trigger();
    const bool used = !use.isEmpty();
    if (used) {
        // A used partner is refused without the confirmation and with the title "资料删除失败"; an
        // unused one is confirmed and then deleted.
        QCOMPARE(texts(), QStringList{QStringLiteral("该数据已被引用,不能删除！")});
        QCOMPARE(m_fixture->messages.last().title, QStringLiteral("资料删除失败"));
    } else {
        QCOMPARE(texts(), QStringList{QStringLiteral("确定要删除此项资料吗?")});
    }
    QCOMPARE(count(QStringLiteral("select count(*) from %1 where ID = 50").arg(table)), used ? 1 : 0);
    QCOMPARE(window->ListDataSet->locate(QStringLiteral("ID"), 50), used);
    window->close();
    removeTemporaryPartner();
}

// A document saved by another client after the check found the supplier or customer unused,
// before the user confirmed: the delete, checking again on the server, keeps the row.
void PartnerWindowsTest::partnerUsedMeanwhile_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("use");
    QTest::newRow("supplier") << false << "insert into CGSHZB (ID, DJBH, GYSID) values (900, 'X', 50)";
    QTest::newRow("customer") << true << "insert into XSSKZB (ID, DJBH, KHID) values (900, 'X', 50)";
}

void PartnerWindowsTest::partnerUsedMeanwhile()
{
    QFETCH(bool, customer);
    QFETCH(QString, use);
    const QString table = customer ? QStringLiteral("KH") : QStringLiteral("GYS");
    m_fixture->exec(QStringLiteral("insert into %1 (ID, BH, MC, ZT) values (50, 'P50', '待删单位', 0)").arg(table));
    std::unique_ptr<PartnerList> window(customer ? static_cast<PartnerList *>(new TfrmCust)
                                                 : static_cast<PartnerList *>(new TfrmVendCust));
    window->show();
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 50));
    const QString confirm = QStringLiteral("确定要删除此项资料吗?");
    // The document is inserted just before the confirmation shows, after the first check found the
    // partner unused.
    m_fixture->messages.before(confirm, [&] { m_fixture->exec(use); });
    m_fixture->messages.answer(MessageButton::Yes);
    window->aDel->trigger();
    QCOMPARE(texts(), (QStringList{confirm, QStringLiteral("该数据已被引用,不能删除！")}));
    QCOMPARE(count(QStringLiteral("select count(*) from %1 where ID = 50").arg(table)), 1);
    QVERIFY(window->ListDataSet->locate(QStringLiteral("ID"), 50));
    // No change is left pending in the list after the refused delete.
    QCOMPARE(window->ListDataSet->changeCount(), 0);
    window->close();
    removeTemporaryPartner();
}

void PartnerWindowsTest::removeTemporaryPartner()
{
    // Clears partner 50 from both tables and document 900 from all eight document tables,
    // whichever of them the case used.
    for (const char *table : {"GYS", "KH"})
        m_fixture->exec(QStringLiteral("delete from %1 where ID = 50").arg(QLatin1String(table)));
    for (const char *table : {"CGDDZB", "CGSHZB", "CGTHZB", "CGFKZB", "XSDDZB", "XSKDZB", "XSTHZB", "XSSKZB"})
        m_fixture->exec(QStringLiteral("delete from %1 where ID = 900").arg(QLatin1String(table)));
}

void PartnerWindowsTest::partnerPicker_data()
{
    QTest::addColumn<bool>("customer");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::newRow("supplier") << false << "G01" << "1" << "东方五金";
    QTest::newRow("customer") << true << "K01" << "1" << "南方商贸";
}

void PartnerWindowsTest::partnerPicker()
{
    QFETCH(bool, customer);
    QFETCH(QString, code);
    QFETCH(QString, key);
    QFETCH(QString, name);
    std::unique_ptr<PartnerList> window(customer ? static_cast<PartnerList *>(new TfrmCust)
                                                 : static_cast<PartnerList *>(new TfrmVendCust));
    window->SetSelectMode(true);
    testing::ModalDriver driver;
    // The driver is keyed by the list's own object name because exec runs the list itself modally;
    // double-clicking the row picks it and accepts.
    driver.next<PartnerList>(window->objectName(), [&](PartnerList *list) {
        QCOMPARE(list->aSelect->text(), QStringLiteral("选中退出"));
        QVERIFY(list->ListDataSet->locate(QStringLiteral("BH"), code));
        doubleClickRow(list->grid(), list->grid()->currentIndex().row());
    });
    QCOMPARE(window->exec(), int(QDialog::Accepted));
    QVERIFY(driver.finished() && driver.failures().isEmpty());
    QVERIFY(window->Selected);
    QCOMPARE(window->PickedKey, key);
    QCOMPARE(window->PickedName, name);
}

// Creates the application and runs the slots in declaration order.
QTEST_MAIN(PartnerWindowsTest)
#include "tst_partner_windows.moc"
