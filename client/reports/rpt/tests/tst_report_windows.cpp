// The report windows over a real server session holding the report fixture: what the grids
// show, where a double click leads, printing and export, and the drill-down's catalogue.
#include "ReportFixture.h"
#include "ShellFixture.h"

#include "client/basedata/accounts/TfrmYhckqkCk.h"
#include "client/basedata/framework/TKingFilterDialog.h"
#include "client/data/TData.h"
#include "client/data/TDataBb.h"
#include "client/documents/cash/CashDocumentWindows.h"
#include "client/documents/form/TfrmComDj.h"
#include "client/reports/layout/LayoutFiles.h"
#include "client/reports/layout/TfrmSetPrint.h"
#include "client/reports/rpt/DetailReports.h"
#include "client/reports/rpt/DrillDown.h"
#include "client/reports/rpt/ReportWindows.h"
#include "client/reports/rpt/SummaryReports.h"
#include "client/shell/TfrmMain.h"
#include "client/tools/FrmWnl.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/print/PreviewService.h"
#include "platform/testing/GridReading.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/PdfText.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/GroupedGrid.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTreeView>
#include <QTest>

using namespace lm;
using namespace lm::client;
using lm::testing::ModalDriver;
using lm::testing::columnTitles;
using lm::testing::doubleClickRow;
using lm::testing::gridRows;

namespace {

// The window reads these date edits when aTotal runs the report.
void setMarch(TFrmRptModal &window)
{
    window.dateFrom()->setValue(report_fixture::From);
    window.dateTo()->setValue(report_fixture::To);
}

// The March detail of 现金 in date order, with the balance after each document.
const QStringList CashMarch{"2024-03-05|费用开支|KZ202403001|0.00|150.00|650.00",
                            "2024-03-05|其它收入|SR202403001|80.00|0.00|730.00",
                            "2024-03-08|帐户转入||500.00|0.00|1,230.00",
                            "2024-03-12|销售退货|XT202403001|-30.00|0.00|1,200.00"};

// Fills the filter dialog with conditions ("column title|operator|value|link" each) and
// confirms it.
void chooseConditions(TKingFilter *dialog, const QStringList &conditions)
{
    // The dialog's earlier conditions are cleared first, so only the listed ones are applied.
    dialog->clearConditions();
    for (const QString &condition : conditions) {
        const QStringList parts = condition.split(u'|');
        // findText gives -1 for a title the dialog does not offer, so the combo is then left
        // without a selection.
        dialog->fieldBox()->setCurrentIndex(dialog->fieldBox()->findText(parts[0]));
        dialog->operatorBox()->setCurrentIndex(dialog->operatorBox()->findText(parts[1]));
        dialog->valueBox()->setCurrentText(parts[2]);
        // The first condition has no link; later ones pick 并且 or 或者.
        if (!parts[3].isEmpty())
            dialog->linkBox()->setCurrentIndex(dialog->linkBox()->findText(parts[3]));
        dialog->addCondition();
    }
    // Every condition must have become a dialog line before confirm applies them.
    QCOMPARE(dialog->lines().size(), conditions.size());
    dialog->confirm();
}

} // namespace

// Drives the report windows through their menus, toolbar actions, keys and modal children over the
// fixture data. The recorded messages, dialogs, desktop launches and preview service of
// ShellFixture or print serve as witnesses.
class ReportWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Messages are cleared before each test, so every comparison sees only that test's own
    // messages.
    void init() { m_fixture->messages.clear(); }

    void menuOpensReports_data();
    void menuOpensReports();
    void summariesShowRows_data();
    void summariesShowRows();
    void ledgerOpensAccountDetail();
    void detailOpensItsDocuments();
    void summaryOpensCategoryDetail();
    void reversedPeriodRefused();
    void categoryFilter();
    void printAndExport();
    void drillDownCatalogue_data();
    void drillDownCatalogue();
    void captionsSharingAWindow();
    void printLayoutsFromDetail();
    void summaryGroupedByAColumn();
    void detailFindAndAll_data();
    void detailFindAndAll();
    void detailSortIsAView_data();
    void detailSortIsAView();
    void detailFindGroupedAmount_data();
    void detailFindGroupedAmount();

private:
    std::unique_ptr<ShellFixture> m_fixture;
};

// Both window registries are filled so WindowRegistry::create and the drill-down can build windows
// by class name. The fixture data is loaded once for all tests.
void ReportWindowsTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    registerReportWindows(widgets::WindowRegistry::instance());
    registerCashDocumentWindows(widgets::WindowRegistry::instance());
    for (const QString &statement : report_fixture::statements())
        m_fixture->exec(statement);
}

void ReportWindowsTest::cleanupTestCase()
{
    m_fixture.reset();
}

void ReportWindowsTest::menuOpensReports_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("caption");
    QTest::newRow("现金银行总帐表") << "mnuXjyhBb" << "现金银行总帐";
    QTest::newRow("现金银行明细帐") << "mnuBbSzLsz" << "现金银行明细帐";
    QTest::newRow("费用开支及其它收入汇总表") << "mnuBbSzHz" << "费用开支及其它收入汇总表";
    QTest::newRow("费用开支及其它收入明细表") << "mnuBbSzMx" << "费用开支及其它收入明细表";
}

// Each menu command must open exactly one MDI subwindow, a TFrmRptModal with the report's caption,
// and raise no message.
void ReportWindowsTest::menuOpensReports()
{
    QFETCH(QString, command);
    QFETCH(QString, caption);
    shell::TfrmMain main(m_fixture->data, m_fixture->paths);
    main.show();
    main.command(command)->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList());
    QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
    // qobject_cast gives null when the subwindow holds another type, and the QVERIFY then stops
    // the test.
    auto *window = qobject_cast<TFrmRptModal *>(main.mdiArea()->subWindowList().first()->widget());
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    // Nothing is fetched before "统计"; the period starts with the month.
    QCOMPARE(window->table()->recordCount(), 0);
    QCOMPARE(window->dateFrom()->value().day(), 1);
    main.mdiArea()->closeAllSubWindows();
}

void ReportWindowsTest::summariesShowRows_data()
{
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("现金银行总帐") << "TFrmRptXjyhHZ"
                            << QStringList{"帐户名称", "银行帐号", "期初余额", "收入", "支出", "期末余额"}
                            << QStringList{"现金||800.00|550.00|150.00|1,200.00",
                                           "工商银行|6222020200001234567|4,930.00|0.00|600.00|4,330.00",
                                           "建设银行|6227|300.00|0.00|0.00|300.00", "旧帐户||70.00|0.00|0.00|70.00"};
    QTest::newRow("现金银行明细帐")
        << "TFrmRptSzLsz"
        << QStringList{"结算账户", "业务类型", "开单日期", "单号", "收入", "支出", "备注", "收款/付款方式"}
        << QStringList{"工商银行|帐户转出|2024-03-08||0.00|500.00||",
                       "工商银行|采购收货|2024-03-12|CS202403001|0.00|100.00||转帐支票",
                       "现金|费用开支|2024-03-05|KZ202403001|0.00|150.00||现金",
                       "现金|其它收入|2024-03-05|SR202403001|80.00|0.00||现金", "现金|帐户转入|2024-03-08||500.00|0.00||",
                       "现金|销售退货|2024-03-12|XT202403001|-30.00|0.00||现金"};
    QTest::newRow("费用开支及其它收入汇总表")
        << "TFrmRptSzHZ" << QStringList{"编号", "收入支出类别名称", "收入金额", "支出金额"}
        << QStringList{"001|办公费|0.00|100.00", "002|差旅费|0.00|50.00", "101|利息收入|80.00|0.00"};
}

// The window comes from the registry by class name, just as the menu creates it, and is run for
// March through its 统计 action.
void ReportWindowsTest::summariesShowRows()
{
    QFETCH(QString, windowClass);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, rows);
    std::unique_ptr<QWidget> created(widgets::WindowRegistry::instance().create(windowClass));
    auto *window = qobject_cast<TFrmRptModal *>(created.get());
    QVERIFY(window);
    window->show();
    setMarch(*window);
    window->aTotal->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList());
    QCOMPARE(columnTitles(window->grid()), titles);
    QCOMPARE(gridRows(window->grid()), rows);
    // The footer of the first column carries the label "合计" rather than a sum.
    QCOMPARE(window->grid()->footerText(window->grid()->dataSetModel()->columnFields().constFirst()),
             QStringLiteral("合计"));
}

// A double click on a ledger row opens the account's modal detail for the period the ledger was
// run for.
void ReportWindowsTest::ledgerOpensAccountDetail()
{
    TFrmRptXjyhHZ ledger;
    ledger.show();
    setMarch(ledger);
    ledger.aTotal->trigger();
    // The footer total comes from 1,200 + 4,330 + 300 + 70 = 5,900.
    QCOMPARE(ledger.grid()->footerText(QStringLiteral("JED")), QStringLiteral("5,900.00"));
    // Dates changed after the run: a row still opens the period it was run for.
    ledger.dateFrom()->setValue(QDate(2024, 4, 1));
    ledger.dateTo()->setValue(QDate(2024, 4, 30));

    QStringList header;
    QStringList rows;
    QString title;
    // The driver is given a handler for the modal window named frmBbXjyhMx, opened by the double
    // click below. finished() and failures() then report whether the handler ran and what went
    // wrong.
    ModalDriver driver;
    driver.next<TfrmBbXjyhMx>(QStringLiteral("frmBbXjyhMx"), [&](TfrmBbXjyhMx *detail) {
        title = detail->titleLabel()->text();
        for (const char *name : {"lblPeriod", "lblZhmc", "lblYhzh", "lblQcye", "lblSrje", "lblZcje", "lblQmye"})
            header << detail->findChild<QLabel *>(QString::fromLatin1(name))->text();
        rows = columnTitles(detail->grid()) + gridRows(detail->grid());
        // aReturn closes the detail so the double click returns.
        detail->aReturn->trigger();
    });
    QVERIFY2(doubleClickRow(ledger.grid(), QStringLiteral("现金")), "no row 现金");
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    // spacedTitle puts two blanks between the characters of the caption.
    QCOMPARE(title, QStringLiteral("现  金  银  行  明  细  帐"));
    // The period, the account name, an empty bank account number for 现金, then opening 800, income
    // 550, expense 150 and closing 1,200.
    QCOMPARE(header, (QStringList{"2024-03-01 至 2024-03-31", "现金", "", "800.00", "550.00", "150.00", "1,200.00"}));
    QCOMPARE(rows, (QStringList{"开单日期", "业务类型", "单号", "收入金额", "支出金额", "余额"} + CashMarch));
    // Closing gives the report dataset back closed.
    QVERIFY(!DataBb().dataSet(QStringLiteral("XjyhMx")).isActive());
}

// A double click on a detail row opens its document read-only: a transfer in its own view,
// a voucher in its window in view mode with the header dataset holding that one document.
void ReportWindowsTest::detailOpensItsDocuments()
{
    // The detail reads its rows on construction for account 1, so the four March rows are there
    // before any command.
    TfrmBbXjyhMx detail(1, report_fixture::From, report_fixture::To);
    detail.show();
    QCOMPARE(detail.dataSet()->recordCount(), 4);

    QString transferAmount;
    ModalDriver driver;
    driver.next<TfrmYhckqkCk>(QStringLiteral("frmYhckqkCk"), [&](TfrmYhckqkCk *view) {
        transferAmount = view->valueLabel(QStringLiteral("JE"))->text();
        view->reject();
    });
    // The row of 2024-03-08 is the transfer in. It opens the transfer's own view, whose JE label
    // starts with the amount 500.
    QVERIFY2(doubleClickRow(detail.grid(), QStringLiteral("2024-03-08")), "no row 2024-03-08");
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    QVERIFY2(transferAmount.startsWith(QStringLiteral("500")), qPrintable(transferAmount));

    QString mode, number;
    int lines = -1;
    bool readOnly = false;
    // The row found for 2024-03-05 is expected to be the expense voucher, the first of that date
    // in CashMarch.
    driver.next<TfrmComDj>(QStringLiteral("frmFykz"), [&](TfrmComDj *voucher) {
        mode = voucher->FEditMode;
        number = voucher->ZbDataSet()->fieldByName(QStringLiteral("DJBH"))->asString();
        lines = voucher->MxDataSet()->recordCount();
        readOnly = voucher->ZbDataSet()->isReadOnly() && voucher->MxDataSet()->isReadOnly();
        voucher->reject();
    });
    QVERIFY2(doubleClickRow(detail.grid(), QStringLiteral("2024-03-05")), "no row 2024-03-05");
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    // "V" is checked as the edit mode; the header dataset holds KZ202403001 with its two lines
    // (100 and 50), and both datasets are read-only.
    QCOMPARE(mode, QStringLiteral("V"));
    QCOMPARE(number, QStringLiteral("KZ202403001"));
    QCOMPARE(lines, 2);
    QVERIFY(readOnly);
    QCOMPARE(m_fixture->messages.texts(), QStringList());
    detail.reject();
}

// A period that starts after it ends is refused; the grid keeps what it showed.
void ReportWindowsTest::reversedPeriodRefused()
{
    // With the start after the end, 统计 only shows the message. The table, never run, stays at zero
    // rows.
    TFrmRptSzHZ summary;
    summary.show();
    summary.dateFrom()->setValue(report_fixture::To);
    summary.dateTo()->setValue(report_fixture::From);
    summary.aTotal->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList{QStringLiteral("统计的开始日期不能晚于结束日期，请重新输入。")});
    QCOMPARE(summary.table()->recordCount(), 0);
    m_fixture->messages.clear();
}

void ReportWindowsTest::summaryOpensCategoryDetail()
{
    // The summary is run for March and the dates are then moved to April, so the detail must use
    // the run's period.
    TFrmRptSzHZ summary;
    summary.show();
    setMarch(summary);
    summary.aTotal->trigger();
    summary.dateFrom()->setValue(QDate(2024, 4, 1));
    summary.dateTo()->setValue(QDate(2024, 4, 30));
    QStringList header;
    QStringList rows;
    bool calendarShown = false;
    ModalDriver driver;
    driver.next<TfrmBbSzMx>(QStringLiteral("frmBbSzMx"), [&](TfrmBbSzMx *detail) {
        for (const char *name : {"lblBh", "lblMc", "lblSrje", "lblZcje"})
            header << detail->findChild<QLabel *>(QString::fromLatin1(name))->text();
        rows = gridRows(detail->grid());
        // The commands the toolbar leaves out still work.
        detail->aCalculator->trigger();
        detail->aCalendar->trigger();
        calendarShown = monthCalendarWindow() && monthCalendarWindow()->isVisible();
        detail->aExit->trigger();
    });
    // Enter on a row opens it as a double click does.
    summary.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&summary));
    QCOMPARE(QApplication::focusWidget(), summary.grid());
    // Row 1 is 002 差旅费, the second row in code order, whose header and single line are checked
    // below.
    summary.grid()->setCurrentIndex(summary.grid()->model()->index(1, 0));
    QTest::keyClick(summary.grid(), Qt::Key_Return);
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    QCOMPARE(header, (QStringList{"002", "差旅费", "0.00", "50.00"}));
    QCOMPARE(m_fixture->desktop.calculatorStarts(), 1);
    QVERIFY(calendarShown);
    QCOMPARE(rows, QStringList{"2024-03-05|费用开支|KZ202403001|0.00|50.00"});
}

void ReportWindowsTest::categoryFilter()
{
    // The category box starts at "所有" with four entries, that one and the fixture's three
    // categories.
    TFrmRptSzMx lines;
    lines.show();
    setMarch(lines);
    QComboBox *category = lines.categoryBox();
    QCOMPARE(category->currentText(), QStringLiteral("所有"));
    QCOMPARE(category->count(), 4);
    lines.aTotal->trigger();
    QCOMPARE(lines.table()->recordCount(), 3);

    category->setCurrentText(QStringLiteral("差旅费"));
    lines.aTotal->trigger();
    QCOMPARE(gridRows(lines.grid()), QStringList{"2024-03-05|费用开支|KZ202403001|差旅费|0.00|50.00"});

    // A name that is no category lists nothing new: the rows stay and the user is told.
    category->setCurrentText(QStringLiteral("招待费"));
    // An unknown name only raises the message. The table keeps the one 差旅费 row from the run
    // before.
    lines.aTotal->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList{"没有这个收支类别：招待费"});
    QCOMPARE(lines.table()->recordCount(), 1);
}

void ReportWindowsTest::printAndExport()
{
    // Exporting before any run is refused with a message and writes nothing.
    QTemporaryDir dir;
    TFrmRptXjyhHZ ledger;
    ledger.show();
    ledger.aExport->trigger();
    QCOMPARE(m_fixture->messages.texts(), QStringList{"没有数据,不能导出！"});

    setMarch(ledger);
    ledger.aTotal->trigger();
    // The file dialog is answered with a path without suffix, and the CSV appears as 总帐.csv. The
    // name the dialog first proposed is the window caption.
    m_fixture->dialogs.answer(dir.filePath(QStringLiteral("总帐")), 2);
    ledger.aExport->trigger();
    QFile csv(dir.filePath(QStringLiteral("总帐.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    QVERIFY2(text.contains(QStringLiteral("工商银行")) && text.contains(QStringLiteral("期末余额")), qPrintable(text));
    QCOMPARE(m_fixture->dialogs.requests().last().fileName, QStringLiteral("现金银行总帐"));

    // A PDF preview service replaces the current one for the print only. The old one is put back
    // straight after the trigger, so later tests use it again.
    print::PdfPreviewService pdf(dir.filePath(QStringLiteral("p.pdf")));
    print::PreviewService *old = print::setPreviewService(&pdf);
    ledger.aPrint->trigger();
    print::setPreviewService(old);
    QCOMPARE(pdf.previewCount(), 1);
    QCOMPARE(pdf.lastTitle(), QStringLiteral("现金银行总帐"));
    // The grid's totals row is printed as the last row.
    const QStringList printed = lm::testing::pdfText(pdf.path()).split(u'\n', Qt::SkipEmptyParts);
    // The totals row must carry 5,900.00, and the line after it must be the page footer "第1页", so
    // totals print as the last row.
    const qsizetype totals = printed.indexOf(QRegularExpression(QStringLiteral("\\s*合计\\s.*")));
    QVERIFY2(totals > 0 && printed.at(totals).contains(QStringLiteral("5,900.00"))
                 && printed.value(totals + 1).contains(QStringLiteral("第1页")),
             qPrintable(printed.join(u'\n')));
}

void ReportWindowsTest::drillDownCatalogue_data()
{
    // QVariant columns let null and wrongly valued kinds and IDs reach OpenBillByType unchanged.
    QTest::addColumn<QVariant>("kind");
    QTest::addColumn<QVariant>("id");
    QTest::addColumn<QString>("message");
    const QString cannot = QStringLiteral("不能打开此单据。");
    const QString later = QStringLiteral("该功能尚未提供，请等待以后的版本。");
    QTest::newRow("empty kind") << QVariant(QString()) << QVariant(1) << cannot;
    QTest::newRow("null kind") << QVariant() << QVariant(1) << cannot;
    // Captions are matched exactly, so a trailing blank makes the kind unknown.
    QTest::newRow("caption with a trailing blank") << QVariant(QStringLiteral("销售出库 ")) << QVariant(1) << cannot;
    QTest::newRow("unknown caption") << QVariant(QStringLiteral("工资")) << QVariant(1) << cannot;
    QTest::newRow("null ID") << QVariant(QStringLiteral("费用开支")) << QVariant() << cannot;
    QTest::newRow("ID 0") << QVariant(QStringLiteral("费用开支")) << QVariant(0) << cannot;
    QTest::newRow("negative ID") << QVariant(QStringLiteral("帐户转入")) << QVariant(-3) << cannot;
    // Known kinds with no window yet give the "later" notice instead of a refusal.
    QTest::newRow("purchase receipt") << QVariant(QStringLiteral("采购收货")) << QVariant(202403001) << later;
    QTest::newRow("cash sale") << QVariant(QStringLiteral("现金销售")) << QVariant(1) << later;
    QTest::newRow("sales order") << QVariant(QStringLiteral("销售订单")) << QVariant(1) << later;
}

void ReportWindowsTest::drillDownCatalogue()
{
    QFETCH(QVariant, kind);
    QFETCH(QVariant, id);
    QFETCH(QString, message);
    OpenBillByType(kind, id);
    QCOMPARE(m_fixture->messages.texts(), QStringList{message});
    const auto shown = m_fixture->messages.last();
    // A refusal ("不能…") comes titled 操作失败; the "later" notice comes titled 提示.
    QCOMPARE(shown.title, message.startsWith(QStringLiteral("不能")) ? QStringLiteral("操作失败") : QStringLiteral("提示"));
}

void ReportWindowsTest::captionsSharingAWindow()
{
    // findBillKind returns an entry pointer, so equal pointers mean these captions share one
    // catalogue entry and one window.
    QCOMPARE(findBillKind(QStringLiteral("挂帐销售")), findBillKind(QStringLiteral("销售出库")));
    QCOMPARE(findBillKind(QStringLiteral("库存调整")), findBillKind(QStringLiteral("盘亏盘盈")));
    QCOMPARE(findBillKind(QStringLiteral("仓库调入")), findBillKind(QStringLiteral("仓库调拨")));
    QCOMPARE(findBillKind(QStringLiteral("帐户转出"))->windowClass, QStringLiteral("TfrmYhckqkCk"));
    QCOMPARE(findBillKind(QStringLiteral("费用开支"))->dataSet, QStringLiteral("Fykzzb"));
}

// "打印预览(&V)" of a detail report is hidden until the system settings switch report layouts
// on; then it opens "资料打印" on the window's grid, which previews the rows through a layout
// and leaves the grid on its row.
void ReportWindowsTest::printLayoutsFromDetail()
{
    {
        TfrmBbXjyhMx hidden(1, report_fixture::From, report_fixture::To);
        hidden.show();
        QVERIFY(!hidden.aPreview->isVisible());
        QVERIFY(!hidden.findChild<QToolBar *>(QStringLiteral("ToolBar1"))->widgetForAction(hidden.aPreview)->isVisible());
        hidden.reject();
    }
    // The setting is switched on only for the second window and switched off again before the
    // checks that follow the trigger.
    setReportDesignEnabled(true);
    TfrmBbXjyhMx detail(1, report_fixture::From, report_fixture::To);
    detail.show();
    QVERIFY(detail.aPreview->isVisible());
    QVERIFY(detail.aPreview->isEnabled());
    const ReportGrid grid = reportGrid(detail, *detail.grid());
    QCOMPARE(grid.windowName, QStringLiteral("frmBbXjyhMx"));
    const LayoutFiles files = LayoutFiles::standard();
    PrintLayout layout = defaultLayout(grid, QStringLiteral("蓝木"), detail.font());
    // Only the sum columns whose entry holds JEA are ticked in the written layout.
    for (SumColumn &sum : layout.sumColumns)
        sum.checked = sum.entry.contains(QLatin1String("JEA"));
    // The layout is saved under the window's name as "明细", the one layout the dialog must then
    // list.
    writeLayout(layout, files.fileName(grid.windowName, QStringLiteral("明细")));
    // The grid is put on row 2 so the check after the preview can show the grid was left on its
    // row.
    detail.grid()->dataSetModel()->setCurrentRow(2);

    QTemporaryDir dir;
    print::PdfPreviewService pdf(dir.filePath(QStringLiteral("layout.pdf")));
    print::PreviewService *old = print::setPreviewService(&pdf);
    QStringList layouts;
    ModalDriver driver;
    driver.next<TfrmSetPrint>(QStringLiteral("frmSetPrint"), [&](TfrmSetPrint *dialog) {
        for (int i = 0; i < dialog->lstReports->count(); ++i)
            layouts << dialog->lstReports->item(i)->text();
        dialog->previewLayout();
        dialog->reject();
    });
    detail.aPreview->trigger();
    print::setPreviewService(old);
    setReportDesignEnabled(false);
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    QCOMPARE(layouts, QStringList{QStringLiteral("明细")});
    QCOMPARE(pdf.previewCount(), 1);
    QCOMPARE(detail.grid()->dataSetModel()->currentRow(), 2);
    QProcess text;
    // The external pdftotext writes the PDF's text to standard output; the wait allows it up to 30
    // seconds.
    text.start(QStringLiteral("pdftotext"), {pdf.path(), QStringLiteral("-")});
    QVERIFY(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("现金银行明细帐")) && printed.contains(QStringLiteral("合计")) &&
                 printed.contains(QStringLiteral("2024-03-08")),
             qPrintable(printed));
    detail.reject();
}

// QTEST_MAIN starts a full QApplication, which the shown windows need. The moc include builds the
// Q_OBJECT test class declared in this file.
QTEST_MAIN(ReportWindowsTest)
#include "tst_report_windows.moc"

// A summary grouped by its account column: a header row per account with its count and sums,
// kept when "统计" reads the rows again.
void ReportWindowsTest::summaryGroupedByAColumn()
{
    // The journal is grouped by its first field, the account, then run again to show the grouping
    // outlives a new read.
    std::unique_ptr<QWidget> created(widgets::WindowRegistry::instance().create(QStringLiteral("TFrmRptSzLsz")));
    auto *window = qobject_cast<TFrmRptModal *>(created.get());
    QVERIFY(window);
    window->show();
    setMarch(*window);
    window->aTotal->trigger();
    auto *grouped = window->findChild<widgets::GroupedGrid *>();
    QVERIFY(grouped);
    grouped->groupBy(window->grid()->dataSetModel()->fieldAt(0)->fieldName());
    window->aTotal->trigger();
    // Pending events are run before the grouped view's model is read.
    QCoreApplication::processEvents();
    const QAbstractItemModel *groups = grouped->groupedView()->model();
    QStringList shown;
    for (int row = 0; row < groups->rowCount(); ++row)
        shown << groups->index(row, 0).data().toString() + u'|' + groups->index(row, 4).data().toString() + u'|'
                     + groups->index(row, 5).data().toString();
    // 工商银行 has 2 rows: 500 + 100 = 600 out. 现金 has 4 rows: 80 + 500 − 30 = 550 in and 150 out.
    // Columns 4 and 5 of a group row hold those sums.
    QCOMPARE(shown, (QStringList{"结算账户：工商银行（2 条）|0.00|600.00", "结算账户：现金（4 条）|550.00|150.00"}));
    QCOMPARE(groups->rowCount(groups->index(1, 0)), 4);
}

// "查找" (F3) reads only the rows meeting the conditions chosen in the filter dialog from the
// server, with the totals of those rows; each row keeps the account's balance after it and the
// header the account's opening and closing balances. The balance is no column of the server's
// rows, so it is not offered as a condition. "全部" (Ctrl+A) reads every row again, and the
// next window starts with every row.
void ReportWindowsTest::detailFindAndAll_data()
{
    // With 收入金额 > 100 only the transfer of 500 is left. From 3-08 the transfer and the return are
    // left, 500 − 30 = 470. Each found row keeps its full-period balance, as SR202403001 keeps
    // 730.
    QTest::addColumn<QStringList>("conditions");   // "column title|operator|value|link" each
    QTest::addColumn<QStringList>("numbers");
    QTest::addColumn<QStringList>("balances");
    QTest::addColumn<QString>("income");

    QTest::newRow("text starts with") << QStringList{"单号|始于|KZ|"} << QStringList{"KZ202403001"}
                                      << QStringList{"650.00"} << "0.00";
    QTest::newRow("number greater") << QStringList{"收入金额|大于|100|"} << QStringList{""} << QStringList{"1,230.00"}
                                    << "500.00";
    QTest::newRow("date from") << QStringList{"开单日期|大于或等于|2024-03-08|"} << QStringList{"", "XT202403001"}
                               << QStringList{"1,230.00", "1,200.00"} << "470.00";
    QTest::newRow("or") << QStringList{"单号|始于|KZ|", "单号|包含|SR|或者"}
                        << QStringList{"KZ202403001", "SR202403001"} << QStringList{"650.00", "730.00"} << "80.00";
    QTest::newRow("and not") << QStringList{"开单日期|等于|2024-03-05|", "单号|不包含|KZ|并且"}
                             << QStringList{"SR202403001"} << QStringList{"730.00"} << "80.00";
}

void ReportWindowsTest::detailFindAndAll()
{
    QFETCH(QStringList, conditions);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, balances);
    QFETCH(QString, income);

    // The dataset is read here rather than the grid, with each field's display text.
    auto columnShown = [](TfrmComMx &detail, const QString &field) {
        QStringList shown;
        ClientDataSet &rows = *detail.dataSet();
        for (rows.first(); !rows.eof(); rows.next())
            shown << rows.fieldByName(field)->displayText();
        return shown;
    };
    auto numbersShown = [&](TfrmComMx &detail) { return columnShown(detail, QStringLiteral("DJBH")); };
    int all = 0;
    {
        TfrmBbXjyhMx detail(1, report_fixture::From, report_fixture::To);
        detail.show();
        QVERIFY(QTest::qWaitForWindowActive(&detail));
        all = detail.dataSet()->recordCount();
        ModalDriver driver;
        QStringList offered;
        driver.next<TKingFilter>(QStringLiteral("KingFilter"), [&](TKingFilter *dialog) {
            for (int i = 0; i < dialog->fieldBox()->count(); ++i)
                offered << dialog->fieldBox()->itemText(i);
            chooseConditions(dialog, conditions);
        });
        QTest::keyClick(&detail, Qt::Key_F3);
        QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
        // 余额 is not among the offered columns, since the server's rows do not hold it.
        QCOMPARE(offered, (QStringList{"开单日期", "业务类型", "单号", "收入金额", "支出金额"}));
        QCOMPARE(m_fixture->messages.texts(), QStringList());
        QCOMPARE(numbersShown(detail), numbers);
        QCOMPARE(columnShown(detail, QStringLiteral("JYJE")), balances);
        QCOMPARE(detail.headerValue(QStringLiteral("lblSrje"))->text(), income);
        // The opening and closing balances stay those of the whole period, whatever the filter
        // keeps.
        QCOMPARE(detail.headerValue(QStringLiteral("lblQcye"))->text(), QStringLiteral("800.00"));
        QCOMPARE(detail.headerValue(QStringLiteral("lblQmye"))->text(), QStringLiteral("1,200.00"));

        // The detail is activated again so Ctrl+A reaches it after the filter dialog.
        detail.activateWindow();   // the filter dialog had the focus
        QVERIFY(QTest::qWaitForWindowActive(&detail));
        QTest::keyClick(&detail, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(detail.dataSet()->recordCount(), all);

        // Confirming the dialog unchanged finds the same rows again, so the window keeps its last
        // conditions.
        driver.next<TKingFilter>(QStringLiteral("KingFilter"), [](TKingFilter *dialog) { dialog->confirm(); });
        detail.aSearch->trigger();
        QVERIFY(driver.finished());
        QCOMPARE(numbersShown(detail), numbers);
        detail.reject();
    }
    // A new window for the same account shows every row, as the filter was cleared when the first
    // one closed.
    TfrmBbXjyhMx next(1, report_fixture::From, report_fixture::To);
    next.show();
    QCOMPARE(next.dataSet()->recordCount(), all);
    next.reject();
}

// A click on a column title sorts the rows for viewing only: each row keeps the balance after
// its document in date order, through "全部" (Ctrl+A) as well, and the next window lists the
// rows in date order again.
void ReportWindowsTest::detailSortIsAView_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QStringList>("rows");
    // One click on 支出金额 sorts ascending: the three 0.00 rows keep their date order, then the 150
    // row. Two clicks on 余额 sort descending: 1,230, 1,200, 730, 650.
    QTest::newRow("支出金额, ascending") << "支出金额" << 1
                                     << QStringList{CashMarch[1], CashMarch[2], CashMarch[3], CashMarch[0]};
    QTest::newRow("余额, descending") << "余额" << 2
                                    << QStringList{CashMarch[2], CashMarch[3], CashMarch[1], CashMarch[0]};
}

void ReportWindowsTest::detailSortIsAView()
{
    QFETCH(QString, title);
    QFETCH(int, clicks);
    QFETCH(QStringList, rows);
    {
        TfrmBbXjyhMx detail(1, report_fixture::From, report_fixture::To);
        detail.show();
        QVERIFY(QTest::qWaitForWindowActive(&detail));
        QHeaderView *titles = detail.grid()->horizontalHeader();
        const int column = columnTitles(detail.grid()).indexOf(title);
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                              QPoint(titles->sectionViewportPosition(column) + 4, titles->height() / 2));
        QCOMPARE(gridRows(detail.grid()), rows);
        // Reading every row again through Ctrl+A keeps the sort and each row's balance.
        QTest::keyClick(&detail, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(gridRows(detail.grid()), rows);
        QCOMPARE(detail.headerValue(QStringLiteral("lblQmye"))->text(), QStringLiteral("1,200.00"));
        detail.reject();
    }
    TfrmBbXjyhMx next(1, report_fixture::From, report_fixture::To);
    next.show();
    // The next window lists the rows in date order again.
    QCOMPARE(gridRows(next.grid()), CashMarch);
    next.reject();
}

// An amount is found by the text the grid shows it with, thousands separators included, as
// the filter dialog offers it; a separator the display format does not write is refused.
void ReportWindowsTest::detailFindGroupedAmount_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("found");
    QTest::addColumn<QStringList>("messages");
    // Both the offered "1,500.00" and a plain 1500 find the one row. A misplaced or blank
    // separator raises the message, and both rows stay.
    QTest::newRow("offered 1,500.00") << "1,500.00" << 1 << QStringList();
    QTest::newRow("plain 1500") << "1500" << 1 << QStringList();
    QTest::newRow("separator out of place") << "1,50,0.00" << 2 << QStringList{"“1,50,0.00”不是数字"};
    QTest::newRow("blank as separator") << "1 500.00" << 2 << QStringList{"“1 500.00”不是数字"};
}

void ReportWindowsTest::detailFindGroupedAmount()
{
    QFETCH(QString, value);
    QFETCH(int, found);
    QFETCH(QStringList, messages);
    // 建设银行 in June: an other income of 1,500 and one of 20.
    m_fixture->exec(QStringLiteral("insert into QTSRZB (ID, DJBH, RQ, SFKFSID, ZHID, JE, uFlag) values "
                                   "(202406001, 'SR202406001', '2024-06-10', 1, 3, 1500, 1), "
                                   "(202406002, 'SR202406002', '2024-06-12', 1, 3, 20, 1)"));
    // The guard removes the June rows whenever the test leaves, a failing check included, so the
    // other tests see the fixture unchanged.
    const auto removeJune = qScopeGuard([this] { m_fixture->exec(QStringLiteral("delete from QTSRZB where RQ >= '2024-06-01'")); });
    // 建设银行 (account 3) opens at 300, so the closing balance is 300 + 1,500 + 20 = 1,820, with or
    // without a filter.
    TfrmBbXjyhMx detail(3, QDate(2024, 6, 1), QDate(2024, 6, 30));
    detail.show();
    QVERIFY(QTest::qWaitForWindowActive(&detail));
    QCOMPARE(detail.dataSet()->recordCount(), 2);
    bool offered = false;
    ModalDriver driver;
    driver.next<TKingFilter>(QStringLiteral("KingFilter"), [&](TKingFilter *dialog) {
        dialog->fieldBox()->setCurrentIndex(dialog->fieldBox()->findText(QStringLiteral("收入金额")));
        // For the amount column the value box offers the grid's display text, thousands separator
        // included.
        offered = dialog->valueBox()->findText(QStringLiteral("1,500.00")) >= 0;
        chooseConditions(dialog, {QStringLiteral("收入金额|等于|") + value + u'|'});
    });
    detail.aSearch->trigger();
    QVERIFY2(driver.finished(), qPrintable(driver.failures().join(u'\n')));
    QVERIFY(offered);
    QCOMPARE(m_fixture->messages.texts(), messages);
    QCOMPARE(detail.dataSet()->recordCount(), found);
    QCOMPARE(detail.headerValue(QStringLiteral("lblQmye"))->text(), QStringLiteral("1,820.00"));
    // 全部 reads every row again before the window closes.
    detail.aAll->trigger();
    detail.reject();
}
