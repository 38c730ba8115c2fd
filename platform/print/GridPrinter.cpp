/*
 * Prints an item model's rows as a framed grid: a centred caption with a rule under it, then
 * column titles, then the rows wrapped into fixed column widths, then an optional totals row, and
 * a footer line on each page. gridPrintOptions takes the visible columns and footer sums from a
 * table view. GridPrinter::layout fetches every row, measures column widths and row heights
 * against the printer, and splits the rows into pages. paintPage then draws one page from that
 * stored Layout. pageCount and paintPage give nothing until layout has run, and each call to
 * layout rebuilds the Layout from scratch.
 */
#include "platform/print/GridPrinter.h"

#include "platform/core/Errors.h"
#include "platform/dataset/Field.h"
#include "platform/print/PreviewService.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include <algorithm>

namespace lm::print {
namespace {

// Rows whose text decides the width of a column when no widths are given.
constexpr int kWidthSampleRows = 200;
// Space between a cell's border and its text, and between the page parts, in millimetres.
constexpr qreal kCellPaddingMm = 0.8;
constexpr qreal kGapMm = 2.0;

// Word wrap plus wrap-anywhere, so a word longer than its cell is broken inside the cell rather
// than running past the frame.
constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;

qreal mmToPixels(qreal mm, int dpi)
{
    return mm * dpi / 25.4;
}

} // namespace

QFont GridPrintOptions::defaultFont(int pointSize, bool bold)
{
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

// Columns come in visual order, and hidden or zero-width sections are skipped. Each column keeps
// its on-screen pixel width as its relative width. The totals row is filled only for a DbGrid with
// a visible footer, with one entry per model column, empty where the column has no field.
GridPrintOptions gridPrintOptions(const QTableView &view, const QString &caption)
{
    GridPrintOptions options;
    options.caption = caption;
    const QHeaderView *header = view.horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && header->sectionSize(logical) > 0)
            options.columns.append({logical, header->sectionSize(logical)});
    }
    const auto *grid = qobject_cast<const widgets::DbGrid *>(&view);
    if (grid && grid->isFooterVisible()) {
        const widgets::DataSetModel *model = grid->dataSetModel();
        for (int column = 0; column < model->columnCount(); ++column) {
            const Field *field = model->fieldAt(column);
            options.totalsRow.append(field ? grid->footerText(field->fieldName()) : QString());
        }
    }
    return options;
}

// For the pattern "&[Page]/&[Pages]" on page 2 of 5 this gives "2/5"; a pattern without the tokens
// comes back unchanged.
QString pageFooterText(const QString &pattern, int page, int pages)
{
    QString text = pattern;
    text.replace(QStringLiteral("&[Pages]"), QString::number(pages));
    text.replace(QStringLiteral("&[Page]"), QString::number(page));
    return text;
}

// All lengths are printer device pixels at the printer's resolution. The page rectangle starts at
// 0,0 because only the paint rectangle's size is taken.
struct GridPrinter::Layout
{
    QRectF page;                 // the printable area, painter coordinates
    qreal padding = 0;
    qreal captionHeight = 0;     // caption line; the rule sits under it
    qreal titleHeight = 0;       // the column titles' row
    qreal footerHeight = 0;
    qreal gap = 0;
    QList<int> columns;          // model columns, in print order
    QList<qreal> widths;         // their widths on the page
    QList<qreal> rowHeights;
    // Page n (1-based) covers rows pageStarts[n-1] up to but not including pageStarts[n]. A single
    // page of 10 rows is {0, 10}.
    QList<int> pageStarts;       // first row of each page; the last entry is the row count

    // The column titles sit directly above bodyTop. The rows fill the space between bodyTop and
    // bodyBottom.
    qreal bodyTop() const { return page.top() + captionHeight + gap + titleHeight; }
    qreal bodyBottom() const { return page.bottom() - footerHeight - gap; }
};

GridPrinter::GridPrinter(QAbstractItemModel &model, GridPrintOptions options)
    : m_model(model), m_options(std::move(options)), m_layout(nullptr)
{
}

GridPrinter::~GridPrinter()
{
    delete m_layout;
}

int GridPrinter::layout(QPrinter &printer)
{
    // All rows are fetched first, so rowCount and the row heights cover the whole model rather
    // than the part loaded so far.
    while (m_model.canFetchMore({}))
        m_model.fetchMore({});

    delete m_layout;
    m_layout = new Layout;
    Layout &l = *m_layout;
    const int dpi = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(dpi);
    l.page = QRectF(0, 0, paint.width(), paint.height());
    l.padding = mmToPixels(kCellPaddingMm, dpi);
    l.gap = mmToPixels(kGapMm, dpi);

    const QFontMetricsF body(m_options.font, &printer);
    l.captionHeight = QFontMetricsF(m_options.headerFont, &printer).height();
    l.footerHeight = QFontMetricsF(m_options.footerFont, &printer).height();

    // Columns and their relative widths.
    QList<qreal> relative;
    // When no widths are given, each model column is as wide as the widest of its header, the
    // first kWidthSampleRows cells and its totals entry. Padding on both sides and 1 pixel for the
    // frame are added to that.
    if (m_options.columns.isEmpty()) {
        const int rows = std::min(m_model.rowCount(), kWidthSampleRows);
        for (int c = 0; c < m_model.columnCount(); ++c) {
            qreal width = body.horizontalAdvance(
                m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
            for (int r = 0; r < rows; ++r)
                width = std::max(width, body.horizontalAdvance(cellText(r, c)));
            width = std::max(width, body.horizontalAdvance(m_options.totalsRow.value(c)));
            l.columns.append(c);
            relative.append(width + 2 * l.padding + 1);
        }
    } else {
        for (const GridPrintOptions::Column &column : m_options.columns) {
            if (column.column < 0 || column.column >= m_model.columnCount() || column.width <= 0)
                continue;
            l.columns.append(column.column);
            relative.append(column.width);
        }
    }
    // The relative widths are scaled to fill the page width. Widths 100 and 300 on a 4000-pixel
    // page become 1000 and 3000. With no columns the total is 0 and no width is computed.
    qreal total = 0;
    for (qreal w : relative)
        total += w;
    for (qreal w : relative)
        l.widths.append(total > 0 ? w * l.page.width() / total : 0);

    // Each row as tall as its tallest wrapped cell.
    auto rowHeight = [&](auto textOf) {
        qreal height = body.height();
        for (int i = 0; i < l.columns.size(); ++i) {
            // The text room is at least 1 pixel wide and practically unbounded in height, so
            // boundingRect returns the full wrapped height.
            const QRectF room(0, 0, std::max<qreal>(1, l.widths[i] - 2 * l.padding), 1e9);
            height = std::max(height, body.boundingRect(room, kWrap, textOf(l.columns[i])).height());
        }
        return height + 2 * l.padding;
    };
    l.titleHeight = rowHeight([&](int c) {
        return m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    });
    // The totals row takes the row index just past the model's last row, and cellText answers that
    // index from totalsRow.
    const int rowCount = m_model.rowCount() + (m_options.totalsRow.isEmpty() ? 0 : 1);
    l.rowHeights.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r)
        l.rowHeights.append(rowHeight([&](int c) { return cellText(r, c); }));

    // Page breaks: a row that does not fit goes to the next page; a row taller than a whole
    // page gets a page of its own.
    const qreal room = l.bodyBottom() - l.bodyTop();
    l.pageStarts.append(0);
    qreal used = 0;
    for (int r = 0; r < rowCount; ++r) {
        // The used > 0 test puts a row taller than the room alone on a fresh page instead of
        // pushing it on forever. With room 1000 and heights 600, 600, 1500 the pages start at 0, 1
        // and 2, and pageStarts ends as {0, 1, 2, 3}.
        if (used > 0 && used + l.rowHeights[r] > room) {
            l.pageStarts.append(r);
            used = 0;
        }
        used += l.rowHeights[r];
    }
    // With no rows at all pageStarts is {0, 0}, so there is still one page, holding only the
    // caption and the column titles.
    l.pageStarts.append(rowCount);
    return pageCount();
}

QString GridPrinter::cellText(int row, int column) const
{
    // Indexes past the model's rows are the totals row, and value gives an empty string for a
    // column beyond the list.
    if (row < m_model.rowCount())
        return m_model.index(row, column).data().toString();
    return m_options.totalsRow.value(column);
}

// The model's alignment of the cell; the totals row takes that of the last row's cell.
Qt::Alignment GridPrinter::cellAlignment(int row, int column) const
{
    // For an empty model the clamped row is -1, so the index and its data are invalid and the cell
    // falls back to left alignment.
    const QVariant value = m_model.index(std::min(row, m_model.rowCount() - 1), column).data(Qt::TextAlignmentRole);
    Qt::Alignment alignment = value.isValid() ? Qt::Alignment(value.toInt()) : Qt::AlignLeft;
    if (!(alignment & Qt::AlignVertical_Mask))
        alignment |= Qt::AlignVCenter;
    return alignment;
}

int GridPrinter::pageCount() const
{
    // The page count is one less than the number of page starts, and 0 before layout has run.
    return m_layout ? int(m_layout->pageStarts.size()) - 1 : 0;
}

void GridPrinter::paintPage(QPainter &painter, int page) const
{
    // Pages are numbered from 1, and a page outside the laid-out range draws nothing.
    if (!m_layout || page < 1 || page > pageCount())
        return;
    const Layout &l = *m_layout;
    painter.save();
    QPen pen(Qt::black);
    // The pen is a quarter of the cell padding wide, but never thinner than 1 pixel.
    pen.setWidthF(std::max<qreal>(1, l.padding / 4));
    painter.setPen(pen);

    // Page header: the caption centred, a rule under it.
    painter.setFont(m_options.headerFont);
    const QRectF caption(l.page.left(), l.page.top(), l.page.width(), l.captionHeight);
    painter.drawText(caption, Qt::AlignCenter, m_options.caption);
    // The rule sits halfway down the gap between the caption and the column titles.
    const qreal ruleY = caption.bottom() + l.gap / 2;
    painter.drawLine(QPointF(l.page.left(), ruleY), QPointF(l.page.right(), ruleY));

    // Column titles, then the rows of this page, each cell framed.
    painter.setFont(m_options.font);
    auto drawRow = [&](qreal top, qreal height, auto textOf, auto alignmentOf) {
        qreal left = l.page.left();
        for (int i = 0; i < l.columns.size(); ++i) {
            const QRectF cell(left, top, l.widths[i], height);
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(l.padding, l.padding, -l.padding, -l.padding),
                             int(alignmentOf(l.columns[i])) | kWrap, textOf(l.columns[i]));
            left += l.widths[i];
        }
    };
    qreal top = l.bodyTop() - l.titleHeight;
    drawRow(
        top, l.titleHeight,
        [&](int c) { return m_model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); },
        [](int) { return Qt::AlignCenter; });
    top += l.titleHeight;
    painter.save();
    // The clip stops a row taller than the body at bodyBottom, so it cannot paint over the footer.
    // The extra pixel keeps the bottom frame line of the last row that fits.
    painter.setClipRect(QRectF(l.page.left(), top, l.page.width(), l.bodyBottom() - top + 1));
    for (int r = l.pageStarts[page - 1]; r < l.pageStarts[page]; ++r) {
        drawRow(
            top, l.rowHeights[r], [&](int c) { return cellText(r, c); },
            [&](int c) { return cellAlignment(r, c); });
        top += l.rowHeights[r];
    }
    painter.restore();

    // Page footer.
    painter.setFont(m_options.footerFont);
    // The footer text is centred in the last footerHeight of the page, under the gap that
    // bodyBottom leaves.
    painter.drawText(QRectF(l.page.left(), l.page.bottom() - l.footerHeight, l.page.width(),
                            l.footerHeight),
                     Qt::AlignCenter, pageFooterText(m_options.footerText, page, pageCount()));
    painter.restore();
}

void GridPrinter::print(QPrinter &printer)
{
    // The layout is computed for this printer before painting starts, so the page count and the
    // "&[Pages]" value are known for page 1.
    const int pages = layout(printer);
    QPainter painter;
    // Painting can only begin once the printer is ready; otherwise a DataError is thrown and no
    // page is printed.
    if (!painter.begin(&printer))
        throw DataError(QStringLiteral("无法打印: 打印机未就绪"));
    for (int page = 1; page <= pages; ++page) {
        // A new page is started only between pages, so there is no blank page before the first one
        // or after the last.
        if (page > 1)
            printer.newPage();
        paintPage(painter, page);
    }
    painter.end();
}

void previewGrid(QAbstractItemModel &model, const GridPrintOptions &options, QWidget *parent)
{
    // A fresh GridPrinter is built inside the callback, so it lays the report out for whichever
    // printer the preview service passes in.
    previewService().preview(parent, options.caption, options.marginsMm, [&](QPrinter &printer) {
        GridPrinter printerJob(model, options);
        printerJob.print(printer);
    });
}

int printGridToPdf(QAbstractItemModel &model, const GridPrintOptions &options, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePdfPrinter(printer, path, options.caption, options.marginsMm);
    GridPrinter job(model, options);
    job.print(printer);
    // The page count is read after print, from the layout that print just computed for the PDF
    // printer.
    return job.pageCount();
}

} // namespace lm::print
