// Print layouts: the files they are kept in, the dialog that keeps them, and what a layout
// prints (read back from the PDF with pdftotext).
#include "client/data/AppContext.h"
#include "client/data/ClientPaths.h"
#include "client/reports/layout/LayoutEditors.h"
#include "client/reports/layout/LayoutFiles.h"
#include "client/reports/layout/PrintLayout.h"
#include "client/reports/layout/TfrmSetPrint.h"
#include "platform/core/Errors.h"
#include "platform/print/BandedReport.h"
#include "platform/print/PreviewService.h"
#include "platform/print/RichText.h"
#include "platform/testing/ModalDriver.h"
#include "platform/testing/ScriptedMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace lm;
using namespace lm::client;

namespace {

// Sixty rows make the default layout run over at least two pages, which printsLayout asserts, and
// give the grand total 1 + ... + 60 = 1830 that the total lines are matched against as "1,830.00".
constexpr int kRows = 60;

// 60 customers; row i has the amount i (1 + ... + 60 = 1830).
QStandardItemModel *makeModel()
{
    // The three model columns are the ones makeGrid's column entries point at by index 0 to 2. The
    // caller owns the returned model: initTestCase hands it to m_model.
    auto *model = new QStandardItemModel(kRows, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("客户名称"), QStringLiteral("金额")});
    for (int r = 0; r < kRows; ++r) {
        // The number is zero-padded to four digits, so row 0 gives "0001" and row 59 gives "0060".
        model->setItem(r, 0, new QStandardItem(QStringLiteral("%1").arg(r + 1, 4, 10, QLatin1Char('0'))));
        // The 1-based number is embedded in the name, for example "客户7号". customersOn reads it
        // back from the PDF text, and because the amount equals the same number, a page's customer
        // numbers are enough to compute its subtotal.
        model->setItem(r, 1, new QStandardItem(QStringLiteral("客户%1号").arg(r + 1)));
        // The amount is r + 1 with two decimals: row 2 gives "3.00".
        auto *amount = new QStandardItem(QStringLiteral("%1.00").arg(r + 1));
        amount->setTextAlignment(Qt::AlignRight);
        model->setItem(r, 2, amount);
    }
    return model;
}

// The grid only points at the model and does not own it. Of the three columns, only 金额 carries the
// true flag and the "#,0.00" format, and the sums are expected in that format.
ReportGrid makeGrid(QAbstractItemModel *model)
{
    ReportGrid grid;
    // windowName keys everything LayoutFiles keeps: fileName(windowName, name), names(windowName)
    // and defaultLayout(windowName).
    grid.windowName = QStringLiteral("FrmRptTest");
    // The caption is the title printed when a layout keeps its default title. It is also the name
    // addLayout proposes, with the number of existing layouts appended once there is at least one.
    grid.caption = QStringLiteral("往来明细表");
    grid.gridName = QStringLiteral("DBGrid1");
    grid.model = model;
    grid.columns = {
        {0, QStringLiteral("BH"), QStringLiteral("编号"), 60, Qt::AlignLeft, false, QString()},
        {1, QStringLiteral("MC"), QStringLiteral("客户名称"), 120, Qt::AlignLeft, false, QString()},
        {2, QStringLiteral("JE"), QStringLiteral("金额"), 80, Qt::AlignRight, true, QStringLiteral("#,0.00")},
    };
    return grid;
}

// The text of each page of a PDF, as pdftotext reads it.
QStringList pdfPages(const QString &pdf)
{
    // "-layout" keeps text that sits side by side on one line, so "小计" stays next to its sum. "-"
    // sends the text to standard output rather than to a file.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // On a timeout or a non-zero exit the result is empty, so the callers' page-count comparisons
    // fail instead of reading garbage.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    // pdftotext ends every page, the last included, with a form feed. Two pages therefore split
    // into three pieces, and the empty last piece is dropped.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// The customer numbers printed on a page.
QList<int> customersOn(const QString &page)
{
    QList<int> numbers;
    // The pattern is compiled once. The global match collects every "客户N号" on the page, so on a
    // two-column page the rows of both table columns are gathered.
    static const QRegularExpression customer(QStringLiteral("客户(\\d+)号"));
    for (auto it = customer.globalMatch(page); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

// Mirrors the "#,0.00" format for the sums seen here, which stay below a million, so one separator
// is enough. 1830 gives "1,830.00", 1005 gives "1,005.00" thanks to the zero-padded remainder, and
// 465 gives "465.00".
QString withThousands(int value)
{
    return value >= 1000 ? QStringLiteral("%1,%2.00").arg(value / 1000).arg(value % 1000, 3, 10, QLatin1Char('0'))
                         : QStringLiteral("%1.00").arg(value);
}

QString titleRtf(const QString &text)
{
    // A minimal RTF document: a font table with the font the layouts use, a one-colour table, and
    // a centred bold run at \fs36 (half-points, so 18 pt). %1 is inserted as is, so the text must
    // already be RTF-escaped.
    return QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 WenQuanYi Zen Hei;}}{\\colortbl;\\red0\\green0\\blue0;}"
                          "\\pard\\qc{\\f0\\fs36\\b\\cf1 %1}}")
        .arg(text);
}

} // namespace

class TstPrintLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Fails the whole suite at the start, because every printing test reads its PDF through
        // pdftotext.
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
                 "pdftotext (poppler-utils) is needed: scripts/install-deps.sh");
        // The user name is the operator that each page's table footer is expected to show as "操作员:
        // 张三".
        appContext().UserName = QStringLiteral("张三");
        // m_model owns the model, while m_grid only holds a pointer to it, so the model must live
        // as long as the grid is used.
        m_model.reset(makeModel());
        m_grid = makeGrid(m_model.get());
    }

    void printsLayout_data()
    {
        // Each row of data gives the number of table columns, whether page subtotals are on,
        // whether the amount is summed, a replacement title (empty keeps the caption), the
        // page-number format and whether sequence numbers are printed.
        QTest::addColumn<int>("tableColumns");
        QTest::addColumn<bool>("subtotals");
        QTest::addColumn<bool>("sumAmount");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("pageNumberFormat");
        QTest::addColumn<bool>("sequence");

        // printsLayout expects format 2 to print "第 n 页", format 5 to print no "· n ·" mark, and
        // any other format, here 0, to print "· n ·".
        QTest::newRow("default layout") << 1 << false << false << QString() << 0 << false;
        QTest::newRow("total of amounts") << 1 << false << true << QString() << 2 << false;
        QTest::newRow("two columns a page, page subtotals, custom title")
            << 2 << true << true << QStringLiteral("客户金额两栏表") << 2 << false;
        QTest::newRow("subtotals, sequence numbers, no page numbers") << 1 << true << true << QString() << 5 << true;
    }

    // Page count and each page's text: title, rows, page subtotals, the total, page numbers and
    // the table footer with the operator.
    void printsLayout()
    {
        QFETCH(int, tableColumns);
        QFETCH(bool, subtotals);
        QFETCH(bool, sumAmount);
        QFETCH(QString, title);
        QFETCH(int, pageNumberFormat);
        QFETCH(bool, sequence);

        // Every case starts from the grid's default layout and overrides only the settings under
        // test, so each row isolates its own combination.
        PrintLayout layout = defaultLayout(m_grid, QStringLiteral("蓝木"), QFont(QStringLiteral("WenQuanYi Zen Hei")));
        layout.tableColumns = tableColumns;
        // The gap only matters when there are two table columns.
        layout.tableGap = 6;
        layout.subtotals = subtotals;
        // This grid has one summed column, 金额, so sumColumns[0] switches its subtotal and total on
        // or off.
        layout.sumColumns[0].checked = sumAmount;
        layout.sequenceNumbers = sequence;
        layout.pageNumberFormat = pageNumberFormat;
        // An empty title column keeps the default title, which shows the grid caption, as
        // shownTitle expects.
        if (!title.isEmpty())
            layout.title.rtf = titleRtf(title);
        const QString shownTitle = title.isEmpty() ? m_grid.caption : title;

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("layout.pdf"));
        // printReportToPdf reports how many pages it produced. That count must agree with the
        // pages pdftotext finds.
        const int pageCount = print::printReportToPdf(*m_model, bandedLayout(layout, m_grid), pdf);
        const QStringList pages = pdfPages(pdf);
        QCOMPARE(pages.size(), pageCount);
        // With fewer than two pages, the checks for per-page subtotals and for a total only on the
        // last page would prove nothing.
        QVERIFY(pageCount >= 2);

        QList<int> seen;
        int rowsOnFirstPage = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QString &text = pages.at(p);
            // The title, the operator and today's date in yyyy-MM-dd form are repeated on every
            // page, not only on the first.
            QVERIFY2(text.contains(shownTitle), qPrintable(QStringLiteral("page %1: no title").arg(p + 1)));
            QVERIFY2(text.contains(QStringLiteral("操作员: 张三")), qPrintable(text));
            QVERIFY(text.contains(QStringLiteral("打印日期: ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
            // Column titles over every table column holding rows; the last page may use fewer.
            if (p + 1 < pages.size())
                QCOMPARE(text.count(QStringLiteral("客户名称")), tableColumns);
            else
                QVERIFY(text.count(QStringLiteral("客户名称")) >= 1);
            const QList<int> customers = customersOn(text);
            // Page one's row count is kept so that the two-column case can show that both table
            // columns hold rows.
            if (p == 0)
                rowsOnFirstPage = int(customers.size());
            seen << customers;
            // Page subtotal: the sum of this page's amounts.
            if (subtotals) {
                // The amount equals the customer number, so the page sum is the sum of the numbers
                // printed. For example, customers 1 to 30 give 465, and the page must show "小计
                // 465.00".
                int pageSum = 0;
                for (int c : customers)
                    pageSum += c;
                // The text is escaped because the formatted sum contains '.', which would
                // otherwise match any character.
                const QRegularExpression subtotalLine(QStringLiteral("小计\\s+") + QRegularExpression::escape(withThousands(pageSum)));
                QVERIFY2(subtotalLine.match(text).hasMatch(), qPrintable(QStringLiteral("page %1:\n%2").arg(p + 1).arg(text)));
            } else {
                QVERIFY(!text.contains(QStringLiteral("小计")));
            }
            // Page numbers.
            const QRegularExpression pageNumber(pageNumberFormat == 2 ? QStringLiteral("第\\s*%1\\s*页").arg(p + 1)
                                                                      : QStringLiteral("·\\s*%1\\s*·").arg(p + 1));
            QCOMPARE(pageNumber.match(text).hasMatch(), pageNumberFormat != 5);
            // The "序号" heading appears exactly when sequence numbers are switched on.
            QCOMPARE(text.contains(QStringLiteral("序号")), sequence);
        }
        // Every row once (two table columns are read across, line by line).
        std::sort(seen.begin(), seen.end());
        QList<int> expected;
        for (int r = 1; r <= kRows; ++r)
            expected << r;
        QCOMPARE(seen, expected);
        // The total only under the last row, and only with a sum column.
        const QRegularExpression totalLine(QStringLiteral("合计\\s+1,830\\.00"));
        QCOMPARE(totalLine.match(pages.last()).hasMatch(), sumAmount);
        // Earlier pages may carry subtotals but never the grand total.
        for (int p = 0; p + 1 < pages.size(); ++p)
            QVERIFY(!totalLine.match(pages.at(p)).hasMatch());
        // Two table columns hold about twice the rows of one.
        if (tableColumns == 2)
            QVERIFY2(rowsOnFirstPage > 40, qPrintable(QString::number(rowsOnFirstPage)));
    }

    // Blank rows fill the last table column; the sums stay those of the rows.
    void blankFillKeepsSums()
    {
        // Blank fill pads the last table column with empty rows. The sums and the sequence numbers
        // must still count only the three real rows.
        PrintLayout layout = defaultLayout(m_grid, QStringLiteral("蓝木"), QFont(QStringLiteral("WenQuanYi Zen Hei")));
        layout.sumColumns[0].checked = true;
        layout.blankFill = true;
        layout.sequenceNumbers = true;
        // Column 0 is left empty, and the amounts are 1, 2 and 3, so the total must be 6.00.
        QStandardItemModel few(3, 3);
        for (int r = 0; r < 3; ++r) {
            few.setItem(r, 1, new QStandardItem(QStringLiteral("客户%1号").arg(r + 1)));
            few.setItem(r, 2, new QStandardItem(QStringLiteral("%1.00").arg(r + 1)));
        }
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("blank.pdf"));
        // Three rows fit on one page, so exactly one page is expected.
        QCOMPARE(print::printReportToPdf(few, bandedLayout(layout, m_grid), pdf), 1);
        const QString text = pdfPages(pdf).value(0);
        QVERIFY2(QRegularExpression(QStringLiteral("合计\\s+6\\.00")).match(text).hasMatch(), qPrintable(text));
        // The sequence numbers stop at the last row.
        QVERIFY(text.contains(QLatin1String(" 3 ")));
        QVERIFY(!QRegularExpression(QStringLiteral("\\b4\\s+客户")).match(text).hasMatch());
    }

    // A sum column that is not printed gives no total; a spacing that is no number stops the
    // printout with a message.
    void totalsNeedAPrintedSumColumn()
    {
        PrintLayout layout = defaultLayout(m_grid, QStringLiteral("蓝木"), QFont(QStringLiteral("WenQuanYi Zen Hei")));
        layout.sumColumns[0].checked = true;
        layout.subtotals = true;
        // The last printed entry is 金额 (the default order is BH, MC, JE). It moves to the
        // available list while its sum switch stays on, so neither 合计 nor 小计 may appear, and not
        // even its column title.
        layout.printed.removeLast();
        layout.available << columnEntry(QStringLiteral("金额"), QStringLiteral("JE"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("no-total.pdf"));
        print::printReportToPdf(*m_model, bandedLayout(layout, m_grid), pdf);
        const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("客户60号")));
        QVERIFY(!text.contains(QStringLiteral("合计")) && !text.contains(QStringLiteral("小计")));
        QVERIFY(!text.contains(QStringLiteral("金额")));

        // A decimal comma is not taken as a number. bandedLayout throws a DataError that names the
        // field 行距, and no printout is made.
        layout.rows.spacing = QStringLiteral("1,5");
        try {
            bandedLayout(layout, m_grid);
            QFAIL("a spacing of 1,5 was taken");
        } catch (const DataError &e) {
            QCOMPARE(e.message(), QStringLiteral("'1,5' 不是有效的数字（行距）"));
        }
    }

    // A summed first column prints its sums on the subtotal and total rows; the label gives way.
    void summedFirstColumnPrintsItsSums()
    {
        PrintLayout layout = defaultLayout(m_grid, QStringLiteral("蓝木"), QFont(QStringLiteral("WenQuanYi Zen Hei")));
        // 金额 is printed first and 客户名称 second, and 编号 is dropped. The first column would normally
        // hold the 小计/合计 label, so its sums must still appear on those rows.
        layout.printed = {layout.printed.at(2), layout.printed.at(1)};
        layout.sumColumns[0].checked = true;
        layout.subtotals = true;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("first-summed.pdf"));
        print::printReportToPdf(*m_model, bandedLayout(layout, m_grid), pdf);
        const QStringList pages = pdfPages(pdf);
        QVERIFY(pages.size() >= 2);
        // The last page carries the grand total, and the first page carries a subtotal equal to
        // the sum of its customers' numbers.
        QVERIFY2(pages.last().contains(QStringLiteral("1,830.00")), qPrintable(pages.last()));
        int pageSum = 0;
        for (int c : customersOn(pages.first()))
            pageSum += c;
        QVERIFY2(pages.first().contains(withThousands(pageSum)), qPrintable(pages.first()));
    }

    // An empty message means the typed spacing is accepted. A negative number gets its own
    // message, while infinities and "1,5" are refused as not numbers. Zero and 2.5 are kept as
    // typed.
    void spacingCheckedAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("negative") << QStringLiteral("-2") << QStringLiteral("行距不能小于 0: '-2'");
        QTest::newRow("minus infinity") << QStringLiteral("-inf") << QStringLiteral("'-inf' 不是有效的数字（行距）");
        QTest::newRow("infinity") << QStringLiteral("inf") << QStringLiteral("'inf' 不是有效的数字（行距）");
        QTest::newRow("not a number") << QStringLiteral("1,5") << QStringLiteral("'1,5' 不是有效的数字（行距）");
        QTest::newRow("zero") << QStringLiteral("0") << QString();
        QTest::newRow("wide") << QStringLiteral("2.5") << QString();
    }

    // A spacing that cannot be used is refused where it is typed, and the old one stays.
    void spacingCheckedAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        testing::ScriptedMessages messages;
        // The editor is used on its own, without the dialog, so the check is shown to sit in the
        // editor itself.
        CellSectionEditor editor(QStringLiteral("mmoNy"));
        CellSection section = defaultLayout(m_grid, QStringLiteral("蓝木"), QFont()).rows;
        editor.setSection(section);
        QLineEdit *edit = editor.spacingEdit();
        // Selecting everything first makes the keystrokes replace the old spacing instead of
        // adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        // Return commits the text, which is when the spacing is checked.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(messages.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        // After a refusal, both the line edit and the section fall back to the spacing the section
        // came with. After acceptance, both hold the typed text verbatim, for example "2.5".
        const QString kept = message.isEmpty() ? typed : section.spacing;
        QCOMPARE(edit->text(), kept);
        QCOMPARE(editor.section().spacing, kept);
    }

    // A corrupt file (huge counts, spacings that cannot be used) reads what it holds: counts
    // are believed only as far as the file has sections, bad spacings read as none.
    void corruptFileReadsWhatItHolds()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("corrupt.ini"));
        PrintLayout layout = defaultLayout(m_grid, QStringLiteral("蓝木"), QFont(QStringLiteral("WenQuanYi Zen Hei")));
        // These bad spacings reach the file through writeLayout, which does not apply the editor's
        // check.
        layout.columnTitles.spacing = QStringLiteral("-inf");
        layout.rows.spacing = QStringLiteral("-3");
        writeLayout(layout, file);
        QFile io(file);
        QVERIFY(io.open(QIODevice::ReadOnly));
        // Latin-1 maps each byte to one character and back, so every byte other than the edited
        // counts is written back unchanged.
        QString bytes = QString::fromLatin1(io.readAll());
        io.close();
        // Both counts become the largest int. Reading must trust only the sections actually
        // present: the printed list and the widths come back at their written sizes.
        bytes.replace(QRegularExpression(QStringLiteral("(Items Count|Columns Count)=\\d+")),
                      QStringLiteral("\\1=2147483647"));
        QVERIFY(io.open(QIODevice::WriteOnly | QIODevice::Truncate));
        io.write(bytes.toLatin1());
        io.close();

        const PrintLayout read = readLayout(file, m_grid);
        QCOMPARE(read.printed, layout.printed);
        QCOMPARE(read.widths.size(), layout.widths.size());
        QCOMPARE(read.sumColumns.size(), 1);
        // The unusable spacings "-inf" and "-3" read as "0", while the untouched total spacing
        // reads back as "1.0".
        QCOMPARE(read.columnTitles.spacing, QStringLiteral("0"));
        QCOMPARE(read.rows.spacing, QStringLiteral("0"));
        QCOMPARE(read.total.spacing, QStringLiteral("1.0"));
    }

    // A file without a setting reads as: check boxes on, radio buttons off, spacing "0.0",
    // white backgrounds, no columns.
    void readingDefaults()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("empty.ini"));
        // The temporary QFile is created and closed at once, which leaves an empty file.
        QFile(file).open(QIODevice::WriteOnly);
        const PrintLayout read = readLayout(file, m_grid);
        // With nothing stored, every check box setting reads as on and every radio button setting
        // as off.
        QVERIFY(read.title.print && read.sequenceNumbers && read.blankFill && read.subtotals && read.totals && read.autoMargins);
        QVERIFY(!read.landscape && !read.rows.solid);
        QCOMPARE(read.rows.spacing, QStringLiteral("0.0"));
        QCOMPARE(read.rows.font.background, QColor(Qt::white));
        QCOMPARE(read.tableColumns, 1);
        QVERIFY(read.printed.isEmpty());
    }

    // Everything set in the designer survives writing and reading the file.
    void layoutSurvivesReopen()
    {
        QTemporaryDir dir;
        // The layout folder and DefRpt.ini both lie inside the temporary directory, so the test
        // touches no real settings.
        const LayoutFiles files(dir.filePath(QStringLiteral("Report")), dir.filePath(QStringLiteral("System/DefRpt.ini")));
        PrintLayout layout = defaultLayout(m_grid, QStringLiteral("蓝木"), QFont(QStringLiteral("WenQuanYi Zen Hei")));
        layout.title.rtf = titleRtf(QStringLiteral("两栏\\u21512?计"));
        layout.tableColumns = 2;
        layout.tableGap = 7.5;
        layout.subtotals = true;
        layout.sumColumns[0].checked = true;
        // The printed and available lists are disjoint: MC and JE are printed, and BH is
        // available.
        layout.printed = {layout.printed.at(1), layout.printed.at(2)};
        layout.available = {columnEntry(QStringLiteral("编号"), QStringLiteral("BH"))};
        layout.widths[1].width = 150;
        layout.rows.spacing = QStringLiteral("1.2");
        layout.rows.solid = false;
        layout.rows.frame = 1;
        layout.oddRows = QColor(239, 251, 255);
        layout.paper = 2;
        layout.landscape = true;
        layout.top = 15;
        layout.autoMargins = false;
        layout.pageNumberFormat = 2;
        layout.pageNumberAlignment = 1;
        // names() must list exactly the layout just written under this window.
        const QString file = files.fileName(m_grid.windowName, QStringLiteral("两栏"));
        writeLayout(layout, file);
        QCOMPARE(files.names(m_grid.windowName), QStringList{QStringLiteral("两栏")});

        const PrintLayout read = readLayout(file, m_grid);
        // The title is compared as plain text, so the test does not depend on the exact RTF that
        // is written back.
        QCOMPARE(rtfPlainTextOf(read.title.rtf), QStringLiteral("两栏合计"));
        QCOMPARE(read.tableColumns, 2);
        QCOMPARE(read.tableGap, 7.5);
        QVERIFY(read.subtotals);
        QVERIFY(read.sumColumns.value(0).checked);
        QCOMPARE(read.printed, layout.printed);
        QCOMPARE(read.available, layout.available);
        QCOMPARE(read.widths.value(1).width, 150);
        QCOMPARE(read.rows.spacing, QStringLiteral("1.2"));
        QCOMPARE(read.rows.solid, false);
        QCOMPARE(read.rows.frame, 1);
        QCOMPARE(read.oddRows, QColor(239, 251, 255));
        QCOMPARE(read.paper, 2);
        QVERIFY(read.landscape);
        QCOMPARE(read.top, 15.0);
        QVERIFY(!read.autoMargins);
        QCOMPARE(read.pageNumberFormat, 2);
        QCOMPARE(read.pageNumberAlignment, 1);
        // The table footer was not edited and must come back unchanged.
        QCOMPARE(read.tableFooter.rtf, layout.tableFooter.rtf);
    }

    // The dialog: a new layout proposes the caption with the number of layouts, is designed,
    // saved, and after reopening the dialog previews with its settings.
    void dialogKeepsLayouts()
    {
        QTemporaryDir dir;
        const LayoutFiles files(dir.filePath(QStringLiteral("Report")), dir.filePath(QStringLiteral("System/DefRpt.ini")));
        testing::ScriptedMessages messages;
        {
            // The injected LayoutFiles point the dialog at the temporary folder.
            TfrmSetPrint dialog(m_grid, nullptr, files);
            // With no layouts yet, there is nothing to preview or design, so both commands are
            // disabled.
            QVERIFY(!dialog.btnPreview->isEnabled());
            QVERIFY(!dialog.btnSet->isEnabled());
            // The proposal is the caption alone while there are no layouts, the caption plus "1"
            // with one layout and the caption plus "2" with two. addNamed checks the proposal in
            // the input dialog.
            addNamed(dialog, m_grid.caption, QStringLiteral("基本"));
            addNamed(dialog, m_grid.caption + QStringLiteral("1"), QStringLiteral("两栏"));
            QCOMPARE(dialog.lstReports->count(), 2);
            // The newly added layout becomes the selection.
            QCOMPARE(dialog.selectedLayout(), QStringLiteral("两栏"));
            // A name in use.
            addNamed(dialog, m_grid.caption + QStringLiteral("2"), QStringLiteral("基本"));
            QCOMPARE(messages.last().text, QStringLiteral("此报表名称已存在, 请重新新增."));
            QCOMPARE(messages.last().title, QStringLiteral("新增"));

            // The designer opens on the selected layout, "两栏", and the window title names it.
            dialog.designLayout();
            QVERIFY(dialog.designing());
            QCOMPARE(dialog.windowTitle(), QStringLiteral("打印设置 - [两栏]"));
            // Two table columns disable cbBj and append the notice to its caption.
            dialog.edtLmsl->setValue(2);
            QVERIFY(!dialog.cbBj->isEnabled());
            QVERIFY(dialog.cbBj->text().endsWith(QStringLiteral(" (设置分栏打印不能使用此功能)")));
            // The preview after reopening shows these settings: two column titles, 小计, and page
            // numbers in the "第 n 页" form.
            dialog.cbXj->setChecked(true);
            dialog.TotalList->item(0)->setCheckState(Qt::Checked);
            dialog.cbYmfs->setCurrentIndex(2);
            dialog.saveDesign();
            QCOMPARE(messages.last().text, QStringLiteral("已保存对此报表设置的修改。"));
            // Esc leaves the designer for the list, the dialog stays.
            dialog.show();
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dialog));
            dialog.pageHeader->editor()->setFocus();
            // Esc in the designer goes back to the list page and restores the title "资料打印". It
            // does not close the dialog.
            QTest::keyClick(dialog.pageHeader->editor(), Qt::Key_Escape);
            QVERIFY(!dialog.designing());
            QVERIFY(dialog.isVisible());
            QCOMPARE(dialog.windowTitle(), QStringLiteral("资料打印"));
            // The default choice is written even though the dialog is rejected, as the check after
            // the scope shows.
            dialog.cbDefault->setCurrentText(QStringLiteral("两栏"));
            dialog.reject();
        }
        // This check runs after the dialog has been destroyed.
        QCOMPARE(files.defaultLayout(m_grid.windowName), QStringLiteral("两栏"));

        TfrmSetPrint reopened(m_grid, nullptr, files);
        QCOMPARE(reopened.lstReports->count(), 2);
        QCOMPARE(reopened.cbDefault->currentText(), QStringLiteral("两栏"));
        select(reopened, QStringLiteral("两栏"));
        // Reopening the designer must show the saved values, not the defaults.
        reopened.designLayout();
        QCOMPARE(reopened.edtLmsl->value(), 2);
        QVERIFY(reopened.cbXj->isChecked());
        reopened.cancelDesign();

        // A PDF-writing preview service replaces the current one for this call only, and the old
        // one is restored. Exactly one preview must have been produced.
        print::PdfPreviewService pdf(dir.filePath(QStringLiteral("preview.pdf")));
        print::PreviewService *old = print::setPreviewService(&pdf);
        reopened.previewLayout();
        print::setPreviewService(old);
        QCOMPARE(pdf.previewCount(), 1);
        const QStringList pages = pdfPages(pdf.path());
        QVERIFY(!pages.isEmpty());
        QCOMPARE(pages.first().count(QStringLiteral("客户名称")), 2);
        QVERIFY(pages.first().contains(QStringLiteral("小计")));
        // The last page carries its own number, the page count, in the "第 n 页" form.
        QVERIFY(QRegularExpression(QStringLiteral("第\\s*%1\\s*页").arg(pages.size())).match(pages.last()).hasMatch());

        // Save as and delete.
        select(reopened, QStringLiteral("基本"));
        // The save-as prompt's title names the source layout, and the copy adds a third file.
        saveAsNamed(reopened, QStringLiteral("基本"), QStringLiteral("基本副本"));
        QCOMPARE(files.names(m_grid.windowName).size(), 3);
        // The scripted Yes answers the delete confirmation.
        messages.answer(widgets::MessageButton::Yes);
        reopened.deleteLayout();
        QCOMPARE(messages.last().text, QStringLiteral("确定要删除此份报表吗?"));
        QCOMPARE(files.names(m_grid.windowName).size(), 2);
    }

    // A layout file that cannot be removed keeps its name, with the message; a deleted layout
    // leaves the default choices too, and deleting the default leaves none.
    void filesThatStay()
    {
        QTemporaryDir dir;
        const LayoutFiles files(dir.filePath(QStringLiteral("Report")), dir.filePath(QStringLiteral("System/DefRpt.ini")));
        // Both layouts are written straight to their files, so the dialog finds them when it
        // opens.
        for (const QString &name : {QStringLiteral("基本"), QStringLiteral("两栏")})
            writeLayout(defaultLayout(m_grid, QStringLiteral("蓝木"), QFont()), files.fileName(m_grid.windowName, name));
        files.setDefaultLayout(m_grid.windowName, QStringLiteral("两栏"));
        testing::ScriptedMessages messages;
        TfrmSetPrint dialog(m_grid, nullptr, files);
        QCOMPARE(dialog.cbDefault->currentText(), QStringLiteral("两栏"));
        // The first default entry is empty, which stands for no default layout.
        const auto defaults = [&] {
            QStringList names;
            for (int i = 0; i < dialog.cbDefault->count(); ++i)
                names << dialog.cbDefault->itemText(i);
            return names;
        };
        const auto cannotRemove = [](const QString &file) {
            return QStringLiteral("无法删除报表设置文件 ") + QDir::toNativeSeparators(file);
        };

        // Something that is no file (a folder) stands where "基本" was.
        const QString basic = files.fileName(m_grid.windowName, QStringLiteral("基本"));
        QVERIFY(QFile::remove(basic));
        QVERIFY(QDir().mkpath(basic));
        select(dialog, QStringLiteral("基本"));
        messages.answer(widgets::MessageButton::Yes);
        // The failed removal shows the native path of the file. The name stays both in the list
        // and among the default choices.
        dialog.deleteLayout();
        QCOMPARE(messages.last().text, cannotRemove(basic));
        QCOMPARE(entries(dialog.lstReports), (QStringList{"两栏", "基本"}));
        QCOMPARE(defaults(), (QStringList{"", "两栏", "基本"}));

        // Saving under a name whose place is taken that way.
        const QString copy = files.fileName(m_grid.windowName, QStringLiteral("副本"));
        QVERIFY(QDir().mkpath(copy));
        select(dialog, QStringLiteral("两栏"));
        saveAsNamed(dialog, QStringLiteral("两栏"), QStringLiteral("副本"));
        QCOMPARE(messages.last().text, cannotRemove(copy));
        QCOMPARE(entries(dialog.lstReports), (QStringList{"两栏", "基本"}));
        QCOMPARE(defaults(), (QStringList{"", "两栏", "基本"}));

        select(dialog, QStringLiteral("两栏"));
        messages.answer(widgets::MessageButton::Yes);
        // Deleting the default layout removes it from both lists, leaves the default empty and
        // removes its file.
        dialog.deleteLayout();
        QCOMPARE(entries(dialog.lstReports), QStringList{"基本"});
        QCOMPARE(defaults(), (QStringList{"", "基本"}));
        QCOMPARE(dialog.cbDefault->currentText(), QString());
        QVERIFY(!QFile::exists(files.fileName(m_grid.windowName, QStringLiteral("两栏"))));
    }

    // The columns page: entries move between the lists and up and down (a beep at the ends),
    // widths come from dragging the width grid's columns; all of it is saved.
    void columnsAndWidths()
    {
        QTemporaryDir dir;
        const LayoutFiles files(dir.filePath(QStringLiteral("Report")), dir.filePath(QStringLiteral("System/DefRpt.ini")));
        writeLayout(defaultLayout(m_grid, QStringLiteral("蓝木"), QFont()), files.fileName(m_grid.windowName, QStringLiteral("栏目")));
        testing::ScriptedMessages messages;
        TfrmSetPrint dialog(m_grid, nullptr, files);
        dialog.designLayout();
        // The buttons are found by object name, so these names must stay as they are.
        auto click = [&](const char *name) { dialog.findChild<QPushButton *>(QLatin1String(name))->click(); };
        const QStringList all = {columnEntry(QStringLiteral("编号"), QStringLiteral("BH")),
                                 columnEntry(QStringLiteral("客户名称"), QStringLiteral("MC")),
                                 columnEntry(QStringLiteral("金额"), QStringLiteral("JE"))};
        // The default layout prints all three columns in the grid's order.
        QCOMPARE(entries(dialog.DstList), all);
        dialog.DstList->item(0)->setSelected(true);
        // Removing moves the selected entry from the printed list to the available list.
        click("btnRemoveColumn");
        QCOMPARE(entries(dialog.DstList), all.mid(1));
        QCOMPARE(entries(dialog.SrcList), all.mid(0, 1));
        // After the removal, row 1 is 金额; moving it up swaps it with 客户名称.
        dialog.DstList->setCurrentRow(1);
        click("btnColumnUp");
        QCOMPARE(entries(dialog.DstList), (QStringList{all.at(2), all.at(1)}));
        click("btnColumnUp"); // already first: nothing moves
        QCOMPARE(entries(dialog.DstList), (QStringList{all.at(2), all.at(1)}));

        // The width grid follows the grid's column order and hides columns that are not printed.
        // Column 0 (编号) is hidden, so column 1 is 客户名称.
        dialog.showColumnWidths();
        auto *widths = dialog.findChild<QTableView *>(QStringLiteral("dbgColWidth"));
        QVERIFY(widths->isColumnHidden(0));
        QVERIFY(!widths->isColumnHidden(1) && !widths->isColumnHidden(2));
        widths->setColumnWidth(1, 222);
        // Confirming takes the dragged widths into the layout, and saveDesign then writes them.
        click("btnConfirmWidth");
        dialog.saveDesign();

        const PrintLayout read = readLayout(files.fileName(m_grid.windowName, QStringLiteral("栏目")), m_grid);
        QCOMPARE(read.printed, (QStringList{all.at(2), all.at(1)}));
        QCOMPARE(read.available, all.mid(0, 1));
        int width = 0;
        // The width is looked up by field, because the order of the widths is not the printed
        // order.
        for (const ColumnWidth &w : read.widths) {
            if (w.field == QLatin1String("MC"))
                width = w.width;
        }
        QCOMPARE(width, 222);
    }

    // A layout name becomes part of a file name: anything but a plain name is refused and no
    // file appears.
    void badNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        // The refused names are: path separators of both kinds, a drive colon, the parent
        // directory, a wildcard and the empty name.
        QTest::newRow("back slash") << QStringLiteral("..\\x");
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("colon") << QStringLiteral("a:b");
        QTest::newRow("parent") << QStringLiteral("..");
        QTest::newRow("wildcard") << QStringLiteral("a*");
        QTest::newRow("empty") << QString();
    }

    void badNamesRefused()
    {
        QFETCH(QString, name);
        // The dialog must refuse these names as isPlainLayoutName does.
        QVERIFY(!isPlainLayoutName(name));
        QTemporaryDir dir;
        const LayoutFiles files(dir.filePath(QStringLiteral("Report")), dir.filePath(QStringLiteral("System/DefRpt.ini")));
        testing::ScriptedMessages messages;
        TfrmSetPrint dialog(m_grid, nullptr, files);
        addNamed(dialog, m_grid.caption, name);
        // Exactly one message, titled 新增. No entry is added, and no file appears anywhere under
        // the directory, including hidden files and subfolders.
        QCOMPARE(messages.shown().size(), 1);
        QCOMPARE(messages.last().title, QStringLiteral("新增"));
        QCOMPARE(dialog.lstReports->count(), 0);
        QDirIterator anything(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY(!anything.hasNext());

        // Saving a layout under such a name is refused the same way.
        if (name.isEmpty())
            return;
        // A valid layout, "好", is added so that save-as has something selected to copy.
        addNamed(dialog, m_grid.caption, QStringLiteral("好"));
        messages.clear();
        testing::ModalDriver driver;
        // The driver answers the next QInputDialog named "InputQuery" with the bad name.
        driver.next<QInputDialog>(QStringLiteral("InputQuery"), [=](QInputDialog *input) {
            input->setTextValue(name);
            input->accept();
        });
        dialog.saveLayoutAs();
        QVERIFY(driver.finished());
        // The refusal text is layoutNameRefusal(). Only "好" remains, and the directory holds only
        // the Report folder, so nothing else, such as a System folder, was created.
        QCOMPARE(messages.texts(), QStringList{layoutNameRefusal()});
        QCOMPARE(files.names(m_grid.windowName), QStringList{QStringLiteral("好")});
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Report")});
    }

    void plainNamesAccepted()
    {
        // Chinese characters, a space and a dot inside a name are all accepted.
        for (const QString &name : {QStringLiteral("现金银行明细帐2"), QStringLiteral("A4 横向"), QStringLiteral("v1.2")})
            QVERIFY2(isPlainLayoutName(name), qPrintable(name));
    }

    // The report windows' print-layout command follows a setting of System/DefRpt.ini.
    void designOptionKeptInDefRpt()
    {
        QTemporaryDir dir;
        // The client paths are global, so they are saved and then restored for the tests that
        // follow.
        const ClientPaths previous = clientPaths();
        setClientPaths(ClientPaths(dir.path()));
        // In a fresh folder the option is off. Turning it on creates System/DefRpt.ini, and
        // turning it off reads back as off.
        QVERIFY(!reportDesignEnabled());
        setReportDesignEnabled(true);
        QVERIFY(reportDesignEnabled());
        QVERIFY(QFile::exists(clientPaths().systemDir() + QStringLiteral("/DefRpt.ini")));
        setReportDesignEnabled(false);
        QVERIFY(!reportDesignEnabled());
        setClientPaths(previous);
    }

private:
    static QString rtfPlainTextOf(const QString &rtf);

    // Returns the item texts in list order.
    static QStringList entries(const QListWidget *list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }

    // Fails when the name is not listed exactly once; otherwise it makes that item current.
    static void select(TfrmSetPrint &dialog, const QString &name)
    {
        const QList<QListWidgetItem *> found = dialog.lstReports->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        dialog.lstReports->setCurrentItem(found.first());
    }

    // Besides typing the name, the callback checks the input dialog's title, label and proposed
    // text. Failures inside it are collected by the driver and reported once the dialog has run.
    void addNamed(TfrmSetPrint &dialog, const QString &proposal, const QString &name)
    {
        testing::ModalDriver driver;
        driver.next<QInputDialog>(QStringLiteral("InputQuery"), [=](QInputDialog *input) {
            QCOMPARE(input->windowTitle(), QStringLiteral("新增"));
            QCOMPARE(input->labelText(), QStringLiteral("报表名称"));
            QCOMPARE(input->textValue(), proposal);
            input->setTextValue(name);
            input->accept();
        });
        dialog.addLayout();
        QVERIFY(driver.finished());
        QVERIFY2(driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char('\n'))));
    }

    // The save-as prompt must be titled "另存 <from> 为".
    void saveAsNamed(TfrmSetPrint &dialog, const QString &from, const QString &name)
    {
        testing::ModalDriver driver;
        driver.next<QInputDialog>(QStringLiteral("InputQuery"), [=](QInputDialog *input) {
            QCOMPARE(input->windowTitle(), QStringLiteral("另存 ") + from + QStringLiteral(" 为"));
            input->setTextValue(name);
            input->accept();
        });
        dialog.saveLayoutAs();
        QVERIFY(driver.finished());
    }

    // m_model is declared before m_grid, so m_grid, which points into the model, is destroyed
    // first.
    std::unique_ptr<QStandardItemModel> m_model;
    ReportGrid m_grid;
};

QString TstPrintLayouts::rtfPlainTextOf(const QString &rtf)
{
    return print::rtfPlainText(rtf);
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot in order.
QTEST_MAIN(TstPrintLayouts)
#include "tst_print_layouts.moc"
