#pragma once

#include "client/data/sql/Statement.h"

// Statements of the common document form (client/documents/form): the guards of a save and of
// an audit step, the stock-ledger postings, the column settings and the lookups of the line
// grid. Header and line tables are configuration of the document windows, never typed text.
// The whole-document delete uses the statements of DocumentLists.h.
namespace lm::client::sql {

// Changes no row unless the document is stored and no audit level has touched it: a save
// that carries it refuses a document audited (or deleted) since it was read. Arguments:
// header table, header ID.
extern const Statement<QString, qint64> documentStillDraft;
// One audit step: the stored uFlag goes from `from` to `to`, and no row changes when it no
// longer holds `from` or the stored total JE is not the one the auditor's window shows (null
// only matches null). Arguments: header table, header ID, from, to, the shown JE.
extern const Statement<QString, qint64, qint64, qint64, QVariant> documentAuditStep;

// Whether documents of a header table move stock: their lines go to the stock ledger
// Inv_Itemlist when they are fully audited (CGSHZB, CGTHZB, XSKDZB, XSTHZB, LLZB, TLZB,
// KCPDZB, CPJCZB, CKDBZB, QTKCBDZB). The table decides, never the number's prefix.
bool postsToStockLedger(const QString &headerTable);
// The ledger rows of one fully audited document of such a table: one per line (a transfer
// two: into DRCID, out of DCCID), signed by Flag. Arguments: header table, the document's
// number, and for a stock count whether the difference SL - F1 is posted (else SL).
extern const Statement<QString, QString, bool> stockLedgerPosting;
// The ledger rows of a document, by its number.
extern const Statement<QString> stockLedgerRemoval;
// Whether a posting of that table writes a row for every line (a stock count leaves out the
// lines without a difference).
bool postsEveryLine(const QString &headerTable);
// Guards of a posting and of a removal: each changes the header row (to itself) only when the
// ledger allows the step, so a batch that requires a changed row is refused otherwise.
// Posting: the ledger holds no row of this number yet (a line is never posted twice).
// Removal: every ledger row of this number is one of this document's postings (its bill
// type, line and item), so no other document's rows go with it. Arguments: header table,
// header ID, the document's number.
extern const Statement<QString, qint64, QString> stockLedgerNotPosted;
extern const Statement<QString, qint64, QString> stockLedgerOnlyOwnRows;

// The column settings of a document window (through pTableColumns). Argument: FObjectName.
extern const Statement<QString> tableColumnSettings;
// Drops them, back to the window's own columns. Argument: FObjectName.
extern const Statement<QString> tableColumnSettingsReset;

// The text of a goods document's lines (a line table with HPID) with each line's item code,
// name, unit and model (aBH, aPM, aDW, aGG), in line order. The line statements of the
// purchase, sales and inventory documents are built on it.
QString documentGoodsLines(const char *lineTable, qint64 headerId);

// An item by its code, with its prices (the price dialog).
extern const Statement<QString> itemByCode;

// The items the inline item lookup of the line grid offers (QProducts): active products,
// active items of any kind, or active materials, by code.
enum class ItemListKind { Products, AnyItem, Materials };
extern const Statement<ItemListKind> itemLookupList;

} // namespace lm::client::sql
