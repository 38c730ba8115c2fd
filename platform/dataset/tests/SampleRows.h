#pragma once

#include "platform/core/DataTypes.h"
#include "platform/remote/RemoteService.h"

#include <QList>
#include <functional>

namespace lm::test {

// Five expense-voucher lines: ID, ZBID, HH, MC (text), SL, DJ, NSL, RQ (date), BZ (text).
RowSet voucherLines();

// `count` generated lines shaped like voucherLines(), for volume checks.
RowSet manyVoucherLines(int count);

// A session that records what the dataset sends and answers from a script: fetch returns
// `rows`, apply returns what `onApply` makes of the change set (by default: everything
// committed, each written row equal to what was sent).
class ScriptedService : public remote::RemoteService
{
public:
    RowSet rows;
    std::function<remote::ApplyResult(const remote::Delta &)> onApply;
    QList<remote::FetchRequest> fetches;
    QList<remote::Delta> deltas;
    QList<remote::ExecuteRequest> executes;
    qint64 rowsAffected = 0;
    QString fetchError;

    RowSet fetch(const remote::FetchRequest &request) override;
    remote::ApplyResult apply(const remote::Delta &delta) override;
    qint64 execute(const remote::ExecuteRequest &request) override;
    remote::BatchResult batch(const QList<remote::BatchStep> &steps) override;
    QVariant call(remote::Module module, const QString &method, const QVariantList &args) override;
    QList<remote::AccountSetInfo> listAccountSets() override;
    void createAccountSet(const remote::AccountSetInfo &info) override;
    void renameAccountSet(const QString &code, const QString &newName) override;
    void deleteAccountSet(const QString &code) override;
    qint64 beginBackup(const QString &code) override;
    QByteArray backupChunk(qint64 offset, int maxBytes) override;
    void endBackup() override;
    void beginRestore(const remote::AccountSetInfo &target) override;
    void restoreChunk(const QByteArray &bytes) override;
    void finishRestore() override;

    // The committed result that echoes every change back as written.
    static remote::ApplyResult echo(const remote::Delta &delta);
};

} // namespace lm::test
