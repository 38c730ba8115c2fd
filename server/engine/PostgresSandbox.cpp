#include "server/engine/PostgresSandbox.h"

#include "server/engine/SqlEngine.h"

namespace lm {

namespace {

constexpr const char *kAllowedFirstWords[] = {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "VALUES"};

// Names refused anywhere in a client's statement, by their start (folded to lower case).
// set_config changes settings (the role among them); query_to_xml and its kin, ts_stat and
// ts_rewrite run a query given as text, which no inspection sees; dblink reaches other
// databases; TEMP makes a table (SELECT ... INTO TEMP); setval would move the numbering of
// every writer's rows.
constexpr const char *kRefusedNames[] = {"set_config", "ts_stat", "ts_rewrite", "temp", "temporary", "setval"};
constexpr const char *kRefusedPrefixes[] = {"pg_", "lo_", "query_to_xml", "cursor_to_xml", "table_to_xml",
                                            "schema_to_xml", "database_to_xml", "dblink"};

QString refused(const QString &what)
{
    return QStringLiteral("不允许执行的语句：%1").arg(what);
}

// Clients read AppUser.uPassword as NULL (hiddenFromClients). A write that reads it (checks it
// in a condition, copies it) would act on that NULL, not on the stored password, as if none
// were set; such a write is refused. Assigning it is fine: passwords are written by clients.
QString hiddenColumnRead(const PostgresStatementText &statement)
{
    if (!statement.writes)
        return {};
    const QString table = QStringLiteral("AppUser");
    QStringList assigned = statement.assignedColumns;
    for (const QString &name : statement.names) {
        if (!hiddenFromClients(table, name))
            continue;
        const qsizetype at = assigned.indexOf(name);
        if (at < 0)
            return QStringLiteral("不允许在写入数据的语句中读取字段：uPassword");
        assigned.removeAt(at);
    }
    return {};
}

} // namespace

QString refusedClientStatement(const PostgresStatementText &statement)
{
    bool allowed = false;
    for (const char *word : kAllowedFirstWords)
        allowed = allowed || statement.firstWord == QLatin1String(word);
    if (!allowed)
        return refused(statement.opening);
    const QString hiddenRead = hiddenColumnRead(statement);
    if (!hiddenRead.isEmpty())
        return hiddenRead;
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
