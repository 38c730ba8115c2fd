#pragma once

#include "client/data/sql/Statement.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Statements of the source-document reference dialogs (client/basedata/references): the
// audited source documents that still have quantity left to reference, their open lines, and
// the documents with an open balance that payments and receipts settle. What is referenced
// already is never stored on the source side: it is summed from the target lines' back
// references (SRCNO, SRCSEQ) every time a list is read.
namespace lm::client::sql {

// A source a document takes its lines from: its header and line tables and the line table of
// the documents that reference it.
enum class ReferenceSource {
    PurchaseOrders,     // CGDDZB / CGDD, referenced by purchase receipts (CGSH)
    SalesOrders,        // XSDDZB / XSDD, referenced by sales issues (XSKD)
    PurchaseReceipts,   // CGSHZB / CGSH, referenced by purchase returns (CGTH)
    SalesIssues,        // XSKDZB / XSKD, referenced by sales returns (XSTH)
    MaterialIssues,     // LLZB / LL, referenced by material returns (TL)
};

struct ReferenceTables
{
    QString header;
    QString lines;
    QString target;
    QString partner;   // the header's partner column (GYSID, KHID), empty when none
    bool order;        // orders name their handler YWY, the others JSR
};
const ReferenceTables &referenceTables(ReferenceSource source);
// The source whose three tables these are (compared without regard to case).
std::optional<ReferenceSource> referenceSourceOf(const QString &header, const QString &lines, const QString &target);

// Which documents a dialog lists: the audited ones (uFlag = auditLevels) dated from..to, of
// the partners given (none: every partner), and when `numbers` is not empty only those.
struct ReferenceFilter
{
    QList<qint64> partners;
    QDate from;
    QDate to;
    qint64 auditLevels = 1;
    QStringList numbers;
};

// The documents of a source with quantity left: their total line quantity exceeds the
// quantity target lines reference (saved target lines count, audited or not). Columns ID,
// DJBH, RQ, JE, JSR; by date, then number.
extern const Statement<ReferenceSource, ReferenceFilter> referenceDocuments;
// The lines of the documents `ids` not yet fully referenced, with the item's code, name, unit
// and model (aBH, aPM, aDW, aGG) and HaverefSL, the quantity referenced (null when none); by
// document, then line number. Through pQryPub.
extern const Statement<ReferenceSource, QList<qint64>> referenceLines;

// The documents a settlement picks: purchase receipts and returns for a payment, sales issues
// and returns for a receipt.
enum class SettlementKind { PurchasePayment, SalesReceipt };

// The audited documents whose total less the cash taken on the document exceeds what earlier
// settlement lines cover (saved lines count, audited or not; a line settles the document
// whose number it carries in SRCNO). Returns come first with their totals negated. Columns
// ID, DJBH, RQ, JE, JSR, and the amount settled so far: YFJE (payment) or YSJE1 (receipt).
extern const Statement<SettlementKind, ReferenceFilter> settlementDocuments;
// The lines of the listed documents for information (HaverefSL 0), each with the SRCKIND of
// its document (1: receipts or issues, 0: returns; their IDs may be the same) and the item's
// code, name, unit and model; in the list's order. Arguments: kind, IDs of the receipts (or
// issues), IDs of the returns. Through pQryPub.
extern const Statement<SettlementKind, QList<qint64>, QList<qint64>> settlementLines;

} // namespace lm::client::sql
