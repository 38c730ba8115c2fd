/*
 * Tests the shell widgets that forms are built on. SampleForm is a Form subclass that counts its
 * key, show and close hooks, and the Enter-navigation, key-routing and close-query tests drive it
 * with QTest key clicks. The remaining tests cover error guarding, scripted and Qt message boxes,
 * file filter conversion, MDI window arrangement, the window registry, the link label and the
 * password edit. Tests that construct testing::ScriptedMessages read back the messages shown while
 * it lives and can script the answers. installChineseFonts runs once before any test.
 */
#include "platform/core/Errors.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/ScriptedMessages.h"
#include "platform/widgets/ChineseFonts.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/LinkLabel.h"
#include "platform/widgets/MdiTools.h"
#include "platform/widgets/PasswordEdit.h"
#include "platform/widgets/WindowRegistry.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

using namespace lm;
using namespace lm::widgets;

namespace {

// A form with three edits, a memo and a button, counting its hooks.
class SampleForm : public Form
{
public:
    SampleForm()
    {
        // The edits are created without a parent; adding them to the layout places them on the
        // form, and their object names let edit() find them again.
        auto *layout = new QVBoxLayout(this);
        for (const char *name : {"edit1", "edit2", "edit3"}) {
            auto *edit = new QLineEdit;
            edit->setObjectName(QString::fromLatin1(name));
            layout->addWidget(edit);
        }
        memo = new QPlainTextEdit;
        layout->addWidget(memo);
        button = new QPushButton(QStringLiteral("确定"));
        // Without this the focused button could become the dialog's default button, and Enter in
        // an edit could click it and close the form.
        button->setAutoDefault(false);
        layout->addWidget(button);
        // Counts clicks, so the test can tell that Return on the focused button clicked it exactly
        // once.
        on(button, &QPushButton::clicked, [this] { ++clicks; });
    }

    // Returning true consumes F5 before the focused edit sees it. Any other key returns false and
    // reaches the edit, which is why "ab" still arrives in keysReachTheFormFirst.
    bool formKeyPress(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_F5) {
            ++f5;
            return true;
        }
        return false;
    }
    void formShow() override { ++shows; }
    // A thrown DataError is shown as a message and the form stays open; returning false also keeps
    // it open without a message.
    bool formCloseQuery() override
    {
        if (throwInCloseQuery)
            throw DataError(QStringLiteral("不能关闭"));
        return allowClose;
    }
    // The close reason is ignored; only the count matters to the close-query test.
    void formClose(int) override { ++closes; }

    QPlainTextEdit *memo;
    QPushButton *button;
    int clicks = 0;
    int f5 = 0;
    int shows = 0;
    int closes = 0;
    bool allowClose = true;
    bool throwInCloseQuery = false;
};

// Looks the edit up by object name and gives null if no child has that name.
QLineEdit *edit(QWidget *form, const char *name)
{
    return form->findChild<QLineEdit *>(QString::fromLatin1(name));
}

} // namespace

class WidgetsShellTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test, so the font test below sees the installed families.
    void initTestCase() { installChineseFonts(); }

    void chineseFontMapsSongTi()
    {
        QFont font(QStringLiteral("宋体"));
        const QString family = QFontInfo(font).family();
        // On failure the resolved family name is printed, so a wrong mapping shows what it fell
        // back to.
        QVERIFY2(QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(family), qPrintable(family));
    }

    void enterMovesFocusForwardAndBack()
    {
        SampleForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        edit(&form, "edit1")->setFocus();
        // Return and keypad Enter both move forward, while Shift+Return moves back, from edit3 to
        // edit2 in this case.
        QTest::keyClick(edit(&form, "edit1"), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), edit(&form, "edit2"));
        QTest::keyClick(edit(&form, "edit2"), Qt::Key_Enter);
        QCOMPARE(QApplication::focusWidget(), edit(&form, "edit3"));
        QTest::keyClick(edit(&form, "edit3"), Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), edit(&form, "edit2"));
        QVERIFY(form.isVisible()); // Enter never closes the dialog through a default button
    }

    void enterPressesAButtonAndStaysInAMemo()
    {
        SampleForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.memo->setFocus();
        QTest::keyClick(form.memo, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.memo);
        // In a multi-line memo, Return inserts a line break instead of moving the focus.
        QCOMPARE(form.memo->toPlainText(), QStringLiteral("\n"));
        form.button->setFocus();
        QTest::keyClick(form.button, Qt::Key_Return);
        QCOMPARE(form.clicks, 1);
    }

    // A popup menu of the form (a list's right-click menu) takes its keys itself: the arrows
    // choose an item, Return or Enter triggers it.
    void keysChooseInAnOpenPopupMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }

    void keysChooseInAnOpenPopupMenu()
    {
        QFETCH(int, key);
        SampleForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        edit(&form, "edit1")->setFocus();
        // Parented to the form, so the menu is deleted along with it.
        auto *menu = new QMenu(&form);
        menu->addAction(QStringLiteral("新建帐套..."));
        QAction *second = menu->addAction(QStringLiteral("删除帐套...."));
        QSignalSpy triggered(menu, &QMenu::triggered);
        menu->popup(form.mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The test expects two Down presses to land on the second of the two items.
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Down);
        QCOMPARE(menu->activeAction(), second);
        QTest::keyClick(menu, Qt::Key(key));
        QCOMPARE(triggered.size(), 1);
        QCOMPARE(triggered.first().first().value<QAction *>(), second);
        QVERIFY(!menu->isVisible());
        // The key went to the menu and not to the form's Enter navigation, so edit1 keeps the
        // focus.
        QCOMPARE(QApplication::focusWidget(), edit(&form, "edit1")); // focus did not move on
    }

    void keysReachTheFormFirst()
    {
        SampleForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        edit(&form, "edit1")->setFocus();
        QTest::keyClick(edit(&form, "edit1"), Qt::Key_F5);
        // Ordinary keys typed after F5 still reach the edit.
        QTest::keyClicks(edit(&form, "edit1"), QStringLiteral("ab"));
        QCOMPARE(form.f5, 1);
        QCOMPARE(edit(&form, "edit1")->text(), QStringLiteral("ab"));
    }

    void closeQueryKeepsTheFormOpen()
    {
        testing::ScriptedMessages messages;
        SampleForm form;
        form.show();
        // A refused close query keeps the form visible and does not run formClose.
        form.allowClose = false;
        form.reject();
        QVERIFY(form.isVisible());
        QCOMPARE(form.closes, 0);
        form.throwInCloseQuery = true;
        // The exception from the close query is caught, its text is shown as a message, and the
        // form stays visible.
        form.close();
        QVERIFY(form.isVisible());
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("不能关闭")});
        form.throwInCloseQuery = false;
        form.allowClose = true;
        form.accept();
        QVERIFY(!form.isVisible());
        QCOMPARE(form.closes, 1);
        // The show hook ran once, even across the refused close attempts.
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.shows, 1);
    }

    void guardShowsErrorsAndSwallowsAbort()
    {
        testing::ScriptedMessages messages;
        // Abort makes guard return false without showing anything. A DataError or a std::exception
        // shows its text, and a callable that finishes normally returns true.
        QVERIFY(!guard([] { throw Abort(); }));
        QVERIFY(messages.shown().isEmpty());
        QVERIFY(!guard([] { throw DataError(QStringLiteral("主表保存出错！")); }));
        QVERIFY(!guard([] { throw std::runtime_error("boom"); }));
        QVERIFY(guard([] {}));
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("主表保存出错！"), QStringLiteral("boom")}));
        // Errors are shown with the Error icon, while showMessage below uses no icon.
        QCOMPARE(messages.last().icon, MessageIcon::Error);
        // The title of later messages comes from the application title. It is cleared again at the
        // end so the next tests see no title.
        setApplicationTitle(QStringLiteral("标题"));
        showMessage(QStringLiteral("提示一下"));
        QCOMPARE(messages.last().title, QStringLiteral("标题"));
        QCOMPARE(messages.last().icon, MessageIcon::None);
        setApplicationTitle(QString());
    }

    void guardedSlotsTakeFewerArguments()
    {
        testing::ScriptedMessages messages;
        QPushButton button;
        int calls = 0;
        // guarded lets a lambda with no parameters serve as a slot for clicked(bool). The
        // exception thrown inside is caught and shown as a message, not passed back through the
        // signal.
        QObject::connect(&button, &QPushButton::clicked, &button, guarded([&] {
            ++calls;
            throw DataError(QStringLiteral("出错"));
        }));
        button.click();
        QCOMPARE(calls, 1);
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("出错")});
    }

    void scriptedAnswersAndNegativeDefault()
    {
        testing::ScriptedMessages messages;
        // The scripted Yes is used up by the first box. After that, unscripted boxes return the
        // negative choice: No for Yes|No and Cancel for Ok|Cancel.
        messages.answer(MessageButton::Yes);
        QCOMPARE(messageBox(QStringLiteral("q"), QStringLiteral("t"), MessageIcon::Question,
                            MessageButton::Yes | MessageButton::No), MessageButton::Yes);
        QCOMPARE(messageBox(QStringLiteral("q"), QStringLiteral("t"), MessageIcon::Question,
                            MessageButton::Yes | MessageButton::No), MessageButton::No);
        QCOMPARE(messageBox(QStringLiteral("q"), QStringLiteral("t"), MessageIcon::Question,
                            MessageButton::Ok | MessageButton::Cancel), MessageButton::Cancel);
    }

    void qtMessageBoxHasChineseButtons()
    {
        testing::ModalDriver driver;
        QStringList buttons;
        // Runs when the next QMessageBox opens. It collects every button's text, then clicks the
        // one labelled 否(&N), so the box returns No.
        driver.next(QStringLiteral("QMessageBox"), [&](QWidget *box) {
            for (auto *b : box->findChildren<QPushButton *>())
                buttons << b->text();
            for (auto *b : box->findChildren<QPushButton *>()) {
                if (b->text() == QStringLiteral("否(&N)"))
                    b->click();
            }
        });
        const MessageButton answer = messageBox(QStringLiteral("确实要退出系统吗？"), QStringLiteral("退出系统"),
                                                MessageIcon::Question, MessageButton::Yes | MessageButton::No);
        // The driver records a failure if the expected modal did not appear or the callback
        // failed.
        QVERIFY(driver.failures().isEmpty());
        QCOMPARE(answer, MessageButton::No);
        QVERIFY(buttons.contains(QStringLiteral("是(&Y)")));
    }

    void filterText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        // A "description|pattern" pair becomes "description (pattern)". Several pairs are joined
        // with ";;", and patterns separated by ";" inside one pair become space-separated.
        QTest::newRow("one") << QStringLiteral("数据库文件|*.mdb") << QStringLiteral("数据库文件 (*.mdb)");
        QTest::newRow("two") << QStringLiteral("mdb|*.mdb|所有文件|*.*") << QStringLiteral("mdb (*.mdb);;所有文件 (*.*)");
        QTest::newRow("several patterns") << QStringLiteral("表格|*.xls;*.xlsx") << QStringLiteral("表格 (*.xls *.xlsx)");
    }
    void filterText()
    {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(toQtFilter(filter), qt);
    }

    void mdiArrangementsLeaveOneWindowAlone()
    {
        QMdiArea area;
        area.resize(900, 700);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        auto *fixed = new QWidget;
        fixed->setObjectName(QStringLiteral("panel"));
        // A fixed-size window is the one passed as "keep" to every arrangement below and must keep
        // its geometry.
        fixed->setFixedSize(300, 200);
        QMdiSubWindow *keep = area.addSubWindow(fixed);
        keep->move(400, 300);
        keep->show();
        const QRect kept = keep->geometry();
        QList<QMdiSubWindow *> others;
        for (int i = 0; i < 3; ++i) {
            auto *w = new QWidget;
            w->setObjectName(QStringLiteral("w%1").arg(i));
            QMdiSubWindow *sub = area.addSubWindow(w);
            sub->resize(200, 150);
            sub->show();
            others << sub;
        }
        QCOMPARE(mdi::findChild(&area, QStringLiteral("w1")), others.at(1));
        // Lookup is by exact object name, so "W1" does not match "w1".
        QCOMPARE(mdi::findChild(&area, QStringLiteral("W1")), nullptr);
        QCOMPARE(mdi::childCount(&area), 4);

        // Cascading must first restore a maximized window, or it would cover the others.
        others.at(0)->showMaximized();
        mdi::cascade(&area, keep);
        QCOMPARE(keep->geometry(), kept);
        QVERIFY(!others.at(0)->isMaximized());
        QVERIFY(others.at(1)->pos() != others.at(0)->pos());

        // Tiling gives each of the other windows the full viewport width and stacks them, each
        // starting where the previous one ends.
        mdi::tileHorizontally(&area, keep);
        QCOMPARE(keep->geometry(), kept);
        const int width = area.viewport()->width();
        for (QMdiSubWindow *sub : others)
            QCOMPARE(sub->width(), width);
        QCOMPARE(others.at(1)->y(), others.at(0)->y() + others.at(0)->height());

        mdi::minimizeAll(&area, keep);
        QVERIFY(!keep->isMinimized());
        for (QMdiSubWindow *sub : others)
            QVERIFY(sub->isMinimized());

        mdi::closeAll(&area, keep);
        // QTRY waits because the closed subwindows leave the area asynchronously.
        QTRY_COMPARE(mdi::childCount(&area), 1);
        QCOMPARE(area.subWindowList().first(), keep);
    }

    void registryCreatesWindowsByClassName()
    {
        WindowRegistry registry;
        // An unregistered class name yields null, not an exception.
        QVERIFY(registry.create(QStringLiteral("TfrmNothing")) == nullptr);
        registry.add(QStringLiteral("TfrmSample"), [](QWidget *parent) { return new QWidget(parent); });
        std::unique_ptr<QWidget> w(registry.create(QStringLiteral("TfrmSample")));
        QVERIFY(w);
        // The created widget is named after the class name with its leading T dropped, so
        // "TfrmSample" gives "frmSample".
        QCOMPARE(w->objectName(), QStringLiteral("frmSample"));
        registry.remove(QStringLiteral("TfrmSample"));
        QVERIFY(!registry.contains(QStringLiteral("TfrmSample")));
    }

    void linkLabelIgnoresClicksWhenDisabled()
    {
        LinkLabel label(QStringLiteral("帐户资料"));
        label.resize(100, 20);
        label.show();
        QSignalSpy clicks(&label, &LinkLabel::clicked);
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
        // An enabled label is drawn in black; after it is disabled, clicks no longer emit the
        // signal.
        QCOMPARE(label.textColor(), QColor(Qt::black));
        label.setEnabled(false);
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(clicks.count(), 1);
    }

    void passwordIsMaskedWithStars()
    {
        PasswordEdit edit;
        edit.setText(QStringLiteral("abc"));
        // Each character is shown as one star, so three letters display as "***".
        QCOMPARE(edit.displayText(), QStringLiteral("***"));
    }
};

QTEST_MAIN(WidgetsShellTest)
#include "tst_widgets_shell.moc"
