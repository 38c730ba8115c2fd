#pragma once

#include "server/engine/SqlEngine.h"

namespace lm::server {

// Copies the rows of every table that target has and source has too into target, replacing
// the rows target held (a template's seed rows): the columns both have, named as target
// spells them, so that no name from source ever reaches a statement. A portable backup and
// its restore on PostgreSQL are this copy between an SQLite file and an account set's
// database, through SqlConnection alone. Runs inside the callers' transactions.
void copyAccountSetRows(SqlConnection &source, SqlConnection &target);

} // namespace lm::server
