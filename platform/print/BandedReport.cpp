/*
 * Lays out and prints a banded report from the rows of an item model: a page header on the first
 * page, a title and table header on every page, one or more side-by-side table columns of framed
 * cells, page subtotals and a grand total, a page number, and a page footer on the last page.
 * layout() fetches every row, works out column widths and band heights for the printer, and splits
 * the rows into pages of Item lists kept in the shared Pages state. paintPage() only reads that
 * state, so layout() must run before it. print() and the free functions around it chain printer
 * setup, layout and painting.
 */
#include "platform/print/BandedReport.h"

#include "platform/core/Errors.h"
#include "platform/core/FloatFormat.h"
#include "platform/core/Gbk.h"
#include "platform/print/PreviewService.h"
#include "platform/print/RichText.h"

#include <QAbstractItemModel>
#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>

namespace lm::print {
namespace {

// Used for the column titles only, which may wrap over several lines; the body, subtotal and total
// cells are single-line and elided instead.
constexpr int kWrap = Qt::TextWordWrap | Qt::TextWrapAnywhere;
// Upper bound on title lines, so one long column title cannot take up most of the page body.
constexpr int kMaxTitleLines = 5;
// Text of the width comparison between screen and paper.
const QString kScaleSample = QStringLiteral("一二三四五六七八九拾");
// Applied to a summed column that has no display format of its own.
const QString kDefaultSumFormat = QStringLiteral("#,0.00");

qreal mmToPixels(qreal mm, int dpi)
{
    // There are 25.4 mm to an inch; for example 0.15 mm at 600 dpi gives 3.54 pixels.
    return mm * dpi / 25.4;
}

// Characters of `text` from `from` that make up at least `cells` display cells (fewer at the
// end of the text).
qsizetype charsForCells(const QString &text, qsizetype from, int cells)
{
    // Counts whole characters until their display cells reach `cells`, so a character that would
    // cross the limit is still taken and the result can exceed `cells`.
    qsizetype end = from;
    int counted = 0;
    while (end < text.size() && counted < cells) {
        counted += displayCells(text.mid(end, 1));
        ++end;
    }
    return end - from;
}

// The painter's current pen draws the lines; callers set it first.
void drawFrame(QPainter &painter, const QRectF &rect, Frame frame)
{
    switch (frame) {
    case Frame::All:
        painter.drawRect(rect);
        break;
    case Frame::TopBottom:
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        break;
    case Frame::LeftRight:
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.drawLine(rect.topRight(), rect.bottomRight());
        break;
    case Frame::None:
        break;
    }
}

} // namespace

// Replaces each "[label]" token in the document with its placeholder's value, fitted to the cells
// the token takes up. Only lines where a token was replaced are trimmed afterwards.
void substitutePlaceholders(QTextDocument &document, const QList<Placeholder> &placeholders)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        bool changed = false;
        for (const Placeholder &placeholder : placeholders) {
            const QString token = QLatin1Char('[') + placeholder.label + QLatin1Char(']');
            qsizetype at = block.text().indexOf(token);
            while (at >= 0) {
                const QString line = block.text();
                qsizetype length = token.size();
                // A token at the very start of a line covers only itself. Further in, the span
                // grows: up to the placeholder's width if the token is narrower, which takes in
                // the text after it, or else through any spaces that follow, which gives the value
                // room.
                if (at > 0) {
                    if (displayCells(token) < placeholder.width) {
                        length = charsForCells(line, at, placeholder.width);
                    } else {
                        while (at + length < line.size() && line.at(at + length) == QLatin1Char(' '))
                            ++length;
                    }
                }
                const int cells = displayCells(line.mid(at, length));
                const QString value = fitToCells(placeholder.value, cells);
                QTextCursor cursor(block);
                cursor.setPosition(block.position() + int(at));
                cursor.setPosition(block.position() + int(at + length), QTextCursor::KeepAnchor);
                // QTextCursor::charFormat() gives the format of the character before the position,
                // so at+1 picks the '[' of the token. The value takes the token's own formatting,
                // not that of the text before it.
                QTextCursor formatAt(block);
                formatAt.setPosition(block.position() + int(at) + 1);
                cursor.insertText(value, formatAt.charFormat());
                changed = true;
                // Searching on from the end of the inserted value keeps a value that contains its
                // own token from being matched again.
                at = block.text().indexOf(token, at + value.size());
            }
        }
        if (!changed)
            continue;
        // The line trimmed.
        const QString line = block.text();
        // The trailing count stops at line.size() - lead, so a line made only of spaces is not
        // counted twice.
        qsizetype lead = 0;
        while (lead < line.size() && line.at(lead).isSpace())
            ++lead;
        qsizetype trail = 0;
        while (trail < line.size() - lead && line.at(line.size() - 1 - trail).isSpace())
            ++trail;
        QTextCursor cursor(block);
        // Trailing spaces go first: removing them leaves the positions of the leading spaces
        // unchanged.
        if (trail > 0) {
            cursor.setPosition(block.position() + int(line.size() - trail));
            cursor.setPosition(block.position() + int(line.size()), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
        if (lead > 0) {
            cursor.setPosition(block.position());
            cursor.setPosition(block.position() + int(lead), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
}

// An empty result means no page number is printed. layout() tests it with page 1 to decide whether
// to reserve room. Page 3 with "第[X]页" gives "第 3 页".
QString pageNumberText(const QString &format, int page)
{
    if (!format.contains(QLatin1String("[X]")))
        return {};
    QString text = format;
    return text.replace(QLatin1String("[X]"), QStringLiteral(" %1 ").arg(page));
}

namespace {

// One line in a table column. Only a Row carries a model row; the other kinds keep -1.
struct Item
{
    enum Kind { Row, Blank, Subtotal, Total } kind;
    int row = -1;
};

// tableColumns holds one Item list for each side-by-side table column that is used on the page.
// subtotals is indexed like BandedLayout::columns and sums only the Row items of this page.
struct Page
{
    QList<QList<Item>> tableColumns;
    QList<double> subtotals;  // per printed column
};

// Indexes documents and bandHeights, and follows the order of the `bands` arrays built in layout()
// and paintPage().
enum TextBandIndex { PageHeader, Title, TableHeader, TableFooter, PageFooter, TextBandCount };

} // namespace

// Everything layout() computes and paintPage() reads, in printer pixels with the paint rectangle's
// top-left at the origin.
struct BandedReport::Pages
{
    QRectF area;              // printable area in painter coordinates
    qreal unit = 0;           // width of "A" in the row font
    qreal pen = 1;
    qreal tableLeft = 0;      // of the first table column
    qreal tableWidth = 0;     // of one table column
    qreal gap = 0;
    qreal bandLeft = 0;       // the text bands' extent
    qreal bandWidth = 0;
    QList<qreal> widths;
    int titleLines = 1;
    qreal titleHeight = 0, rowHeight = 0, subtotalHeight = 0, totalHeight = 0, pageNumberHeight = 0;
    std::array<std::unique_ptr<QTextDocument>, TextBandCount> documents;
    std::array<qreal, TextBandCount> bandHeights{};
    bool printSubtotal = false, printTotal = false;
    QList<double> totals;
    QList<Page> pages;

    // The height left for rows on a page, after all text bands, the page number and the column
    // titles. The page header counts only on the first page. The page footer counts on every page,
    // while paintPage() draws it only on the last one.
    qreal bodyHeight(bool firstPage) const
    {
        qreal used = bandHeights[Title] + bandHeights[TableHeader] + bandHeights[TableFooter] +
                     bandHeights[PageFooter] + pageNumberHeight;
        if (firstPage)
            used += bandHeights[PageHeader];
        return area.height() - used - titleHeight;
    }
};

BandedReport::BandedReport(QAbstractItemModel &model, BandedLayout layout)
    : m_model(model), m_layout(std::move(layout))
{
    // Keeps the later width and pagination arithmetic within 1 to 20 side-by-side tables.
    m_layout.tableColumns = std::clamp(m_layout.tableColumns, 1, 20);
    if (m_layout.sequenceNumbers) {
        ReportColumn number;
        // A model column of -1 marks the sequence column: paintPage() prints the row number + 1 in
        // it, and it is never summed.
        number.modelColumn = -1;
        number.title = QStringLiteral("序号");
        number.screenWidth = int(QFontMetricsF(m_layout.screenFont).horizontalAdvance(QStringLiteral("1234")));
        number.alignment = Qt::AlignHCenter;
        m_layout.columns.prepend(number);
    }
}

BandedReport::~BandedReport() = default;

void BandedReport::setUpPrinter(QPrinter &printer) const
{
    printer.setPageSize(QPageSize(m_layout.paperMm, QPageSize::Millimeter));
    printer.setPageOrientation(m_layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    QMarginsF margins = m_layout.marginsMm;
    // Fixes the left and right margins at 10 mm. layout() then centres the tables within the
    // printable width.
    if (m_layout.autoMargins) {
        margins.setLeft(10);
        margins.setRight(10);
    }
    printer.setPageMargins(margins, QPageLayout::Millimeter);
    printer.setCopyCount(std::clamp(m_layout.copies, 1, 100));
    printer.setDocName(m_layout.documentName);
}

int BandedReport::layout(QPrinter &printer)
{
    // Loads every row the model can still fetch, so rowCount(), the totals and the pagination
    // cover all of the data.
    while (m_model.canFetchMore({}))
        m_model.fetchMore({});
    m_pages = std::make_unique<Pages>();
    Pages &p = *m_pages;
    const BandedLayout &l = m_layout;
    const int dpi = printer.resolution();
    const QRect paint = printer.pageLayout().paintRectPixels(dpi);
    p.area = QRectF(0, 0, paint.width(), paint.height());
    // Lines are 0.15 mm wide but never thinner than one device pixel.
    p.pen = std::max<qreal>(1, mmToPixels(0.15, dpi));

    // Column widths: the screen widths scaled to the paper by the row font, fitted to the page.
    const QFontMetricsF rowMetrics(l.rows.font, &printer);
    p.unit = rowMetrics.horizontalAdvance(QLatin1Char('A'));
    const qreal screenSample = QFontMetricsF(l.screenFont).horizontalAdvance(kScaleSample);
    // The ratio between the sample's printed width and its screen width converts screen widths to
    // paper. Each column also gets one row-font "A" as padding, plus 1. For example, screen width
    // 80, scale 5 and unit 30 give 30 + 400 + 1 = 431.
    const qreal scale = screenSample > 0 ? rowMetrics.horizontalAdvance(kScaleSample) / screenSample : 1;
    for (const ReportColumn &column : l.columns)
        p.widths.append(p.unit + std::round(column.screenWidth * scale) + 1);
    for (qreal w : std::as_const(p.widths))
        p.tableWidth += w;
    const int tables = l.tableColumns;
    p.gap = tables > 1 ? mmToPixels(l.tableGapMm, dpi) : 0;
    // When the gaps alone would fill the width, they are dropped so that room stays positive.
    if (p.gap * (tables - 1) >= p.area.width())
        p.gap = 0;
    const qreal room = p.area.width() - p.gap * (tables - 1);
    // Shrinks every column by one factor so that all tables fit. Room 4000 with two tables of 2500
    // gives fit 0.8, so each table becomes 2000 wide.
    if (p.tableWidth * tables > room && p.tableWidth > 0) {
        const qreal fit = room / (p.tableWidth * tables);
        for (qreal &w : p.widths)
            w *= fit;
        p.tableWidth *= fit;
    }
    const qreal tablesWidth = p.tableWidth * tables + p.gap * (tables - 1);
    // With auto margins the tables are centred, and the text bands take the tables' extent.
    // Otherwise everything starts at the left edge, and the bands span the whole width.
    p.tableLeft = l.autoMargins ? std::max<qreal>(0, (p.area.width() - tablesWidth) / 2) : 0;
    p.bandLeft = l.autoMargins && tablesWidth > 0 ? p.tableLeft : 0;
    p.bandWidth = l.autoMargins && tablesWidth > 0 ? std::min(tablesWidth, p.area.width()) : p.area.width();

    // Band heights.
    const QFontMetricsF titleMetrics(l.columnTitles.font, &printer);
    const qreal titleLine = titleMetrics.height();
    for (int i = 0; i < l.columns.size(); ++i) {
        // The wrap width excludes one unit, matching the half-unit inset on each side that
        // paintPage() gives the cell text.
        const QRectF cell(0, 0, std::max<qreal>(1, p.widths[i] - p.unit), 1e9);
        const qreal height = titleMetrics.boundingRect(cell, kWrap, l.columns[i].title).height();
        // The 0.01 absorbs rounding, so a title that is exactly two lines high is not counted as
        // three.
        p.titleLines = std::max(p.titleLines, int(std::ceil(height / titleMetrics.lineSpacing() - 0.01)));
    }
    p.titleLines = std::clamp(p.titleLines, 1, kMaxTitleLines);
    // A spacing that is negative or not finite counts as none: bands never shrink below their
    // text, so the page loops below always move on by at least a pixel.
    auto extra = [](double spacing, qreal h) {
        // Spacing is a fraction of the line height: 0.5 on a 40-pixel line adds 20 pixels.
        return std::isfinite(spacing) && spacing > 0 ? std::round(spacing * h) : 0.0;
    };
    p.titleHeight = std::max<qreal>(1, extra(l.columnTitles.spacing, titleLine) + titleLine * p.titleLines);
    auto oneLine = [&](const CellBand &band) {
        const qreal h = QFontMetricsF(band.font, &printer).height();
        return std::max<qreal>(1, h + extra(band.spacing, h));
    };
    p.rowHeight = oneLine(l.rows);
    p.subtotalHeight = oneLine(l.subtotal);
    p.totalHeight = oneLine(l.total);
    if (!pageNumberText(l.pageNumberFormat, 1).isEmpty())
        p.pageNumberHeight = 1.5 * QFontMetricsF(l.pageNumberFont, &printer).height();
    const std::array<const TextBand *, TextBandCount> bands{&l.pageHeader, &l.title, &l.tableHeader,
                                                            &l.tableFooter, &l.pageFooter};
    const qreal padding = mmToPixels(1, dpi);
    for (int i = 0; i < TextBandCount; ++i) {
        // A band is left out if it is switched off or its text is blank before substitution. Its
        // document then stays null, its height stays 0, and paintPage() skips it.
        if (!bands[i]->print)
            continue;
        auto document = std::make_unique<QTextDocument>();
        // Lays the text out in printer units, so the measured height matches what is drawn.
        document->documentLayout()->setPaintDevice(&printer);
        document->setDefaultFont(l.screenFont);
        QTextOption option = document->defaultTextOption();
        option.setAlignment(bands[i]->alignment);
        document->setDefaultTextOption(option);
        readRtf(bands[i]->rtf, *document);
        if (document->toPlainText().trimmed().isEmpty())
            continue;
        substitutePlaceholders(*document, l.placeholders);
        document->setDocumentMargin(0);
        document->setTextWidth(p.bandWidth);
        // Adds 1 mm of padding above and below. paintPage() centres the text vertically within
        // this height.
        p.bandHeights[i] = document->size().height() + 2 * padding;
        p.documents[i] = std::move(document);
    }

    // Sums.
    bool anySum = false;
    for (const ReportColumn &column : l.columns)
        anySum = anySum || (column.sum && column.modelColumn >= 0);
    // Subtotal and total rows appear only if some column with a model column is summed.
    p.printSubtotal = l.subtotals && anySum;
    p.printTotal = l.totals && anySum;
    const int rowCount = m_model.rowCount();
    auto valueOf = [&](int row, int column) {
        const QModelIndex index = m_model.index(row, column);
        bool ok = false;
        // Commas are removed so that "1,234.50" reads as 1234.5. If the edit value does not parse,
        // the display text is tried next, and a value that fails both counts as 0.
        double value = m_model.data(index, Qt::EditRole).toString().remove(QLatin1Char(',')).toDouble(&ok);
        if (!ok)
            value = m_model.data(index, Qt::DisplayRole).toString().remove(QLatin1Char(',')).toDouble();
        return value;
    };
    p.totals = QList<double>(l.columns.size(), 0.0);
    for (int r = 0; r < rowCount; ++r) {
        for (int c = 0; c < l.columns.size(); ++c) {
            if (l.columns[c].sum && l.columns[c].modelColumn >= 0)
                p.totals[c] += valueOf(r, l.columns[c].modelColumn);
        }
    }

    // Pages: rows run down the first table column, then the next; the page subtotal stays
    // under the last row of a page; blank rows fill the last table column up to the room the
    // subtotal and total need.
    int r = 0;
    // Blank filling is done at most once, after the last row, and never for an empty model.
    bool blanksDone = !l.blankFill || rowCount == 0;
    bool finalSubtotalDone = false;
    bool done = false;
    while (!done) {
        Page page;
        const qreal cap = p.bodyHeight(p.pages.isEmpty());
        // The page's table columns are filled in turn. Reaching the end sets `done`, so the last
        // page may use fewer table columns.
        for (int c = 0; c < tables && !done; ++c) {
            QList<Item> items;
            qreal used = 0;
            const bool lastTable = c == tables - 1;
            while (r < rowCount) {
                // Only the last table column keeps room for the page subtotal, which goes under
                // the page's last row.
                const qreal reserve = p.printSubtotal && lastTable ? p.subtotalHeight : 0;
                // The first row of a column is always taken even if it does not fit, so every pass
                // moves on by at least a row.
                if (!items.isEmpty() && used + p.rowHeight + reserve > cap)
                    break;
                items.append(Item{Item::Row, r++});
                used += p.rowHeight;
            }
            // Rows remain: the page subtotal closes the last table column.
            if (r < rowCount) {
                if (lastTable && p.printSubtotal)
                    items.append(Item{Item::Subtotal});
            } else {
                // All rows are placed. What still has to go below them is the final subtotal,
                // unless it was already printed, and the total.
                const qreal tail = (p.printSubtotal && !finalSubtotalDone ? p.subtotalHeight : 0) +
                                   (p.printTotal ? p.totalHeight : 0);
                if (!blanksDone && !items.isEmpty()) {
                    while (used + p.rowHeight + tail <= cap) {
                        items.append(Item{Item::Blank});
                        used += p.rowHeight;
                    }
                }
                blanksDone = true;
                // If both fit, they end the report here. An empty column always takes them. For
                // example, with cap 1000 and heights of 100, 8 rows end at 800 and both rows fit.
                // A 9th row reaches 900, so the subtotal is placed here and the total moves to the
                // next page.
                if (items.isEmpty() || used + tail <= cap) {
                    if (p.printSubtotal && !finalSubtotalDone)
                        items.append(Item{Item::Subtotal});
                    if (p.printTotal)
                        items.append(Item{Item::Total});
                    done = true;
                } else if (lastTable && p.printSubtotal && !finalSubtotalDone) {
                    items.append(Item{Item::Subtotal});
                    finalSubtotalDone = true;
                }
            }
            page.tableColumns.append(items);
        }
        // Only Row items count towards the page subtotal, whichever table column they stand in.
        page.subtotals = QList<double>(l.columns.size(), 0.0);
        for (const QList<Item> &items : std::as_const(page.tableColumns)) {
            for (const Item &item : items) {
                if (item.kind != Item::Row)
                    continue;
                for (int c = 0; c < l.columns.size(); ++c) {
                    if (l.columns[c].sum && l.columns[c].modelColumn >= 0)
                        page.subtotals[c] += valueOf(item.row, l.columns[c].modelColumn);
                }
            }
        }
        p.pages.append(page);
    }
    return pageCount();
}

int BandedReport::pageCount() const
{
    // Stays 0 until layout() has run.
    return m_pages ? int(m_pages->pages.size()) : 0;
}

// Pages are numbered from 1. A page number out of range, or a call before layout(), draws nothing.
void BandedReport::paintPage(QPainter &painter, int page) const
{
    if (!m_pages || page < 1 || page > pageCount())
        return;
    const Pages &p = *m_pages;
    const BandedLayout &l = m_layout;
    const Page &sheet = p.pages[page - 1];
    const std::array<const TextBand *, TextBandCount> bands{&l.pageHeader, &l.title, &l.tableHeader,
                                                            &l.tableFooter, &l.pageFooter};
    // Restored at the end, so the caller's painter state is the same after each page.
    painter.save();
    auto pen = [&](const QColor &color, bool solid) {
        QPen line(color);
        line.setWidthF(p.pen);
        // A band whose style is not solid gets dash-dot frame lines.
        line.setStyle(solid ? Qt::SolidLine : Qt::DashDotLine);
        return line;
    };
    // Returns the y below the band, or `top` unchanged when the band has no document.
    auto textBand = [&](int index, qreal top) {
        if (!p.documents[index])
            return top;
        const QRectF rect(p.bandLeft, top, p.bandWidth, p.bandHeights[index]);
        painter.fillRect(rect, bands[index]->background);
        painter.setPen(pen(Qt::black, true));
        drawFrame(painter, rect, bands[index]->frame);
        painter.save();
        painter.translate(rect.left(), top + (p.bandHeights[index] - p.documents[index]->size().height()) / 2);
        p.documents[index]->drawContents(&painter);
        painter.restore();
        return top + p.bandHeights[index];
    };
    // One band of framed cells across a table column.
    auto cells = [&](qreal left, qreal top, qreal height, const CellBand &style, const QColor &background,
                     auto textOf, auto alignmentOf, int flags) {
        painter.setFont(style.font);
        const QFontMetricsF metrics(style.font, painter.device());
        qreal x = left;
        for (int c = 0; c < l.columns.size(); ++c) {
            const QRectF cell(x, top, p.widths[c], height);
            painter.fillRect(cell, background);
            painter.setPen(pen(Qt::black, style.solid));
            drawFrame(painter, cell, style.frame);
            painter.setPen(style.color);
            // Text is inset by half a unit on each side of the cell.
            const QRectF room = cell.adjusted(p.unit / 2, 0, -p.unit / 2, 0);
            // A single line too long for its cell ends in "…" rather than running into the next.
            QString text = textOf(c);
            if (flags & Qt::TextSingleLine)
                text = metrics.elidedText(text, Qt::ElideRight, room.width());
            painter.drawText(room, int(alignmentOf(c)) | Qt::AlignVCenter | flags, text);
            x += p.widths[c];
        }
    };
    // The label ("小计", "合计") stands in the first column unless that column is summed: a
    // figure is never hidden behind the label.
    auto summed = [&](int c) { return l.columns[c].sum && l.columns[c].modelColumn >= 0; };
    auto sumText = [&](const QList<double> &sums, int c, const QString &label) {
        if (!summed(c))
            return c == 0 ? label : QString();
        const QString &format = l.columns[c].displayFormat;
        return formatFloat(sums[c], format.isEmpty() ? kDefaultSumFormat : format);
    };
    auto sumAlignment = [&](int c) { return c == 0 && !summed(c) ? Qt::AlignHCenter : Qt::AlignRight; };

    qreal y = 0;
    // The page header is drawn only on page 1, matching bodyHeight(true).
    if (page == 1)
        y = textBand(PageHeader, y);
    y = textBand(Title, y);
    y = textBand(TableHeader, y);
    // `bottom` tracks the lowest table column, so the table footer clears the longest column even
    // when none has rows.
    qreal bottom = y + p.titleHeight;
    // Striping applies only when the odd and even colours differ.
    const bool alternate = l.oddRows != l.evenRows;
    for (int t = 0; t < sheet.tableColumns.size(); ++t) {
        const qreal left = p.tableLeft + t * (p.tableWidth + p.gap);
        cells(left, y, p.titleHeight, l.columnTitles, l.columnTitles.background,
              [&](int c) { return l.columns[c].title; }, [](int) { return Qt::AlignHCenter; }, kWrap);
        qreal top = y + p.titleHeight;
        int blankIndex = 0;
        for (const Item &item : sheet.tableColumns[t]) {
            switch (item.kind) {
            case Item::Row:
            case Item::Blank: {
                // Blank rows continue the numbering after the last model row, so the stripes run
                // on without a break. Index 0, the first row, takes the odd-row colour.
                const int index = item.kind == Item::Row ? item.row : m_model.rowCount() + blankIndex++;
                const QColor background = !alternate ? l.rows.background : index % 2 == 0 ? l.oddRows : l.evenRows;
                cells(left, top, p.rowHeight, l.rows, background,
                      [&](int c) {
                          if (item.kind == Item::Blank)
                              return QString();
                          const int column = l.columns[c].modelColumn;
                          // The sequence column shows the 1-based row number.
                          return column < 0 ? QString::number(item.row + 1)
                                            : m_model.data(m_model.index(item.row, column)).toString();
                      },
                      [&](int c) { return l.columns[c].alignment & Qt::AlignHorizontal_Mask; }, Qt::TextSingleLine);
                top += p.rowHeight;
                break;
            }
            case Item::Subtotal:
                cells(left, top, p.subtotalHeight, l.subtotal, l.subtotal.background,
                      [&](int c) { return sumText(sheet.subtotals, c, QStringLiteral("小计")); }, sumAlignment,
                      Qt::TextSingleLine);
                top += p.subtotalHeight;
                break;
            case Item::Total:
                cells(left, top, p.totalHeight, l.total, l.total.background,
                      [&](int c) { return sumText(p.totals, c, QStringLiteral("合计")); }, sumAlignment,
                      Qt::TextSingleLine);
                top += p.totalHeight;
                break;
            }
        }
        bottom = std::max(bottom, top);
    }
    // The table footer goes under the tallest table column on the page.
    y = textBand(TableFooter, bottom);
    const QString number = pageNumberText(l.pageNumberFormat, page);
    if (!number.isEmpty()) {
        const QRectF rect(p.bandLeft, y, p.bandWidth, p.pageNumberHeight);
        painter.fillRect(rect, l.pageNumberBackground);
        painter.setFont(l.pageNumberFont);
        painter.setPen(l.pageNumberColor);
        painter.drawText(rect, int(l.pageNumberAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, number);
        y += p.pageNumberHeight;
    }
    // The page footer appears only on the last page, although its height is reserved on every
    // page.
    if (page == pageCount())
        textBand(PageFooter, y);
    painter.restore();
}

void BandedReport::print(QPrinter &printer)
{
    // The printer is set up before layout(), because layout reads its resolution and paint
    // rectangle.
    setUpPrinter(printer);
    const int pages = layout(printer);
    QPainter painter;
    // A printer that cannot be painted on raises a DataError, and nothing is printed.
    if (!painter.begin(&printer))
        throw DataError(QStringLiteral("无法打印: 打印机未就绪"));
    // A page range chosen for the printer limits the pages printed.
    const bool range = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    // layout() always produces at least one page. The range is held within it: from 5 to 9 on a
    // 3-page report prints page 3 only.
    const int first = range ? std::min(printer.fromPage(), pages) : 1;
    const int last = range ? std::clamp(printer.toPage(), first, pages) : pages;
    for (int page = first; page <= last; ++page) {
        // A new page is started only between pages, never before the first one.
        if (page > first)
            printer.newPage();
        paintPage(painter, page);
    }
    painter.end();
}

void previewReport(QAbstractItemModel &model, const BandedLayout &layout, QWidget *parent)
{
    // Each call of the callback builds a new report and lays it out for the printer it is given.
    previewService().preview(parent, layout.documentName, layout.marginsMm, [&](QPrinter &printer) {
        BandedReport report(model, layout);
        report.print(printer);
    });
}

void printReport(QAbstractItemModel &model, const BandedLayout &layout, QPrinter &printer)
{
    BandedReport report(model, layout);
    report.print(printer);
}

// Returns the number of pages laid out, which is all of them, since a PDF printer is given no page
// range here.
int printReportToPdf(QAbstractItemModel &model, const BandedLayout &layout, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    preparePdfPrinter(printer, path, layout.documentName, layout.marginsMm);
    BandedReport report(model, layout);
    report.print(printer);
    return report.pageCount();
}

} // namespace lm::print
