#pragma once

#include "platform/print/BandedReport.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>

class QAbstractItemModel;

namespace lm::client {

// A report grid as the print layouts see it: its columns (field, title, width on the screen,
// alignment, display format of numbers) and the model of its rows.
struct ReportGridColumn
{
    int modelColumn = -1;
    QString field;
    QString caption;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool numeric = false;
    QString displayFormat;
};

struct ReportGrid
{
    QString windowName;  // the report window's object name: the layouts' file prefix
    QString caption;     // the report window's caption
    QString gridName;    // the grid's object name
    QAbstractItemModel *model = nullptr;
    QList<ReportGridColumn> columns;  // the visible columns, in screen order
    QFont font;          // the grid's font

    const ReportGridColumn *column(const QString &field) const;
};

// Why a typed line spacing cannot be used ("'x' 不是有效的数字（行距）", or negative), empty
// when it can.
QString spacingProblem(const QString &text);

// A column as the layout lists show it: its title, blanks up to 50 display cells, its field.
QString columnEntry(const QString &caption, const QString &field);
QString entryField(const QString &entry);

// Font and colours of a font-and-colour element.
struct FontSetting
{
    QString name;
    int size = 9;
    QColor color = Qt::black;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor background = Qt::white;

    QFont font() const;
    void setFont(const QFont &font);
};

// One of the text bands: page header, title, table header, table footer, page footer.
struct TextSection
{
    QString rtf;
    bool print = false;
    QColor background = Qt::white;
    int alignment = 0;  // 0 left, 1 centre, 2 right
    int frame = 3;      // border choice, print::Frame
};

// Column titles, rows, page subtotal or total.
struct CellSection
{
    FontSetting font;
    QString spacing;    // line spacing factor as typed ("1.5")
    int frame = 0;      // grid-line choice, print::Frame
    bool solid = true;
};

struct SumColumn
{
    QString entry;
    bool checked = false;
};

struct ColumnWidth
{
    QString field;
    QString caption;
    int width = 0;
};

// A print layout of a report window: everything the layout dialog sets.
struct PrintLayout
{
    QString gridName;
    TextSection pageHeader, title, tableHeader, tableFooter, pageFooter;
    CellSection columnTitles, rows, subtotal, total;
    QColor oddRows = Qt::white, evenRows = Qt::white;
    bool sequenceNumbers = false;
    bool blankFill = false;
    int tableColumns = 1;
    double tableGap = 0;    // mm between table columns
    bool subtotals = false;
    bool totals = true;
    QStringList printed;    // column entries in print order
    QStringList available;
    QList<SumColumn> sumColumns;
    QList<ColumnWidth> widths;
    int paper = 1;          // index in paperNames()
    double paperWidth = 210, paperLength = 297;
    bool landscape = false;
    double top = 10, bottom = 20, left = 10, right = 10;
    bool autoMargins = true;
    int pageNumberFormat = 0;  // index in pageNumberFormats()
    FontSetting pageNumberFont;
    int pageNumberAlignment = 2;
};

// "A3", "A4", "A5", "B4", "B5", "自定义" and their sizes in mm (0 × 0 for the custom size).
QStringList paperNames();
QSizeF paperSize(int index);
// "·[X]·", "-[X]-", "第[X]页", "Page:[X]", "[X]", "不打印".
QStringList pageNumberFormats();
// "四周画线", "上下画线", "左右画线", "不画线".
QStringList frameNames();

// A new layout of the grid: the title is the window caption, the table footer names the
// operator and the date, every visible column is printed.
PrintLayout defaultLayout(const ReportGrid &grid, const QString &applicationTitle, const QFont &dialogFont);
// Reads a layout file; what it lacks takes the reading defaults (check boxes on, radio
// buttons off, empty texts, zeros). Columns the grid no longer has are left out.
PrintLayout readLayout(const QString &file, const ReportGrid &grid);
// Writes the layout file whole (GBK, CRLF); throws lm::DataError when it cannot be written.
void writeLayout(const PrintLayout &layout, const QString &file);

// The date, time and operator put into the text bands.
QList<print::Placeholder> standardPlaceholders();

// What the report engine prints for this layout and grid; throws lm::DataError with the text of
// spacingProblem when a spacing field cannot be used.
print::BandedLayout bandedLayout(const PrintLayout &layout, const ReportGrid &grid);

} // namespace lm::client
