#pragma once

#include <QString>
#include <QStringList>

namespace lm {
class ClientDataSet;
namespace remote {
class DataService;
}
} // namespace lm

// The writes of one document, each in one server transaction: all of it is written or none
// of it. No window here: the document form and the document lists call these and show the
// outcome.
namespace lm::client {

// What became of a write. On refusal nothing was written and the datasets keep their changes.
struct DocumentWrite
{
    enum class Refused { Nothing, Header, Lines, Audited };
    Refused refused = Refused::Nothing;
    QString message;   // the server's reason

    bool done() const { return refused == Refused::Nothing; }
};

// A document's header and lines as its window holds them.
struct DocumentData
{
    ClientDataSet &header;     // positioned on the document
    ClientDataSet &lines;
    QString headerTable;       // the header provider's table (pFykzzb: FYKZZB)
    QString lineTable;
    QStringList alsoSaved;     // statements a save writes after the lines and header, in its transaction
};

// Sends every pending change of the header and of the lines. A document already stored is
// written only while its stored uFlag is 0: one audited (or deleted) meanwhile is refused
// (Audited). A row another user changed since this window fetched it is refused, and with it
// the whole save (Header or Lines, the message saying the document was changed by another
// user). When the server commits, both datasets take the rows it wrote back; when one fails to
// take its answer (the error is passed on), neither keeps the stored changes pending.
DocumentWrite saveDocument(remote::DataService &service, const DocumentData &document);

// Deletes the current header row and every line of it, only while its stored uFlag is 0; an
// audited document is refused (Audited) and stays where it was, as does any other failure.
// The header must have no other pending change.
DocumentWrite deleteDocument(remote::DataService &service, const DocumentData &document);

// One audit step of a stored document from level `from` to `to` (0: un-audit): the stored
// uFlag must still be `from` and the stored total JE the one the header row shows, so a
// second user's audit of the same level, or an audit of a stale copy, is refused (Header). Reaching the last level `levels` posts the lines of a
// stock-moving document type to the stock ledger; un-auditing such a document removes its
// ledger rows. The header row takes the new uFlag when done.
struct AuditStep
{
    qint64 from = 0;
    qint64 to = 0;
    qint64 levels = 1;
    bool countDifference = false;   // a stock count posts SL - F1 (the 盘点单 window)
};
DocumentWrite auditDocument(remote::DataService &service, const DocumentData &document, const AuditStep &step);

// The stored uFlag of the current header row (-1 when the document is gone).
qint64 storedAuditLevel(remote::DataService &service, const DocumentData &document);

} // namespace lm::client
