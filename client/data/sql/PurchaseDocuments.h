#pragma once

#include "client/data/sql/Statement.h"

// Statements of the purchase documents (client/documents/purchase): the lines of one
// document. Argument: the header ID.
namespace lm::client::sql {

extern const Statement<qint64> purchaseReceiptLines;   // CGSH with the item's aBH, aPM, aDW, aGG
extern const Statement<qint64> purchaseReturnLines;    // CGTH with the same
extern const Statement<qint64> purchasePaymentLines;   // CGFK

} // namespace lm::client::sql
