/*
 * Qt Test cases for the grid export. They build a small QStandardItemModel, or a model over a
 * ClientDataSet, run exportGrid for a GridExportType, and check the bytes written. Workbooks are
 * opened as zip archives with libzip and searched for fragments of the worksheet, shared strings
 * and styles XML. CSV and text output is compared byte for byte, and HTML and RTF output by the
 * fragments it contains. Further cases cover the filter string and type order, the file-name
 * extensions, the message and leftovers on failing paths, a write cut short by a file-size limit,
 * and the SQL script saver.
 */
#include "platform/core/Errors.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/sheet/GridExport.h"
#include "platform/sheet/GridTable.h"
#include "platform/widgets/DataSetModel.h"

#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <zip.h>

#include <sys/resource.h>
#include <csignal>

using namespace lm::sheet;
using lm::ClientDataSet;
using lm::Field;
using lm::FieldType;

// Lets GridExportType be a column of QTest data tables.
Q_DECLARE_METATYPE(lm::sheet::GridExportType)

namespace {

// 编号 (text codes), 名称 (Chinese text, one with a comma and quotes), 金额 (numbers shown with
// a display format, the value in Qt::UserRole as a dataset model gives it).
std::unique_ptr<QStandardItemModel> makeModel()
{
    // Starts with no rows and three columns; each addRow call appends one row.
    auto model = std::make_unique<QStandardItemModel>(0, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额")});
    // The item shows the display text and keeps the raw double in Qt::UserRole. Per the checks
    // below, workbooks take the number from UserRole while CSV, text, HTML and RTF write the shown
    // text.
    auto addRow = [&](const QString &code, const QString &name, double amount, const QString &shown) {
        auto *value = new QStandardItem(shown);
        value->setData(amount, Qt::UserRole);
        model->appendRow({new QStandardItem(code), new QStandardItem(name), value});
    };
    addRow(QStringLiteral("001"), QStringLiteral("张三"), 1234.5, QStringLiteral("1,234.50"));
    // The comma and quotes exercise CSV quoting: the name must come out as "a,""b""".
    addRow(QStringLiteral("002"), QStringLiteral("a,\"b\""), -7, QStringLiteral("-7.00"));
    return model;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // Empty when the file can't be opened, so the byte comparisons fail rather than throw.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One member of a zip archive, empty when missing.
QByteArray zipMember(const QString &path, const char *name)
{
    int error = 0;
    // Opened read-only; the libzip error code is not examined, and a missing archive just gives an
    // empty result.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray data;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, name, 0)) {
            data.resize(qsizetype(stat.size));
            // A short read clears the data, so callers see a partly read member as missing.
            if (zip_fread(file, data.data(), stat.size) != zip_int64_t(stat.size))
                data.clear();
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return data;
}

// The UTF-8 byte order mark that the CSV and text outputs are expected to begin with.
const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");

} // namespace

class TstGridExport : public QObject
{
    Q_OBJECT

private slots:
    void typeList()
    {
        // Six entries, each a label and a pattern separated by "|". Both Excel entries write
        // ".xlsx".
        QCOMPARE(gridExportFilter(),
                 QStringLiteral("Microsoft Excel (*.xlsx)|*.xlsx|Comma separated values (*.csv)|*.csv|"
                                "HTML file (*.htm)|*.htm|Rich Text Format (*.rtf)|*.rtf|"
                                "Microsoft Excel Workbook (*.xlsx)|*.xlsx|Text files (*.txt)|*.txt"));
        const GridExportType order[] = {GridExportType::Excel, GridExportType::Csv, GridExportType::Html,
                                        GridExportType::Rtf, GridExportType::ExcelWorkbook, GridExportType::Text};
        const char *extensions[] = {"xlsx", "csv", "htm", "rtf", "xlsx", "txt"};
        // gridExportTypeAt counts from 1, so entry i of the arrays is type i + 1.
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(gridExportTypeAt(i + 1), order[i]);
            QCOMPARE(gridExportExtension(order[i]), QLatin1String(extensions[i]));
        }
        // gridExportTypeOf matches on the label; a label given without its pattern still resolves.
        QCOMPARE(gridExportTypeOf(QStringLiteral("Microsoft Excel Workbook (*.xlsx)")), GridExportType::ExcelWorkbook);
        QCOMPARE(gridExportTypeOf(QStringLiteral("Text files")), GridExportType::Text);
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<GridExportType>("type");
        QTest::addColumn<QString>("written");
        // The extension is added unless the chosen name already ends with the type's extension, in
        // any letter case. ".xls" is not ".xlsx", so "a.xls" becomes "a.xls.xlsx".
        QTest::newRow("bare") << "客户资料" << GridExportType::Excel << "客户资料.xlsx";
        QTest::newRow("xlsx kept") << "a.xlsx" << GridExportType::Excel << "a.xlsx";
        QTest::newRow("any case") << "a.XLSX" << GridExportType::ExcelWorkbook << "a.XLSX";
        QTest::newRow("xls is not xlsx") << "a.xls" << GridExportType::Excel << "a.xls.xlsx";
        QTest::newRow("csv kept") << "b.Csv" << GridExportType::Csv << "b.Csv";
        QTest::newRow("other extension") << "b.txt" << GridExportType::Csv << "b.txt.csv";
        QTest::newRow("htm") << "c" << GridExportType::Html << "c.htm";
        QTest::newRow("rtf kept") << "d.rtf" << GridExportType::Rtf << "d.rtf";
        QTest::newRow("txt") << "e.TXT" << GridExportType::Text << "e.TXT";
    }

    void fileName()
    {
        QFETCH(QString, chosen);
        QFETCH(GridExportType, type);
        QFETCH(QString, written);
        QCOMPARE(gridExportFileName(chosen, type), written);
    }

    // Both spreadsheet types: a workbook with the Chinese texts as text, the amounts as numbers
    // in their display format, and widths for the columns.
    void workbook_data()
    {
        QTest::addColumn<GridExportType>("type");
        QTest::newRow("Microsoft Excel") << GridExportType::Excel;
        QTest::newRow("Microsoft Excel Workbook") << GridExportType::ExcelWorkbook;
    }

    void workbook()
    {
        QFETCH(GridExportType, type);
        QTemporaryDir dir;
        auto model = makeModel();
        // The file name comes from gridExportFileName, as it would for a name chosen by the user,
        // so it gets the type's extension.
        const QString path = dir.filePath(gridExportFileName(QStringLiteral("客户资料"), type));
        exportGrid(*model, type, path);
        const QByteArray sheet = zipMember(path, "xl/worksheets/sheet1.xml");
        QVERIFY(!sheet.isEmpty());
        // A text may be stored inline in the sheet or in the shared strings, so both are searched
        // together.
        const QByteArray texts = sheet + zipMember(path, "xl/sharedStrings.xml");
        for (const char *text : {"编号", "名称", "金额", "张三", "001", "a,\"b\""})
            QVERIFY2(texts.contains(text), text);
        // The values come from Qt::UserRole (1234.5 and -7), not from the shown "1,234.50".
        QVERIFY(sheet.contains("<v>1234.5</v>"));
        QVERIFY(sheet.contains("<v>-7</v>"));
        QVERIFY(sheet.contains("<col "));
        // The shown "1,234.50" leads to the number format "#,##0.00" in the styles.
        QVERIFY(zipMember(path, "xl/styles.xml").contains("formatCode=\"#,##0.00\""));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no temporary left
    }

    void csvAndText()
    {
        QTemporaryDir dir;
        auto model = makeModel();
        const QString csv = dir.filePath(QStringLiteral("a.csv"));
        exportGrid(*model, GridExportType::Csv, csv);
        // Shown texts with CRLF line ends. A field is quoted when it holds a comma or a quote, and
        // inner quotes are doubled; "1,234.50" is quoted only because of its comma.
        QCOMPARE(readFile(csv), kBom + QStringLiteral("编号,名称,金额\r\n001,张三,\"1,234.50\"\r\n"
                                                      "002,\"a,\"\"b\"\"\",-7.00\r\n").toUtf8());
        const QString txt = dir.filePath(QStringLiteral("a.txt"));
        exportGrid(*model, GridExportType::Text, txt);
        // Tab-separated, with no quoting even for the name that holds a comma and quotes.
        QCOMPARE(readFile(txt), kBom + QStringLiteral("编号\t名称\t金额\r\n001\t张三\t1,234.50\r\n"
                                                      "002\ta,\"b\"\t-7.00\r\n").toUtf8());
    }

    void html()
    {
        QTemporaryDir dir;
        auto model = makeModel();
        const QString path = dir.filePath(QStringLiteral("a.htm"));
        exportGrid(*model, GridExportType::Html, path);
        const QString page = QString::fromUtf8(readFile(path));
        QVERIFY(page.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(page.contains(QStringLiteral("<th>名称</th>")));
        QVERIFY(page.contains(QStringLiteral("<td>张三</td>")));
        // Quotes are HTML-escaped, and the amount column is right-aligned, as the next check
        // shows.
        QVERIFY(page.contains(QStringLiteral("<td>a,&quot;b&quot;</td>")));
        QVERIFY(page.contains(QStringLiteral("<td align=\"right\">1,234.50</td>")));
    }

    void rtf()
    {
        QTemporaryDir dir;
        auto model = makeModel();
        const QString path = dir.filePath(QStringLiteral("a.rtf"));
        exportGrid(*model, GridExportType::Rtf, path);
        const QByteArray text = readFile(path);
        QVERIFY(text.startsWith("{\\rtf1"));
        QVERIFY(text.contains("\\u24352?\\u19977?\\cell"));   // 张三
        QVERIFY(text.contains("\\qr 1,234.50\\cell"));
        QVERIFY(text.contains("\\cellx"));
        // The RTF output must be pure ASCII; every character above 0x7F is written as an escape.
        for (char byte : text)
            QVERIFY(uchar(byte) < 0x80);
    }

    // A cell is a number in the workbook only when the grid shows that number: coded columns
    // (a text for each code), percentages and other texts of OnGetText stay the texts shown.
    void shownTextsOfNumbers()
    {
        auto column = [](const char *name, FieldType type) { return lm::ColumnInfo{QString::fromLatin1(name), type}; };
        lm::RowSet rows;
        rows.columns = {column("JSFF", FieldType::Integer), column("NSL", FieldType::Float),
                        column("JE", FieldType::Float), column("SL", FieldType::Integer),
                        column("XYED", FieldType::Float)};
        // Row 0 holds 1, 17, 1234.567, 1500 and 0. Row 1 holds 2, 0, -7, -3 and 12.5 for JSFF,
        // NSL, JE, SL and XYED.
        rows.rows = {lm::Row{qint64(1), 17.0, 1234.567, qint64(1500), 0.0},
                     lm::Row{qint64(2), 0.0, -7.0, qint64(-3), 12.5}};
        ClientDataSet ds;
        ds.loadRowSet(rows);
        // onGetText replaces the display text. JSFF shows a word per code and NSL appends a
        // percent sign, so neither shows the number as such.
        ds.fieldByName("JSFF")->events().onGetText = [](Field &field, QString &text, bool) {
            text = field.asInteger() == 1 ? QStringLiteral("月薪") : QStringLiteral("计件");
        };
        ds.fieldByName("NSL")->setDisplayFormat(QStringLiteral("0.#"));
        ds.fieldByName("NSL")->events().onGetText = [](Field &field, QString &text, bool) {
            text = lm::formatFloat(field.asFloat(), field.displayFormat()) + u'%';
        };
        ds.fieldByName("JE")->setDisplayFormat(QStringLiteral("#,0.00"));
        ds.fieldByName("SL")->setDisplayFormat(QStringLiteral("#,0"));
        ds.fieldByName("XYED")->setDisplayFormat(QStringLiteral("#,#.##"));
        lm::DataSource source;
        source.setDataSet(&ds);
        lm::widgets::DataSetModel model;
        model.setDataSource(&source);

        // Expected cells are written "text=number" when a number is kept. JE keeps the full
        // 1234.567 while showing "1,234.57". XYED's 0 under "#,#.##" shows an empty text and keeps
        // no number.
        const GridTable table = readGrid(model);
        auto cells = [&](int row) {
            QStringList out;
            for (const GridCell &cell : table.rows.at(row))
                out << (cell.number.isValid() ? QStringLiteral("%1=%2").arg(cell.text, cell.number.toString()) : cell.text);
            return out;
        };
        QCOMPARE(cells(0), QStringList({"月薪", "17%", "1,234.57=1234.567", "1,500=1500", ""}));
        QCOMPARE(cells(1), QStringList({"计件", "0%", "-7.00=-7", "-3=-3", "12.5=12.5"}));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.xlsx"));
        exportGrid(model, GridExportType::Excel, path);
        const QByteArray sheet = zipMember(path, "xl/worksheets/sheet1.xml");
        const QByteArray texts = sheet + zipMember(path, "xl/sharedStrings.xml");
        for (const char *text : {"月薪", "计件", "17%", "0%"})
            QVERIFY2(texts.contains(text), text);
        for (const char *number : {"<v>1234.567</v>", "<v>1500</v>", "<v>12.5</v>"})
            QVERIFY2(sheet.contains(number), number);
        // The 17 behind "17%" must not appear as a numeric value.
        QVERIFY(!sheet.contains("<v>17</v>"));
    }

    // Every type: a failure (missing folder, a folder under the name) gives the message and
    // leaves nothing behind.
    void failure_data()
    {
        QTest::addColumn<GridExportType>("type");
        // The extension plus the index keeps the two ".xlsx" types apart as "xlsx1" and "xlsx5".
        for (int i = 1; i <= 6; ++i)
            QTest::newRow(qPrintable(gridExportExtension(gridExportTypeAt(i)) + QString::number(i))) << gridExportTypeAt(i);
    }

    void failure()
    {
        QFETCH(GridExportType, type);
        QTemporaryDir dir;
        auto model = makeModel();
        // One path sits under folders that don't exist; the other names a directory that already
        // exists.
        const QString missingFolder = dir.filePath(QStringLiteral("no/such/a.") + gridExportExtension(type));
        const QString folderName = dir.filePath(QStringLiteral("taken"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
        for (const QString &path : {missingFolder, folderName}) {
            try {
                exportGrid(*model, type, path);
                QFAIL("no error");
            } catch (const lm::DataError &e) {
                // Every type gives the same message for both causes.
                QCOMPARE(e.message(), QStringLiteral("生成文件时发生错误，请确保文件路径正确且没被锁定!"));
            }
        }
        // Nothing was created for the missing folder, the directory under the name is untouched,
        // and no file was left in the temporary folder.
        QVERIFY(!QFile::exists(missingFolder));
        QVERIFY(QFileInfo(folderName).isDir());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    }

    // A write cut short (here by a file-size limit, which holds for root too) is a failure:
    // the file already there stays as it was and no partial file is left beside it.
    void shortWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<GridExportType>("type");
        QTest::newRow("xlsx") << GridExportType::Excel;
        QTest::newRow("csv") << GridExportType::Csv;
        QTest::newRow("text") << GridExportType::Text;
    }

    void shortWriteKeepsTheOldFile()
    {
        QFETCH(GridExportType, type);
        QTemporaryDir dir;
        auto model = makeModel();
        const QString path = dir.filePath(QStringLiteral("a.") + gridExportExtension(type));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // test process.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = saved;
        // Any file written after this point can grow to at most 16 bytes, which is too small for
        // any of these exports.
        tight.rlim_cur = 16;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        QString error;
        try {
            exportGrid(*model, type, path);
        } catch (const lm::DataError &e) {
            error = e.message();
        }
        // The limit and handler are restored before the first QCOMPARE, because a failed
        // comparison returns from the test at once.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);

        QCOMPARE(error, gridExportErrorText());
        QCOMPARE(readFile(path), QByteArray("old"));
        // The single file left is the old one: no temporary sits beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void sqlScript()
    {
        QTemporaryDir dir;
        // The second line already ends in CRLF. The expected file shows that each line gets a CRLF
        // appended, so that line ends with two.
        const QStringList lines = {QStringLiteral("delete from ZH"),
                                   QStringLiteral("insert into ZH(ID,MC) Values(1,'现金') \r\n")};
        for (const QString &chosen : {QStringLiteral("账户"), QStringLiteral("账户.txt")}) {
            // ".txt" is appended even to a name that already ends in ".txt", giving "账户.txt.txt".
            const QString written = sqlScriptFileName(dir.filePath(chosen));
            QCOMPARE(written, dir.filePath(chosen + QStringLiteral(".txt")));
            saveSqlScript(lines, written);
            QCOMPARE(readFile(written), QStringLiteral("delete from ZH\r\ninsert into ZH(ID,MC) "
                                                       "Values(1,'现金') \r\n\r\n").toUtf8());
        }
        // A folder that does not exist makes the save throw DataError.
        QVERIFY_THROWS_EXCEPTION(lm::DataError, saveSqlScript(lines, dir.filePath(QStringLiteral("no/x.txt"))));
    }
};

QTEST_MAIN(TstGridExport)
#include "tst_grid_export.moc"
