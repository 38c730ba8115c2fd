#pragma once

#include "client/data/sql/Statement.h"

// Statements of the shell: menu rights, the defaults read after login, the first-run demo data.
namespace lm::client::sql {

// The objects a user group is granted (Sys_GroupFuncRight rows), through Tmpl.
extern const Statement<QString> groupRights;
// The first warehouse and the first price grade in their list order.
extern const Statement<> defaultWarehouse;
extern const Statement<> defaultPriceGrade;

// Rows of a catalogue the demo data fills whose ID is at least the given one (the table name
// is an identifier read from the demo file).
extern const Statement<QString, qint64> demoRowsFrom;

} // namespace lm::client::sql
