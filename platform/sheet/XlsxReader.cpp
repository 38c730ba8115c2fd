/*
 * Reads the first worksheet of an .xlsx workbook into a Sheet. readXlsx opens the zip through
 * Archive, then reads the shared strings and the styles before the worksheet, because cells refer
 * to both by index. A part that fails to parse throws BadPart, which readXlsx turns into a
 * DataError naming the file. Failures of the archive itself throw DataError directly through
 * unreadable. Kept are cell values, styles, column widths, row heights, merges and page margins;
 * formulas are skipped in favour of their stored values.
 */
#include "platform/sheet/XlsxReader.h"

#include "platform/core/Errors.h"
#include "platform/sheet/Sheet.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace lm::sheet {
namespace {

constexpr double kCentimetresPerInch = 2.54;
// Column widths: a character of the default font is 7 pixels wide, a cell has 5 of padding.
constexpr double kPixelsPerCharacter = 7;
constexpr double kPaddingPixels = 5;
// No part of a workbook this program reads comes near this; a larger one is refused rather
// than unpacked into memory.
constexpr zip_uint64_t kMaxMemberBytes = 64 * 1024 * 1024;

// A part of the workbook that cannot be read, with the reason.
struct BadPart
{
    // Carries only the reason; readXlsx adds the file path when it rethrows.
    QString reason;
};

[[noreturn]] void unreadable(const QString &path, const QString &detail)
{
    // This throws DataError, not BadPart, so readXlsx's catch lets it pass unchanged.
    throw DataError(QStringLiteral("无法读取Excel文件：%1（%2）").arg(QFileInfo(path).absoluteFilePath(), detail));
}

// The members of one zip archive.
class Archive
{
public:
    explicit Archive(const QString &path) : m_path(path)
    {
        int error = 0;
        // The archive is opened read-only. On failure, libzip's error code is turned into its text
        // before unreadable throws.
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
        if (!m_zip) {
            zip_error_t detail;
            zip_error_init_with_code(&detail, error);
            const QString text = QString::fromLocal8Bit(zip_error_strerror(&detail));
            zip_error_fini(&detail);
            unreadable(path, text);
        }
    }
    // zip_discard closes the archive without writing anything back. Copying is deleted because
    // each Archive owns its handle.
    ~Archive() { zip_discard(m_zip); }
    Archive(const Archive &) = delete;
    Archive &operator=(const Archive &) = delete;

    // The member's bytes; empty when it is missing.
    QByteArray member(const QString &name) const
    {
        const QByteArray key = name.toUtf8();
        zip_stat_t stat;
        // A missing member, or one whose size libzip does not report, yields empty bytes, which
        // the callers treat as an absent part.
        if (zip_stat(m_zip, key.constData(), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            return {};
        // Oversized members throw before any buffer is allocated.
        if (stat.size > kMaxMemberBytes)
            unreadable(m_path, QStringLiteral("%1 大于 %2 MB").arg(name).arg(kMaxMemberBytes / (1024 * 1024)));
        zip_file_t *file = zip_fopen(m_zip, key.constData(), 0);
        if (!file)
            unreadable(m_path, QString::fromLocal8Bit(zip_strerror(m_zip)));
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, data.data(), stat.size);
        zip_fclose(file);
        // A short read throws, naming the member, instead of returning partial bytes.
        if (read != zip_int64_t(stat.size))
            unreadable(m_path, name);
        return data;
    }

private:
    QString m_path;
    zip_t *m_zip = nullptr;
};

// "AB12" -> row 12, column 28. False beyond the last row or column a sheet can have.
bool parseReference(QStringView ref, int &row, int &column)
{
    // Up to three letters, in either case, form a base-26 column in which A is 1, so "AB" gives 1
    // * 26 + 2 = 28. A fourth letter, a letter outside A to Z, a missing or non-numeric row, or a
    // position past Sheet::kMaxRows or Sheet::kMaxColumns returns false.
    column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && ref[i].isLetter(); ++i) {
        const char16_t letter = ref[i].toUpper().unicode();
        if (i == 3 || letter < u'A' || letter > u'Z')
            return false;
        column = column * 26 + (letter - u'A' + 1);
    }
    bool ok = false;
    row = ref.mid(i).toInt(&ok);
    return ok && column > 0 && column <= Sheet::kMaxColumns && row > 0 && row <= Sheet::kMaxRows;
}

bool parseRange(QStringView text, CellRange &range)
{
    const qsizetype colon = text.indexOf(u':');
    // A single reference such as "B3" is a one-cell range: both ends get the same row and column.
    if (colon < 0)
        return parseReference(text, range.firstRow, range.firstColumn)
            && parseReference(text, range.lastRow, range.lastColumn);
    return parseReference(text.left(colon), range.firstRow, range.firstColumn)
        && parseReference(text.mid(colon + 1), range.lastRow, range.lastColumn);
}

// The text of an element holding <t> parts (a shared or inline string), phonetic runs left out.
QString readStringItem(QXmlStreamReader &xml)
{
    QString text;
    // Called with the reader on the item's start element, whose name marks where to stop. Nested
    // rPh runs are counted so that their t texts are skipped; the t texts outside them are joined
    // in order.
    const QString end = xml.name().toString();
    int phonetic = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return text;
}

QStringList readSharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    if (bytes.isEmpty())
        return strings;   // a workbook with inline texts only
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        xml.readNext();
        // Items are appended in file order, so a cell's shared-string index is its position in
        // this list.
        if (xml.isStartElement() && xml.name() == u"si")
            strings.append(readStringItem(xml));
    }
    if (xml.hasError())
        throw BadPart{xml.errorString()};
    return strings;
}

// The built-in number formats a template is likely to use.
QString builtInFormat(int id)
{
    // Only these ids map to a format code; any other built-in id gives an empty string.
    switch (id) {
    case 1:
        return QStringLiteral("0");
    case 2:
        return QStringLiteral("0.00");
    case 3:
        return QStringLiteral("#,##0");
    case 4:
        return QStringLiteral("#,##0.00");
    case 49:
        return QStringLiteral("@");
    default:
        return {};
    }
}

struct Styles
{
    // The position in this list is the value of a cell's s attribute.
    QList<CellStyle> cellStyles;   // by cell style index
};

Styles readStyles(const QByteArray &bytes)
{
    struct Font
    {
        QString name;
        double size = 0;
        bool bold = false;
        bool italic = false;
    };
    QHash<int, QString> formats;
    QList<Font> fonts;
    QList<bool> framedBorders;
    Styles styles;
    // Without a styles part there are no cell styles, and every cell keeps the Sheet's own style.
    if (bytes.isEmpty())
        return styles;

    QXmlStreamReader xml(bytes);
    // The section is tracked because font, border and xf elements also occur elsewhere. Setting it
    // to None for cellStyleXfs and dxfs keeps their children out of the lists, whose positions
    // must match the file's ids.
    enum class Section { None, Fonts, Borders, CellXfs } section = Section::None;
    Font *font = nullptr;
    int borderSides = 0;
    CellStyle *xf = nullptr;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringView name = xml.name();
            const QXmlStreamAttributes a = xml.attributes();
            if (name == u"numFmt") {
                // A numFmt entry takes precedence over the built-in format with the same id.
                formats.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            } else if (name == u"fonts") {
                section = Section::Fonts;
            } else if (name == u"borders") {
                section = Section::Borders;
            } else if (name == u"cellXfs") {
                section = Section::CellXfs;
            } else if (name == u"cellStyleXfs" || name == u"dxfs") {
                section = Section::None;
            } else if (section == Section::Fonts && name == u"font") {
                fonts.append(Font());
                font = &fonts.last();
            } else if (font && name == u"name") {
                font->name = a.value(QLatin1String("val")).toString();
            } else if (font && name == u"sz") {
                font->size = a.value(QLatin1String("val")).toDouble();
            } else if (font && (name == u"b" || name == u"i")) {
                // A b or i element without val means on; a val of "0" or "false" means off.
                const bool on = !a.hasAttribute(QLatin1String("val")) || (a.value(QLatin1String("val")) != u"0" && a.value(QLatin1String("val")) != u"false");
                (name == u"b" ? font->bold : font->italic) = on;
            } else if (section == Section::Borders && name == u"border") {
                borderSides = 0;
            } else if (section == Section::Borders
                       && (name == u"left" || name == u"right" || name == u"top" || name == u"bottom")) {
                // A side counts when it has a style other than "none". On the border's end tag it
                // is stored as framed only if all four sides counted.
                if (!a.value(QLatin1String("style")).isEmpty() && a.value(QLatin1String("style")) != u"none")
                    ++borderSides;
            } else if (section == Section::CellXfs && name == u"xf") {
                CellStyle style;
                // The lookups happen as each xf is read, so fonts and borders must already have
                // been parsed. Font 0, and ids outside the list, leave the font fields as
                // CellStyle has them.
                const int fontId = a.value(QLatin1String("fontId")).toInt();
                if (fontId > 0 && fontId < fonts.size()) {
                    const Font &f = fonts[fontId];
                    style.fontName = f.name;
                    style.fontSize = f.size;
                    style.bold = f.bold;
                    style.italic = f.italic;
                }
                const int borderId = a.value(QLatin1String("borderId")).toInt();
                style.framed = borderId >= 0 && borderId < framedBorders.size() && framedBorders[borderId];
                const int formatId = a.value(QLatin1String("numFmtId")).toInt();
                style.numberFormat = formats.contains(formatId) ? formats.value(formatId) : builtInFormat(formatId);
                styles.cellStyles.append(style);
                xf = &styles.cellStyles.last();
            } else if (xf && name == u"alignment") {
                const QStringView horizontal = a.value(QLatin1String("horizontal"));
                // Other horizontal values leave align as it was.
                if (horizontal == u"left")
                    xf->align = CellStyle::Align::Left;
                else if (horizontal == u"center" || horizontal == u"centerContinuous")
                    xf->align = CellStyle::Align::Center;
                else if (horizontal == u"right")
                    xf->align = CellStyle::Align::Right;
            }
        } else if (xml.isEndElement()) {
            const QStringView name = xml.name();
            // Clearing the pointers on end tags keeps later name, sz, b, i or alignment elements
            // from writing into a finished font or style.
            if (name == u"font")
                font = nullptr;
            else if (name == u"xf")
                xf = nullptr;
            else if (section == Section::Borders && name == u"border")
                framedBorders.append(borderSides == 4);
            else if (name == u"fonts" || name == u"borders" || name == u"cellXfs")
                section = Section::None;
        }
    }
    if (xml.hasError())
        throw BadPart{xml.errorString()};
    return styles;
}

// The path of the first worksheet inside the archive.
QString firstSheetPath(const Archive &archive)
{
    // The first sheet element with an attribute named id, whatever its prefix, gives the relation
    // id; reading stops once one is found.
    QString relationId;
    {
        QXmlStreamReader xml(archive.member(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd() && relationId.isEmpty()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == u"sheet") {
                for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                    if (attribute.name() == u"id")
                        relationId = attribute.value().toString();
                }
            }
        }
    }
    QXmlStreamReader xml(archive.member(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!xml.atEnd() && !relationId.isEmpty()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"Relationship" && xml.attributes().value(QLatin1String("Id")) == relationId) {
            const QString target = xml.attributes().value(QLatin1String("Target")).toString();
            // A target starting with a slash is taken from the archive root; any other target is
            // relative to xl/.
            return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
        }
    }
    // If no relation id or matching Relationship is found, this path is tried.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

void readWorksheet(const QByteArray &bytes, const QStringList &strings, const Styles &styles, Sheet &sheet)
{
    QXmlStreamReader xml(bytes);
    int row = 0;
    int nextColumn = 1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const QStringView name = xml.name();
        const QXmlStreamAttributes a = xml.attributes();
        if (name == u"col") {
            if (a.hasAttribute(QLatin1String("width"))) {
                // The file holds the width with the cell padding: (characters * 7 + 5) / 7.
                const double pixels = std::round(a.value(QLatin1String("width")).toDouble() * kPixelsPerCharacter);
                // A stored width of 10.7109375 gives round(74.98) = 75 pixels and (75 - 5) / 7 =
                // 10 characters. Widths under 5 pixels become 0. max is clamped to kMaxColumns,
                // and a min below 1 sets nothing.
                const double characters = std::max(0.0, (pixels - kPaddingPixels) / kPixelsPerCharacter);
                const int last = std::min(a.value(QLatin1String("max")).toInt(), Sheet::kMaxColumns);
                for (int column = a.value(QLatin1String("min")).toInt(); column >= 1 && column <= last; ++column)
                    sheet.setColumnWidth(column, characters);
            }
        } else if (name == u"row") {
            // A row without r follows the previous one. A row of 0 or less, such as an unparsable
            // r, gets no height, and the row > 0 test below skips its cells.
            row = a.hasAttribute(QLatin1String("r")) ? a.value(QLatin1String("r")).toInt() : row + 1;
            if (row > Sheet::kMaxRows)
                throw BadPart{QStringLiteral("行号 %1 超出工作表的最大行数 %2").arg(row).arg(Sheet::kMaxRows)};
            nextColumn = 1;
            // A missing customHeight also differs from "0", so the height is applied unless the
            // file marks it as not custom.
            if (row > 0 && a.hasAttribute(QLatin1String("ht")) && a.value(QLatin1String("customHeight")) != u"0")
                sheet.setRowHeight(row, a.value(QLatin1String("ht")).toDouble());
        } else if (name == u"c" && row > 0) {
            // A cell without r takes the column after the previous cell in its row. A cell with r
            // takes both its row and its column from r.
            int cellRow = row;
            int column = nextColumn;
            if (a.hasAttribute(QLatin1String("r")) && !parseReference(a.value(QLatin1String("r")), cellRow, column))
                throw BadPart{QStringLiteral("单元格位置 %1 无效或超出工作表范围").arg(a.value(QLatin1String("r")))};
            if (column > Sheet::kMaxColumns)
                throw BadPart{QStringLiteral("第 %1 行的单元格超出工作表的最大列数 %2").arg(cellRow).arg(Sheet::kMaxColumns)};
            nextColumn = column + 1;
            const QString type = a.value(QLatin1String("t")).toString();
            const int styleIndex = a.value(QLatin1String("s")).toInt();
            // Style 0, and indices outside the list, leave the cell's style as the Sheet has it.
            if (styleIndex > 0 && styleIndex < styles.cellStyles.size())
                sheet.styleAt(cellRow, column) = styles.cellStyles[styleIndex];
            // The value: <v> (or <is> for inline text) among the cell's children.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isEndElement() && xml.name() == u"c")
                    break;
                if (!xml.isStartElement())
                    continue;
                if (xml.name() == u"is") {
                    sheet.setText(cellRow, column, readStringItem(xml));
                } else if (xml.name() == u"v") {
                    const QString v = xml.readElementText();
                    // An s index outside the shared strings gives an empty text through
                    // QStringList::value. A type not listed here, or no type at all, is read as a
                    // number.
                    if (type == QStringLiteral("s"))
                        sheet.setText(cellRow, column, strings.value(v.toInt()));
                    else if (type == QStringLiteral("str") || type == QStringLiteral("inlineStr")
                             || type == QStringLiteral("e"))
                        sheet.setText(cellRow, column, v);
                    else if (type == QStringLiteral("b"))
                        sheet.setText(cellRow, column, v == QStringLiteral("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
                    else
                        sheet.setNumber(cellRow, column, v.toDouble());
                } else if (xml.name() == u"f") {
                    // Only the stored result in v is kept; the formula itself is skipped.
                    xml.skipCurrentElement();
                }
            }
        } else if (name == u"mergeCell") {
            CellRange range;
            // A merge whose ref cannot be parsed is dropped.
            if (parseRange(a.value(QLatin1String("ref")), range))
                sheet.merge(range);
        } else if (name == u"pageMargins") {
            PageMargins margins;
            // The file gives margins in inches and the sheet keeps centimetres: 0.75 inches
            // becomes 1.905 cm.
            margins.left = a.value(QLatin1String("left")).toDouble() * kCentimetresPerInch;
            margins.right = a.value(QLatin1String("right")).toDouble() * kCentimetresPerInch;
            margins.top = a.value(QLatin1String("top")).toDouble() * kCentimetresPerInch;
            margins.bottom = a.value(QLatin1String("bottom")).toDouble() * kCentimetresPerInch;
            margins.header = a.value(QLatin1String("header")).toDouble() * kCentimetresPerInch;
            margins.footer = a.value(QLatin1String("footer")).toDouble() * kCentimetresPerInch;
            sheet.margins = margins;
        }
    }
    if (xml.hasError())
        throw BadPart{xml.errorString()};
}

} // namespace

QString xlsTemplateRefusal(const QString &path)
{
    return QStringLiteral("Excel模板必须是.xlsx格式的文件(Excel 2007及以后版本)，请在Excel中将模板另存为.xlsx：")
        + QFileInfo(path).absoluteFilePath();
}

Sheet readXlsx(const QString &path)
{
    // A .xls file is refused by its suffix, before any attempt to open it.
    if (QFileInfo(path).suffix().compare(QStringLiteral("xls"), Qt::CaseInsensitive) == 0)
        throw DataError(xlsTemplateRefusal(path));
    if (!QFileInfo(path).isFile())
        unreadable(path, QStringLiteral("文件不存在"));
    Archive archive(path);
    Sheet sheet;
    try {
        const QStringList strings = readSharedStrings(archive.member(QStringLiteral("xl/sharedStrings.xml")));
        const Styles styles = readStyles(archive.member(QStringLiteral("xl/styles.xml")));
        const QByteArray worksheet = archive.member(firstSheetPath(archive));
        if (worksheet.isEmpty())
            unreadable(path, QStringLiteral("没有工作表"));
        readWorksheet(worksheet, strings, styles, sheet);
    } catch (const BadPart &bad) {
        unreadable(path, bad.reason);
    }
    return sheet;
}

} // namespace lm::sheet
