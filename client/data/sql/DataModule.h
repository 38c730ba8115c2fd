#pragma once

#include "client/data/sql/Statement.h"

// Statements of the data module (TData): the command texts its datasets start with, and
// the few lookups it makes itself.
namespace lm::client::sql {

// Dataset command texts; the provider is the dataset's.
extern const Statement<> appUsers;                  // AppUser
extern const Statement<> appGroupDesktopClasses;    // AppGroupDesktopClass
extern const Statement<> appMenu;                   // AppMenu, in menu order
extern const Statement<> settlementHistory;         // XsSkgc, CgFkgc, XsThgc
extern const Statement<> otherStockChangeItems;     // QtkcbdHpHelp
extern const Statement<> productList;               // QProducts

// The number of audit levels.
extern const Statement<> auditLevels;
// The number (DJBH) of a purchase order.
extern const Statement<qint64> orderNumber;

} // namespace lm::client::sql
