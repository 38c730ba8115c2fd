#pragma once

#include "client/data/sql/Statement.h"

// The statements of the inventory documents (client/documents/inventory): the lines of each
// kind with their item's code, name, unit and model, and the price follow-up of the goods of
// an other stock change that came back. An item by its code is itemByCode (Documents.h), a
// staff name by code staffNameWithCode (Accounts.h), stock on hand stockOnHand (Business.h).
namespace lm::client::sql {

// The lines of one document by line number (aBH, aPM, aDW, aGG from the item). Argument: the
// header's ID.
extern const Statement<qint64> materialIssueLines;     // LL
extern const Statement<qint64> materialReturnLines;    // TL
extern const Statement<qint64> productReceiptLines;    // CPJC
extern const Statement<qint64> stockCountLines;        // KCPD
extern const Statement<qint64> warehouseTransferLines; // CKDB
extern const Statement<qint64> otherStockChangeLines;  // QTKCBD

// The price of an item's returned goods (THGC) of one other stock change, written with the
// save of the document. Arguments: price, header ID, item ID.
extern const Statement<double, qint64, qint64> returnedGoodsPrice;

} // namespace lm::client::sql
