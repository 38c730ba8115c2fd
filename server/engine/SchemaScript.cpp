/*
 * Translates a schema script into a SchemaScript: tokenize splits the text into words, numbers,
 * quoted strings and symbols, each with its line and offsets, and Parser walks those tokens
 * statement by statement, appending tables, indexes and inserts as it goes. Each statement looks
 * up the tables already read, so a table must come before the indexes, triggers and inserts that
 * name it. Triggers are not kept as such: their normalisations are gathered per table and, once
 * the whole script is read, folded into column flags. The first construct not understood throws
 * DataError through failSchemaScript with its line.
 */
#include "server/engine/SchemaScript.h"

#include "platform/core/Errors.h"

#include <QHash>
#include <QSet>

namespace lm {

namespace {

// Kind defaults to End, the sentinel that tokenize appends; start and end are offsets into the
// script, so column() can cut a type out exactly as written.
struct Token
{
    enum Kind { Word, Number, String, Symbol, End } kind = End;
    QString text;
    int line = 0;
    qsizetype start = 0;   // offsets of the token in the script
    qsizetype end = 0;
};

// Takes ASCII letters and underscore only: any other character, a double quote or a non-ASCII
// letter included, becomes a one-character Symbol token, so quoted names fail in the parser.
bool isWordStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isWordPart(QChar c)
{
    return isWordStart(c) || c.isDigit();
}

// Scans left to right; skipTo moves i and counts each newline it passes, so every token gets the
// line it starts on, including strings and comments that span lines. An unclosed comment or string
// throws with the line where it begins.
QList<Token> tokenize(const QString &sql)
{
    QList<Token> tokens;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    auto skipTo = [&](qsizetype to) {
        for (; i < to; ++i)
            if (sql[i] == u'\n')
                ++line;
    };
    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            skipTo(i + 1);
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            // A line comment stops before its newline, which the next pass skips as a blank and
            // counts.
            const qsizetype eol = sql.indexOf(u'\n', i);
            skipTo(eol < 0 ? n : eol);
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                failSchemaScript(line, QStringLiteral("注释没有结束"));
            skipTo(close + 2);
        } else {
            Token token;
            token.line = line;
            token.start = i;
            qsizetype j = i + 1;
            if (isWordStart(c)) {
                token.kind = Token::Word;
                while (j < n && isWordPart(sql[j]))
                    ++j;
            } else if (c.isDigit()) {
                // Takes digits and dots only, with no sign or exponent: -1 is a '-' Symbol
                // followed by Number 1, which literal(), the CHECK patterns and the trigger
                // conditions expect as separate tokens.
                token.kind = Token::Number;
                while (j < n && (sql[j].isDigit() || sql[j] == u'.'))
                    ++j;
            } else if (c == u'\'') {
                token.kind = Token::String;
                for (;; ++j) {
                    if (j >= n)
                        failSchemaScript(line, QStringLiteral("字符串没有结束"));
                    // A doubled quote is an escaped quote and the scan goes on; the token text
                    // keeps the quotes as written, so 'it''s' stays one String token of seven
                    // characters.
                    if (sql[j] == u'\'') {
                        if (j + 1 < n && sql[j + 1] == u'\'')
                            ++j;
                        else
                            break;
                    }
                }
                // Steps past the closing quote so that end and text include it.
                ++j;
            } else {
                token.kind = Token::Symbol;
                // Only <= and >= are joined; every other symbol is one character, so <> or !=
                // arrive as two tokens.
                if ((c == u'<' || c == u'>') && j < n && sql[j] == u'=')
                    ++j;
            }
            token.end = j;
            token.text = sql.mid(i, j - i);
            tokens.append(token);
            skipTo(j);
        }
    }
    // The End token sits at the script's length and carries the last line counted, which gives
    // end-of-script errors a line number.
    Token end;
    end.line = line;
    end.start = end.end = n;
    tokens.append(end);
    return tokens;
}

// The normalisations a trigger of the storage conventions performs.
struct Normalisation
{
    // Holds the lower-cased column names a trigger maps from -1 to 1 (minusOne) or from midnight
    // timestamps to dates (midnight). Equality compares both sets, which is how WHEN is checked
    // against SET and insert triggers against update triggers.
    QSet<QString> minusOne;   // column names in lower case
    QSet<QString> midnight;
    bool operator==(const Normalisation &) const = default;
};

class Parser
{
public:
    explicit Parser(const QString &sql) : m_sql(sql), m_tokens(tokenize(sql)) {}

    // Reads statements until End; each must start with CREATE TABLE, CREATE INDEX, CREATE TRIGGER
    // or INSERT, and each parsing method consumes its own closing ';'. Triggers take effect only
    // through applyTriggers, after the last statement.
    SchemaScript parse()
    {
        while (peek().kind != Token::End) {
            if (isWord(QStringLiteral("CREATE"))) {
                next();
                if (acceptWord(QStringLiteral("TABLE")))
                    createTable();
                else if (acceptWord(QStringLiteral("INDEX")))
                    createIndex();
                else if (acceptWord(QStringLiteral("TRIGGER")))
                    createTrigger();
                else
                    unexpected();
            } else if (acceptWord(QStringLiteral("INSERT"))) {
                insert();
            } else {
                unexpected();
            }
        }
        applyTriggers();
        return m_script;
    }

private:
    // Clamped to the last token, End: looking or reading past the end keeps yielding End, so the
    // loops either stop on it or call unexpected().
    const Token &peek(int ahead = 0) const { return m_tokens[qMin(m_pos + ahead, m_tokens.size() - 1)]; }
    // Returns the token it stood on and never advances past End; the reference stays valid because
    // m_tokens is never changed.
    const Token &next()
    {
        const Token &token = peek();
        if (m_pos < m_tokens.size() - 1)
            ++m_pos;
        return token;
    }
    // Keywords compare without case: create, CREATE and Create all match.
    bool isWord(const QString &word, int ahead = 0) const
    {
        return peek(ahead).kind == Token::Word && peek(ahead).text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const QString &symbol) const { return peek().kind == Token::Symbol && peek().text == symbol; }
    bool acceptWord(const QString &word)
    {
        if (!isWord(word))
            return false;
        next();
        return true;
    }
    bool acceptSymbol(const QString &symbol)
    {
        if (!isSymbol(symbol))
            return false;
        next();
        return true;
    }
    // Reports the token it stands on: the end-of-script message at End, otherwise the unsupported
    // text itself.
    [[noreturn]] void unexpected() const
    {
        const Token &token = peek();
        failSchemaScript(token.line, token.kind == Token::End ? QStringLiteral("脚本意外结束")
                                                  : QStringLiteral("不支持的写法 “%1”").arg(token.text));
    }
    void expectWord(const QString &word)
    {
        if (!acceptWord(word))
            unexpected();
    }
    void expectSymbol(const QString &symbol)
    {
        if (!acceptSymbol(symbol))
            unexpected();
    }
    // Accepts any word, keywords included; quoted names are not read, so a name is always a bare
    // ASCII word.
    QString name()
    {
        if (peek().kind != Token::Word)
            unexpected();
        return next().text;
    }
    // ( a, b, ... )
    QStringList nameList()
    {
        QStringList names;
        expectSymbol(QStringLiteral("("));
        do
            names.append(name());
        while (acceptSymbol(QStringLiteral(",")));
        expectSymbol(QStringLiteral(")"));
        return names;
    }
    // The tokens up to the closing parenthesis of one already read, as lower-case words and
    // literals separated by single spaces.
    QString parenthesised()
    {
        QStringList parts;
        int depth = 1;
        for (;;) {
            const Token &token = peek();
            if (token.kind == Token::End)
                unexpected();
            next();
            if (token.kind == Token::Symbol && token.text == QLatin1String("("))
                ++depth;
            else if (token.kind == Token::Symbol && token.text == QLatin1String(")") && --depth == 0)
                return parts.join(QLatin1Char(' '));
            parts.append(token.kind == Token::Word ? token.text.toLower() : token.text);
        }
    }

    // Key columns are checked only after the whole column list, so a PRIMARY KEY or UNIQUE clause
    // may name a column declared after it. A duplicate table name, compared without case, fails at
    // once.
    void createTable()
    {
        SchemaTable table;
        const int line = peek().line;
        table.line = line;
        table.name = name();
        if (m_script.table(table.name))
            failSchemaScript(line, QStringLiteral("表 %1 重复").arg(table.name));
        expectSymbol(QStringLiteral("("));
        do {
            if (acceptWord(QStringLiteral("PRIMARY"))) {
                expectWord(QStringLiteral("KEY"));
                table.primaryKey = nameList();
            } else if (acceptWord(QStringLiteral("UNIQUE"))) {
                table.uniqueKeys.append(nameList());
            } else {
                table.columns.append(column());
            }
        } while (acceptSymbol(QStringLiteral(",")));
        expectSymbol(QStringLiteral(")"));
        expectSymbol(QStringLiteral(";"));
        // The primary key joins the unique keys only for this check; when there is none, its empty
        // list checks nothing.
        QList<QStringList> keys = table.uniqueKeys;
        keys.append(table.primaryKey);
        for (const QStringList &key : std::as_const(keys))
            for (const QString &column : key)
                if (!table.column(column))
                    failSchemaScript(line, QStringLiteral("键中的字段 %1 不在表 %2 中").arg(column, table.name));
        m_script.tables.append(table);
    }

    SchemaColumn column()
    {
        SchemaColumn column;
        column.name = name();
        // Taken after the name has been read, so the line is that of the type token.
        column.line = peek().line;
        const Token &typeStart = peek();
        if (typeStart.kind != Token::Word)
            unexpected();
        qsizetype typeEnd = typeStart.end;
        column.typeName = next().text.toUpper();
        // At most one number is read in the parentheses: VARCHAR(12) is read, while DECIMAL(10,2)
        // fails at the comma.
        if (acceptSymbol(QStringLiteral("("))) {
            if (peek().kind != Token::Number)
                unexpected();
            next();
            typeEnd = peek().end;
            expectSymbol(QStringLiteral(")"));
        }
        // Cut from the script between offsets, so spacing and case survive: varchar ( 12 ) stays
        // as written, while typeName becomes VARCHAR.
        column.declaredType = m_sql.mid(typeStart.start, typeEnd - typeStart.start);

        // Constraints come in any order and any number until the ',' or ')' that ends the column;
        // a repeated CHECK adds another entry to checks.
        while (!isSymbol(QStringLiteral(",")) && !isSymbol(QStringLiteral(")"))) {
            const int line = peek().line;
            if (acceptWord(QStringLiteral("COLLATE"))) {
                expectWord(QStringLiteral("NOCASE"));
                column.noCase = true;
            } else if (acceptWord(QStringLiteral("NOT"))) {
                expectWord(QStringLiteral("NULL"));
                column.notNull = true;
                if (acceptWord(QStringLiteral("ON"))) {
                    expectWord(QStringLiteral("CONFLICT"));
                    expectWord(QStringLiteral("REPLACE"));
                    column.nullBecomesDefault = true;
                }
            } else if (acceptWord(QStringLiteral("DEFAULT"))) {
                column.defaultValue = literal();
            } else if (acceptWord(QStringLiteral("UNIQUE"))) {
                column.unique = true;
            } else if (acceptWord(QStringLiteral("PRIMARY"))) {
                // A column-level PRIMARY KEY is understood only with AUTOINCREMENT on an INTEGER;
                // a plain PRIMARY KEY on a column fails at the word after KEY.
                expectWord(QStringLiteral("KEY"));
                expectWord(QStringLiteral("AUTOINCREMENT"));
                if (column.typeName != QLatin1String("INTEGER"))
                    failSchemaScript(line, QStringLiteral("自动编号字段 %1 应为 INTEGER").arg(column.name));
                column.autoIncrement = true;
            } else if (acceptWord(QStringLiteral("CHECK"))) {
                expectSymbol(QStringLiteral("("));
                check(column, parenthesised(), line);
            } else {
                unexpected();
            }
        }
        // Checked after all constraints have been read, since DEFAULT may follow ON CONFLICT
        // REPLACE.
        if (column.nullBecomesDefault && column.defaultValue.isEmpty())
            failSchemaScript(peek().line, QStringLiteral("字段 %1 的 ON CONFLICT REPLACE 没有默认值").arg(column.name));
        return column;
    }

    // The CHECKs of the storage conventions, written for this column; nothing else.
    static void check(SchemaColumn &column, const QString &expression, int line)
    {
        // The patterns are built from the lower-cased column name and matched exactly against
        // parenthesised() text, so a CHECK naming another column, or written with other tokens,
        // fails. Example: column BH with CHECK (length(BH) <= 12) gives Width and a width of 12.
        const QString c = column.name.toLower();
        const QString date = QStringLiteral("date ( %1 , '+0 days' ) is %1").arg(c);
        if (expression == date) {
            column.checks.append(ColumnCheck::Date);
        } else if (expression == QStringLiteral("datetime ( %1 , '+0 days' ) is %1 or ").arg(c) + date) {
            column.checks.append(ColumnCheck::DateTime);
        } else if (expression == QStringLiteral("%1 in ( 0 , 1 , - 1 )").arg(c)) {
            column.checks.append(ColumnCheck::Boolean);
        } else {
            const QString widthPrefix = QStringLiteral("length ( %1 ) <= ").arg(c);
            bool isNumber = false;
            // The whole remainder must parse as an integer: "length ( bh ) <= 12 and ..." leaves
            // isNumber false and fails, as does a width of zero or less.
            const int width = expression.startsWith(widthPrefix) ? expression.mid(widthPrefix.size()).toInt(&isNumber) : 0;
            if (!isNumber || width <= 0)
                failSchemaScript(line, QStringLiteral("不支持的 CHECK (%1)").arg(expression));
            column.checks.append(ColumnCheck::Width);
            column.width = width;
        }
    }

    // A number (maybe negative), a string, NULL, TRUE or FALSE.
    QString literal()
    {
        // Returns SQL text: TRUE and FALSE become 1 and 0, NULL comes in upper case, a negative
        // number joins '-' to its digits (- 5 gives -5), and strings keep their quotes.
        if (acceptWord(QStringLiteral("TRUE")))
            return QStringLiteral("1");
        if (acceptWord(QStringLiteral("FALSE")))
            return QStringLiteral("0");
        if (isWord(QStringLiteral("NULL")))
            return next().text.toUpper();
        if (acceptSymbol(QStringLiteral("-"))) {
            if (peek().kind != Token::Number)
                unexpected();
            return QLatin1Char('-') + next().text;
        }
        if (peek().kind == Token::Number || peek().kind == Token::String)
            return next().text;
        // unexpected() does not return, so no value is needed after it.
        unexpected();
    }

    // Only plain CREATE INDEX name ON table (columns) is read; the table must already have been
    // read and every listed column must be in it.
    void createIndex()
    {
        SchemaIndex index;
        index.name = name();
        expectWord(QStringLiteral("ON"));
        const int line = peek().line;
        index.table = name();
        index.columns = nameList();
        expectSymbol(QStringLiteral(";"));
        const SchemaTable *table = m_script.table(index.table);
        if (!table)
            failSchemaScript(line, QStringLiteral("没有表 %1").arg(index.table));
        for (const QString &column : index.columns)
            if (!table->column(column))
                failSchemaScript(line, QStringLiteral("表 %1 没有字段 %2").arg(index.table, column));
        m_script.indexes.append(index);
    }

    // CREATE TRIGGER t AFTER INSERT ON T | AFTER UPDATE OF a, b ON T
    // WHEN NEW.a = -1 OR NEW.b LIKE '% 00:00:00' ...
    // BEGIN UPDATE T SET a = abs(a), b = CASE WHEN b LIKE '% 00:00:00' THEN date(b) ELSE b END
    //       WHERE rowid = NEW.rowid; END;
    void createTrigger()
    {
        // The trigger's own name is read and dropped; every error of the trigger carries the line
        // of its name.
        const int line = peek().line;
        name();
        expectWord(QStringLiteral("AFTER"));
        const bool onInsert = acceptWord(QStringLiteral("INSERT"));
        // Lower-cased so they can be compared with the SET columns.
        QStringList updatedColumns;
        if (!onInsert) {
            expectWord(QStringLiteral("UPDATE"));
            expectWord(QStringLiteral("OF"));
            do
                updatedColumns.append(name().toLower());
            while (acceptSymbol(QStringLiteral(",")));
        }
        expectWord(QStringLiteral("ON"));
        const QString tableName = name();
        const SchemaTable *table = m_script.table(tableName);
        if (!table)
            failSchemaScript(line, QStringLiteral("没有表 %1").arg(tableName));

        Normalisation when;
        expectWord(QStringLiteral("WHEN"));
        do {
            expectWord(QStringLiteral("NEW"));
            expectSymbol(QStringLiteral("."));
            const QString column = name().toLower();
            // Each condition is NEW.col = -1 or NEW.col LIKE '% 00:00:00'; the value token is
            // compared as text, quotes included, so any other number or pattern fails.
            if (acceptSymbol(QStringLiteral("="))) {
                expectSymbol(QStringLiteral("-"));
                if (next().text != QLatin1String("1"))
                    failSchemaScript(line, QStringLiteral("不支持的触发条件"));
                when.minusOne.insert(column);
            } else {
                expectWord(QStringLiteral("LIKE"));
                if (next().text != QLatin1String("'% 00:00:00'"))
                    failSchemaScript(line, QStringLiteral("不支持的触发条件"));
                when.midnight.insert(column);
            }
        } while (acceptWord(QStringLiteral("OR")));

        Normalisation set;
        expectWord(QStringLiteral("BEGIN"));
        expectWord(QStringLiteral("UPDATE"));
        // The UPDATE must write the trigger's own table, compared without case.
        if (name().compare(tableName, Qt::CaseInsensitive) != 0)
            failSchemaScript(line, QStringLiteral("触发器更新了另一个表"));
        expectWord(QStringLiteral("SET"));
        do {
            const QString column = name().toLower();
            expectSymbol(QStringLiteral("="));
            const QString midnight = QStringLiteral("case when %1 like '% 00:00:00' then date ( %1 ) else %1 end").arg(column);
            QStringList parts;
            // depth counts parentheses so that only a ',' or WHERE at the top level ends the
            // expression; tokens are joined as in parenthesised(), with words lower-cased.
            // Example: b = CASE WHEN b LIKE '% 00:00:00' THEN date(b) ELSE b END matches the
            // midnight pattern.
            int depth = 0;
            while (depth > 0 || (!isSymbol(QStringLiteral(",")) && !isWord(QStringLiteral("WHERE")))) {
                const Token &token = next();
                if (token.kind == Token::End)
                    unexpected();
                if (token.text == QLatin1String("("))
                    ++depth;
                else if (token.text == QLatin1String(")"))
                    --depth;
                parts.append(token.kind == Token::Word ? token.text.toLower() : token.text);
            }
            const QString expression = parts.join(QLatin1Char(' '));
            if (expression == QStringLiteral("abs ( %1 )").arg(column))
                set.minusOne.insert(column);
            else if (expression == midnight)
                set.midnight.insert(column);
            else
                failSchemaScript(line, QStringLiteral("不支持的触发动作 %1 = %2").arg(column, expression));
        } while (acceptSymbol(QStringLiteral(",")));
        // Matches the fixed tail WHERE rowid = NEW.rowid; END; token by token: entries starting
        // with a letter as words without case, the rest as exact symbols.
        for (const char *word : {"WHERE", "rowid", "=", "NEW", ".", "rowid", ";", "END", ";"}) {
            const QString text = QString::fromLatin1(word);
            if (!(text.front().isLetter() ? acceptWord(text) : acceptSymbol(text)))
                unexpected();
        }

        // Every column the WHEN tests must be normalised the same way in SET, and no others: WHEN
        // NEW.a = -1 with SET a = abs(a) gives minusOne {a} on both sides.
        if (!(when == set))
            failSchemaScript(line, QStringLiteral("触发条件与触发动作的字段不一致"));
        QSet<QString> all = set.minusOne + set.midnight;
        for (const QString &column : std::as_const(all))
            if (!table->column(column))
                failSchemaScript(line, QStringLiteral("表 %1 没有字段 %2").arg(tableName, column));
        // An update trigger must fire on exactly the columns it normalises; duplicates in UPDATE
        // OF collapse in the set.
        if (!onInsert && QSet<QString>(updatedColumns.begin(), updatedColumns.end()) != all)
            failSchemaScript(line, QStringLiteral("UPDATE OF 的字段与触发动作的字段不一致"));
        // Several triggers on one table and event merge by union; the line kept is that of the
        // table's last trigger, used for the mismatch error in applyTriggers.
        Normalisation &slot = (onInsert ? m_onInsert : m_onUpdate)[tableName.toLower()];
        slot.minusOne += set.minusOne;
        slot.midnight += set.midnight;
        m_triggerLine.insert(tableName.toLower(), line);
    }

    // PostgreSQL normalises in one trigger before every insert and update, so a table's insert
    // and update triggers must agree.
    void applyTriggers()
    {
        // A table without triggers has empty normalisations on both sides and passes. Since insert
        // and update must agree, the columns take their flags from onInsert.
        for (SchemaTable &table : m_script.tables) {
            const QString key = table.name.toLower();
            const Normalisation onInsert = m_onInsert.value(key);
            if (!(onInsert == m_onUpdate.value(key)))
                failSchemaScript(m_triggerLine.value(key), QStringLiteral("表 %1 的插入与更新触发器不一致").arg(table.name));
            for (SchemaColumn &column : table.columns) {
                column.minusOneBecomesOne = onInsert.minusOne.contains(column.name.toLower());
                column.midnightBecomesDate = onInsert.midnight.contains(column.name.toLower());
            }
        }
    }

    // The table and its columns must already be known; every row needs exactly one literal per
    // listed column, so (1, 2) under three columns fails with the line of the token after that
    // row.
    void insert()
    {
        SchemaInsert insert;
        expectWord(QStringLiteral("INTO"));
        const int line = peek().line;
        insert.table = name();
        insert.columns = nameList();
        const SchemaTable *table = m_script.table(insert.table);
        if (!table)
            failSchemaScript(line, QStringLiteral("没有表 %1").arg(insert.table));
        for (const QString &column : insert.columns)
            if (!table->column(column))
                failSchemaScript(line, QStringLiteral("表 %1 没有字段 %2").arg(insert.table, column));
        expectWord(QStringLiteral("VALUES"));
        do {
            QStringList row;
            expectSymbol(QStringLiteral("("));
            do
                row.append(literal());
            while (acceptSymbol(QStringLiteral(",")));
            expectSymbol(QStringLiteral(")"));
            if (row.size() != insert.columns.size())
                failSchemaScript(peek().line, QStringLiteral("值的个数与字段个数不符"));
            insert.rows.append(row);
        } while (acceptSymbol(QStringLiteral(",")));
        expectSymbol(QStringLiteral(";"));
        m_script.inserts.append(insert);
    }

    // A reference to the caller's script, used only to cut out declared types; the parser must not
    // outlive it.
    const QString &m_sql;
    const QList<Token> m_tokens;
    int m_pos = 0;
    SchemaScript m_script;
    // Keyed by lower-cased table name so that triggers written in another case reach the same
    // table.
    QHash<QString, Normalisation> m_onInsert;   // by table name in lower case
    QHash<QString, Normalisation> m_onUpdate;
    // The line of the last trigger read for each table.
    QHash<QString, int> m_triggerLine;
};

} // namespace

void failSchemaScript(int line, const QString &what)
{
    throw DataError(QStringLiteral("数据库结构脚本第 %1 行无法转换：%2").arg(line).arg(what));
}

// A linear scan that compares names without case; the pointer points into columns and holds only
// while that list is not changed.
const SchemaColumn *SchemaTable::column(const QString &name) const
{
    for (const SchemaColumn &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The same for tables: createIndex, createTrigger and insert use the pointer before anything more
// is appended to tables.
const SchemaTable *SchemaScript::table(const QString &name) const
{
    for (const SchemaTable &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The Parser is a temporary holding a reference to sql, which outlives it for the whole call.
SchemaScript parseSchemaScript(const QString &sql)
{
    return Parser(sql).parse();
}

} // namespace lm
