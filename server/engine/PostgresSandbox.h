#pragma once

#include "server/engine/PostgresStatementText.h"

#include <QByteArray>
#include <QString>

namespace lm {

// The refusal of a client's statement ("不允许执行的语句：DROP"), or empty when it may run.
// A client runs one SELECT, INSERT, UPDATE, DELETE, WITH or VALUES statement, naming none of
// the functions that reach past its rows: settings, the server's own functions and views
// (pg_*), large objects (lo_*), the functions that run a query given as text, and temporary
// tables; a statement that writes reads no AppUser.uPassword, which clients see as NULL
// ("不允许在写入数据的语句中读取字段：uPassword"). What it may read and write is then up to
// the privileges of the client role it runs as.
QString refusedClientStatement(const PostgresStatementText &statement);

// The commands that make a session run statements for a client: as role (which owns
// nothing), with the client's names first (the AppUser view without passwords), stopped
// after timeoutMs (0: never).
QByteArray clientSessionCommands(const QString &role, int timeoutMs);
// The commands that make it run statements for the server again.
QByteArray serverSessionCommands();

// name quoted as an SQL identifier.
QString quotedPostgresName(const QString &name);

} // namespace lm
