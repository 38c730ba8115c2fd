/*
 * Tests the grid printing layer: how footer placeholders expand, the default fonts, paging a model
 * into a PDF, options taken from a table view or a data-aware grid with its footer row, and
 * preview through an installed service or through Qt's dialog. Page content is checked by painting
 * single pages onto TextRecorder, a paint device whose engine keeps only the text items drawn and
 * takes its size and resolution from a printer set up by preparePdfPrinter. Each test lays out a
 * GridPrinter against that printer first; layout returns the page count, and paintPage is then
 * called with one-based page numbers up to that count.
 */
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DbGrid.h"
#include "platform/print/GridPrinter.h"
#include "platform/print/PreviewService.h"

#include "platform/testing/ModalDriver.h"

#include <QPaintEngine>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace lm::print;

namespace {

// Remembers the texts painted on it, at the resolution of the printer laid out for.
class TextRecorder : public QPaintDevice
{
public:
    // Keeps a reference to the printer, so the printer must outlive the recorder; the engine gets
    // this device so that each drawn text lands in texts.
    explicit TextRecorder(const QPrinter &printer) : m_printer(printer), m_engine(this) {}
    // QPainter gets its engine here; the member is mutable so this const override can return a
    // non-const pointer.
    QPaintEngine *paintEngine() const override { return &m_engine; }
    // One painted item a line; a line of mixed scripts arrives in several items.
    QString texts;

protected:
    // Layout and painting ask the device for its size and resolution. Answering with the printer's
    // values makes fonts measure and wrap as they would on the printed page, so the recorded
    // pieces match the real job.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_printer.width();
        case PdmHeight: return m_printer.height();
        case PdmWidthMM: return m_printer.widthMM();
        case PdmHeightMM: return m_printer.heightMM();
        case PdmNumColors: return m_printer.colorCount();
        case PdmDepth: return m_printer.depth();
        case PdmDpiX:
        // Physical and logical dpi both report the printer's logical dpi, so a point size turns
        // into the same pixel count either way.
        case PdmPhysicalDpiX: return m_printer.logicalDpiX();
        case PdmDpiY:
        case PdmPhysicalDpiY: return m_printer.logicalDpiY();
        // A ratio of 1 keeps layout coordinates unscaled.
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        }
        // Any metric not listed answers 0.
        return 0;
    }

private:
    // Ignores every drawing call except text, including state changes such as fonts and pens, so
    // only the drawn strings are recorded.
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(TextRecorder *device) : m_device(device) {}
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawLines(const QLineF *, int) override {}
        void drawRects(const QRectF *, int) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            // A newline after each item is why the tests split on newlines, and why they remove
            // the newlines before searching for a footer painted in several pieces.
            m_device->texts += item.text() + QLatin1Char('\n');
        }
        Type type() const override { return User; }

    private:
        TextRecorder *m_device;
    };
    const QPrinter &m_printer;
    mutable Engine m_engine;
};

// Three columns: a row number zero-padded to four digits from 0001, a per-row name or the given
// longText, and r*1.5 with two decimals. For example, row index 199 gives 0200 and 298.50. The
// caller owns the returned model.
QStandardItemModel *makeModel(int rows, const QString &longText = {})
{
    auto *model = new QStandardItemModel(rows, 3);
    model->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("金额")});
    for (int r = 0; r < rows; ++r) {
        model->setItem(r, 0, new QStandardItem(QStringLiteral("%1").arg(r + 1, 4, 10, QLatin1Char('0'))));
        model->setItem(r, 1, new QStandardItem(longText.isEmpty() ? QStringLiteral("客户%1").arg(r) : longText));
        model->setItem(r, 2, new QStandardItem(QString::number(r * 1.5, 'f', 2)));
    }
    return model;
}

// Only the caption is set; everything else keeps the defaults pinned in defaults().
GridPrintOptions options(const QString &caption)
{
    GridPrintOptions o;
    o.caption = caption;
    return o;
}

} // namespace

class TstGridPrint : public QObject
{
    Q_OBJECT

private slots:
    void footerText()
    {
        // &[Page] and &[Pages] become the page number and the total; the second case checks that
        // two-digit numbers come out whole.
        QCOMPARE(pageFooterText(QStringLiteral("第&[Page]页，共&[Pages]页"), 2, 7),
                 QStringLiteral("第2页，共7页"));
        QCOMPARE(pageFooterText(QStringLiteral("第&[Page]页，共&[Pages]页"), 12, 12),
                 QStringLiteral("第12页，共12页"));
    }

    void defaults()
    {
        const GridPrintOptions o;
        QCOMPARE(o.headerFont.family(), QStringLiteral("宋体"));
        QCOMPARE(o.headerFont.pointSize(), 12);
        QVERIFY(o.headerFont.bold());
        QCOMPARE(o.footerFont.pointSize(), 10);
        QCOMPARE(o.footerText, QStringLiteral("第&[Page]页，共&[Pages]页"));
        QCOMPARE(o.font.family(), QStringLiteral("宋体"));
    }

    // 200 rows make several pages; the PDF holds exactly the pages laid out, and each page
    // shows the caption, the column titles and its own footer.
    void twoHundredRowsToPdf()
    {
        QTemporaryDir dir;
        std::unique_ptr<QStandardItemModel> model(makeModel(200));
        const QString path = dir.filePath(QStringLiteral("grid.pdf"));
        // printGridToPdf returns the number of pages it wrote.
        const int pages = printGridToPdf(*model, options(QStringLiteral("客户资料")), path);
        // 200 rows must spill over at least three pages; the count is shown on failure.
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        // Reads the written file back, so the PDF must hold exactly the pages that were laid out.
        QCOMPARE(pdfPageCount(path), pages);

        QPrinter printer(QPrinter::HighResolution);
        // Prepared with the same margins, so laying out against it must give the same page count
        // as the PDF.
        preparePdfPrinter(printer, dir.filePath(QStringLiteral("unused.pdf")), {}, QMarginsF(10, 10, 10, 10));
        GridPrinter job(*model, options(QStringLiteral("客户资料")));
        QCOMPARE(job.layout(printer), pages);
        // Paints only the first and the last page. Each must repeat the caption and a column title
        // and carry its own footer; for 5 pages, page 1 reads 第1页，共5页.
        for (int page : {1, pages}) {
            TextRecorder recorder(printer);
            QPainter painter(&recorder);
            job.paintPage(painter, page);
            painter.end();
            QVERIFY(recorder.texts.split(QLatin1Char('\n')).contains(QStringLiteral("客户资料")));
            QVERIFY(recorder.texts.split(QLatin1Char('\n')).contains(QStringLiteral("名称")));
            QVERIFY(QString(recorder.texts).remove(QLatin1Char('\n'))
                        .contains(QStringLiteral("第%1页，共%2页").arg(page).arg(pages)));
        }
        // Page 1 starts at the first row, 0001, and cannot also hold the last row, 0200.
        TextRecorder first(printer);
        QPainter painter(&first);
        job.paintPage(painter, 1);
        painter.end();
        QVERIFY(first.texts.split(QLatin1Char('\n')).contains(QStringLiteral("0001")));
        QVERIFY(!first.texts.split(QLatin1Char('\n')).contains(QStringLiteral("0200")));
    }

    // Rows stretch to their wrapped text, so the same rows with long names take more pages.
    void rowsStretchToTheirText()
    {
        QTemporaryDir dir;
        std::unique_ptr<QStandardItemModel> shortRows(makeModel(200));
        // One character repeated sixty times, so each name wraps over several lines in a narrow
        // column.
        std::unique_ptr<QStandardItemModel> longRows(makeModel(200, QString(60, QChar(0x540D))));
        GridPrintOptions narrow = options(QStringLiteral("资料"));
        // Three columns of width 100, chosen by model column index.
        narrow.columns = {{0, 100}, {1, 100}, {2, 100}};
        const int shortPages = printGridToPdf(*shortRows, narrow, dir.filePath(QStringLiteral("a.pdf")));
        const int longPages = printGridToPdf(*longRows, narrow, dir.filePath(QStringLiteral("b.pdf")));
        // More lines per row leave fewer rows per page, so the long names must need more pages.
        QVERIFY2(longPages > shortPages, qPrintable(QStringLiteral("%1 %2").arg(longPages).arg(shortPages)));
    }

    // The columns a view shows, in its order, hidden ones left out.
    void optionsFromView()
    {
        std::unique_ptr<QStandardItemModel> model(makeModel(3));
        QTableView view;
        view.setModel(model.get());
        // Column 1 is hidden and column 2 moved to the front, so the visual order is 2, 0; widths
        // are set by logical index.
        view.setColumnHidden(1, true);
        view.horizontalHeader()->moveSection(2, 0);
        view.setColumnWidth(0, 80);
        view.setColumnWidth(2, 40);
        const GridPrintOptions o = gridPrintOptions(view, QStringLiteral("员工资料"));
        QCOMPARE(o.caption, QStringLiteral("员工资料"));
        // Only the two visible columns appear, in visual order, and column 2 keeps its view width
        // of 40.
        QCOMPARE(o.columns.size(), 2);
        QCOMPARE(o.columns[0].column, 2);
        QCOMPARE(o.columns[0].width, 40);
        QCOMPARE(o.columns[1].column, 0);
    }

    // A grid that shows its footer prints it as the last row, under the same columns: the
    // sums and the "合计" text after the last row, above the page footer.
    void footerRowPrintsLast()
    {
        auto column = [](const char *name, lm::FieldType type) { return lm::ColumnInfo{QString::fromLatin1(name), type}; };
        lm::RowSet rows;
        rows.columns = {column("ID", lm::FieldType::Integer), column("MC", lm::FieldType::String),
                        column("JE", lm::FieldType::Float)};
        // 120 rows with JE 10.25 each, so JE sums to 1230 (1,230.00 under #,0.00) and ID sums to
        // 120·121/2 = 7260.
        for (int r = 1; r <= 120; ++r)
            rows.rows.append(lm::Row{qint64(r), QStringLiteral("k%1").arg(r), 10.25});
        lm::ClientDataSet ds;
        ds.loadRowSet(rows);
        ds.fieldByName("JE")->setDisplayFormat(QStringLiteral("#,0.00"));
        lm::DataSource source;
        source.setDataSet(&ds);
        lm::widgets::DbGrid grid;
        grid.setDataSource(&source);
        grid.setColumnHidden(0, true);
        grid.setFooterVisible(true);
        grid.setFooterSum(QStringLiteral("JE"));
        // Its sum would be 7260, which the last check below must not find.
        grid.setFooterSum(QStringLiteral("ID"));   // in a hidden column: not printed
        grid.setFooterText(QStringLiteral("MC"), QStringLiteral("合计"));

        QPrinter printer(QPrinter::HighResolution);
        QTemporaryDir dir;
        preparePdfPrinter(printer, dir.filePath(QStringLiteral("unused.pdf")), {}, QMarginsF(10, 10, 10, 10));
        // Lays out and paints the last page again on each call, so a change to the grid's footer
        // between calls shows up.
        auto lastPage = [&]() {
            GridPrinter job(*grid.model(), gridPrintOptions(grid, QStringLiteral("客户")));
            const int pages = job.layout(printer);
            TextRecorder recorder(printer);
            QPainter painter(&recorder);
            job.paintPage(painter, pages);
            painter.end();
            // From the last row on; the page footer follows, painted in pieces.
            const QStringList texts = recorder.texts.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The footer row, when printed, comes right after the last data row, k120.
            return texts.mid(texts.indexOf(QStringLiteral("k120")));
        };
        // Under the same columns as the data: 合计 under MC, the formatted sum under JE, then the
        // first piece of the page footer.
        QCOMPARE(lastPage().mid(0, 5), QStringList({"k120", "10.25", "合计", "1,230.00", "第"}));
        QVERIFY(!lastPage().contains(QStringLiteral("7260")));

        grid.setFooterVisible(false);
        // With the footer hidden, the page footer follows the last row directly.
        QCOMPARE(lastPage().mid(0, 3), QStringList({"k120", "10.25", "第"}));
    }

    // The preview goes through the installed service; the test one writes a PDF.
    void previewThroughService()
    {
        QTemporaryDir dir;
        std::unique_ptr<QStandardItemModel> model(makeModel(200));
        PdfPreviewService pdf(dir.filePath(QStringLiteral("preview.pdf")));
        // setPreviewService returns the service it replaces; it is put back afterwards so the
        // tests that follow see the original.
        PreviewService *previous = setPreviewService(&pdf);
        previewGrid(*model, options(QStringLiteral("部门资料")), nullptr);
        setPreviewService(previous);
        QCOMPARE(pdf.previewCount(), 1);
        QCOMPARE(pdf.lastTitle(), QStringLiteral("部门资料"));
        QVERIFY(pdfPageCount(pdf.path()) >= 3);
    }

    // Qt's preview dialog: titled with the caption, showing every page of the grid.
    void qtPreviewDialog()
    {
        std::unique_ptr<QStandardItemModel> model(makeModel(200));
        // When a QPrintPreviewDialog opens, the handler records its title and page count, then
        // rejects it so that previewGrid can return.
        lm::testing::ModalDriver driver;
        QString title;
        int pages = 0;
        driver.next(QStringLiteral("QPrintPreviewDialog"), [&](QWidget *dialog) {
            title = dialog->windowTitle();
            // If the preview widget is not found, pages stays 0 and the check below fails.
            if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                pages = view->pageCount();
            static_cast<QDialog *>(dialog)->reject();
        });
        previewGrid(*model, options(QStringLiteral("部门资料")), nullptr);
        // finished() confirms the expected dialog appeared; any failures the driver collected are
        // joined into the message.
        QVERIFY2(driver.finished() && driver.failures().isEmpty(), qPrintable(driver.failures().join(QLatin1Char(';'))));
        QCOMPARE(title, QStringLiteral("部门资料"));
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
    }

    void unwritablePdfFails()
    {
        // The folder does not exist, so the file cannot be written and printGridToPdf must throw
        // DataError instead of returning a page count.
        std::unique_ptr<QStandardItemModel> model(makeModel(5));
        QVERIFY_THROWS_EXCEPTION(lm::DataError,
                                 printGridToPdf(*model, options(QStringLiteral("x")),
                                                QStringLiteral("/nonexistent-folder/x.pdf")));
    }
};

QTEST_MAIN(TstGridPrint)
#include "tst_grid_print.moc"
