#include "server/engine/PostgresSandbox.h"

namespace lm {

namespace {

constexpr const char *kAllowedFirstWords[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "VALUES"};

// Names refused anywhere in a client's statement, by their start (folded to lower case).
// set_config changes settings (the role among them); query_to_xml and its kin, ts_stat and
// ts_rewrite run a query given as text, which no inspection sees; dblink reaches other
// databases; TEMP makes a table (SELECT ... INTO TEMP).
constexpr const char *kRefusedNames[] = {"set_config", "ts_stat", "ts_rewrite", "temp", "temporary"};
constexpr const char *kRefusedPrefixes[] = {"pg_", "lo_", "query_to_xml", "cursor_to_xml", "table_to_xml",
                                            "schema_to_xml", "database_to_xml", "dblink"};

QString refused(const QString &what)
{
    return QStringLiteral("不允许执行的语句：%1").arg(what);
}

} // namespace

QString refusedClientStatement(const PostgresStatementText &statement)
{
    bool allowed = false;
    for (const char *word : kAllowedFirstWords)
        allowed = allowed || statement.firstWord == QLatin1String(word);
    if (!allowed)
        return refused(statement.opening);
    for (const QString &name : statement.names) {
        const QString lower = name.toLower();
        // Escapes could spell any of the names below.
        if (lower.startsWith(QLatin1String("u&\"")))
            return refused(name);
        for (const char *refusedName : kRefusedNames) {
            if (lower == QLatin1String(refusedName))
                return refused(name);
        }
        for (const char *prefix : kRefusedPrefixes) {
            if (lower.startsWith(QLatin1String(prefix)))
                return refused(name);
        }
    }
    return {};
}

QByteArray clientSessionCommands(const QString &role, int timeoutMs)
{
    return QStringLiteral("SET ROLE %1; SET search_path = lm_client, public; SET statement_timeout = %2")
        .arg(quotedPostgresName(role))
        .arg(timeoutMs)
        .toUtf8();
}

QByteArray serverSessionCommands()
{
    return QByteArrayLiteral("RESET ROLE; RESET search_path; RESET statement_timeout");
}

QString quotedPostgresName(const QString &name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace lm
