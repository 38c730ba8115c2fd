#pragma once

#include "server/engine/SqlEngine.h"

#include <QStringList>

namespace lm::server {

// The tables every account set has that db lacks: a database missing any is no account set
// (an empty file, another program's database). Reads the schema only.
QStringList missingAccountSetTables(SqlConnection &db);

// What the engine finds wrong reading every page of db, its first lines; empty when the file
// is sound. A file the engine cannot read at all gives its error message.
QString integrityProblems(SqlConnection &db);

} // namespace lm::server
