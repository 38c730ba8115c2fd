#pragma once

// What the client benchmarks share: a real LmServer with a logged-in session, the client data
// module over it, the generated expense-voucher lines and the process's peak memory.

#include "client/data/ClientConnection.h"
#include "client/data/TData.h"
#include "server/app/testing/ServerProcess.h"

#include <memory>

namespace lm::bench {

struct BenchSession
{
    std::unique_ptr<lm::testing::ServerProcess> server;
    std::unique_ptr<client::ClientConnection> connection;
    std::unique_ptr<client::TData> data;
};

// Starts LmServer next to this program (with serverArguments: see BenchBooks), opens account
// set "001" and logs in as SYS; fatal on any failure.
std::unique_ptr<BenchSession> startSession(const QStringList &serverArguments = {});
// The process's one session, started with `count` generated expense lines on first use (the
// count of the first call holds), shared by every benchmark of a run until endSharedSession().
BenchSession &sessionWithExpenseLines(int count);
void endSharedSession();   // ends the server; before the application object goes
// Runs a statement through provider pTmp.
void execute(client::TData &data, const QString &sql);
// Fills FYKZ with `count` expense-voucher lines (five per voucher, 20 categories in SRZCLB).
void insertExpenseLines(client::TData &data, int count);
// Peak resident memory of this process since the last resetPeak(), in MB.
double peakResidentMB();
void resetPeak();

} // namespace lm::bench
