#pragma once

#include "client/data/sql/Statement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;

namespace lm::client {

// One kind of document a report row can come from: the business-type captions that name it
// (compared exactly), the header dataset of the data module that receives it, the select of
// one header by ID, and the window class that shows it. A bank transfer's view reads the row
// itself. Kinds without a window are listed so that they are told apart from unknown captions.
struct BillKind
{
    QStringList captions;
    QString dataSet;                                // empty for transfers and kinds without a window
    const sql::Statement<qint64> *header = nullptr; // into dataSet
    QString windowClass;                            // empty: no window shows this kind
    bool transfer = false;
};

// The business-type catalogue, in the order captions are compared.
const QList<BillKind> &billKinds();
// The first kind one of whose captions equals `caption`; nullptr when none does.
const BillKind *findBillKind(const QString &caption);

// Opens the document behind a report row for viewing, given the row's business type and ID
// as the grid delivers them, modally over `parent`. An empty type, an ID that is null, 0 or
// negative, or a type outside the catalogue says "不能打开此单据。"; a kind whose window this
// program does not have yet says so. The document's window opens read-only; a document that
// no longer exists opens empty. Fetch errors propagate.
void OpenBillByType(const QVariant &kind, const QVariant &id, QWidget *parent = nullptr);

} // namespace lm::client
