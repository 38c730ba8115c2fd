/*
 * Qt Test cases for sheets as workbooks. A sample sheet is written with writeXlsx and read back
 * with readXlsx. Workbooks as another program might save them are made by writing a one-cell sheet
 * and replacing its worksheet member through libzip. Other cases check row insertion and deletion,
 * the refusal of ".xls", unreadable and out-of-range workbooks, the failure rules of
 * saveReplacing, and printing through a PDF preview service. Sheet rows and columns are counted
 * from 1 throughout.
 */
#include "platform/core/Errors.h"
#include "platform/print/PreviewService.h"
#include "platform/sheet/GridExport.h"
#include "platform/sheet/SafeSave.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetPrinter.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/testing/ErrorText.h"
#include "platform/testing/PdfText.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

using namespace lm;
using namespace lm::sheet;

Q_DECLARE_METATYPE(lm::sheet::CellRange)

namespace {

// A sheet with what a document sheet holds: a merged title in a large bold font, a code that
// looks like a number, Chinese text, numbers with and without a format, framed cells.
Sheet sampleSheet()
{
    // Row 1 stays empty, yet the round trip still reports six rows, counted from row 1.
    Sheet sheet;
    sheet.setText(2, 1, QStringLiteral("费用开支"));
    // Styled before it is merged. The writer gives the merged range the style of A2, its top-left
    // cell.
    sheet.styleRange({2, 1, 3, 3}, [](CellStyle &style) {
        style.fontName = QStringLiteral("黑体");
        style.fontSize = 20;
        style.bold = true;
        style.align = CellStyle::Align::Center;
    });
    sheet.merge({2, 1, 3, 3});
    sheet.setText(4, 2, QStringLiteral("付款方式:"));
    sheet.setText(4, 3, QStringLiteral("现金"));
    sheet.setText(5, 1, QStringLiteral("编号"));
    sheet.setText(5, 2, QStringLiteral("金额"));
    sheet.setText(5, 3, QStringLiteral("单价"));
    sheet.setText(6, 1, QStringLiteral("0012"));
    sheet.setNumber(6, 2, 12.5);
    sheet.setNumber(6, 3, 3);
    // The format applies to column C only, so its 3 displays as "3.00" while 12.5 in column B
    // shows "12.5".
    sheet.setColumnNumberFormat(3, QStringLiteral("0.00"));
    sheet.styleRange({5, 1, 6, 3}, [](CellStyle &style) { style.framed = true; });
    sheet.setColumnWidth(1, 12.5);
    sheet.setRowHeight(2, 30);
    return sheet;
}

// A workbook as another program saved it: the first sheet of a written workbook replaced by
// `worksheetXml`, and `extraMember` added when given.
QString workbookWith(const QTemporaryDir &dir, const QByteArray &worksheetXml, const QByteArray &extraMember = {})
{
    // Writing a real one-cell sheet first means that only the worksheet (and, when given, the
    // shared strings) differs from a workbook that writeXlsx made.
    const QString path = dir.filePath(QStringLiteral("template.xlsx"));
    Sheet sheet;
    sheet.setText(1, 1, QStringLiteral("x"));
    if (!writeXlsx(sheet, path))
        return {};
    int error = 0;
    zip_t *zip = zip_open(QFile::encodeName(path).constData(), 0, &error);
    if (!zip)
        return {};
    const auto add = [&](const char *name, const QByteArray &content) {
        // With freep 0, libzip neither copies nor frees the buffer. The QByteArrays belong to the
        // caller and outlive zip_close here.
        zip_source_t *source = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
        return source && zip_file_add(zip, name, source, ZIP_FL_OVERWRITE) >= 0;
    };
    const bool added = add("xl/worksheets/sheet1.xml", worksheetXml)
                       && (extraMember.isEmpty() || add("xl/sharedStrings.xml", extraMember));
    // When zip_close fails, the archive is still open and zip_discard releases it. An empty path
    // tells the caller the workbook could not be made.
    if (!added || zip_close(zip) != 0) {
        zip_discard(zip);
        return {};
    }
    return path;
}

QByteArray worksheetOf(const QByteArray &inside)
{
    // A bare worksheet root in the SpreadsheetML main namespace, wrapped around the fragment that
    // is given.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           + inside + "</worksheet>";
}

} // namespace

class TstSheetWorkbook : public QObject
{
    Q_OBJECT

private slots:
    // Every part of a written sheet reads back as it was written.
    void writtenSheetReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("单据.xlsx"));
        Sheet sheet = sampleSheet();
        // As the checks below show, the order is top, bottom, left, right, header, footer, in
        // centimetres.
        sheet.margins = PageMargins{2, 2.5, 1.2, 1.3, 0.8, 0.9};
        QVERIFY(writeXlsx(sheet, path));

        const Sheet back = readXlsx(path);
        QCOMPARE(back.rowCount(), 6);
        QCOMPARE(back.columnCount(), 3);
        QCOMPARE(back.value(2, 1), QVariant(QStringLiteral("费用开支")));
        QCOMPARE(back.value(6, 1).typeId(), QMetaType::QString);   // the code stays text
        QCOMPARE(back.value(6, 1).toString(), QStringLiteral("0012"));
        QCOMPARE(back.value(6, 2).typeId(), QMetaType::Double);    // numbers stay numbers
        QCOMPARE(back.value(6, 2).toDouble(), 12.5);
        // The column's "0.00" format comes back with the cell, so 3 still displays "3.00".
        QCOMPARE(back.displayText(6, 3), QStringLiteral("3.00"));
        QCOMPARE(back.displayText(6, 2), QStringLiteral("12.5"));
        QCOMPARE(back.merges(), QList<CellRange>({{2, 1, 3, 3}}));
        const CellStyle &title = back.style(2, 1);
        QCOMPARE(title.fontName, QStringLiteral("黑体"));
        QCOMPARE(title.fontSize, 20.0);
        QVERIFY(title.bold);
        QCOMPARE(title.align, CellStyle::Align::Center);
        QVERIFY(back.style(5, 1).framed);
        QVERIFY(back.style(6, 3).framed);
        QVERIFY(!back.style(4, 2).framed);
        QCOMPARE(back.style(6, 3).numberFormat, QStringLiteral("0.00"));
        // A tolerance of a seventh of a character.
        QVERIFY(qAbs(back.columnWidth(1) - 12.5) < 1.0 / 7);   // whole pixels in the file
        QCOMPARE(back.rowHeight(2), 30.0);
        QVERIFY(back.margins);
        QCOMPARE(back.margins->top, 2.0);
        QCOMPARE(back.margins->bottom, 2.5);
        QCOMPARE(back.margins->left, 1.2);
        QCOMPARE(back.margins->footer, 0.9);
    }

    // The grid export's workbooks read back too: titles, texts as text, numbers as numbers.
    void gridExportReadsBack()
    {
        QTemporaryDir dir;
        QStandardItemModel model(0, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("金额")});
        auto *amount = new QStandardItem(QStringLiteral("1,234.50"));
        amount->setData(1234.5, Qt::UserRole);
        model.appendRow({new QStandardItem(QStringLiteral("0012")), amount});
        const QString path = dir.filePath(QStringLiteral("grid.xlsx"));
        // Titles go in row 1 and data in row 2. The number format taken from the shown "1,234.50"
        // makes the value read back with that same display text.
        exportGrid(model, GridExportType::Excel, path);
        const Sheet back = readXlsx(path);
        QCOMPARE(back.value(1, 1).toString(), QStringLiteral("编号"));
        QCOMPARE(back.value(2, 1), QVariant(QStringLiteral("0012")));
        QCOMPARE(back.value(2, 2), QVariant(1234.5));
        QCOMPARE(back.displayText(2, 2), QStringLiteral("1,234.50"));
    }

    // Inserting and deleting rows moves cells and merges as a spreadsheet does.
    void rowsMoveCellsAndMerges_data()
    {
        QTest::addColumn<bool>("insert");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("cellAt4");      // value now in row 4, column 1
        QTest::addColumn<QList<CellRange>>("merges");
        // Cells: A3 "x", A4 "y", A5 "z"; merges B2:C3 and B5:B6.
        QTest::newRow("insert above everything") << true << 1 << "x" << QList<CellRange>{{3, 2, 4, 3}, {6, 2, 7, 2}};
        // Inserting at row 3 moves x from A3 to A4. The merge B2:C3 now spans the new row and
        // becomes B2:C4, while B5:B6 moves down to B6:B7.
        QTest::newRow("insert inside a merge grows it") << true << 3 << "x" << QList<CellRange>{{2, 2, 4, 3}, {6, 2, 7, 2}};
        QTest::newRow("insert below") << true << 7 << "y" << QList<CellRange>{{2, 2, 3, 3}, {5, 2, 6, 2}};
        QTest::newRow("delete above") << false << 1 << "z" << QList<CellRange>{{1, 2, 2, 3}, {4, 2, 5, 2}};
        // Deleting row 5 removes z, so y stays in A4. B5:B6 shrinks to the single cell B5:B5,
        // which is no longer a merge, and B2:C3 above it is untouched.
        QTest::newRow("delete a merge's row dissolves a one-cell merge") << false << 5 << "y"
                                                                         << QList<CellRange>{{2, 2, 3, 3}};
    }
    void rowsMoveCellsAndMerges()
    {
        QFETCH(bool, insert);
        QFETCH(int, row);
        QFETCH(QString, cellAt4);
        QFETCH(QList<CellRange>, merges);
        Sheet sheet;
        sheet.setText(3, 1, QStringLiteral("x"));
        sheet.setText(4, 1, QStringLiteral("y"));
        sheet.setText(5, 1, QStringLiteral("z"));
        sheet.merge({2, 2, 3, 3});
        sheet.merge({5, 2, 6, 2});
        if (insert)
            sheet.insertRow(row);
        else
            sheet.deleteRow(row);
        QCOMPARE(sheet.value(4, 1).toString(), cellAt4);
        QCOMPARE(sheet.merges(), merges);
    }

    void xlsTemplateIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("模板.xls"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Some bytes that are not a zip are written under an ".xls" name. The reader must answer
        // with the refusal asking for ".xlsx" rather than the generic read error.
        file.write("\xD0\xCF\x11\xE0 old workbook");
        file.close();
        const QString message = testing::errorOf([&] { readXlsx(path); });
        QCOMPARE(message, xlsTemplateRefusal(path));
        QVERIFY(message.contains(QStringLiteral(".xlsx")));
    }

    void unreadableWorkbookIsNamed_data()
    {
        QTest::addColumn<QByteArray>("content");   // empty: no file at all
        // Both a missing file and a file that is not a zip must give the read-error prefix
        // followed by the path.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a zip") << QByteArray("plain text");
    }
    void unreadableWorkbookIsNamed()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.xlsx"));
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString message = testing::errorOf([&] { readXlsx(path); });
        QVERIFY2(message.startsWith(QStringLiteral("无法读取Excel文件：") + path), qPrintable(message));
    }

    // A workbook with cells beyond what a sheet can hold, or a part too large to unpack, is
    // refused with the reason.
    void hostileWorkbookIsRefused_data()
    {
        QTest::addColumn<QByteArray>("inside");
        QTest::addColumn<QByteArray>("largeMember");
        QTest::addColumn<QString>("reason");
        const QByteArray none;
        // A sheet ends at row 1048576 and column 16384, which is XFD (24·676 + 6·26 + 4). Each
        // case crosses one of those limits: through the row attribute, the row part of a cell
        // reference, a column letter, or too many letters.
        QTest::newRow("row past the last") << QByteArray("<sheetData><row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row></sheetData>")
                                           << none << QStringLiteral("行号 1048577 超出工作表的最大行数 1048576");
        QTest::newRow("huge row") << QByteArray("<sheetData><row r=\"1\"><c r=\"A2000000000\"><v>1</v></c></row></sheetData>")
                                  << none << QStringLiteral("单元格位置 A2000000000 无效或超出工作表范围");
        QTest::newRow("column past XFD") << QByteArray("<sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData>")
                                         << none << QStringLiteral("单元格位置 XFE1 无效或超出工作表范围");
        QTest::newRow("four letters") << QByteArray("<sheetData><row r=\"1\"><c r=\"AAAA1\"><v>1</v></c></row></sheetData>")
                                      << none << QStringLiteral("单元格位置 AAAA1 无效或超出工作表范围");
        QTest::newRow("overflowing letters")
            << QByteArray("<sheetData><row r=\"1\"><c r=\"ZZZZZZZZZZZZZZZZ1\"><v>1</v></c></row></sheetData>") << none
            << QStringLiteral("单元格位置 ZZZZZZZZZZZZZZZZ1 无效或超出工作表范围");
        // Cells with no reference take the next column. After XFC2 (16383) comes 16384, and the
        // third cell would land at 16385.
        QTest::newRow("cells running past XFD")
            << QByteArray("<sheetData><row r=\"2\"><c r=\"XFC2\"><v>1</v></c><c><v>2</v></c><c><v>3</v></c></row></sheetData>")
            << none
            << QStringLiteral("第 2 行的单元格超出工作表的最大列数 16384");
        // 65 MiB of spaces as the shared strings member, over the 64 MB the reader will unpack.
        QTest::newRow("part over 64 MB") << QByteArray("<sheetData/>") << QByteArray(65 * 1024 * 1024, ' ')
                                         << QStringLiteral("xl/sharedStrings.xml 大于 64 MB");
    }
    void hostileWorkbookIsRefused()
    {
        QFETCH(QByteArray, inside);
        QFETCH(QByteArray, largeMember);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = workbookWith(dir, worksheetOf(inside), largeMember);
        QVERIFY(!path.isEmpty());
        const QString message = testing::errorOf([&] { readXlsx(path); });
        // The message is the read-error prefix and the path, followed by the reason in full-width
        // parentheses.
        QCOMPARE(message, QStringLiteral("无法读取Excel文件：%1（%2）").arg(path, reason));
    }

    // A saved template gives a width to every column up to the last a sheet can have: the
    // sheet still has only the columns that hold something, which are the ones printed and
    // saved.
    void widthsOfEmptyColumnsDoNotWidenTheSheet()
    {
        QTemporaryDir dir;
        // Widths cover all 16384 columns, yet only A1 and C1 hold values, and D2:D2 is a one-cell
        // merge. The sheet must therefore end at column C and row 1.
        const QString path = workbookWith(
            dir, worksheetOf("<cols><col min=\"1\" max=\"1\" width=\"20\" customWidth=\"1\"/>"
                             "<col min=\"2\" max=\"1025\" width=\"8.5\"/>"
                             "<col min=\"1026\" max=\"16384\" width=\"8.5\" hidden=\"1\"/></cols>"
                             "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>标题</t></is></c>"
                             "<c r=\"C1\"><v>12</v></c></row></sheetData>"
                             "<mergeCells count=\"1\"><mergeCell ref=\"D2:D2\"/></mergeCells>"));
        QVERIFY(!path.isEmpty());
        const Sheet sheet = readXlsx(path);
        QCOMPARE(sheet.columnCount(), 3);
        QCOMPARE(sheet.rowCount(), 1);
        QVERIFY(sheet.merges().isEmpty());   // a single cell is no merge
        QVERIFY(qAbs(sheet.columnWidth(1) - 20) < 1);

        const QString saved = dir.filePath(QStringLiteral("saved.xlsx"));
        QVERIFY(writeXlsx(sheet, saved));
        // Saving and reading again must not bring back the empty columns.
        QCOMPARE(readXlsx(saved).columnCount(), 3);
    }

    // A save that cannot be completed leaves nothing under the name, or the old file as it was.
    void failedSaveLeavesNoFile()
    {
        QTemporaryDir dir;
        const Sheet sheet = sampleSheet();
        const QString missingFolder = dir.filePath(QStringLiteral("no such folder/单据.xlsx"));
        // saveReplacing has the writer write the path it is handed, never the final name directly.
        // A failure throws the export error text and leaves nothing under the missing folder's
        // name.
        QCOMPARE(testing::errorOf([&] { saveReplacing(missingFolder, [&](const QString &t) { return writeXlsx(sheet, t); }); }),
                 gridExportErrorText());
        QVERIFY(!QFileInfo::exists(missingFolder));

        const QString existing = dir.filePath(QStringLiteral("old.xlsx"));
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        // A writer that returns false counts as a failure. The old file keeps its bytes, and it is
        // the only file left in the folder.
        QCOMPARE(testing::errorOf([&] { saveReplacing(existing, [](const QString &) { return false; }); }),
                 gridExportErrorText());
        QFile kept(existing);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({QStringLiteral("old.xlsx")}));
    }

    // The preview prints the sheet: the title and cells on the first page, rows running on to
    // further pages, the margins of the sheet.
    void printsToPdf()
    {
        QTemporaryDir dir;
        Sheet sheet = sampleSheet();
        for (int row = 7; row <= 120; ++row) {
            sheet.setText(row, 1, QStringLiteral("行%1").arg(row));
            sheet.setNumber(row, 2, row * 1.5);
        }
        sheet.margins = PageMargins{2, 2, 1.5, 1.5, 0.5, 0.5};
        // left 1.5 cm = 15 mm, top 2 cm = 20 mm, right 15 mm, bottom 20 mm.
        QCOMPARE(printMarginsMm(sheet), QMarginsF(15, 20, 15, 20));
        print::PdfPreviewService pdf(dir.filePath(QStringLiteral("sheet.pdf")));
        // The PDF service stands in for the preview only while previewSheet runs, and the previous
        // service is put back at once.
        print::PreviewService *old = print::setPreviewService(&pdf);
        previewSheet(sheet, QStringLiteral("费用开支"), nullptr);
        print::setPreviewService(old);
        QCOMPARE(pdf.previewCount(), 1);
        QCOMPARE(pdf.lastTitle(), QStringLiteral("费用开支"));

        const QStringList pages = testing::pdfPages(pdf.path());
        QCOMPARE(print::pdfPageCount(pdf.path()), int(pages.size()));
        QCOMPARE(pages.size(), 3);   // 120 rows of 15 points on A4 less 4 cm
        QVERIFY2(pages[0].contains(QStringLiteral("费用开支")), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(QStringLiteral("0012")));
        QVERIFY(pages[0].contains(QStringLiteral("3.00")));
        QVERIFY(pages[0].contains(QStringLiteral("付款方式:")));
        QVERIFY(pages[2].contains(QStringLiteral("行120")));
        // Row 120 holds 120 × 1.5 = 180 in column B.
        QVERIFY(pages[2].contains(QStringLiteral("180")));
        // The title is printed only on the first page and is not repeated on later ones.
        QVERIFY(!pages[1].contains(QStringLiteral("费用开支")));
    }
};

QTEST_MAIN(TstSheetWorkbook)
#include "tst_sheet_workbook.moc"
