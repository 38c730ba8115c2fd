// The report engine: rich text in and out of RTF, the placeholders of the text bands, the
// page-number text, Qt's preview and page ranges. What layouts print is read back from PDFs in
// client/reports/layout/tests.
#include "platform/print/BandedReport.h"
#include "platform/print/PreviewService.h"
#include "platform/print/RichText.h"

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace lm::print;

// Each slot whose name ends in _data supplies rows for the slot of the same name without the
// suffix, which reads them through QFETCH.
class TstBandedReport : public QObject
{
    Q_OBJECT

private slots:
    // What the editor makes survives writing and reading: fonts, sizes, bold, italic,
    // underline, colour, alignment, line breaks, Chinese text.
    void rtfRoundTrip()
    {
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat title;
        title.setFontFamilies({QStringLiteral("宋体")});
        title.setFontPointSize(18);
        title.setFontWeight(QFont::Bold);
        title.setForeground(QColor(200, 0, 0));
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(centred);
        // The text holds braces and a backslash, so the round trip also checks their escaping.
        cursor.insertText(QStringLiteral("现金{银行}\\明细"), title);
        // An empty block format gives the second paragraph no alignment, and it must come back
        // with no alignment property at all.
        cursor.insertBlock(QTextBlockFormat());
        QTextCharFormat note;
        note.setFontItalic(true);
        note.setFontUnderline(true);
        note.setFontPointSize(11);
        cursor.insertText(QStringLiteral("第一行") + QChar(QChar::LineSeparator) + QStringLiteral("第二行"), note);

        const QString rtf = writeRtf(document);
        QVERIFY(rtf.startsWith(QLatin1String("{\\rtf1")));
        // Every character of the output must be ASCII, and the output must be a single line.
        for (const QChar c : rtf)
            QVERIFY2(c.unicode() < 128 && c != QLatin1Char('\n'), qPrintable(rtf));

        QTextDocument read;
        readRtf(rtf, read);
        // The \par between the two paragraphs must give exactly two blocks, with no extra block at
        // the end.
        QCOMPARE(read.blockCount(), 2);
        const QTextBlock first = read.firstBlock();
        QCOMPARE(first.text(), QStringLiteral("现金{银行}\\明细"));
        QCOMPARE(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        const QTextCharFormat firstFormat = first.begin().fragment().charFormat();
        QCOMPARE(firstFormat.fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
        QCOMPARE(firstFormat.fontPointSize(), 18.0);
        // fontWeight() returns int, hence the cast.
        QCOMPARE(firstFormat.fontWeight(), int(QFont::Bold));
        QCOMPARE(firstFormat.foreground().color(), QColor(200, 0, 0));
        const QTextBlock second = first.next();
        QCOMPARE(second.text(), QStringLiteral("第一行") + QChar(QChar::LineSeparator) + QStringLiteral("第二行"));
        QVERIFY(!second.blockFormat().hasProperty(QTextFormat::BlockAlignment));
        const QTextCharFormat secondFormat = second.begin().fragment().charFormat();
        QVERIFY(secondFormat.fontItalic());
        QVERIFY(secondFormat.fontUnderline());
        // The weight must read as Normal, not as unset, because the reader sets the weight on
        // every run.
        QCOMPARE(secondFormat.fontWeight(), int(QFont::Normal));
    }

    // RTF from elsewhere: GBK bytes, skipped destinations, unknown words; non-RTF text is plain.
    void readsForeignRtf_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("text");
        // The font name and the text arrive as \'hh bytes under code page 936. \viewkind4 and
        // \fnil are unknown words and are ignored, and the closing \par produces the trailing
        // newline.
        QTest::newRow("gbk bytes") << QStringLiteral("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                                                     "\\viewkind4\\pard\\f0\\fs22 \\'b2\\'d9\\'d7\\'f7\\'d4\\'b1: [x]\\par}")
                                   << QStringLiteral("操作员: [x]\n");
        // Both the \* group and the \info group are dropped whole, and \tab becomes a tab
        // character.
        QTest::newRow("skipped groups") << QStringLiteral("{\\rtf1{\\*\\generator Riched20;}{\\info{\\title t}}Hello\\tab World}")
                                        << QStringLiteral("Hello\tWorld");
        QTest::newRow("unicode with substitutes") << QStringLiteral("{\\rtf1\\uc2 \\u21512\\'ba\\'cf\\u35745??}")
                                                  << QStringLiteral("合计");
        // Text that does not start with {\rtf is returned unchanged.
        QTest::newRow("plain text") << QStringLiteral("操作员: [当前操作员]") << QStringLiteral("操作员: [当前操作员]");
        // The out-of-range font entry is ignored without growing the font list. In "\f1  there"
        // the first space ends the control word and the second is kept, which gives "Hi there".
        QTest::newRow("huge font number") << QStringLiteral("{\\rtf1{\\fonttbl{\\f2000000000\\fnil Evil;}{\\f1 Arial;}}\\f2000000000 Hi\\f1  there}")
                                          << QStringLiteral("Hi there");
    }

    void readsForeignRtf()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, text);
        QCOMPARE(rtfPlainText(rtf), text);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("printed");
        // The operator's token (12 cells, as wide as the placeholder) takes the four blanks
        // after it: a stretch of 16 cells; the date fills its 10 cells.
        QTest::newRow("table footer") << QStringLiteral("操作员: [当前操作员]    打印日期: [当前日期]")
                                      << QStringLiteral("操作员: 张三            打印日期: 2026-03-05");
        // A token starting the line is replaced by a stretch as wide as itself.
        QTest::newRow("token starting the line") << QStringLiteral("[当前操作员] 打印")
                                                 << QStringLiteral("张三         打印");
        // A token narrower than its placeholder takes the placeholder's width.
        QTest::newRow("narrow token") << QStringLiteral("单号 [号]ABCDEFG") << QStringLiteral("单号 12345678EFG");
        // The long operator name is cut to its 12-cell stretch: six Chinese characters fill it,
        // and the rest of the name is dropped.
        QTest::newRow("value cut to the stretch") << QStringLiteral("人 [当前操作员]")
                                                  << QStringLiteral("人 欧阳长名字很");
        // Every occurrence of a token on a line is replaced.
        QTest::newRow("twice on a line") << QStringLiteral("[当前日期] 至 [当前日期]")
                                         << QStringLiteral("2026-03-05 至 2026-03-05");
        // A line without a token, its spaces included, is left untouched.
        QTest::newRow("no token") << QStringLiteral("  备注  ") << QStringLiteral("  备注  ");
    }

    void placeholders()
    {
        QFETCH(QString, line);
        QFETCH(QString, printed);
        // Only the row that tests cutting uses the long operator name; every other row uses the
        // short one.
        const QString operatorName = QString::fromUtf8(QTest::currentDataTag()) == QLatin1String("value cut to the stretch")
                                         ? QStringLiteral("欧阳长名字很长很长很长")
                                         : QStringLiteral("张三");
        // The number after each value is the width of its stretch in cells. The operator's 12 is
        // the width of the bracketed token: five Chinese characters at two cells each, plus the
        // two brackets.
        const QList<Placeholder> values = {{QStringLiteral("当前日期"), QStringLiteral("2026-03-05"), 10},
                                           {QStringLiteral("当前时间"), QStringLiteral("09:30"), 5},
                                           {QStringLiteral("当前操作员"), operatorName, 12},
                                           {QStringLiteral("号"), QStringLiteral("12345678"), 8}};
        QTextDocument document;
        document.setPlainText(line);
        // Replaces the tokens in the document itself; the result is compared as plain text.
        substitutePlaceholders(document, values);
        QCOMPARE(document.toPlainText(), printed);
    }

    // Qt's preview gets the layout's paper and orientation and every page of the report; a
    // page range given to the printer limits what is printed.
    void previewAndPageRange()
    {
        // 120 rows push the report past three pages, which the first assertion below requires.
        QStandardItemModel model(120, 2);
        for (int r = 0; r < 120; ++r) {
            model.setItem(r, 0, new QStandardItem(QStringLiteral("行%1").arg(r + 1)));
            model.setItem(r, 1, new QStandardItem(QString::number(r + 1)));
        }
        BandedLayout layout;
        layout.columns = {{0, QStringLiteral("名称"), 100, Qt::AlignLeft, QString(), false},
                          {1, QStringLiteral("金额"), 80, Qt::AlignRight, QString(), true}};
        // 148 by 210 mm is A5. Together with landscape, the checks below show that printing sets
        // the layout's paper and orientation on the preview's printer.
        layout.paperMm = QSizeF(148, 210);
        layout.landscape = true;

        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewWidget preview(&printer);
        int pages = 0;
        // The preview may ask for a repaint more than once; `pages` keeps the count from the
        // latest painting, which must match the number of pages the widget shows.
        connect(&preview, &QPrintPreviewWidget::paintRequested, this, [&](QPrinter *target) {
            BandedReport report(model, layout);
            report.print(*target);
            pages = report.pageCount();
        });
        // Emits paintRequested, so the report is painted into the preview before the checks run.
        preview.updatePreview();
        QVERIFY(pages > 3);
        QCOMPARE(preview.pageCount(), pages);
        QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);

        QTemporaryDir dir;
        QPrinter ranged(QPrinter::HighResolution);
        ranged.setOutputFormat(QPrinter::PdfFormat);
        ranged.setOutputFileName(dir.filePath(QStringLiteral("range.pdf")));
        // Only pages 2 to 3 are requested, so the PDF must hold exactly two pages even though the
        // report has more.
        ranged.setPrintRange(QPrinter::PageRange);
        ranged.setFromTo(2, 3);
        BandedReport report(model, layout);
        report.print(ranged);
        QCOMPARE(pdfPageCount(ranged.outputFileName()), 2);
    }

    void badSpacingStillPaginates_data()
    {
        QTest::addColumn<double>("titleSpacing");
        QTest::addColumn<double>("rowSpacing");
        QTest::newRow("rows -1") << 1.0 << -1.0;
        QTest::newRow("rows -5") << 1.0 << -5.0;
        // Non-finite spacings are tested alongside the negative ones, for both the rows and the
        // column titles.
        QTest::newRow("rows -inf") << 1.0 << -std::numeric_limits<double>::infinity();
        QTest::newRow("rows nan") << 1.0 << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("titles -inf") << -std::numeric_limits<double>::infinity() << 0.8;
        QTest::newRow("titles inf") << std::numeric_limits<double>::infinity() << 0.8;
    }

    // A spacing that is negative or not finite counts as none: blank rows fill the page and
    // stop, and every row and the total are laid out on a page count a plain layout would need.
    void badSpacingStillPaginates()
    {
        QFETCH(double, titleSpacing);
        QFETCH(double, rowSpacing);
        QStandardItemModel model(50, 1);
        for (int r = 0; r < 50; ++r)
            model.setItem(r, 0, new QStandardItem(QString::number(r + 1)));
        BandedLayout layout;
        layout.columns = {{0, QStringLiteral("金额"), 80, Qt::AlignRight, QString(), true}};
        layout.columnTitles.spacing = titleSpacing;
        layout.rows.spacing = rowSpacing;
        // Subtotals and blank fill are switched on, so the layout also has those rows to place
        // under the bad spacing.
        layout.subtotals = true;
        layout.blankFill = true;
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("spacing.pdf")));
        BandedReport report(model, layout);
        // setUpPrinter runs before layout, so the pages are measured on the printer as the report
        // sets it up.
        report.setUpPrinter(printer);
        const int pages = report.layout(printer);
        // 50 single-column rows plus the total fit on at most three pages. The bounds show that a
        // bad spacing neither leaves the layout with no pages nor spreads the rows beyond a plain
        // layout.
        QVERIFY(pages >= 1 && pages <= 3);
    }

    void pageNumbers_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        // [X] is replaced by the page number with one space on each side.
        QTest::newRow("chinese") << QStringLiteral("第[X]页") << QStringLiteral("第 3 页");
        QTest::newRow("dots") << QStringLiteral("·[X]·") << QStringLiteral("· 3 ·");
        // A format with no [X] prints no page number, so the text is empty.
        QTest::newRow("none") << QStringLiteral("不打印") << QString();
    }

    void pageNumbers()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(pageNumberText(format, 3), text);
    }
};

// Creates the application object that the preview widget needs and runs every slot.
QTEST_MAIN(TstBandedReport)
#include "tst_banded_report.moc"
