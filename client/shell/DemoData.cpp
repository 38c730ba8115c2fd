#include "client/shell/DemoData.h"

#include "client/data/SharedData.h"
#include "client/data/sql/Shell.h"
#include "client/shell/TextFile.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <limits>

namespace lm::shell {

namespace {

// The smallest ID each insert line of the file gives its table; a table whose lines do not
// start with an ID counts from the lowest ID there is.
QHash<QString, qint64> firstIdsOf(const QStringList &lines)
{
    static const QRegularExpression insert(
        QStringLiteral(R"(^\s*insert\s+into\s+([A-Za-z_][A-Za-z0-9_]*)\s*(\(\s*ID\s*,.*\bvalues\s*\(\s*(-?\d+))?)"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, qint64> firstIds;
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = insert.match(line);
        if (!match.hasMatch())
            continue;
        const QString table = match.captured(1).toUpper();
        bool numbered = false;
        const qint64 id = match.captured(3).toLongLong(&numbered);
        const qint64 first = numbered ? id : std::numeric_limits<qint64>::min();
        firstIds.insert(table, qMin(first, firstIds.value(table, first)));
    }
    return firstIds;
}

bool cataloguesAreNew(client::TData &data, const QHash<QString, qint64> &firstIds)
{
    for (auto it = firstIds.cbegin(); it != firstIds.cend(); ++it) {
        try {
            if (client::QueryScalar(data, client::sql::demoRowsFrom(it.key(), it.value())).toLongLong() > 0)
                return false;
        } catch (const ConnectionError &) {
            throw;   // a lost link says nothing about the tables
        } catch (const DataError &) {
            // A table the set does not have: its lines are refused like any other bad line.
        }
    }
    return true;
}

} // namespace

bool importDemoData(client::TData &data, const QString &file)
{
    if (!QFile::exists(file))
        return true;
    QStringList lines;
    try {
        lines = readTextLines(file);
    } catch (const DataError &) {
        return false;
    }
    if (cataloguesAreNew(data, firstIdsOf(lines))) {
        for (const QString &line : lines) {
            if (!line.trimmed().isEmpty())
                client::ExecSqlCommand(data, line);
        }
    }
    QFile::remove(file);
    return true;
}

} // namespace lm::shell
