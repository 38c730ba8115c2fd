#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <memory>

class QAbstractItemModel;
class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;

namespace lm::print {

// Which lines of a framed cell or band are drawn.
enum class Frame { All = 0, TopBottom = 1, LeftRight = 2, None = 3 };

// A band of rich text across the page (page header, title, table header and footer, page
// footer). Printed when `print` is on and the text is not empty.
struct TextBand
{
    bool print = false;
    QString rtf;  // RichText.h
    QColor background = Qt::white;
    Qt::Alignment alignment = Qt::AlignLeft;  // paragraphs without an alignment of their own
    Frame frame = Frame::None;
};

// The look of a row of framed cells (column titles, rows, page subtotal, total). The band is
// as tall as its text plus `spacing` times the text height (nothing when `spacing` is negative
// or not finite).
struct CellBand
{
    QFont font;
    QColor color = Qt::black;
    QColor background = Qt::white;
    double spacing = 1.0;
    Frame frame = Frame::All;
    bool solid = true;  // dash-dot lines otherwise
};

// A printed column: a model column, or the running row number ("序号", modelColumn -1).
struct ReportColumn
{
    int modelColumn = -1;
    QString title;
    int screenWidth = 80;  // its width on the screen, in pixels of `BandedLayout::screenFont`
    Qt::Alignment alignment = Qt::AlignLeft;
    QString displayFormat;  // of its sums; "#,0.00" when empty
    bool sum = false;
};

// A value put into the text bands where "[label]" stands (see substitutePlaceholders).
struct Placeholder
{
    QString label;
    QString value;
    int width = 0;  // display cells
};

// Everything a banded report prints. From top to bottom of a page: the page header (first
// page only), the title, the table header, the table (`tableColumns` table columns side by
// side, each with its column titles, then rows, page subtotal and total where due), the table
// footer, the page number, and on the last page the page footer. Sizes in millimetres.
struct BandedLayout
{
    QString documentName;
    TextBand pageHeader, title, tableHeader, tableFooter, pageFooter;
    CellBand columnTitles, rows, subtotal, total;
    QColor oddRows = Qt::white;   // first, third, ... row; equal colours: the rows' background
    QColor evenRows = Qt::white;
    bool sequenceNumbers = false; // a first column "序号" with the row number
    bool blankFill = false;       // framed empty rows fill the last table column
    bool subtotals = false;       // a page subtotal under the last row of every page
    bool totals = true;           // a total under the last row
    int tableColumns = 1;
    double tableGapMm = 0;
    QList<ReportColumn> columns;
    QSizeF paperMm{210, 297};     // portrait size
    bool landscape = false;
    QMarginsF marginsMm{10, 10, 10, 20};
    bool autoMargins = true;      // the table centred between 10 mm side margins
    QString pageNumberFormat = QStringLiteral("·[X]·"); // without "[X]": no page numbers
    QFont pageNumberFont;
    QColor pageNumberColor = Qt::black;
    QColor pageNumberBackground = Qt::white;
    Qt::Alignment pageNumberAlignment = Qt::AlignRight;
    QList<Placeholder> placeholders;
    QFont screenFont;             // the font the screen widths were measured in
    int copies = 1;
};

// Replaces the placeholders in every line of the document: at each "[label]" the stretch
// replaced is the token itself when it starts the line, otherwise `width` display cells when
// the token is narrower, else the token and the blanks after it; the value is padded with
// blanks or cut to the stretch. Each changed line is then trimmed.
void substitutePlaceholders(QTextDocument &document, const QList<Placeholder> &placeholders);

// The page text of a page-number format: "第[X]页" on page 3 -> "第 3 页"; empty without "[X]".
QString pageNumberText(const QString &format, int page);

// Lays the model's rows out on pages as the layout says and paints them. Rows a model still
// has to fetch are fetched first.
class BandedReport
{
public:
    BandedReport(QAbstractItemModel &model, BandedLayout layout);
    ~BandedReport();

    // Sets the printer's paper, orientation, margins and copies from the layout.
    void setUpPrinter(QPrinter &printer) const;
    // Lays the report out for this printer; returns the page count.
    int layout(QPrinter &printer);
    int pageCount() const;
    void paintPage(QPainter &painter, int page) const;
    // Sets the printer up, lays out and prints every page.
    void print(QPrinter &printer);

private:
    struct Pages;
    QAbstractItemModel &m_model;
    BandedLayout m_layout;
    std::unique_ptr<Pages> m_pages;
};

// Qt's print preview of the report (through the installed preview service).
void previewReport(QAbstractItemModel &model, const BandedLayout &layout, QWidget *parent);
// Prints the report straight to a printer set up by the caller (printer name); throws
// lm::DataError when the printer cannot be used.
void printReport(QAbstractItemModel &model, const BandedLayout &layout, QPrinter &printer);
// Writes the report to a PDF file; returns the page count, throws lm::DataError on failure.
int printReportToPdf(QAbstractItemModel &model, const BandedLayout &layout, const QString &path);

} // namespace lm::print
