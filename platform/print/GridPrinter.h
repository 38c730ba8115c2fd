#pragma once

#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class QPainter;
class QPrinter;
class QTableView;
class QWidget;

namespace lm::print {

// How a grid is printed: the caption centred in the page header with a rule under it, the
// footer text centred at the bottom of every page, the rows in the print font. Sizes of the
// page are in millimetres.
struct GridPrintOptions
{
    QString caption;
    QFont headerFont = defaultFont(12, true);
    // "&[Page]" and "&[Pages]" are replaced by the page number and the page count.
    QString footerText = QStringLiteral("第&[Page]页，共&[Pages]页");
    QFont footerFont = defaultFont(10, false);
    QFont font = defaultFont(9, false);
    QMarginsF marginsMm{10, 10, 10, 10};
    // The model columns to print, in order, with their relative widths (e.g. a view's section
    // sizes). Empty: every column, widths from the text. Either way the columns are fitted to
    // the page width.
    struct Column
    {
        int column;
        int width;
    };
    QList<Column> columns;
    // The grid's footer row (sums, "合计"), printed after the last row under the same columns:
    // its text under each model column, by column number. Empty: the grid shows none.
    QStringList totalsRow;

    static QFont defaultFont(int pointSize, bool bold);
};

// The options of a grid as it stands in a view: the columns it shows, in their visual order
// and widths (hidden columns are left out), the given caption, and for a DbGrid that shows
// its footer row, that row's texts.
GridPrintOptions gridPrintOptions(const QTableView &view, const QString &caption);

// "第&[Page]页，共&[Pages]页" with page 2 of 7 -> "第2页，共7页".
QString pageFooterText(const QString &pattern, int page, int pages);

// Lays a model's rows out on pages (every row of the model; rows a model still has to fetch
// are fetched first, the totals row of the options follows the last) and paints them: the
// column titles repeat at the top of every page, every row is as tall as its tallest wrapped
// cell.
class GridPrinter
{
public:
    GridPrinter(QAbstractItemModel &model, GridPrintOptions options);
    ~GridPrinter();

    // Lays the rows out for this printer's page and resolution; returns the page count.
    int layout(QPrinter &printer);
    int pageCount() const;
    // Paints page `page` (1-based) of the last layout.
    void paintPage(QPainter &painter, int page) const;
    // Lays out and prints every page on the printer.
    void print(QPrinter &printer);

private:
    struct Layout;
    // Rows are numbered as printed: the model's rows, then the totals row.
    QString cellText(int row, int column) const;
    Qt::Alignment cellAlignment(int row, int column) const;

    QAbstractItemModel &m_model;
    GridPrintOptions m_options;
    Layout *m_layout;
};

// The print preview of a grid (Qt's preview dialog, modal), from which the user prints or
// saves a PDF. Goes through the installed preview service.
void previewGrid(QAbstractItemModel &model, const GridPrintOptions &options, QWidget *parent);

// Writes the grid to a PDF file (A4); returns the page count, throws lm::DataError on failure.
int printGridToPdf(QAbstractItemModel &model, const GridPrintOptions &options, const QString &path);

} // namespace lm::print
