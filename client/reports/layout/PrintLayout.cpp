/*
 * Converts print layouts between PrintLayout values, INI settings files and the
 * print::BandedLayout that printing uses. readLayout() reads through LayoutReader with defaults
 * and clamps, and drops every column the grid no longer has. writeLayout() builds all the lines
 * through LayoutWriter and saves them GBK-encoded in one write. Both walk the same band tables, so
 * the keys match. defaultLayout() builds a starting layout from a grid, and bandedLayout()
 * resolves the printed entries to grid columns. spacingProblem() is the spacing rule shared by the
 * editor, the reader and cellBand().
 */
#include "client/reports/layout/PrintLayout.h"

#include "client/data/AppContext.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/core/Gbk.h"
#include "platform/core/IniFile.h"
#include "platform/core/WholeFile.h"
#include "platform/print/RichText.h"

#include <QDir>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace lm::client {
namespace {

// Width passed to padToCells for the caption part of a column entry.
constexpr int kEntryCells = 50;

// The five text bands by their setting prefix.
struct TextSectionName
{
    const char *prefix;
    TextSection PrintLayout::*member;
};
// Reader and writer both walk this table, so a band's keys are its prefix plus Rich, Dy, Color, Hx
// and the three alignment words, e.g. Bt gives BtRich, BtDy, BtLeftAlign.
const TextSectionName kTextSections[] = {
    {"Ym", &PrintLayout::pageHeader}, {"Bt", &PrintLayout::title},       {"Bgbt", &PrintLayout::tableHeader},
    {"Bw", &PrintLayout::tableFooter}, {"Yj", &PrintLayout::pageFooter},
};

// The four cell bands: font element, spacing field, grid-line list, solid and dashed buttons.
struct CellSectionName
{
    const char *font;
    const char *spacing;
    const char *frame;
    const char *solid;
    const char *dashed;
    CellSection PrintLayout::*member;
};
// For each cell band, the section names of its settings. The dashed button's section is only
// written; reading uses the solid one alone.
const CellSectionName kCellSections[] = {
    {"mmoLm", "edtLmXj", "cbLmHx", "rbLmSx", "RadioButton2", &PrintLayout::columnTitles},
    {"mmoNy", "edtNyXj", "cbNyHx", "rbNySx", "RadioButton3", &PrintLayout::rows},
    {"mmoXj", "edtXjXj", "cbXjHx", "rbXjSx", "RadioButton5", &PrintLayout::subtotal},
    {"mmoHj", "edtHjXj", "cbHjHx", "rbHjSx", "RadioButton4", &PrintLayout::total},
};

const char *const kAlignments[] = {"LeftAlign", "CenterAlign", "RightAlign"};

// Colours as stored: red in the low byte.
int colorValue(const QColor &color)
{
    // Example: blue (0,0,255) is stored as 0xff0000 = 16711680, and red (255,0,0) as 255.
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor colorOf(int value)
{
    // The inverse of colorValue(); bits above the third byte are ignored.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

QString itemSection(const QString &list, int i)
{
    // List items live in sections such as "DstList Items 07". The index is zero-padded to two
    // digits, so item 12 is "Items 12" and item 100 is "Items 100".
    return list + QStringLiteral(" Items ") + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
}

QString L(const char *text)
{
    return QString::fromUtf8(text);
}

// Writes the whole file in one go, in the order the settings are added.
class LayoutWriter
{
public:
    // A blank line goes before each section; save() drops the leading one.
    void section(const QString &name) { m_lines << QString() << QLatin1Char('[') + name + QLatin1Char(']'); }
    void value(const QString &key, const QString &text) { m_lines << key + QLatin1Char('=') + text; }
    void integer(const QString &key, int number) { value(key, QString::number(number)); }
    void boolean(const QString &key, bool on) { value(key, on ? QStringLiteral("1") : QStringLiteral("0")); }
    void number(const QString &key, double number) { value(key, QString::number(number, 'g', 12)); }

    void checked(const QString &name, bool on)
    {
        section(name);
        boolean(QStringLiteral("Checked"), on);
    }
    void font(const QString &name, const FontSetting &font)
    {
        section(name);
        value(QStringLiteral("FontName"), font.name);
        integer(QStringLiteral("FontSize"), font.size);
        integer(QStringLiteral("FontColor"), colorValue(font.color));
        boolean(QStringLiteral("FontStyleBold"), font.bold);
        boolean(QStringLiteral("FontStyleItalic"), font.italic);
        boolean(QStringLiteral("FontStyleUnderline"), font.underline);
        integer(QStringLiteral("Color"), colorValue(font.background));
    }
    void color(const QString &name, const QColor &color)
    {
        section(name);
        integer(QStringLiteral("Color"), colorValue(color));
    }
    void choice(const QString &name, const QStringList &items, int index)
    {
        section(name);
        // Text is the item at index, empty when index is out of range; only ItemIndex is read
        // back.
        value(QStringLiteral("Text"), items.value(index));
        integer(QStringLiteral("ItemIndex"), index);
    }
    void text(const QString &name, const QString &text)
    {
        section(name);
        value(QStringLiteral("Text"), text);
    }
    void numberField(const QString &name, double n)
    {
        section(name);
        number(QStringLiteral("Value"), n);
    }
    void alignment(const QString &prefix, int chosen)
    {
        // All three alignment sections are written, with Down=1 only on the chosen one. A value
        // outside 0–2 leaves all three at 0, which reads back as left.
        for (int i = 0; i < 3; ++i) {
            section(prefix + QLatin1String(kAlignments[i]));
            boolean(QStringLiteral("Down"), i == chosen);
        }
    }
    void list(const QString &name, const QStringList &items, const QList<bool> *checks = nullptr)
    {
        section(name);
        integer(QStringLiteral("Items Count"), int(items.size()));
        for (int i = 0; i < items.size(); ++i) {
            section(itemSection(name, i));
            value(QStringLiteral("Text"), items.at(i));
            if (checks)
                boolean(QStringLiteral("Check"), checks->value(i));
        }
    }

    void save(const QString &file) const
    {
        // Creates the folder, then writes all lines joined by CRLF, with a final CRLF,
        // GBK-encoded, in one write. A failed write throws DataError that names the native path
        // and the reason.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QStringList lines = m_lines;
        if (!lines.isEmpty() && lines.first().isEmpty())
            lines.removeFirst();
        QString reason;
        if (!writeWholeFile(file, toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")), &reason))
            throw DataError(QStringLiteral("无法保存报表设置文件 %1: %2").arg(QDir::toNativeSeparators(file), reason));
    }

private:
    QStringList m_lines;
};

class LayoutReader
{
public:
    explicit LayoutReader(const QString &file) : m_ini(file) {}

    bool checked(const QString &name, bool byDefault) const
    {
        return m_ini.readBool(name, QStringLiteral("Checked"), byDefault);
    }
    FontSetting font(const QString &name) const
    {
        FontSetting font;
        font.name = m_ini.readString(name, QStringLiteral("FontName"));
        font.size = m_ini.readInteger(name, QStringLiteral("FontSize"), 0);
        font.color = colorOf(m_ini.readInteger(name, QStringLiteral("FontColor"), 0));
        font.bold = m_ini.readBool(name, QStringLiteral("FontStyleBold"), false);
        font.italic = m_ini.readBool(name, QStringLiteral("FontStyleItalic"), false);
        font.underline = m_ini.readBool(name, QStringLiteral("FontStyleUnderline"), false);
        font.background = color(name);
        return font;
    }
    // A colour the file lacks is white: a missing key must not print black bands.
    QColor color(const QString &name) const
    {
        return colorOf(m_ini.readInteger(name, QStringLiteral("Color"), 0xffffff));
    }
    // A missing ItemIndex reads as 0, the first item.
    int choice(const QString &name) const { return m_ini.readInteger(name, QStringLiteral("ItemIndex"), 0); }
    QString text(const QString &name, const QString &byDefault = QString()) const
    {
        return m_ini.readString(name, QStringLiteral("Text"), byDefault);
    }
    double number(const QString &name) const { return m_ini.readFloat(name, QStringLiteral("Value"), 0); }
    int alignment(const QString &prefix) const
    {
        for (int i = 0; i < 3; ++i) {
            // The first section marked Down wins; when none is marked, the result is left (0).
            if (m_ini.readBool(prefix + QLatin1String(kAlignments[i]), QStringLiteral("Down"), false))
                return i;
        }
        return 0;
    }
    // A count read from the file is only believed up to the sections the file holds, so a
    // corrupt count cannot make the reader look for billions of items.
    int count(const QString &section, const QString &key) const
    {
        return std::clamp(m_ini.readInteger(section, key, 0), 0, int(m_ini.readSections().size()));
    }
    QStringList list(const QString &name, QList<bool> *checks = nullptr) const
    {
        QStringList items;
        const int count = this->count(name, QStringLiteral("Items Count"));
        for (int i = 0; i < count; ++i) {
            items << m_ini.readString(itemSection(name, i), QStringLiteral("Text"));
            if (checks)
                checks->append(m_ini.readBool(itemSection(name, i), QStringLiteral("Check"), false));
        }
        return items;
    }
    const IniFile &ini() const { return m_ini; }

private:
    IniFile m_ini;
};

QString richText(const QString &text, const QFont &font, int pointSize, bool bold)
{
    // An empty text gives the RTF of an empty document, with no format set.
    QTextDocument document;
    if (!text.isEmpty()) {
        QTextCharFormat format;
        format.setFontFamilies({font.family()});
        format.setFontPointSize(pointSize);
        format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
        // Black text in the dialog font's family at the given size and weight. defaultLayout()
        // passes 18 bold for the titles and 11 plain for the other bands.
        format.setForeground(QColor(Qt::black));
        QTextCursor(&document).insertText(text, format);
    }
    return print::writeRtf(document);
}

FontSetting fontSetting(const QFont &font)
{
    FontSetting setting;
    setting.setFont(font);
    return setting;
}

double spacingValue(const QString &text)
{
    const QString problem = spacingProblem(text);
    // Throws with spacingProblem()'s message, so bandedLayout() stops on a bad spacing instead of
    // printing with it.
    if (!problem.isEmpty())
        throw DataError(problem);
    return text.trimmed().toDouble();
}

print::CellBand cellBand(const CellSection &section)
{
    print::CellBand band;
    band.font = section.font.font();
    band.color = section.font.color;
    band.background = section.font.background;
    band.spacing = spacingValue(section.spacing);
    // The border index is clamped to 0–3, the four frameNames() entries, before the cast to
    // print::Frame.
    band.frame = print::Frame(std::clamp(section.frame, 0, 3));
    band.solid = section.solid;
    return band;
}

print::TextBand textBand(const TextSection &section)
{
    print::TextBand band;
    band.print = section.print;
    band.rtf = section.rtf;
    band.background = section.background;
    // Alignment 1 is centre, 2 is right and anything else is left.
    band.alignment = section.alignment == 1 ? Qt::AlignHCenter : section.alignment == 2 ? Qt::AlignRight : Qt::AlignLeft;
    band.frame = print::Frame(std::clamp(section.frame, 0, 3));
    return band;
}

} // namespace

QString spacingProblem(const QString &text)
{
    bool ok = false;
    // Blanks at either end are ignored. "1.5" passes, text that is not a number fails the parse, a
    // value that parses but is not finite fails isfinite, and "-0.5" fails the sign check.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return QStringLiteral("'%1' 不是有效的数字（行距）").arg(text);
    if (value < 0)
        return QStringLiteral("行距不能小于 0: '%1'").arg(text);
    // An empty result means the spacing can be used.
    return {};
}

const ReportGridColumn *ReportGrid::column(const QString &field) const
{
    // Field names match case-insensitively and the first match wins; the result is nullptr when
    // the grid has no such field.
    for (const ReportGridColumn &c : columns) {
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

QString columnEntry(const QString &caption, const QString &field)
{
    // An entry is the padded caption, one space, then the field, so captions line up in the lists
    // while the field stays recoverable.
    return padToCells(caption, kEntryCells) + QLatin1Char(' ') + field;
}

QString entryField(const QString &entry)
{
    // The field is the last space-separated word after trimming, so spaces inside the caption do
    // not matter, but the field itself must contain none.
    return entry.trimmed().section(QLatin1Char(' '), -1);
}

QFont FontSetting::font() const
{
    QFont font;
    // An empty name, or a size of 0 or less, keeps QFont's default family or size.
    if (!name.isEmpty())
        font.setFamily(name);
    if (size > 0)
        font.setPointSize(size);
    font.setBold(bold);
    font.setItalic(italic);
    font.setUnderline(underline);
    return font;
}

void FontSetting::setFont(const QFont &font)
{
    name = font.family();
    // pointSize() is -1 for a font sized in pixels; such a font is stored as 9 points.
    size = font.pointSize() > 0 ? font.pointSize() : 9;
    bold = font.bold();
    italic = font.italic();
    underline = font.underline();
}

QStringList paperNames()
{
    return {QStringLiteral("A3"), QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("B4"), QStringLiteral("B5"),
            QStringLiteral("自定义")};
}

QSizeF paperSize(int index)
{
    static const QSizeF sizes[] = {{297, 420}, {210, 297}, {148, 210}, {250, 364}, {182, 257}};
    // Indices 0–4 are A3, A4, A5, B4 and B5, portrait, in millimetres; 5 (custom) and any other
    // index give an empty size.
    return index >= 0 && index < 5 ? sizes[index] : QSizeF();
}

QStringList pageNumberFormats()
{
    return {QStringLiteral("·[X]·"), QStringLiteral("-[X]-"), QStringLiteral("第[X]页"), QStringLiteral("Page:[X]"),
            QStringLiteral("[X]"), QStringLiteral("不打印")};
}

QStringList frameNames()
{
    return {QStringLiteral("四周画线"), QStringLiteral("上下画线"), QStringLiteral("左右画线"), QStringLiteral("不画线")};
}

PrintLayout defaultLayout(const ReportGrid &grid, const QString &applicationTitle, const QFont &dialogFont)
{
    PrintLayout layout;
    layout.gridName = grid.gridName;
    // Page header: the application title, 18-point bold. Title: the grid's caption, 18-point bold.
    // The table footer carries the operator and print-date placeholders, and the remaining bands
    // are empty 11-point text.
    layout.pageHeader = {richText(applicationTitle, dialogFont, 18, true), false, Qt::white, 1, 3};
    layout.title = {richText(grid.caption, dialogFont, 18, true), true, Qt::white, 1, 3};
    layout.tableHeader = {richText(QString(), dialogFont, 11, false), true, Qt::white, 0, 3};
    layout.tableFooter = {richText(QStringLiteral("操作员: [当前操作员]    打印日期: [当前日期]"), dialogFont, 11, false),
                          true, Qt::white, 0, 3};
    layout.pageFooter = {richText(QString(), dialogFont, 11, false), false, Qt::white, 0, 3};
    const FontSetting font = fontSetting(dialogFont);
    // Spacings start at 1.5 for column titles, 0.8 for rows and 1.0 for subtotal and total, all in
    // the dialog font.
    layout.columnTitles = {font, QStringLiteral("1.5"), 0, true};
    layout.rows = {font, QStringLiteral("0.8"), 0, true};
    layout.subtotal = {font, QStringLiteral("1.0"), 0, true};
    layout.total = {font, QStringLiteral("1.0"), 0, true};
    // Every grid column is printed at its screen width; numeric columns are offered for sums,
    // unchecked.
    for (const ReportGridColumn &column : grid.columns) {
        layout.printed << columnEntry(column.caption, column.field);
        layout.widths.append({column.field, column.caption, column.width});
        if (column.numeric)
            layout.sumColumns.append({columnEntry(column.caption, column.field), false});
    }
    layout.pageNumberFont = font;
    return layout;
}

PrintLayout readLayout(const QString &file, const ReportGrid &grid)
{
    const LayoutReader in(file);
    PrintLayout layout;
    // Keys missing from the file fall back to the reader's defaults: bands print, colours are
    // white, alignment is left and the border index is 0.
    layout.gridName = in.ini().readString(QStringLiteral("AGrid"), QStringLiteral("Name"));
    for (const TextSectionName &name : kTextSections) {
        const QString prefix = L(name.prefix);
        TextSection &section = layout.*name.member;
        section.rtf = in.text(prefix + QStringLiteral("Rich"));
        section.print = in.checked(prefix + QStringLiteral("Dy"), true);
        section.background = in.color(prefix + QStringLiteral("Color"));
        section.alignment = in.alignment(prefix);
        section.frame = in.choice(prefix + QStringLiteral("Hx"));
    }
    for (const CellSectionName &name : kCellSections) {
        CellSection &section = layout.*name.member;
        section.font = in.font(L(name.font));
        // "0.0" when the key is missing.
        section.spacing = in.text(L(name.spacing), QStringLiteral("0.0"));
        // A spacing the editor would refuse (no number, negative, not finite) reads as none.
        if (!spacingProblem(section.spacing).isEmpty())
            section.spacing = QStringLiteral("0");
        section.frame = in.choice(L(name.frame));
        // Solid only when the file says so; the dashed section is not consulted.
        section.solid = in.checked(L(name.solid), false);
    }
    layout.oddRows = in.color(QStringLiteral("pnlOdd"));
    layout.evenRows = in.color(QStringLiteral("pnlEven"));
    layout.sequenceNumbers = in.checked(QStringLiteral("cbXh"), true);
    layout.blankFill = in.checked(QStringLiteral("cbHh"), true);
    // The number of tables side by side. A missing value (0) becomes 1, anything above 20 becomes
    // 20, and fractions are truncated.
    layout.tableColumns = std::clamp(int(in.number(QStringLiteral("edtLmsl"))), 1, 20);
    layout.tableGap = in.number(QStringLiteral("edtLf"));
    layout.subtotals = in.checked(QStringLiteral("cbXj"), true);
    layout.totals = in.checked(QStringLiteral("cbHj"), true);

    // Columns: only those the grid still has.
    auto known = [&](const QStringList &entries) {
        QStringList kept;
        for (const QString &entry : entries) {
            // Entries whose field the grid no longer has are dropped, so a removed column cannot
            // come back from an old file.
            if (grid.column(entryField(entry)))
                kept << entry;
        }
        return kept;
    };
    layout.printed = known(in.list(QStringLiteral("DstList")));
    layout.available = known(in.list(QStringLiteral("SrcList")));
    QList<bool> checks;
    const QStringList sums = in.list(QStringLiteral("TotalList"), &checks);
    // Sum entries keep their saved check; checks.value(i) gives false if the two lists differ in
    // length.
    for (int i = 0; i < sums.size(); ++i) {
        if (grid.column(entryField(sums.at(i))))
            layout.sumColumns.append({sums.at(i), checks.value(i)});
    }
    // The width count is bounded by the file's section total like the other counts, and widths for
    // unknown fields are dropped.
    const int widths = in.count(QStringLiteral("dbgColWidth"), QStringLiteral("Columns Count"));
    for (int i = 0; i < widths; ++i) {
        const QString section = QStringLiteral("dbgColWidth Columns %1").arg(i);
        ColumnWidth width;
        width.field = in.ini().readString(section, QStringLiteral("Column FieldName"));
        width.caption = in.ini().readString(section, QStringLiteral("Column Caption"));
        width.width = in.ini().readInteger(section, QStringLiteral("Column Width"), 0);
        if (grid.column(width.field))
            layout.widths.append(width);
    }

    // The paper index is clamped to 0–5; 5 means the custom width and length read below.
    layout.paper = std::clamp(in.choice(QStringLiteral("cbPageSize")), 0, 5);
    layout.paperWidth = in.number(QStringLiteral("edtPageWidth"));
    layout.paperLength = in.number(QStringLiteral("edtPageLength"));
    // Landscape is read from rbPortrait1 alone; rbPortrait is only written.
    layout.landscape = in.checked(QStringLiteral("rbPortrait1"), false);
    layout.top = in.number(QStringLiteral("edtPageTop"));
    layout.bottom = in.number(QStringLiteral("edtPageBottom"));
    layout.left = in.number(QStringLiteral("edtPageLeft"));
    layout.right = in.number(QStringLiteral("edtPageRight"));
    layout.autoMargins = in.checked(QStringLiteral("cbBj"), true);
    // Clamped to the six page-number formats, so a bad index cannot point past the list.
    layout.pageNumberFormat = std::clamp(in.choice(QStringLiteral("cbYmfs")), 0, int(pageNumberFormats().size()) - 1);
    layout.pageNumberFont = in.font(QStringLiteral("YmdyFont"));
    // The background comes from YmdyColor and overrides the Color key that font() read from
    // YmdyFont.
    layout.pageNumberFont.background = in.color(QStringLiteral("YmdyColor"));
    layout.pageNumberAlignment = in.alignment(QStringLiteral("Ymdy"));
    return layout;
}

void writeLayout(const PrintLayout &layout, const QString &file)
{
    LayoutWriter out;
    // Sections go out in the order readLayout() reads them. The whole file is rewritten, so any
    // key not written here is gone afterwards.
    out.section(QStringLiteral("AGrid"));
    out.value(QStringLiteral("Name"), layout.gridName);
    for (const TextSectionName &name : kTextSections) {
        const QString prefix = L(name.prefix);
        const TextSection &section = layout.*name.member;
        out.text(prefix + QStringLiteral("Rich"), section.rtf);
        out.checked(prefix + QStringLiteral("Dy"), section.print);
        out.color(prefix + QStringLiteral("Color"), section.background);
        out.alignment(prefix, section.alignment);
        out.choice(prefix + QStringLiteral("Hx"), frameNames(), section.frame);
    }
    for (const CellSectionName &name : kCellSections) {
        const CellSection &section = layout.*name.member;
        out.font(L(name.font), section.font);
        out.text(L(name.spacing), section.spacing);
        out.choice(L(name.frame), frameNames(), section.frame);
        out.checked(L(name.solid), section.solid);
        // Both radio sections are written, the dashed one as the opposite of solid.
        out.checked(L(name.dashed), !section.solid);
    }
    out.color(QStringLiteral("pnlOdd"), layout.oddRows);
    out.color(QStringLiteral("pnlEven"), layout.evenRows);
    out.checked(QStringLiteral("cbXh"), layout.sequenceNumbers);
    out.checked(QStringLiteral("cbHh"), layout.blankFill);
    // Numbers are written with up to 12 significant digits, so a count of 2 is stored as "2".
    out.numberField(QStringLiteral("edtLmsl"), layout.tableColumns);
    out.numberField(QStringLiteral("edtLf"), layout.tableGap);
    out.checked(QStringLiteral("cbXj"), layout.subtotals);
    out.checked(QStringLiteral("cbHj"), layout.totals);

    out.list(QStringLiteral("DstList"), layout.printed);
    out.list(QStringLiteral("SrcList"), layout.available);
    // The sum entries and their checks are split into parallel lists, so that each TotalList item
    // gets a Check key.
    QStringList sums;
    QList<bool> checks;
    for (const SumColumn &sum : layout.sumColumns) {
        sums << sum.entry;
        checks << sum.checked;
    }
    out.list(QStringLiteral("TotalList"), sums, &checks);
    // Widths use one "dbgColWidth Columns i" section per column, with an unpadded index, unlike
    // the list items.
    out.section(QStringLiteral("dbgColWidth"));
    out.integer(QStringLiteral("Columns Count"), int(layout.widths.size()));
    for (int i = 0; i < layout.widths.size(); ++i) {
        out.section(QStringLiteral("dbgColWidth Columns %1").arg(i));
        out.value(QStringLiteral("Column FieldName"), layout.widths[i].field);
        out.value(QStringLiteral("Column Caption"), layout.widths[i].caption);
        out.integer(QStringLiteral("Column Width"), layout.widths[i].width);
    }

    out.choice(QStringLiteral("cbPageSize"), paperNames(), layout.paper);
    out.numberField(QStringLiteral("edtPageWidth"), layout.paperWidth);
    out.numberField(QStringLiteral("edtPageLength"), layout.paperLength);
    // Both orientation buttons are written, each the opposite of the other.
    out.checked(QStringLiteral("rbPortrait"), !layout.landscape);
    out.checked(QStringLiteral("rbPortrait1"), layout.landscape);
    out.numberField(QStringLiteral("edtPageTop"), layout.top);
    out.numberField(QStringLiteral("edtPageBottom"), layout.bottom);
    out.numberField(QStringLiteral("edtPageLeft"), layout.left);
    out.numberField(QStringLiteral("edtPageRight"), layout.right);
    out.checked(QStringLiteral("cbBj"), layout.autoMargins);
    // ItemIndex stores the format's index and Text the format string itself; "不打印" is the last of
    // the six.
    out.choice(QStringLiteral("cbYmfs"), pageNumberFormats(), layout.pageNumberFormat);
    out.font(QStringLiteral("YmdyFont"), layout.pageNumberFont);
    out.color(QStringLiteral("YmdyColor"), layout.pageNumberFont.background);
    out.alignment(QStringLiteral("Ymdy"), layout.pageNumberAlignment);
    out.save(file);
}

QList<print::Placeholder> standardPlaceholders()
{
    // Date and time are read once per call, and bandedLayout() calls this each time it builds a
    // layout.
    const QDateTime now = Clock::now();
    return {
        {QStringLiteral("当前日期"), now.date().toString(QStringLiteral("yyyy-MM-dd")), 10},
        {QStringLiteral("当前时间"), now.time().toString(QStringLiteral("hh:mm")), 5},
        {QStringLiteral("当前操作员"), appContext().UserName, 12},
    };
}

print::BandedLayout bandedLayout(const PrintLayout &layout, const ReportGrid &grid)
{
    print::BandedLayout out;
    out.documentName = grid.caption;
    out.pageHeader = textBand(layout.pageHeader);
    out.title = textBand(layout.title);
    out.tableHeader = textBand(layout.tableHeader);
    out.tableFooter = textBand(layout.tableFooter);
    out.pageFooter = textBand(layout.pageFooter);
    out.columnTitles = cellBand(layout.columnTitles);
    out.rows = cellBand(layout.rows);
    out.subtotal = cellBand(layout.subtotal);
    out.total = cellBand(layout.total);
    out.oddRows = layout.oddRows;
    out.evenRows = layout.evenRows;
    out.sequenceNumbers = layout.sequenceNumbers;
    out.blankFill = layout.blankFill;
    out.subtotals = layout.subtotals;
    out.totals = layout.totals;
    out.tableColumns = layout.tableColumns;
    out.tableGapMm = layout.tableGap;
    QStringList sumFields;
    for (const SumColumn &sum : layout.sumColumns) {
        // Only checked sum entries make a column sum; they are matched by field name.
        if (sum.checked)
            sumFields << entryField(sum.entry);
    }
    for (const QString &entry : layout.printed) {
        // Printed entries resolve to grid columns by field, and entries with unknown fields are
        // skipped.
        const ReportGridColumn *column = grid.column(entryField(entry));
        if (!column)
            continue;
        print::ReportColumn printed;
        printed.modelColumn = column->modelColumn;
        printed.title = column->caption;
        printed.screenWidth = column->width;
        // A saved width for the same field (case-insensitive) replaces the grid's screen width;
        // when several match, the last one wins.
        for (const ColumnWidth &width : layout.widths) {
            if (width.field.compare(column->field, Qt::CaseInsensitive) == 0)
                printed.screenWidth = width.width;
        }
        printed.alignment = column->alignment;
        printed.displayFormat = column->displayFormat;
        printed.sum = sumFields.contains(column->field, Qt::CaseInsensitive);
        out.columns.append(printed);
    }
    // Standard papers come from paperSize(), while custom (5) uses the stored width and length. An
    // empty or invalid size falls back to A4, so custom 0×0 prints on 210×297.
    const QSizeF paper = layout.paper < 5 ? paperSize(layout.paper) : QSizeF(layout.paperWidth, layout.paperLength);
    out.paperMm = paper.isValid() && !paper.isEmpty() ? paper : paperSize(1);
    out.landscape = layout.landscape;
    out.marginsMm = QMarginsF(layout.left, layout.top, layout.right, layout.bottom);
    // Several table columns a page leave the side margins as set.
    out.autoMargins = layout.autoMargins && layout.tableColumns <= 1;
    out.pageNumberFormat = pageNumberFormats().value(layout.pageNumberFormat);
    out.pageNumberFont = layout.pageNumberFont.font();
    out.pageNumberColor = layout.pageNumberFont.color;
    out.pageNumberBackground = layout.pageNumberFont.background;
    // The same mapping as the bands: 0 left, 1 centre, 2 right, and any other value left.
    out.pageNumberAlignment = layout.pageNumberAlignment == 1   ? Qt::AlignHCenter
                              : layout.pageNumberAlignment == 2 ? Qt::AlignRight
                                                                : Qt::AlignLeft;
    out.placeholders = standardPlaceholders();
    out.screenFont = grid.font;
    return out;
}

} // namespace lm::client
