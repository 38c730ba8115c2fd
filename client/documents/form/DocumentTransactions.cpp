#include "client/documents/form/DocumentTransactions.h"

#include "client/data/sql/DocumentLists.h"
#include "client/data/sql/Documents.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/DataService.h"

#include <exception>

namespace lm::client {

using remote::BatchStep;

namespace {

const QString kUFlag = QStringLiteral("uFlag");

BatchStep statementStep(const QString &statement, bool requireRows)
{
    BatchStep step;
    step.kind = BatchStep::Execute;
    step.execute.provider = QStringLiteral("pTmp");
    step.execute.commandText = statement;
    step.requireRows = requireRows;
    return step;
}

BatchStep applyStep(const remote::Delta &delta)
{
    BatchStep step;
    step.kind = BatchStep::Apply;
    step.delta = delta;
    return step;
}

// The document's ID as the server holds it (a changed ID is written only by this save).
qint64 storedId(const ClientDataSet &header)
{
    const Field *id = header.fieldByName(QStringLiteral("ID"));
    const QVariant old = id->oldValue();
    return old.isNull() ? id->asInteger() : old.toLongLong();
}

// The guard of a statement that refused the batch by changing no row.
bool guardRefused(const remote::BatchResult &result, int guardIndex)
{
    return result.rowsAffected.size() > guardIndex && result.rowsAffected.at(guardIndex) == 0;
}

const QString kNoLongerDraft = QStringLiteral("单据已被其他用户审核或删除");
const QString kChangedMeanwhile = QStringLiteral("单据已被其他用户修改，请重新打开后再修改");

qsizetype columnIndex(const QStringList &columns, const QString &name)
{
    for (qsizetype i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Whether the server refused a stored row because another user changed it after this window
// fetched it: the row is gone, or a column this window changed no longer holds the value it
// fetched (the server finds a row by those values too).
bool changedMeanwhile(const remote::Delta &sent, const remote::ApplyResult &answer)
{
    for (const remote::RefusedRow &refused : answer.refused) {
        if (refused.change < 0 || refused.change >= sent.changes.size())
            continue;
        const remote::RowChange &change = sent.changes.at(refused.change);
        if (change.kind == remote::ChangeKind::Insert)
            continue;
        if (refused.currentValues.isEmpty())
            return true;
        for (qsizetype c = 0; c < change.changed.size() && c < sent.columns.size(); ++c) {
            const qsizetype stored = change.changed[c] ? columnIndex(answer.columns, sent.columns[c]) : -1;
            if (stored >= 0 && refused.currentValues.value(stored) != change.oldValues.value(c))
                return true;
        }
    }
    return false;
}

// One half of a save (header or lines) with what it sent and the server's answer to it.
struct SavedHalf
{
    ClientDataSet &dataSet;
    const remote::Delta &sent;
    const remote::ApplyResult &answer;
    bool wasSent;
};

// Both halves take the server's answer, the second even when taking the first fails (a window
// hook that throws, say). After a committed batch a half whose answer could not be taken
// forgets its sent changes all the same: they are stored, and a later save must not write them
// twice. The first failure is passed on once both halves are done.
void takeBothResults(bool committed, const SavedHalf &first, const SavedHalf &second)
{
    std::exception_ptr failure;
    for (const SavedHalf *half : {&first, &second}) {
        if (!half->wasSent)
            continue;
        try {
            half->dataSet.takeApplyResult(half->sent, half->answer);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
            if (committed && half->dataSet.changeCount() > 0) {
                try {
                    half->dataSet.cancel();
                    half->dataSet.mergeChangeLog();
                } catch (...) {
                    // The first failure, passed on below, is what the user hears of.
                }
            }
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

qint64 storedAuditLevel(remote::DataService &service, const DocumentData &document)
{
    remote::FetchRequest request;
    request.provider = QStringLiteral("pTmp");
    request.commandText = sql::documentAuditState(document.headerTable, storedId(document.header));
    const RowSet rows = remote::fetchAll(service, request);
    return rows.rows.isEmpty() ? -1 : rows.rows.first().value(0).toLongLong();
}

DocumentWrite saveDocument(remote::DataService &service, const DocumentData &document)
{
    ClientDataSet &header = document.header;
    ClientDataSet &lines = document.lines;
    header.checkBrowseMode();
    lines.checkBrowseMode();
    const bool stored = header.updateStatus() != UpdateStatus::Inserted;

    QList<BatchStep> steps;
    if (stored)
        steps << statementStep(sql::documentStillDraft(document.headerTable, storedId(header)), true);
    const remote::Delta lineChanges = lines.pendingChanges(0);
    const remote::Delta headerChanges = header.pendingChanges(0);
    const bool sendLines = !lineChanges.changes.isEmpty();
    const bool sendHeader = !headerChanges.changes.isEmpty();
    if (sendLines)
        steps << applyStep(lineChanges);
    if (sendHeader)
        steps << applyStep(headerChanges);
    if (!sendLines && !sendHeader)
        return {};
    for (const QString &statement : document.alsoSaved)
        steps << statementStep(statement, false);

    remote::BatchResult result;
    try {
        result = service.batch(steps);
    } catch (const DataError &e) {
        return {DocumentWrite::Refused::Header, e.message()};
    }
    int apply = 0;
    const remote::ApplyResult lineResult = sendLines ? result.applies.value(apply++) : remote::ApplyResult();
    const remote::ApplyResult headerResult = sendHeader ? result.applies.value(apply) : remote::ApplyResult();
    takeBothResults(result.committed, {lines, lineChanges, lineResult, sendLines},
                    {header, headerChanges, headerResult, sendHeader});
    if (result.committed)
        return {};
    if (stored && guardRefused(result, 0))
        return {DocumentWrite::Refused::Audited, kNoLongerDraft};
    const bool changed = changedMeanwhile(lineChanges, lineResult) || changedMeanwhile(headerChanges, headerResult);
    if (!lineResult.refused.isEmpty())
        return {DocumentWrite::Refused::Lines, changed ? kChangedMeanwhile : lineResult.refused.first().message};
    return {DocumentWrite::Refused::Header, changed ? kChangedMeanwhile : result.error};
}

DocumentWrite deleteDocument(remote::DataService &service, const DocumentData &document)
{
    ClientDataSet &header = document.header;
    const qint64 id = storedId(header);
    // The row leaves the dataset only as the server's delete; the window's hooks hear nothing
    // of it.
    const DataSetEvents hooks = header.events();
    header.setEvents({});
    const Bookmark row = header.bookmark();
    DocumentWrite outcome;
    try {
        header.deleteRecord();
        const remote::Delta changes = header.pendingChanges(0);
        const QList<BatchStep> steps = {statementStep(sql::documentStillDraft(document.headerTable, id), true),
                                        statementStep(sql::documentLinesDelete(document.lineTable, id), false),
                                        applyStep(changes)};
        remote::BatchResult result;
        try {
            result = service.batch(steps);
        } catch (const DataError &e) {
            result.error = e.message();
        }
        header.takeApplyResult(changes, result.applies.value(0));
        if (!result.committed) {
            header.revertRecord(row);
            header.gotoBookmark(row);
            outcome = {guardRefused(result, 0) ? DocumentWrite::Refused::Audited : DocumentWrite::Refused::Header,
                       result.error};
            if (outcome.refused == DocumentWrite::Refused::Audited && storedAuditLevel(service, document) < 0)
                outcome = {DocumentWrite::Refused::Header, kNoLongerDraft};
        }
    } catch (...) {
        header.setEvents(hooks);
        throw;
    }
    header.setEvents(hooks);
    return outcome;
}

DocumentWrite auditDocument(remote::DataService &service, const DocumentData &document, const AuditStep &step)
{
    ClientDataSet &header = document.header;
    const qint64 id = storedId(header);
    const QString number = header.fieldByName(QStringLiteral("DJBH"))->asString();
    const QVariant shownTotal = header.fieldByName(QStringLiteral("JE"))->value();
    QList<BatchStep> steps = {
        statementStep(sql::documentAuditStep(document.headerTable, id, step.from, step.to, shownTotal), true)};
    // The ledger's own guard and the posting, by their place in the batch (-1: not sent).
    int ledgerGuard = -1;
    int posting = -1;
    QString ledgerRefusal;
    if (sql::postsToStockLedger(document.headerTable)) {
        if (step.to == 0) {
            ledgerGuard = int(steps.size());
            steps << statementStep(sql::stockLedgerOnlyOwnRows(document.headerTable, id, number), true);
            steps << statementStep(sql::stockLedgerRemoval(number), false);
            ledgerRefusal = QStringLiteral("库存流水中有同单号的其他单据记录，不能反审");
        } else if (step.to == step.levels) {
            ledgerGuard = int(steps.size());
            steps << statementStep(sql::stockLedgerNotPosted(document.headerTable, id, number), true);
            posting = int(steps.size());
            steps << statementStep(sql::stockLedgerPosting(document.headerTable, number, step.countDifference),
                                   sql::postsEveryLine(document.headerTable));
            ledgerRefusal = QStringLiteral("库存流水中已有此单号的记录，不能重复记帐");
        }
    }
    remote::BatchResult result;
    try {
        result = service.batch(steps);
    } catch (const DataError &e) {
        return {DocumentWrite::Refused::Header, e.message()};
    }
    if (result.committed) {
        header.setServerValues({kUFlag}, {step.to});
        return {};
    }
    // Shown as it is stored now: another user's audit, or the level it kept.
    const qint64 stored = storedAuditLevel(service, document);
    if (stored >= 0)
        header.setServerValues({kUFlag}, {stored});
    if (guardRefused(result, 0)) {
        // Still at the level the window knew: what changed is the document's total.
        if (stored == step.from)
            return {DocumentWrite::Refused::Header, kChangedMeanwhile};
        return {DocumentWrite::Refused::Header,
                stored < 0 ? kNoLongerDraft : QStringLiteral("单据的审核状态已被其他用户改变")};
    }
    if (ledgerGuard >= 0 && guardRefused(result, ledgerGuard))
        return {DocumentWrite::Refused::Header, ledgerRefusal};
    if (posting >= 0 && guardRefused(result, posting))
        return {DocumentWrite::Refused::Header, QStringLiteral("单据没有可记入库存的明细")};
    return {DocumentWrite::Refused::Header, result.error};
}

} // namespace lm::client
