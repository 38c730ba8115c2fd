#pragma once

#include "client/data/sql/Statement.h"

// The statements of the system settings window: the guard before the number of audit levels
// changes, and the audit-level items it rewrites.
namespace lm::client::sql {

// How many rows stand in the way of a new number of audit levels: the stock ledger's rows and
// the document headers of every type that have passed at least one audit level (uFlag > 0).
extern const Statement<> auditedDocumentCount;
// Changes no row while such rows exist: run first in the transaction that rewrites the audit
// levels, with rows required, so a document audited after the window's own check stops it.
extern const Statement<> auditLevelGuard;
// Deletes the items of the higher audit levels (IndexNo beginning "04").
extern const Statement<> deleteAuditLevelItems;
// The item of one higher audit level (2 to 10) of the documents ("Bill"): IndexNo "04" +
// (level - 1), FuncItemNo "Auditing" + level, named with the level's numeral + "审".
extern const Statement<int> insertAuditLevelItem;

} // namespace lm::client::sql
