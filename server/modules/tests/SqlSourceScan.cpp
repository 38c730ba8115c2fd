/*
 * Finds SQL written as string literals in C++ sources. stringLiterals scans a file into its string
 * literals with their starting lines, skipping comments and character literals and merging
 * literals that are separated only by whitespace. isSqlText tests each literal against a keyword
 * pattern. sqlTextOutside walks the given folders, leaving out tests folders and allowed folders,
 * and reports each hit as "path:line: text", ordered by path.
 */
#include "SqlSourceScan.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace lm::server::testing {

bool isSqlText(const QString &literal)
{
    // A bare keyword is not enough: select must be followed by *, distinct, a word then a comma,
    // dot or parenthesis, or a word then as or from, so "select a, b" matches while "please select
    // one" does not.
    static const QRegularExpression sql(
        QStringLiteral(R"(\bselect\s+(\*|distinct\b|\w+\s*[,.(]|\w+\s+(as|from)\b)|\binsert\s+into\b|)"
                       R"(\bupdate\s+\w+\s+set\b|\bdelete\s+from\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return sql.match(literal).hasMatch();
}

namespace {

bool isIdentifierChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

QList<SourceLiteral> stringLiterals(const QString &source)
{
    struct Found
    {
        SourceLiteral literal;
        // Position just past the literal, used to tell whether the next literal follows with
        // nothing but whitespace in between.
        qsizetype end = 0;
    };
    QList<Found> found;
    const qsizetype n = source.size();
    int line = 1;
    qsizetype i = 0;
    // The identifier (or number) that ends right before position `at`.
    const auto wordBefore = [&](qsizetype at) {
        qsizetype start = at;
        while (start > 0 && isIdentifierChar(source[start - 1]))
            --start;
        return start;
    };
    while (i < n) {
        const QChar c = source[i];
        // Newlines are counted everywhere outside literals so that each literal reports the line
        // it starts on.
        if (c == u'\n') {
            ++line;
            ++i;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'/') {
            while (i < n && source[i] != u'\n')
                ++i;
        } else if (c == u'/' && i + 1 < n && source[i + 1] == u'*') {
            // An unclosed block comment runs to the end of the source; newlines inside it still
            // count.
            const qsizetype close = source.indexOf(QStringLiteral("*/"), i + 2);
            const qsizetype end = close < 0 ? n : close + 2;
            line += int(QStringView(source).sliced(i, end - i).count(u'\n'));
            i = end;
        } else if (c == u'\'') {
            const qsizetype word = wordBefore(i);
            ++i;
            // Here i is already past the quote, so word < i - 1 means identifier characters come
            // right before it; when they start with a digit, as in 1'000, the quote is a separator
            // and no character literal is skipped.
            if (word < i - 1 && source[word].isDigit())
                continue;   // a digit separator: 1'000
            while (i < n && source[i] != u'\'' && source[i] != u'\n')
                i += source[i] == u'\\' ? 2 : 1;
            ++i;
        } else if (c == u'"') {
            const qsizetype start = wordBefore(i);
            const QStringView prefix = QStringView(source).sliced(start, i - start);
            Found literal;
            literal.literal.line = line;
            QString &text = literal.literal.text;
            // The text between the quote and '(' is the delimiter: R"x(a)x" closes at )x" and
            // yields a. The body is taken verbatim, its newlines are counted, and an unclosed raw
            // string runs to the end.
            if (prefix == u"R" || prefix == u"u8R" || prefix == u"uR" || prefix == u"UR" || prefix == u"LR") {
                const qsizetype open = source.indexOf(u'(', i + 1);
                const QString close = u')' + source.mid(i + 1, open - i - 1) + u'"';
                qsizetype end = source.indexOf(close, open + 1);
                if (end < 0)
                    end = n;
                text = source.mid(open + 1, end - open - 1);
                line += int(text.count(u'\n'));
                i = end + close.size();
            } else {
                ++i;
                while (i < n && source[i] != u'"' && source[i] != u'\n') {
                    if (source[i] == u'\\' && i + 1 < n) {
                        const QChar escaped = source[i + 1];
                        // \n, \t and \r become spaces so that split SQL keeps its word breaks; any
                        // other escape keeps the escaped character, so \" gives a quote.
                        text += escaped == u'n' || escaped == u't' || escaped == u'r' ? QChar(u' ') : escaped;
                        i += 2;
                    } else {
                        text += source[i++];
                    }
                }
                ++i;
            }
            literal.end = i;
            // Adjacent literals such as "select a " "from t" become one literal that keeps the
            // first one's line; a comment between them prevents the merge.
            if (!found.isEmpty() && QStringView(source).sliced(found.last().end, start - found.last().end).trimmed().isEmpty()) {
                found.last().literal.text += text;
                found.last().end = i;
            } else {
                found.append(literal);
            }
        } else {
            ++i;
        }
    }
    QList<SourceLiteral> literals;
    for (const Found &each : found)
        literals.append(each.literal);
    return literals;
}

QStringList sqlTextOutside(const QString &sourceRoot, const QStringList &folders, const QStringList &allowed)
{
    const QDir root(sourceRoot);
    QStringList paths;
    for (const QString &folder : folders) {
        QDirIterator files(root.filePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = root.relativeFilePath(files.next());
            // Any path with a "tests" component is skipped; an allowed entry is a folder relative
            // to sourceRoot and matches only as a whole leading component.
            const bool skipped = path.split(u'/').contains(QLatin1String("tests"))
                                 || std::any_of(allowed.cbegin(), allowed.cend(),
                                                [&](const QString &folder) { return path.startsWith(folder + u'/'); });
            if (!skipped)
                paths.append(path);
        }
    }
    // Sorting keeps the report in the same order on every file system.
    paths.sort();

    QStringList found;
    for (const QString &path : paths) {
        QFile file(root.filePath(path));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("Cannot read %s", qPrintable(file.fileName()));
        for (const SourceLiteral &literal : stringLiterals(QString::fromUtf8(file.readAll()))) {
            if (isSqlText(literal.text))
                found.append(QStringLiteral("%1:%2: %3").arg(path).arg(literal.line).arg(literal.text));
        }
    }
    return found;
}

} // namespace lm::server::testing
