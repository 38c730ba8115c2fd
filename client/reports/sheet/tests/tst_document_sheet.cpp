// A document laid out on a sheet: header scan order, column titles over two rows, lines and
// totals with numbers as numbers, templates kept on top; and through the expense voucher
// window, "导出Excel" writing a workbook the reader reads back and "打印" previewing it.
#include "ShellFixture.h"

#include "client/data/TData.h"
#include "client/documents/cash/CashVouchers.h"
#include "client/reports/sheet/TContainerIterator.h"
#include "client/security/rights/TGlobal.h"
#include "platform/core/Clock.h"
#include "platform/core/DataTypes.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/print/PreviewService.h"
#include "platform/sheet/GridExport.h"
#include "platform/sheet/SafeSave.h"
#include "platform/sheet/XlsxReader.h"
#include "platform/sheet/XlsxWriter.h"
#include "platform/testing/PdfText.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/DbLookupCombo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace lm;
using namespace lm::client;
using sheet::CellRange;
using sheet::CellStyle;
using sheet::Sheet;
using widgets::MessageButton;

namespace {

// Lines with a code, a quantity, a price, cost and sales amounts under one upper title, a note.
RowSet lineRows()
{
    auto column = [](const char *name, FieldType type) { return ColumnInfo{QString::fromLatin1(name), type}; };
    RowSet set;
    set.columns = {column("aBH", FieldType::String), column("SL", FieldType::Float), column("DJ", FieldType::Float),
                   column("cJE", FieldType::Float), column("sJE", FieldType::Float), column("BZ", FieldType::String)};
    set.rows = {Row{QStringLiteral("0012"), 0.0, 12.3456, 12.3456, 12.5, QStringLiteral("办公用")},
                Row{QStringLiteral("0013"), 2.0, 3.0, 6.0, 6.0, QStringLiteral("0")}};
    return set;
}

// A header panel placed by hand, its children in this order: a row at top 40, a row at
// top 10, a row at top 70 with a single label, the status label, a hidden edit and a check box.
std::unique_ptr<QWidget> headerPanel()
{
    auto panel = std::make_unique<QWidget>();
    auto place = [&](QWidget *control, int x, int y) {
        control->setParent(panel.get());
        control->move(x, y);
    };
    place(new QLabel(QStringLiteral("经办人")), 10, 40);
    place(new QLineEdit(QStringLiteral("张三")), 100, 40);
    place(new QLineEdit(QStringLiteral("现金")), 100, 10);
    place(new QLabel(QStringLiteral("付款方式")), 10, 10);
    place(new QLabel(QStringLiteral("备注")), 10, 70);
    auto *status = new QLabel(QStringLiteral("已审核"));
    status->setObjectName(QStringLiteral("pStatus"));
    place(status, 200, 10);
    auto *hidden = new QLineEdit(QStringLiteral("看不见"));
    place(hidden, 200, 40);
    hidden->hide();
    place(new QCheckBox(QStringLiteral("选项")), 300, 10);
    return panel;
}

// Writes a template workbook: three head rows, a row the document replaces, a closing row.
QString writeTemplate(const QString &path)
{
    Sheet sheet;
    sheet.setText(1, 1, QStringLiteral("某某商贸有限公司"));
    sheet.merge({1, 1, 1, 6});
    sheet.styleAt(1, 1).bold = true;
    sheet.setText(2, 1, QStringLiteral("地址：中山路1号"));
    sheet.setText(3, 1, QStringLiteral("电话：12345678"));
    sheet.setText(4, 1, QStringLiteral("模板第4行"));
    sheet.setText(5, 1, QStringLiteral("签字："));
    sheet.setColumnWidth(1, 20);
    if (!sheet::writeXlsx(sheet, path))
        return {};
    return path;
}

QStringList rowTexts(const Sheet &sheet, int row)
{
    QStringList texts;
    for (int column = 1; column <= sheet.columnCount(); ++column)
        texts.append(sheet.displayText(row, column));
    return texts;
}

} // namespace

class DocumentSheetTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void headerRowsInScanOrder();
    void layoutWithoutTemplate();
    void templateRowsStayOnTop_data();
    void templateRowsStayOnTop();
    void closedLinesWriteOnlyTheHeader();

    void auditedVoucherExported();
    void failedExportLeavesNoFile();
    void existingWorkbookReplacedOnlyWhenAgreed();
    void xlsTemplateRefused();
    void printPreviewsTheSheet();

private:
    // A grid over the sample lines with a totals row, titles as a document grid has them.
    void makeGrid();
    Sheet layOut(const QString &templateFile, int headRows);
    // An audited expense voucher made in its window, the window left open on it.
    TfrmFykz *auditedVoucher();
    QStringList texts() const { return m_fixture->messages.texts(); }

    std::unique_ptr<ShellFixture> m_fixture;
    std::unique_ptr<ClientDataSet> m_lines;
    std::unique_ptr<DataSource> m_source;
    std::unique_ptr<widgets::DbGrid> m_grid;
    std::unique_ptr<QWidget> m_panel;
    QPointer<TfrmFykz> m_form;
    QTemporaryDir m_dir;
};

void DocumentSheetTest::initTestCase()
{
    m_fixture = std::make_unique<ShellFixture>();
    m_fixture->markFirstRunDone();
    m_fixture->logIn();
    for (const char *sql : {
             "insert into ZH (ID, MC, YHL, QCJE, QMJE) values (1, '现金', 0, 0, 0)",
             "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 1)",
             "insert into SRZCLB (ID, BH, MC, SRL) values (1, '0201', '办公费', 0)",
             "insert into SRZCLB (ID, BH, MC, SRL) values (2, '0202', '差旅费', 0)",
             "update CompanyInfo set fAuditNum = 1",
         })
        m_fixture->exec(QString::fromUtf8(sql));
    rights::TGlobal::instance().createRights(Data());
    makeGrid();
    m_panel = headerPanel();
}

void DocumentSheetTest::cleanupTestCase()
{
    m_grid.reset();
    m_source.reset();
    m_lines.reset();
    m_fixture.reset();
}

void DocumentSheetTest::cleanup()
{
    if (m_form) {
        m_fixture->messages.answer(MessageButton::No);
        m_form->close();
        delete m_form;
    }
    m_fixture->messages.clear();
    for (const char *table : {"FYKZZB", "FYKZ"})
        m_fixture->exec(QStringLiteral("delete from %1").arg(QLatin1String(table)));
    Data().dataSet(QStringLiteral("Fykzzb")).close();
    rights::TSystemFunctionRight *holder = rights::TGlobal::instance().rights();
    holder->fExportModalFile.clear();
    holder->fExportModalRow = 0;
}

void DocumentSheetTest::makeGrid()
{
    m_lines = std::make_unique<ClientDataSet>();
    m_lines->loadRowSet(lineRows());
    const QList<QPair<const char *, const char *>> titles = {{"aBH", "编号"}, {"SL", "数量"}, {"DJ", "单价"},
                                                             {"cJE", "金额|成本"}, {"sJE", "金额|销售"}, {"BZ", "备注"}};
    for (const auto &[name, title] : titles)
        m_lines->fieldByName(QLatin1String(name))->setDisplayLabel(QString::fromUtf8(title));
    for (const char *name : {"SL", "DJ", "cJE", "sJE"})
        m_lines->fieldByName(QLatin1String(name))->setDisplayFormat(QStringLiteral("#,0.00"));
    m_source = std::make_unique<DataSource>();
    m_source->setDataSet(m_lines.get());
    m_grid = std::make_unique<widgets::DbGrid>();
    m_grid->setDataSource(m_source.get());
    m_grid->setFooterVisible(true);
    m_grid->setFooterText(QStringLiteral("aBH"), QStringLiteral("合计"));
    for (const char *name : {"SL", "cJE", "sJE"})
        m_grid->setFooterSum(QLatin1String(name));
}

Sheet DocumentSheetTest::layOut(const QString &templateFile, int headRows)
{
    TContainerIterator iterator({m_panel.get()});
    iterator.Grid = m_grid.get();
    iterator.Title = QStringLiteral("采购入库单");
    iterator.TemplateFile = templateFile;
    iterator.TemplateHeadRows = headRows;
    iterator.OpenWorkbook();
    iterator.WriteHeader();
    iterator.WriteGrid();
    // What the sheet holds is what its workbook holds.
    const QString path = m_dir.filePath(QStringLiteral("layout.xlsx"));
    sheet::saveReplacing(path, [&](const QString &t) { return sheet::writeXlsx(iterator.sheet(), t); });
    return sheet::readXlsx(path);
}

// Rows by top (10, 40, 70 although the children come 40, 10, 70), cells by left, the status
// label, hidden controls and check boxes left out, short rows filled up.
void DocumentSheetTest::headerRowsInScanOrder()
{
    const THeadRowArray rows = scanHeaderPanels({m_panel.get()}, {QStringLiteral("pStatus")});
    QCOMPARE(rows.size(), 3);
    auto texts = [](const TRow &row) {
        QStringList result;
        for (const TCell &cell : row)
            result.append(cell.filler ? QStringLiteral("-") : cell.Text + (cell.IsLabel ? QStringLiteral("(label)") : QString()));
        return result;
    };
    QCOMPARE(texts(rows[0]), QStringList({"付款方式(label)", "现金"}));
    QCOMPARE(texts(rows[1]), QStringList({"经办人(label)", "张三"}));
    QCOMPARE(texts(rows[2]), QStringList({"备注(label)", "-"}));
}

void DocumentSheetTest::layoutWithoutTemplate()
{
    const Sheet sheet = layOut(QString(), 0);
    // Row 1 empty; the title over rows 2-3 and the six columns.
    QVERIFY(rowTexts(sheet, 1).join(QString()).isEmpty());
    QCOMPARE(sheet.value(2, 1).toString(), QStringLiteral("采购入库单"));
    QVERIFY(sheet.merges().contains(CellRange{2, 1, 3, 6}));
    QCOMPARE(sheet.style(2, 1).fontName, QStringLiteral("黑体"));
    QCOMPARE(sheet.style(2, 1).fontSize, 20.0);
    QVERIFY(sheet.style(2, 1).bold);
    // Header rows from column 2, labels with a colon.
    QCOMPARE(rowTexts(sheet, 4).mid(0, 3), QStringList({"", "付款方式:", "现金"}));
    QCOMPARE(rowTexts(sheet, 5).mid(0, 3), QStringList({"", "经办人:", "张三"}));
    QCOMPARE(rowTexts(sheet, 6).mid(0, 3), QStringList({"", "备注:", ""}));
    // Two title rows: 金额 over 成本 and 销售; one-level titles over both rows.
    QCOMPARE(rowTexts(sheet, 7), QStringList({"编号", "数量", "单价", "金额", "", "备注"}));
    QCOMPARE(rowTexts(sheet, 8), QStringList({"", "", "", "成本", "销售", ""}));
    for (const CellRange &range : {CellRange{7, 4, 7, 5}, CellRange{7, 1, 8, 1}, CellRange{7, 6, 8, 6}})
        QVERIFY(sheet.merges().contains(range));
    QCOMPARE(sheet.style(7, 4).align, CellStyle::Align::Center);
    QCOMPARE(sheet.style(8, 4).align, CellStyle::Align::Center);
    // Lines: the code as text, a quantity of 0 and a note "0" empty, DJ and cJE rounded to
    // two decimals and shown with two, sJE in the general format.
    QCOMPARE(sheet.value(9, 1), QVariant(QStringLiteral("0012")));
    QVERIFY(sheet.value(9, 2).isNull());
    QCOMPARE(sheet.value(9, 3), QVariant(12.35));
    QCOMPARE(sheet.displayText(9, 3), QStringLiteral("12.35"));
    QCOMPARE(sheet.value(9, 4), QVariant(12.35));
    QCOMPARE(sheet.value(9, 5), QVariant(12.5));
    QCOMPARE(sheet.style(9, 5).numberFormat, QString());
    QCOMPARE(rowTexts(sheet, 10), QStringList({"0013", "2", "3.00", "6.00", "6", ""}));
    // Totals as numbers.
    QCOMPARE(sheet.value(11, 1), QVariant(QStringLiteral("合计")));
    QCOMPARE(sheet.value(11, 2), QVariant(2.0));
    QVERIFY(sheet.value(11, 3).isNull());
    QCOMPARE(sheet.value(11, 4), QVariant(18.35));
    QCOMPARE(sheet.value(11, 5), QVariant(18.5));
    QCOMPARE(sheet.rowCount(), 11);
    // Framed from the titles to the totals; the columns fitted to their text.
    QVERIFY(sheet.style(7, 1).framed && sheet.style(11, 6).framed && sheet.style(8, 5).framed);
    QVERIFY(!sheet.style(6, 2).framed);
    QVERIFY(sheet.hasColumnWidth(2));
    QVERIFY(sheet.columnWidth(2) >= 7);   // "付款方式:" is nine cells wide
}

void DocumentSheetTest::templateRowsStayOnTop_data()
{
    QTest::addColumn<int>("headRows");
    QTest::addColumn<QStringList>("above");   // column A of the rows before the title
    QTest::addColumn<QStringList>("below");   // column A of the rows after the totals
    QTest::newRow("three head rows") << 3 << QStringList{"某某商贸有限公司", "地址：中山路1号", "电话：12345678"}
                                     << QStringList{"签字："};
    QTest::newRow("no head rows") << 0 << QStringList{}
                                  << QStringList{"地址：中山路1号", "电话：12345678", "模板第4行", "签字："};
}

// The template's head rows stay, its next row is replaced, its later rows follow the totals,
// its widths are kept (no fitting).
void DocumentSheetTest::templateRowsStayOnTop()
{
    QFETCH(int, headRows);
    QFETCH(QStringList, above);
    QFETCH(QStringList, below);
    const QString file = writeTemplate(m_dir.filePath(QStringLiteral("模板.xlsx")));
    QVERIFY(!file.isEmpty());
    const Sheet sheet = layOut(file, headRows);
    for (int row = 1; row <= above.size(); ++row)
        QCOMPARE(sheet.value(row, 1).toString(), above[row - 1]);
    const int titleRow = headRows + 1;
    QCOMPARE(sheet.value(titleRow, 1).toString(), QStringLiteral("采购入库单"));
    QVERIFY(sheet.merges().contains(CellRange{titleRow, 1, titleRow + 1, 6}));
    QCOMPARE(headRows == 3, sheet.merges().contains(CellRange{1, 1, 1, 6}));
    const int totalsRow = titleRow + 2 + 3 + 2 + 2;   // title, header rows, titles, lines
    QCOMPARE(sheet.value(totalsRow, 1).toString(), QStringLiteral("合计"));
    for (int i = 0; i < below.size(); ++i)
        QCOMPARE(sheet.value(totalsRow + 1 + i, 1).toString(), below[i]);
    QCOMPARE(sheet.rowCount(), totalsRow + int(below.size()));
    QCOMPARE(sheet.columnWidth(1), 20.0);
    QVERIFY(!sheet.hasColumnWidth(2));
}

void DocumentSheetTest::closedLinesWriteOnlyTheHeader()
{
    m_lines->close();
    const Sheet sheet = layOut(QString(), 0);
    m_lines->loadRowSet(lineRows());
    QCOMPARE(sheet.value(3, 1).toString(), QStringLiteral("采购入库单"));
    QCOMPARE(sheet.value(5, 2).toString(), QStringLiteral("付款方式:"));
    QCOMPARE(sheet.rowCount(), 7);
    for (int row = 1; row <= sheet.rowCount(); ++row)
        QVERIFY(!sheet.style(row, 1).framed);
}

TfrmFykz *DocumentSheetTest::auditedVoucher()
{
    auto *form = new TfrmFykz;
    m_form = form;
    form->FEditMode = QStringLiteral("A");
    form->show();
    QComboBox *method = form->cbSFKFS;
    method->setCurrentIndex(method->findText(QStringLiteral("现金")));
    emit method->activated(method->currentIndex());
    widgets::DataSetModel *model = form->DBGrid1->dataSetModel();
    auto setCell = [&](const char *field, const QString &text) {
        const int row = std::max(model->currentRow(), 0);
        return model->setData(model->index(row, model->columnOf(QLatin1String(field))), text, Qt::EditRole);
    };
    const QList<QPair<QString, QString>> lines = {{"0201", "100"}, {"0202", "50.5"}};
    for (const auto &[code, amount] : lines) {
        if (!form->MxDataSet()->isInserting() || form->MxDataSet()->isModified())
            form->aInsert->trigger();
        setCell("aBH", code);
        setCell("JE", amount);
    }
    form->aSave->trigger();
    m_fixture->messages.answer(MessageButton::Yes);
    form->aAudit->trigger();
    m_fixture->messages.clear();
    return form;
}

// Tried as a clerk: an audited voucher exported under a name without ending; the workbook
// holds the title, the date and number, the header fields, the lines and their total.
void DocumentSheetTest::auditedVoucherExported()
{
    TfrmFykz *form = auditedVoucher();
    QCOMPARE(form->pStatus->text(), QStringLiteral("已审核"));
    const QString number = form->DBEditBillNo->text();
    const QString chosen = m_dir.filePath(QStringLiteral("三月费用"));
    m_fixture->dialogs.answer(chosen);
    form->aExportExcel->trigger();
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    QCOMPARE(m_fixture->dialogs.requests().last().fileName, QStringLiteral("费用开支"));
    QCOMPARE(m_fixture->dialogs.requests().last().filter, QStringLiteral("Excel文件|*.xlsx"));

    const Sheet sheet = sheet::readXlsx(chosen + QStringLiteral(".xlsx"));
    QCOMPARE(sheet.value(2, 1).toString(), QStringLiteral("费用开支"));
    QCOMPARE(rowTexts(sheet, 4).mid(1, 4),
             QStringList({"日期：", Clock::today().toString(QStringLiteral("yyyy-MM-dd")), "单号：", number}));
    QCOMPARE(rowTexts(sheet, 5).mid(1, 4), QStringList({"付款方式:", "现金", "付款账户:", "现金"}));
    QCOMPARE(rowTexts(sheet, 6).mid(1, 2), QStringList({"经办人:", ""}));
    QCOMPARE(rowTexts(sheet, 7).mid(0, 4), QStringList({"编号", "费用类别", "金额", "摘要"}));
    QCOMPARE(sheet.value(8, 1), QVariant(QStringLiteral("0201")));
    QCOMPARE(sheet.value(8, 2), QVariant(QStringLiteral("办公费")));
    QCOMPARE(sheet.value(8, 3), QVariant(100.0));
    QCOMPARE(sheet.value(9, 1), QVariant(QStringLiteral("0202")));
    QCOMPARE(sheet.value(9, 3), QVariant(50.5));
    QCOMPARE(sheet.value(10, 3), QVariant(150.5));
    QCOMPARE(sheet.rowCount(), 10);
    QVERIFY(sheet.style(10, 4).framed);
}

// The save fails in a folder that does not exist: the message is shown and no file is left.
void DocumentSheetTest::failedExportLeavesNoFile()
{
    TfrmFykz *form = auditedVoucher();
    const QString chosen = m_dir.filePath(QStringLiteral("没有的文件夹/费用.xlsx"));
    m_fixture->dialogs.answer(chosen);
    form->aExportExcel->trigger();
    QCOMPARE(texts(), QStringList{sheet::gridExportErrorText()});
    QVERIFY(!QFileInfo::exists(chosen));
    QVERIFY(!QFileInfo::exists(QFileInfo(chosen).path()));

    // Cancelling the dialog writes nothing and says nothing.
    m_fixture->messages.clear();
    m_fixture->dialogs.answer(QString());
    form->aExportExcel->trigger();
    QVERIFY(texts().isEmpty());
}

// A workbook already under the name written (".xlsx" added) is replaced only after "是".
void DocumentSheetTest::existingWorkbookReplacedOnlyWhenAgreed()
{
    TfrmFykz *form = auditedVoucher();
    const QString chosen = m_dir.filePath(QStringLiteral("旧费用"));
    const QString written = chosen + QStringLiteral(".xlsx");
    QFile old(written);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QString question = QStringLiteral("文件“旧费用.xlsx”已经存在，要替换它吗？");

    m_fixture->dialogs.answer(chosen);
    m_fixture->messages.answer(MessageButton::No);
    form->aExportExcel->trigger();
    QCOMPARE(texts(), QStringList{question});
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    old.close();

    m_fixture->messages.clear();
    m_fixture->dialogs.answer(chosen);
    m_fixture->messages.answer(MessageButton::Yes);
    form->aExportExcel->trigger();
    QCOMPARE(texts(), QStringList{question});
    QCOMPARE(sheet::readXlsx(written).value(2, 1).toString(), QStringLiteral("费用开支"));
}

// An ".xls" template is refused with a message asking for ".xlsx"; a template that names no
// file is forgotten for the rest of the run and the export goes on without one.
void DocumentSheetTest::xlsTemplateRefused()
{
    TfrmFykz *form = auditedVoucher();
    rights::TSystemFunctionRight *holder = rights::TGlobal::instance().rights();
    const QString xls = m_dir.filePath(QStringLiteral("模板.xls"));
    QFile file(xls);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("old");
    file.close();
    holder->fExportModalFile = xls;
    const qsizetype asked = m_fixture->dialogs.requests().size();
    form->aExportExcel->trigger();
    QCOMPARE(texts(), QStringList{sheet::xlsTemplateRefusal(xls)});
    QCOMPARE(m_fixture->dialogs.requests().size(), asked);   // refused before a name is asked for

    m_fixture->messages.clear();
    holder->fExportModalFile = m_dir.filePath(QStringLiteral("不存在.xlsx"));
    holder->fExportModalRow = 3;
    const QString chosen = m_dir.filePath(QStringLiteral("无模板.xlsx"));
    m_fixture->dialogs.answer(chosen);
    form->aExportExcel->trigger();
    QVERIFY(texts().isEmpty());
    QVERIFY(holder->fExportModalFile.isEmpty());
    QCOMPARE(sheet::readXlsx(chosen).value(2, 1).toString(), QStringLiteral("费用开支"));
}

// "打印" previews the sheet with the company's margins: one page holding the title, the
// fields, the lines and the total.
void DocumentSheetTest::printPreviewsTheSheet()
{
    TfrmFykz *form = auditedVoucher();
    rights::TSystemFunctionRight *holder = rights::TGlobal::instance().rights();
    const rights::TExcelPageSetup kept = holder->ExcelPageSetup;
    QVERIFY(holder->ExcelPageSetup.read(QStringLiteral("2,2.5,3,1.2,0.5,0.5")));
    print::PdfPreviewService pdf(m_dir.filePath(QStringLiteral("voucher.pdf")));
    print::PreviewService *old = print::setPreviewService(&pdf);
    form->aPrint->trigger();
    print::setPreviewService(old);
    holder->ExcelPageSetup = kept;
    QVERIFY2(texts().isEmpty(), qPrintable(texts().join(u'|')));
    QCOMPARE(pdf.previewCount(), 1);
    QCOMPARE(pdf.lastTitle(), QStringLiteral("费用开支"));
    QCOMPARE(pdf.lastMarginsMm(), QMarginsF(30, 20, 12, 25));
    const QStringList pages = testing::pdfPages(pdf.path());
    QCOMPARE(pages.size(), 1);
    for (const char *text : {"费用开支", "付款方式:", "办公费", "差旅费", "0201", "150.5", "50.5"})
        QVERIFY2(pages[0].contains(QString::fromUtf8(text)), text);
}

QTEST_MAIN(DocumentSheetTest)
#include "tst_document_sheet.moc"
