/*
 * Converts between a QTextDocument and the RTF subset described with readRtf. RtfReader scans the
 * text one character at a time, keeps a State for each brace group on a stack, and fills the
 * document through a single cursor; the font and colour tables it meets are collected into lists
 * that later \f and \cf numbers index. Bytes given as \'hh are buffered and decoded as GBK
 * together. writeRtf walks blocks and fragments, writes one group per fragment, and builds the
 * tables as it goes; rtfPlainText reads into a throwaway document.
 */
#include "platform/print/RichText.h"

#include "platform/core/Gbk.h"

#include <QColor>
#include <QList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace lm::print {
namespace {

// The highest font number kept from a font table.
constexpr int kMaxFontNumber = 1000;

// The character state of an RTF group.
struct State
{
    // -1 means no \f was seen, so the text keeps the document's default family.
    int font = -1;
    // The font size as \fs gives it, in half points; 0 leaves the size unset.
    int halfPoints = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    // An index into the colour table; 0 is the default colour and sets no foreground.
    int color = 0;
    int skipAfterUnicode = 1;
    // Where the group's text goes: the document, the font-name buffer, the colour table, or
    // nowhere.
    enum Destination { Text, FontTable, ColorTable, Skipped } destination = Text;
};

class RtfReader
{
public:
    // Keeps a reference to `rtf`, so the reader must not outlive it. The cursor is rebuilt after
    // clear() so it starts at the emptied document.
    RtfReader(const QString &rtf, QTextDocument &document) : m_in(rtf), m_cursor(&document)
    {
        document.clear();
        m_cursor = QTextCursor(&document);
    }

    void read()
    {
        State state;
        while (m_pos < m_in.size()) {
            const QChar c = m_in.at(m_pos);
            if (c == QLatin1Char('{')) {
                // Pending bytes are flushed first so they decode under the state they were written
                // in. The state is then pushed unchanged, so the new group inherits it and the
                // matching '}' restores it.
                flushBytes(state);
                m_stack.append(state);
                ++m_pos;
                // A group that opens with \* is an optional destination. Marking it Skipped drops
                // all its text, and the mark ends when the group's state is popped.
                if (m_in.mid(m_pos, 2) == QLatin1String("\\*"))
                    state.destination = State::Skipped;
            } else if (c == QLatin1Char('}')) {
                flushBytes(state);
                // A font entry with no closing ';' is completed here, while the state still says
                // FontTable.
                endFontName(state);
                // An unmatched '}' leaves the state as it is instead of popping an empty stack.
                if (!m_stack.isEmpty())
                    state = m_stack.takeLast();
                ++m_pos;
            } else if (c == QLatin1Char('\\')) {
                controlWord(state);
            } else {
                ++m_pos;
                // Bare line breaks only lay out the RTF source; they are not text.
                if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
                    flushBytes(state);
                    text(state, QString(c));
                }
            }
        }
        // Bytes still pending at the end of the input are decoded too.
        flushBytes(state);
    }

private:
    void controlWord(State &state)
    {
        ++m_pos;
        if (m_pos >= m_in.size())
            return;
        const QChar c = m_in.at(m_pos);
        // A control symbol: a single non-letter after the backslash.
        if (!c.isLetter()) {
            ++m_pos;
            if (c == QLatin1Char('\'')) {
                bool ok = false;
                const int byte = m_in.mid(m_pos, 2).toInt(&ok, 16);
                m_pos += 2;
                if (m_skip > 0)
                    --m_skip;
                else if (ok)
                    m_bytes.append(char(byte));
                return;
            }
            flushBytes(state);
            if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
                text(state, QString(c));
            else if (c == QLatin1Char('~'))
                text(state, QStringLiteral(" "));
            return;
        }
        flushBytes(state);
        const qsizetype start = m_pos;
        while (m_pos < m_in.size() && m_in.at(m_pos).isLetter())
            ++m_pos;
        const QString word = m_in.mid(start, m_pos - start);
        const qsizetype numberStart = m_pos;
        if (m_pos < m_in.size() && (m_in.at(m_pos) == QLatin1Char('-') || m_in.at(m_pos).isDigit()))
            ++m_pos;
        while (m_pos < m_in.size() && m_in.at(m_pos).isDigit())
            ++m_pos;
        const QString digits = m_in.mid(numberStart, m_pos - numberStart);
        const bool hasNumber = !digits.isEmpty();
        const int number = digits.toInt();
        // One space after a control word is its delimiter, not text; a second space is kept. For
        // example, "\f1  there" prints " there".
        if (m_pos < m_in.size() && m_in.at(m_pos) == QLatin1Char(' '))
            ++m_pos;
        apply(state, word, hasNumber, number);
    }

    void apply(State &state, const QString &word, bool hasNumber, int number)
    {
        // Only an explicit 0 switches a property off, so \b alone and \b1 both turn bold on.
        const bool off = hasNumber && number == 0;
        if (word == QLatin1String("fonttbl"))
            state.destination = State::FontTable;
        else if (word == QLatin1String("colortbl")) {
            state.destination = State::ColorTable;
            m_colors.append(QColor()); // the first, empty entry: the default colour
            m_colorOpen = false;
        } else if (word == QLatin1String("stylesheet") || word == QLatin1String("info") ||
                   word == QLatin1String("pict") || word == QLatin1String("header") ||
                   word == QLatin1String("footer") || word == QLatin1String("object"))
            state.destination = State::Skipped;
        else if (word == QLatin1String("f")) {
            // Inside the font table, \f starts a new entry under that number; elsewhere it selects
            // the font.
            state.font = number;
            if (state.destination == State::FontTable)
                m_fontNumber = number;
        } else if (state.destination == State::ColorTable) {
            colorComponent(word, number);
        } else if (word == QLatin1String("fs"))
            state.halfPoints = number;
        else if (word == QLatin1String("b"))
            state.bold = !off;
        else if (word == QLatin1String("i"))
            state.italic = !off;
        else if (word == QLatin1String("ul"))
            state.underline = !off;
        else if (word == QLatin1String("ulnone"))
            state.underline = false;
        else if (word == QLatin1String("cf"))
            state.color = number;
        else if (word == QLatin1String("plain")) {
            state.bold = state.italic = state.underline = false;
            state.color = 0;
            state.halfPoints = 0;
        } else if (word == QLatin1String("uc"))
            state.skipAfterUnicode = number;
        else if (word == QLatin1String("u")) {
            text(state, QString(QChar(char16_t(number < 0 ? number + 65536 : number))));
            m_skip = state.skipAfterUnicode;
            // Returns before the reset at the end of this method, so the substitutes that follow
            // are still skipped.
            return;
        } else if (word == QLatin1String("par")) {
            // A \par outside the text, for example inside the font table, inserts nothing.
            if (state.destination == State::Text)
                m_cursor.insertBlock();
        } else if (word == QLatin1String("line"))
            text(state, QString(QChar::LineSeparator));
        else if (word == QLatin1String("tab"))
            text(state, QStringLiteral("\t"));
        else if (word == QLatin1String("pard"))
            align(state, {});
        else if (word == QLatin1String("ql"))
            align(state, Qt::AlignLeft);
        else if (word == QLatin1String("qc"))
            align(state, Qt::AlignHCenter);
        else if (word == QLatin1String("qr"))
            align(state, Qt::AlignRight);
        m_skip = 0;
    }

    void colorComponent(const QString &word, int number)
    {
        // The first component after a ';' opens a new entry that starts black, so a missing \green
        // or \blue stays 0. For example, "\red200\green0\blue0;" becomes entry 1, after the
        // default entry 0.
        if (!m_colorOpen) {
            m_colors.append(QColor(0, 0, 0));
            m_colorOpen = true;
        }
        if (word == QLatin1String("red"))
            m_colors.last().setRed(number);
        else if (word == QLatin1String("green"))
            m_colors.last().setGreen(number);
        else if (word == QLatin1String("blue"))
            m_colors.last().setBlue(number);
    }

    void align(const State &state, Qt::Alignment alignment)
    {
        if (state.destination != State::Text)
            return;
        // This changes the block the cursor is in, which after \par is the new one, so "\par
        // \pard\qc" aligns the new paragraph.
        QTextBlockFormat format = m_cursor.blockFormat();
        if (alignment)
            format.setAlignment(alignment);
        else
            format.clearProperty(QTextFormat::BlockAlignment);
        m_cursor.setBlockFormat(format);
    }

    void text(const State &state, const QString &text)
    {
        if (m_skip > 0) {
            --m_skip;
            return;
        }
        switch (state.destination) {
        case State::Skipped:
            return;
        case State::FontTable:
            m_fontName += text;
            if (text == QLatin1String(";"))
                endFontName(state);
            return;
        case State::ColorTable:
            if (text == QLatin1String(";"))
                m_colorOpen = false;
            return;
        case State::Text:
            break;
        }
        // A fresh format is built on every call, with weight, italic and underline always set, so
        // a run never keeps a property from the run before it. Sizes are halved: \fs36 gives 18
        // pt.
        QTextCharFormat format;
        // A font number missing from the table, or one with an empty name, leaves the family
        // unset.
        if (state.font >= 0 && state.font < m_fonts.size() && !m_fonts.at(state.font).isEmpty())
            format.setFontFamilies({m_fonts.at(state.font)});
        if (state.halfPoints > 0)
            format.setFontPointSize(state.halfPoints / 2.0);
        format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
        format.setFontItalic(state.italic);
        format.setFontUnderline(state.underline);
        // Colour 0 and any number past the end of the table leave the foreground unset.
        if (state.color > 0 && state.color < m_colors.size())
            format.setForeground(m_colors.at(state.color));
        m_cursor.insertText(text, format);
    }

    // A font entry ends with ";" (or its group's end): its name is kept under its number.
    // Numbers past kMaxFontNumber are no font table a text holds: their entries are ignored.
    void endFontName(const State &state)
    {
        // m_fontNumber is -1 between entries, so a second ';' or '}' ends nothing.
        if (state.destination != State::FontTable || m_fontNumber < 0)
            return;
        QString name = m_fontName.trimmed();
        if (name.endsWith(QLatin1Char(';')))
            name.chop(1);
        // The bound keeps a number such as 2000000000 from growing the list to that size. Such an
        // entry is dropped, and text that uses it gets the default family.
        if (!name.isEmpty() && m_fontNumber <= kMaxFontNumber) {
            if (m_fonts.size() <= m_fontNumber)
                m_fonts.resize(m_fontNumber + 1);
            m_fonts[m_fontNumber] = name;
        }
        m_fontName.clear();
        m_fontNumber = -1;
    }

    void flushBytes(const State &state)
    {
        if (m_bytes.isEmpty())
            return;
        // All buffered bytes are decoded at once, so a multi-byte character spread over several
        // \'hh escapes comes out as one character.
        const QString decoded = fromGbk(m_bytes);
        m_bytes.clear();
        text(state, decoded);
    }

    const QString &m_in;
    qsizetype m_pos = 0;
    QTextCursor m_cursor;
    QList<State> m_stack;
    QStringList m_fonts;
    QList<QColor> m_colors;
    bool m_colorOpen = false;
    QString m_fontName;
    int m_fontNumber = -1;
    QByteArray m_bytes;
    int m_skip = 0;
};

QString escaped(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // Backslash and braces are escaped so the reader takes them as text rather than as syntax.
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\') + c;
        else if (c == QChar::LineSeparator)
            out += QStringLiteral("\\line ");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\tab ");
        else if (c.unicode() < 128 && c.isPrint())
            out += c;
        else
            out += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
    }
    return out;
}

} // namespace

void readRtf(const QString &rtf, QTextDocument &document)
{
    // Anything that does not open with {\rtf after leading white space is taken as plain text.
    if (!rtf.trimmed().startsWith(QLatin1String("{\\rtf"))) {
        document.setPlainText(rtf);
        return;
    }
    RtfReader(rtf, document).read();
}

QString writeRtf(const QTextDocument &document)
{
    QStringList fonts;
    QList<QColor> colors;
    QString body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // \par separates blocks rather than ending each one, so reading the output gives back the
        // same number of blocks.
        if (block != document.begin())
            body += QStringLiteral("\\par ");
        // \pard resets the alignment at the start of every paragraph, so a block without its own
        // alignment does not inherit the previous block's.
        body += QStringLiteral("\\pard");
        const QTextBlockFormat blockFormat = block.blockFormat();
        if (blockFormat.hasProperty(QTextFormat::BlockAlignment)) {
            const Qt::Alignment alignment = blockFormat.alignment() & Qt::AlignHorizontal_Mask;
            // Centre is tested first. Any horizontal alignment that is neither centred nor right,
            // justified included, is written as \ql.
            body += alignment & Qt::AlignHCenter ? QStringLiteral("\\qc")
                    : alignment & Qt::AlignRight ? QStringLiteral("\\qr")
                                                 : QStringLiteral("\\ql");
        }
        body += QLatin1Char(' ');
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // Each fragment gets its own group, so its formatting ends with the group and never
            // has to be switched off.
            QString group = QStringLiteral("{");
            const QStringList families = format.fontFamilies().toStringList();
            if (!families.isEmpty()) {
                if (!fonts.contains(families.first()))
                    fonts << families.first();
                // A font's number is its position in the order the families are first met.
                group += QStringLiteral("\\f%1").arg(fonts.indexOf(families.first()));
            }
            if (format.fontPointSize() > 0)
                group += QStringLiteral("\\fs%1").arg(qRound(format.fontPointSize() * 2));
            if (format.fontWeight() >= QFont::Bold)
                group += QStringLiteral("\\b");
            if (format.fontItalic())
                group += QStringLiteral("\\i");
            if (format.fontUnderline())
                group += QStringLiteral("\\ul");
            if (format.hasProperty(QTextFormat::ForegroundBrush)) {
                const QColor color = format.foreground().color();
                if (!colors.contains(color))
                    colors << color;
                // Colour numbers start at 1 because entry 0 of the table is the default colour.
                group += QStringLiteral("\\cf%1").arg(colors.indexOf(color) + 1);
            }
            body += group + QLatin1Char(' ') + escaped(fragment.text()) + QLatin1Char('}');
        }
    }
    // The header is built after the body because the font and colour tables are only known once
    // every fragment has been visited.
    QString rtf = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl");
    for (int i = 0; i < fonts.size(); ++i)
        rtf += QStringLiteral("{\\f%1 %2;}").arg(i).arg(escaped(fonts.at(i)));
    // The leading ';' writes the empty entry 0, which the reader maps to the default colour.
    rtf += QStringLiteral("}{\\colortbl;");
    for (const QColor &color : std::as_const(colors))
        rtf += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(color.red()).arg(color.green()).arg(color.blue());
    rtf += QStringLiteral("}") + body + QStringLiteral("}");
    return rtf;
}

QString rtfPlainText(const QString &rtf)
{
    QTextDocument document;
    readRtf(rtf, document);
    // Paragraphs come back joined by "\n", and a trailing \par gives a trailing newline.
    return document.toPlainText();
}

} // namespace lm::print
