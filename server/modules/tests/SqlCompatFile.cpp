/*
 * Parses a compatibility list file line by line into CompatStatement entries. A "@statement"
 * directive opens a new entry, later directives fill in its fields, and plain lines collect into
 * its SQL. finish() joins and trims that SQL when the next entry starts or the file ends.
 * Malformed input stops the process with qFatal, naming the file and the line.
 */
#include "SqlCompatFile.h"

#include <QFile>
#include <QRegularExpression>

namespace lm::server::testing {

namespace {

// Tried in this order: null in any case gives a null QVariant, single-quoted text loses its quotes
// and has doubled quotes undone, then a 64-bit integer, then a double; so "12" gives qint64 12,
// "1.5" a double, and "'it''s'" the text it's.
QVariant parameterValue(const QString &text)
{
    if (text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
        return QVariant();
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool ok = false;
    const qint64 integer = text.toLongLong(&ok);
    if (ok)
        return integer;
    const double real = text.toDouble(&ok);
    if (ok)
        return real;
    qFatal("Unreadable parameter value: %s", qPrintable(text));
}

} // namespace

QList<CompatStatement> readCompatFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("Cannot read %s", qPrintable(path));
    // Lines are already trimmed, so "--  @Rows 3" matches with key "Rows" and argument "3"; the
    // key is lowercased below, which makes directive names case-insensitive.
    static const QRegularExpression directive(QStringLiteral("^--\\s*@(\\w+)\\s*(.*)$"));

    QList<CompatStatement> list;
    QStringList text;
    // Joins the lines gathered since the last entry began and gives them to that entry; trimming
    // drops blank lines at the start and end of the statement.
    const auto finish = [&] {
        if (!list.isEmpty())
            list.last().sql = text.join(QLatin1Char('\n')).trimmed();
        text.clear();
    };
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        ++lineNumber;
        const QRegularExpressionMatch match = directive.match(line);
        if (match.hasMatch()) {
            const QString key = match.captured(1).toLower();
            const QString argument = match.captured(2).trimmed();
            if (key == QLatin1String("statement")) {
                finish();
                list.append(CompatStatement());
                list.last().name = argument;
                list.last().line = lineNumber;
                continue;
            }
            if (list.isEmpty())
                qFatal("%s:%d: directive before the first @statement", qPrintable(path), lineNumber);
            CompatStatement &entry = list.last();
            if (key == QLatin1String("provider")) {
                entry.provider = argument;
            } else if (key == QLatin1String("module")) {
                // Any value other than DatasBb sets this back to false, and a later @module line
                // overrides an earlier one.
                entry.reportModule = argument.compare(QLatin1String("DatasBb"), Qt::CaseInsensitive) == 0;
            } else if (key == QLatin1String("execute")) {
                entry.execute = true;
            } else if (key == QLatin1String("rows")) {
                // Unreadable text gives 0, not -1, so "@rows abc" demands zero changed rows.
                entry.rows = argument.toLongLong();
            } else if (key == QLatin1String("columns")) {
                // Repeated @columns lines add to the list; "a, b" gives a and b.
                for (const QString &column : argument.split(QLatin1Char(','), Qt::SkipEmptyParts))
                    entry.columns << column.trimmed();
            } else if (key == QLatin1String("param")) {
                // The split is at the first '=', so a quoted value may itself contain '=': "x =
                // 'a=b'" gives x the text a=b; a repeated name replaces the earlier value.
                const qsizetype equals = argument.indexOf(QLatin1Char('='));
                if (equals < 0)
                    qFatal("%s:%d: @param needs name = value", qPrintable(path), lineNumber);
                entry.params.insert(argument.left(equals).trimmed(), parameterValue(argument.mid(equals + 1).trimmed()));
            } else {
                qFatal("%s:%d: unknown directive @%s", qPrintable(path), lineNumber, qPrintable(key));
            }
            continue;
        }
        // Directive lines were handled above, so only ordinary "--" comments reach this point and
        // are dropped from the statement text.
        if (line.startsWith(QLatin1String("--")))
            continue;
        // Blank lines inside a statement are kept and become empty lines in the joined text.
        if (!list.isEmpty())
            text << line;
        else if (!line.isEmpty())
            qFatal("%s:%d: text before the first @statement", qPrintable(path), lineNumber);
    }
    finish();
    return list;
}

} // namespace lm::server::testing
