#pragma once

#include "client/data/sql/Statement.h"

// Statements of the sales documents (client/documents/sales): the lines of one document
// (argument: the header ID) and the customer information dialog.
namespace lm::client::sql {

extern const Statement<qint64> salesIssueLines;    // XSKD with the item's aBH, aPM, aDW, aGG
extern const Statement<qint64> salesReturnLines;   // XSTH with the same
extern const Statement<qint64> salesReceiptLines;  // XSSK
// One customer's row (QC, DZ, DH, NSH, KHYH, YHZH, ...). Argument: the customer ID.
extern const Statement<qint64> customerDetails;

} // namespace lm::client::sql
