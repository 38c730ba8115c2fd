#pragma once

#include "platform/core/DataTypes.h"
#include "platform/remote/DataService.h"

#include <QList>
#include <functional>

namespace lm::test {

// Five expense-voucher lines: ID, ZBID, HH, MC (text), SL, DJ, NSL, RQ (date), BZ (text).
RowSet voucherLines();

// `count` generated lines shaped like voucherLines(), for volume checks.
RowSet manyVoucherLines(int count);

// A session that records what the dataset sends and answers from a script: fetch returns
// `rows` in packets of the size asked (-1: all, or packetRows when set, as the server's own
// limit), apply returns what `onApply` makes of the change set (by default: everything
// committed, each written row equal to what was sent). The open fetch is cursor 1; setting
// cursorLost closes it as a server does after an idle time.
class ScriptedService : public remote::DataService
{
public:
    RowSet rows;
    int packetRows = 0;   // 0: every row in the first packet
    std::function<remote::ApplyResult(const remote::Delta &)> onApply;
    QList<remote::FetchRequest> fetches;
    QList<std::pair<qint64, int>> fetchMores;   // cursor and packet size of each
    QList<qint64> closedCursors;
    bool cursorLost = false;
    QList<remote::Delta> deltas;
    QList<remote::ExecuteRequest> executes;
    qint64 rowsAffected = 0;
    QString fetchError;

    remote::FetchPacket fetch(const remote::FetchRequest &request) override;
    remote::FetchPacket fetchMore(qint64 cursor, int packetSize) override;
    void closeCursor(qint64 cursor) override;
    remote::ApplyResult apply(const remote::Delta &delta) override;
    qint64 execute(const remote::ExecuteRequest &request) override;
    remote::BatchResult batch(const QList<remote::BatchStep> &steps) override;
    QVariant call(remote::Module module, const QString &method, const QVariantList &args) override;
    remote::LoginResult login(const QString &userCode, const QString &password) override;

    // The committed result that echoes every change back as written.
    static remote::ApplyResult echo(const remote::Delta &delta);

private:
    remote::FetchPacket nextPacket(int packetSize);

    qsizetype m_sent = 0;   // rows of the current fetch sent so far
};

} // namespace lm::test
