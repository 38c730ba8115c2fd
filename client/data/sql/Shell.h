#pragma once

#include "client/data/sql/Statement.h"

// Statements of the shell: login, menu rights and the defaults read after login.
namespace lm::client::sql {

// The AppUser row of a user code.
extern const Statement<QString> loginUser;
// The objects a user group is granted (Sys_GroupFuncRight rows), through Tmpl.
extern const Statement<QString> groupRights;
// The first warehouse and the first price grade in their list order.
extern const Statement<> defaultWarehouse;
extern const Statement<> defaultPriceGrade;

} // namespace lm::client::sql
