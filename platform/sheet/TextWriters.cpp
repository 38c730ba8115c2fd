/*
 * Turns a GridTable into CSV, tab-separated, HTML or RTF bytes. The two delimited formats share
 * joinedLines, which writes the headers and then each row as one CR LF line; they differ only in
 * how a field is made fit for its format. HTML and RTF walk the same headers and rows themselves
 * and right-align cells whose number is valid.
 */
#include "platform/sheet/TextWriters.h"

#include "platform/core/Gbk.h"
#include "platform/sheet/GridTable.h"

#include <QStringList>

#include <algorithm>

namespace lm::sheet {
namespace {

const QByteArray kBom = QByteArrayLiteral("\xEF\xBB\xBF");
const QString kCrLf = QStringLiteral("\r\n");

template<typename CellText>
QString joinedLines(const GridTable &table, const QString &separator, CellText cellText)
{
    QString out;
    QStringList cells;
    for (const QString &header : table.headers)
        cells.append(cellText(header));
    out += cells.join(separator) + kCrLf;
    for (const QList<GridCell> &row : table.rows) {
        cells.clear();
        for (const GridCell &cell : row)
            cells.append(cellText(cell.text));
        out += cells.join(separator) + kCrLf;
    }
    return out;
}

QString csvField(const QString &text)
{
    // A field is quoted when it holds a comma, quote, CR or LF, or when it starts or ends with a
    // space. Inner quotes are doubled, so He said "hi" becomes "He said ""hi""".
    static const QString special = QStringLiteral(",\"\r\n");
    const bool quote = std::any_of(text.begin(), text.end(),
                                   [](QChar ch) { return special.contains(ch); })
                       || text.startsWith(QLatin1Char(' ')) || text.endsWith(QLatin1Char(' '));
    if (!quote)
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString tabField(QString text)
{
    // Tab-separated text has no quoting, so tabs and line breaks become spaces to keep each field
    // in its column and each row on one line.
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// RTF text: the control characters escaped, line breaks as \line, and every UTF-16 unit
// outside ASCII as \uN? (N a signed 16-bit number, "?" the fallback for old readers).
QByteArray rtfEscaped(const QString &text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const ushort unit = ch.unicode();
        if (unit == '\\' || unit == '{' || unit == '}') {
            out += '\\';
            out += char(unit);
        } else if (unit == '\n') {
            out += "\\line ";
        } else if (unit == '\r' || unit == '\t') {
            out += ' ';
        } else if (unit < 0x80) {
            out += char(unit);
        } else {
            out += "\\u" + QByteArray::number(int(qint16(unit))) + '?';
        }
    }
    return out;
}

} // namespace

QByteArray csvText(const GridTable &table)
{
    return kBom + joinedLines(table, QStringLiteral(","), csvField).toUtf8();
}

QByteArray tabText(const GridTable &table)
{
    return kBom + joinedLines(table, QStringLiteral("\t"), tabField).toUtf8();
}

QByteArray htmlText(const GridTable &table)
{
    QString out = QStringLiteral("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                                 "<title>%1</title>\r\n</head>\r\n<body>\r\n"
                                 "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\r\n")
                      .arg(table.title.toHtmlEscaped());
    out += QStringLiteral("<tr>");
    for (const QString &header : table.headers)
        out += QStringLiteral("<th>%1</th>").arg(header.toHtmlEscaped());
    out += QStringLiteral("</tr>\r\n");
    for (const QList<GridCell> &row : table.rows) {
        out += QStringLiteral("<tr>");
        for (const GridCell &cell : row) {
            out += (cell.number.isValid() ? QStringLiteral("<td align=\"right\">%1</td>")
                                          : QStringLiteral("<td>%1</td>"))
                       .arg(cell.text.toHtmlEscaped());
        }
        out += QStringLiteral("</tr>\r\n");
    }
    out += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return out.toUtf8();
}

QByteArray rtfText(const GridTable &table)
{
    // Column edges in twips from the widest display text of each column.
    constexpr int kTwipsPerCell = 110;
    constexpr int kPaddingTwips = 200;
    QList<int> edges;
    int edge = 0;
    // Only as many columns as there are headers are measured; row.value(c) supplies a default
    // GridCell where a row is shorter. A column whose widest text is 6 cells adds 6 * 110 + 200 =
    // 860 twips, and a following column of 3 cells puts its edge at 860 + 530 = 1390.
    for (int c = 0; c < table.headers.size(); ++c) {
        int cells = displayCells(table.headers[c]);
        for (const QList<GridCell> &row : table.rows)
            cells = std::max(cells, displayCells(row.value(c).text));
        edge += cells * kTwipsPerCell + kPaddingTwips;
        edges.append(edge);
    }
    // Each row repeats this definition, since RTF declares cell edges and borders per row. Every
    // cell gets single borders on all four sides.
    QByteArray rowStart = "\\trowd\\trgaph60";
    for (int e : edges) {
        rowStart += "\\clbrdrt\\brdrs\\clbrdrl\\brdrs\\clbrdrb\\brdrs\\clbrdrr\\brdrs\\cellx"
                    + QByteArray::number(e);
    }
    rowStart += "\r\n";

    // The font table names "宋体" with the Chinese character set.
    QByteArray fontName;
    // The name is written as hex escapes of the bytes toGbk gives, to match the 936 code page and
    // character set 134 declared in the header.
    for (const char byte : toGbk(QStringLiteral("宋体")))
        fontName += "\\'" + QByteArray::number(uchar(byte), 16);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\r\n{\\fonttbl{\\f0\\fnil\\fcharset134 "
                     + fontName + ";}}\r\n\\f0\\fs18\r\n";
    out += rowStart;
    for (const QString &header : table.headers)
        out += "\\pard\\intbl\\qc\\b " + rtfEscaped(header) + "\\b0\\cell\r\n";
    out += "\\row\r\n";
    for (const QList<GridCell> &row : table.rows) {
        out += rowStart;
        for (const GridCell &cell : row)
            out += QByteArray("\\pard\\intbl") + (cell.number.isValid() ? "\\qr " : "\\ql ")
                   + rtfEscaped(cell.text) + "\\cell\r\n";
        out += "\\row\r\n";
    }
    out += "\\pard\r\n}\r\n";
    return out;
}

} // namespace lm::sheet
