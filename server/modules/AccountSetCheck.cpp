/*
 * Checks an opened database before it is used as an account set. missingAccountSetTables compares
 * its table names, ignoring case, with five required tables. integrityProblems shortens the
 * engine's integrity check to at most five lines, empty when the check answers ok.
 */
#include "server/modules/AccountSetCheck.h"

namespace lm::server {

namespace {

const QStringList kAccountSetTables = {
    QStringLiteral("AppUser"), QStringLiteral("AppMenu"), QStringLiteral("CompanyInfo"),
    QStringLiteral("MaxBillNo"), QStringLiteral("TableColumns"),
};

// The engine lists up to a hundred problems; the first few say enough.
constexpr int ShownProblems = 5;

} // namespace

QStringList missingAccountSetTables(SqlConnection &db)
{
    const QStringList tables = db.tableNames();
    QStringList missing;
    for (const QString &table : kAccountSetTables) {
        if (!tables.contains(table, Qt::CaseInsensitive))
            missing << table;
    }
    return missing;
}

QString integrityProblems(SqlConnection &db)
{
    QString result;
    try {
        result = db.integrityCheck();
    } catch (const SqlError &e) {
        return e.message();
    }
    if (result == QLatin1String("ok"))
        return QString();
    // Twelve reported lines, for example, come back as the first five joined by newlines.
    return result.split(QLatin1Char('\n')).mid(0, ShownProblems).join(QLatin1Char('\n'));
}

} // namespace lm::server
