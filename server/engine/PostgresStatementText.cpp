/*
 * Turns one statement written with SQLite-style parameters into text PostgreSQL runs, and splits a
 * script into statements. Both use Lexer, which reads strings, quoted names, dollar quotes, nested
 * comments and placeholders the way PostgreSQL's scanner does. postgresStatementText copies the
 * source between tokens unchanged, renumbers ?, ?NNN and :name as $n, and rewrites IS ? and IS NOT
 * ? so that NULLs compare. While copying it keeps a window of the last eight written tokens, with
 * their offsets in the output, for the look-backs that find the target table, the IS operand and,
 * through noteWrittenColumns, the assigned columns.
 */
#include "server/engine/PostgresStatementText.h"

#include <QList>

namespace lm {

namespace {

// Placeholder covers ?, ?NNN and :name; a positional $n already in the text is read as Other, so
// it is copied unchanged and never renumbered.
enum class TokenKind { Word, QuotedName, String, Number, Placeholder, Semicolon, Other };

struct Token
{
    TokenKind kind = TokenKind::Other;
    qsizetype start = 0;
    qsizetype end = 0;
};

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// PostgreSQL takes every byte of a non-ASCII character as a letter of a name.
bool isNameStart(QChar c)
{
    return isAsciiLetter(c) || c == QLatin1Char('_') || c.unicode() >= 0x80;
}

bool isNamePart(QChar c)
{
    return isNameStart(c) || isDigit(c);
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f') || c == QLatin1Char('\v');
}

// Reads tokens as PostgreSQL's scanner does, skipping blanks and comments.
class Lexer
{
public:
    // Holds a reference to sql, so the string must outlive the Lexer.
    explicit Lexer(const QString &sql) : m_sql(sql), m_size(sql.size()) {}

    bool next(Token &token)
    {
        skipBlanksAndComments();
        if (m_i >= m_size)
            return false;
        token.start = m_i;
        token.kind = read();
        token.end = m_i;
        return true;
    }

private:
    // Past the end this gives a null QChar, which matches none of the tests, so lookaheads need no
    // bounds checks.
    QChar at(qsizetype i) const { return i < m_size ? m_sql[i] : QChar(); }

    void skipBlanksAndComments()
    {
        while (m_i < m_size) {
            const QChar c = m_sql[m_i];
            if (isBlank(c)) {
                ++m_i;
            } else if (c == QLatin1Char('-') && at(m_i + 1) == QLatin1Char('-')) {
                while (m_i < m_size && m_sql[m_i] != QLatin1Char('\n') && m_sql[m_i] != QLatin1Char('\r'))
                    ++m_i;
            } else if (c == QLatin1Char('/') && at(m_i + 1) == QLatin1Char('*')) {
                // Block comments nest.
                int depth = 0;
                while (m_i < m_size) {
                    if (m_sql[m_i] == QLatin1Char('/') && at(m_i + 1) == QLatin1Char('*')) {
                        ++depth;
                        m_i += 2;
                    } else if (m_sql[m_i] == QLatin1Char('*') && at(m_i + 1) == QLatin1Char('/')) {
                        m_i += 2;
                        if (--depth == 0)
                            break;
                    } else {
                        ++m_i;
                    }
                }
            } else {
                return;
            }
        }
    }

    // From just after an opening quote to just after its closing one (or the end of the text).
    void skipQuoted(QChar quote, bool backslashEscapes)
    {
        while (m_i < m_size) {
            const QChar c = m_sql[m_i];
            if (backslashEscapes && c == QLatin1Char('\\')) {
                m_i += 2;
            } else if (c == quote) {
                ++m_i;
                // A doubled quote is one quote inside the string, so 'it''s' continues past the
                // pair.
                if (at(m_i) != quote)
                    return;
                ++m_i;
            } else {
                ++m_i;
            }
        }
        // An unterminated string or name runs to the end; this also clamps m_i when a trailing
        // backslash stepped past the end.
        m_i = m_size;
    }

    // At a '$': a dollar-quoted string ($$...$$, $tag$...$tag$) when one starts here.
    bool skipDollarQuoted()
    {
        qsizetype j = m_i + 1;
        if (j < m_size && isNameStart(m_sql[j])) {
            while (j < m_size && isNamePart(m_sql[j]))
                ++j;
        }
        // Without a closing '$' after the optional tag, as in '$x+', this is no dollar quote and
        // m_i stays at the '$'.
        if (at(j) != QLatin1Char('$'))
            return false;
        const QString delimiter = m_sql.mid(m_i, j + 1 - m_i);
        // The body closes at the next occurrence of the same delimiter, e.g. '$body$'; with none,
        // it runs to the end of the text.
        const qsizetype close = m_sql.indexOf(delimiter, j + 1);
        m_i = close < 0 ? m_size : close + delimiter.size();
        return true;
    }

    TokenKind read()
    {
        const QChar c = m_sql[m_i];
        if (c == QLatin1Char('\'')) {
            ++m_i;
            skipQuoted(QLatin1Char('\''), false);
            return TokenKind::String;
        }
        if (c == QLatin1Char('"')) {
            ++m_i;
            skipQuoted(QLatin1Char('"'), false);
            return TokenKind::QuotedName;
        }
        if (isNameStart(c)) {
            const qsizetype start = m_i;
            while (m_i < m_size && (isNamePart(m_sql[m_i]) || m_sql[m_i] == QLatin1Char('$')))
                ++m_i;
            // Only a one-letter word directly before a quote is a string prefix; a longer word
            // stays a word, and the quote starts its own string.
            if (at(m_i) == QLatin1Char('\'') && m_i - start == 1) {
                // E'...' takes backslash escapes; B'', X'' and N'' are plain strings.
                const QChar prefix = m_sql[start].toLower();
                if (prefix == QLatin1Char('e') || prefix == QLatin1Char('b') || prefix == QLatin1Char('x')
                    || prefix == QLatin1Char('n')) {
                    ++m_i;
                    skipQuoted(QLatin1Char('\''), prefix == QLatin1Char('e'));
                    return TokenKind::String;
                }
            }
            if (m_i - start == 1 && m_sql[start].toLower() == QLatin1Char('u') && at(m_i) == QLatin1Char('&')
                && (at(m_i + 1) == QLatin1Char('\'') || at(m_i + 1) == QLatin1Char('"'))) {
                const QChar quote = m_sql[m_i + 1];
                m_i += 2;
                skipQuoted(quote, false);
                return quote == QLatin1Char('"') ? TokenKind::QuotedName : TokenKind::String;
            }
            return TokenKind::Word;
        }
        // A number may start with a dot and takes any run of digits and dots; an 'e' joins it only
        // when digits follow, with an optional sign, so in '1e' the e is read as a word.
        if (isDigit(c) || (c == QLatin1Char('.') && isDigit(at(m_i + 1)))) {
            while (m_i < m_size && (isDigit(m_sql[m_i]) || m_sql[m_i] == QLatin1Char('.')))
                ++m_i;
            if ((at(m_i) == QLatin1Char('e') || at(m_i) == QLatin1Char('E'))
                && (isDigit(at(m_i + 1))
                    || ((at(m_i + 1) == QLatin1Char('+') || at(m_i + 1) == QLatin1Char('-')) && isDigit(at(m_i + 2))))) {
                m_i += 2;
                while (m_i < m_size && isDigit(m_sql[m_i]))
                    ++m_i;
            }
            return TokenKind::Number;
        }
        if (c == QLatin1Char('$')) {
            if (isDigit(at(m_i + 1))) {
                ++m_i;
                while (m_i < m_size && isDigit(m_sql[m_i]))
                    ++m_i;
                return TokenKind::Other;
            }
            if (skipDollarQuoted())
                return TokenKind::String;
            ++m_i;
            return TokenKind::Other;
        }
        if (c == QLatin1Char('?')) {
            ++m_i;
            while (m_i < m_size && isDigit(m_sql[m_i]))
                ++m_i;
            return TokenKind::Placeholder;
        }
        if (c == QLatin1Char(':')) {
            // '::' is a cast, read as one Other token so its second colon does not start a :name.
            if (at(m_i + 1) == QLatin1Char(':')) {
                m_i += 2;
                return TokenKind::Other;
            }
            // The named parameter token keeps its colon, e.g. ':id'.
            if (isNameStart(at(m_i + 1))) {
                ++m_i;
                while (m_i < m_size && isNamePart(m_sql[m_i]))
                    ++m_i;
                return TokenKind::Placeholder;
            }
        }
        ++m_i;
        return c == QLatin1Char(';') ? TokenKind::Semicolon : TokenKind::Other;
    }

    const QString &m_sql;
    const qsizetype m_size;
    qsizetype m_i = 0;
};

// A token already written to the rewritten text.
struct Written
{
    TokenKind kind;
    qsizetype start;   // in the rewritten text
    qsizetype end;
    QString lower;     // words and single characters, folded
};

bool isOneOf(const QString &word, std::initializer_list<const char *> words)
{
    for (const char *w : words)
        if (word == QLatin1String(w))
            return true;
    return false;
}

// Where the column before "IS ?" starts among the written tokens, when it is a plain column
// (a name, perhaps qualified) standing alone as a condition; -1 otherwise.
qsizetype plainColumnStart(const QList<Written> &written, qsizetype isIndex)
{
    // k starts at the token just before IS and moves back over each '.name' pair of a qualified
    // name.
    qsizetype k = isIndex - 1;
    const auto isName = [&](qsizetype i) {
        return i >= 0
            && ((written[i].kind == TokenKind::Word && !isOneOf(written[i].lower, {"null", "true", "false", "not"}))
                || written[i].kind == TokenKind::QuotedName);
    };
    if (!isName(k))
        return -1;
    // Example: a window ending [where, t, ., x, is] steps k from x to t, and 'where' before t
    // makes t.x a plain column.
    while (k >= 2 && written[k - 1].lower == QLatin1String(".") && isName(k - 2))
        k -= 2;
    if (k == 0)
        return k;
    const QString &before = written[k - 1].lower;
    // Anything else before it, such as '+' in 'a + x IS ?', means x is part of an expression and
    // the caller uses IS NOT DISTINCT FROM.
    return isOneOf(before, {"where", "and", "or", "not", "on", "when", "having", "(", ","}) ? k : -1;
}

// A name as PostgreSQL reads it: a quoted one without its quotes. A name with Unicode escapes
// (U&"...") stays as written: what it stands for is not read here.
QString unquoted(QStringView spelled)
{
    const qsizetype quote = spelled.indexOf(QLatin1Char('"'));
    if (quote != 0)
        return spelled.toString();
    QString name = spelled.sliced(quote + 1).toString();
    if (name.endsWith(QLatin1Char('"')))
        name.chop(1);
    // Example: "a""b" reads as a"b.
    return name.replace(QLatin1String("\"\""), QLatin1String("\""));
}

// Follows the clauses that write columns, given the next token (lower: a word or a single
// character, folded) and what was written before it; result.names already holds the token
// when it is a name.
void noteWrittenColumns(PostgresStatementText &result, const QList<Written> &written, TokenKind kind,
                        const QString &lower, int &depth, int &setDepth, int &columnListDepth)
{
    const auto writtenAt = [&](qsizetype fromEnd) {
        return fromEnd < written.size() ? written[written.size() - 1 - fromEnd].lower : QString();
    };
    const auto isNameAt = [&](qsizetype fromEnd) {
        return fromEnd < written.size()
            && (written[written.size() - 1 - fromEnd].kind == TokenKind::Word
                || written[written.size() - 1 - fromEnd].kind == TokenKind::QuotedName);
    };
    const bool isName = kind == TokenKind::Word || kind == TokenKind::QuotedName;
    // Example: INSERT INTO t (a, b) at depth 0 sets columnListDepth to 1, so a and b, read at
    // depth 1, are assigned columns.
    if (lower == QLatin1String("(")) {
        // INSERT INTO t (a, b) or INSERT INTO s.t (a, b): the names of the list are written.
        if (isNameAt(0)
            && (writtenAt(1) == QLatin1String("into")
                || (writtenAt(1) == QLatin1String(".") && writtenAt(3) == QLatin1String("into"))))
            columnListDepth = depth + 1;
        ++depth;
    } else if (lower == QLatin1String(")")) {
        // Leaving the parenthesis that held a SET clause or column list ends it, so names in a
        // later VALUES list or outer query are not taken.
        --depth;
        if (depth < setDepth)
            setDepth = -1;
        if (depth < columnListDepth)
            columnListDepth = -1;
    } else if (isOneOf(lower, {"insert", "update", "delete"})) {
        // A statement's own first word, or one of a WITH: "AS (UPDATE", ") DELETE". FOR UPDATE
        // locks rows a SELECT reads.
        result.writes = result.writes || written.isEmpty() || writtenAt(0) == QLatin1String("(")
            || writtenAt(0) == QLatin1String(")");
    } else if (lower == QLatin1String("set")) {
        setDepth = depth;
    } else if (depth == setDepth && isOneOf(lower, {"from", "where", "returning"})) {
        // Example: UPDATE t SET a = 1, b = 2 WHERE c = 3 takes a and b; WHERE ends the clause
        // before c.
        setDepth = -1;
    } else if (lower == QLatin1String("=") && depth == setDepth && isNameAt(0)
               && (writtenAt(1) == QLatin1String("set") || writtenAt(1) == QLatin1String(","))) {
        // '=' is not a name, so the last name noted is the column just before it.
        result.assignedColumns.append(result.names.last());
    } else if (isName && depth == columnListDepth) {
        result.assignedColumns.append(result.names.last());
    }
}

} // namespace

// Only the first statement is rewritten; text from copied to each token's start goes over
// unchanged, so blanks and comments stay in place.
PostgresStatementText postgresStatementText(const QString &sql)
{
    PostgresStatementText result;
    QString &out = result.text;
    out.reserve(sql.size() + 32);
    QList<Written> written;
    // Each :name keeps the number of its first use, so every repeat binds the same $n.
    QHash<QString, int> named;
    int largest = 0;
    qsizetype copied = 0;
    bool ended = false;
    // Parentheses open; the depth of the SET clause being read and of the INSERT column list
    // being read (-1: none).
    int depth = 0;
    int setDepth = -1;
    int columnListDepth = -1;

    Lexer lexer(sql);
    Token token;
    while (lexer.next(token)) {
        if (token.kind == TokenKind::Semicolon) {
            // A semicolon before any token, as in ';SELECT 1', is dropped; the first one after a
            // token ends the statement and is never copied.
            if (!result.empty && !ended) {
                out += QStringView(sql).sliced(copied, token.start - copied);
                ended = true;
            }
            copied = token.end;
            continue;
        }
        // Only a real token after the ending semicolon counts: comments and further semicolons, as
        // in 'SELECT 1; ;', leave severalStatements false.
        if (ended) {
            result.severalStatements = true;
            break;
        }
        out += QStringView(sql).sliced(copied, token.start - copied);
        copied = token.end;
        const QStringView spelled = QStringView(sql).sliced(token.start, token.end - token.start);

        result.empty = false;
        // A leading '(' is passed over, so '(SELECT ...)' records SELECT as the opening token and
        // first word.
        const bool opening = result.opening.isEmpty() && spelled != QLatin1String("(");
        if (opening) {
            result.opening = spelled.toString();
            if (token.kind == TokenKind::Word)
                result.firstWord = result.opening.toUpper();
        }

        // "?NNN" numbers as SQLite allows them (1 to 32766); another number stays as written,
        // for the server to refuse.
        const bool numbered = token.kind == TokenKind::Placeholder && spelled.startsWith(QLatin1Char('?')) && spelled.size() > 1;
        if (numbered && !(spelled.sliced(1).toInt() >= 1 && spelled.sliced(1).toInt() <= 32766))
            token.kind = TokenKind::Other;
        if (token.kind == TokenKind::Placeholder) {
            int number = 0;
            if (spelled.startsWith(QLatin1Char('?'))) {
                // Example: 'a = ?3 AND b = ? AND c = :x AND d = :x' gives $3, $4, $5 and $5, and
                // parameterNames becomes four empty entries followed by ':x'.
                number = numbered ? spelled.sliced(1).toInt() : largest + 1;
            } else {
                const QString name = spelled.toString();
                number = named.value(name);
                if (number == 0) {
                    number = largest + 1;
                    named.insert(name, number);
                }
            }
            largest = qMax(largest, number);
            // The padding keeps parameterNames as long as the largest $n, so slot n-1 holds the
            // name bound to $n, or is empty.
            while (result.parameterNames.size() < largest)
                result.parameterNames.append(QString());
            if (!spelled.startsWith(QLatin1Char('?')))
                result.parameterNames[number - 1] = spelled.toString();

            const QString parameter = QStringLiteral("$%1").arg(number);
            const qsizetype last = written.size() - 1;
            // 'x IS NOT ?' is cut back to its IS and becomes 'x IS DISTINCT FROM $n'.
            if (last >= 1 && written[last].lower == QLatin1String("not") && written[last - 1].lower == QLatin1String("is")) {
                out.truncate(written[last - 1].start);
                out += QStringLiteral("IS DISTINCT FROM ") + parameter;
            } else if (last >= 0 && written[last].lower == QLatin1String("is")) {
                // "x = $n OR ..." lets an index on x find the row; IS NOT DISTINCT FROM cannot.
                // The form is TRUE or FALSE for every NULL combination (never NULL), so that
                // NOT (x IS ?) finds the rows that do not match, NULLs among them.
                const qsizetype column = plainColumnStart(written, last);
                if (column >= 0) {
                    // The operand is copied from the rewritten text: 'WHERE t.x IS ?2' becomes
                    // 'WHERE ((t.x = $2 AND t.x IS NOT NULL AND $2 IS NOT NULL) OR (t.x IS NULL
                    // AND $2 IS NULL))'.
                    const QString operand = out.mid(written[column].start, written[last - 1].end - written[column].start);
                    out.truncate(written[column].start);
                    out += QStringLiteral("((%1 = %2 AND %1 IS NOT NULL AND %2 IS NOT NULL) OR (%1 IS NULL AND %2 IS NULL))")
                               .arg(operand, parameter);
                } else {
                    out.truncate(written[last].start);
                    out += QStringLiteral("IS NOT DISTINCT FROM ") + parameter;
                }
            } else {
                out += parameter;
            }
            // The truncations above may leave older offsets past the end of out, so the window
            // restarts with one ')' entry on the parameter's last character, which the look-backs
            // read as the end of an operand.
            written.clear();
            written.append({TokenKind::Other, out.size() - 1, out.size(), QStringLiteral(")")});
            continue;
        }

        // The written table: the name after UPDATE, INSERT INTO or DELETE FROM, the last part
        // when it is qualified.
        const bool isName = token.kind == TokenKind::Word || token.kind == TokenKind::QuotedName;
        // UPDATE names its table right after the first word, while INSERT INTO and DELETE FROM
        // name it two words in.
        const qsizetype targetAt = result.firstWord == QLatin1String("UPDATE") ? 1 : 2;
        if (isName && written.size() == targetAt
            && (result.firstWord == QLatin1String("UPDATE")
                || (result.firstWord == QLatin1String("INSERT") && written.last().lower == QLatin1String("into"))
                || (result.firstWord == QLatin1String("DELETE") && written.last().lower == QLatin1String("from")))) {
            result.target = unquoted(spelled);
        } else if (isName && !result.target.isEmpty() && written.size() == targetAt + 2
                   && written.last().lower == QLatin1String(".")) {
            // For a qualified name the last part wins: UPDATE s.t first sets target to s, then to
            // t.
            result.target = unquoted(spelled);
        }

        // lower stays empty for quoted names, strings and numbers, so keyword tests never match
        // them.
        QString lower;
        if (token.kind == TokenKind::Word) {
            lower = spelled.toString().toLower();
            // The first spelling of each word is kept: 'Name' then 'NAME' records 'Name' under
            // 'name'.
            if (!result.spellings.contains(lower))
                result.spellings.insert(lower, spelled.toString());
            result.names.append(spelled.toString());
        } else if (token.kind == TokenKind::QuotedName) {
            result.names.append(unquoted(spelled));
        } else if (token.kind == TokenKind::Other) {
            lower = spelled.toString();
        }
        // Called before the token joins the window, as noteWrittenColumns reads written as what
        // came before it.
        noteWrittenColumns(result, written, token.kind, lower, depth, setDepth, columnListDepth);
        const qsizetype start = out.size();
        out += spelled;
        written.append({token.kind, start, out.size(), lower});
        if (written.size() > 8)
            written.removeFirst();
    }
    // Without an ending semicolon, the text after the last token, trailing comments included, is
    // kept.
    if (!ended)
        out += QStringView(sql).sliced(copied);
    return result;
}

// Splits only at semicolons outside strings, quoted names, dollar quotes and comments, so a
// $$...$$ body stays whole. Pieces with no token are dropped: 'a; ; b' gives 'a' and 'b'.
QStringList postgresScriptStatements(const QString &script)
{
    QStringList statements;
    qsizetype start = 0;
    bool any = false;
    Lexer lexer(script);
    Token token;
    while (lexer.next(token)) {
        if (token.kind == TokenKind::Semicolon) {
            if (any)
                statements.append(script.mid(start, token.start - start).trimmed());
            // The next piece starts just after this semicolon, so a comment before a statement
            // stays with it.
            start = token.end;
            any = false;
        } else {
            any = true;
        }
    }
    if (any)
        statements.append(script.mid(start).trimmed());
    return statements;
}

} // namespace lm
