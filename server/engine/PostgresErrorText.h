#pragma once

#include <QHash>
#include <QString>

namespace lm {

// A failure as the server reported it, with the names it concerns spelled as the schema
// declares them.
struct PostgresFailure
{
    QString sqlState;            // "23505"
    QString message;             // the server's own message
    QString table;               // the table a constraint belongs to, when the server names one
    QStringList columns;         // the columns of a violated key or not-null constraint
    QString checkDefinition;     // of a violated check constraint, when known
    QHash<QString, QString> columnSpellings;   // of table: folded name -> declared spelling
};

// The message a user reads for a failure: a Chinese text saying what went wrong, naming the
// column where it can, with the server's message after it, e.g.
//   23505 -> 字段值重复：ZH.BH（duplicate key value violates unique constraint "zh_bh_key"）
//   23514 char_length(bh) <= 4 -> 字段 BH 超长，最多 4 个字符（new row for relation "zh" ...）
QString postgresErrorText(const PostgresFailure &failure);

// Whether a failure with this state came from the server or the connection rather than from
// the statement (SqlError::fileFault()): a lost connection, a server shutting down, a missing
// database, an internal or I/O error.
bool isPostgresServerFault(const QString &sqlState);

// The message of a client's statement stopped at its time limit: "语句执行超时（超过 120 秒）".
QString statementTimeoutText(int milliseconds);

} // namespace lm
