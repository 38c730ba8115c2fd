/*
 * Starts a real LmServer, connects a client to account set 001 as SYS, and builds the client data
 * module over that connection. Any failure along the way is fatal. One such session per process is
 * kept in g_shared for the benchmarks to share. The memory helpers read and reset Linux's
 * per-process high-water mark through /proc.
 */
#include "BenchSession.h"

#include <QCoreApplication>
#include <QFile>

namespace lm::bench {

std::unique_ptr<BenchSession> startSession(const QStringList &serverArguments)
{
    auto session = std::make_unique<BenchSession>();
    session->server = std::make_unique<lm::testing::ServerProcess>();
    // The server's port is only known after it starts, so the client connection is made after this
    // and any start failure ends the run here.
    if (!session->server->start(QCoreApplication::applicationDirPath() + QStringLiteral("/LmServer"), serverArguments))
        qFatal("LmServer did not start: %s", qPrintable(session->server->errorString()));
    session->connection = std::make_unique<client::ClientConnection>();
    session->connection->setPort(session->server->port());
    session->connection->open();
    if (session->connection->connectAct(QStringLiteral("001")) != 0)
        qFatal("ConnectAct failed");
    if (session->connection->session().data().login(QStringLiteral("SYS"), QString()).outcome
        != remote::LoginResult::LoggedIn)
        qFatal("SYS could not log in");
    session->data = std::make_unique<client::TData>(*session->connection);
    return session;
}

namespace {
std::unique_ptr<BenchSession> g_shared;
}

BenchSession &sessionWithExpenseLines(int count)
{
    if (!g_shared) {
        // Only the first call starts a server and inserts lines; later counts are ignored, so
        // every benchmark of a run sees the same table.
        g_shared = startSession();
        insertExpenseLines(*g_shared->data, count);
    }
    return *g_shared;
}

void endSharedSession()
{
    g_shared.reset();
}

void execute(client::TData &data, const QString &sql)
{
    remote::ExecuteRequest request;
    request.provider = QStringLiteral("pTmp");
    request.commandText = sql;
    data.service().execute(request);
}

// Portable SQL, so that it runs on either engine: numbers are zero-padded by taking the last
// digits of '00' || n.
void insertExpenseLines(client::TData &data, int count)
{
    // Twenty categories, coded by the last three characters of '00' || i: 7 gives '007', and 15
    // gives '0015', hence '015'.
    execute(data, QStringLiteral(
        "insert into SRZCLB (ID, BH, MC, SRL) with recursive n(i) as (select 1 union all select i + 1 from n where i < 20) "
        "select i, substr('00' || i, length('00' || i) - 2), '支出类别' || i, 0 from n"));
    execute(data, QStringLiteral(
        "insert into FYKZ (ZBID, HH, RQ, SRZCLBID, ZY, JE) "
        "with recursive n(i) as (select 0 union all select i + 1 from n where i < %1), "
        "d(i, dd) as (select i, '0' || (i % 28 + 1) from n) "
        "select i / 5 + 1, i % 5 + 1, '2008-08-' || substr(dd, length(dd) - 1), i % 20 + 1, '办公用品第' || i || '项', "
        "10.0 + (i % 1000) / 100.0 from d").arg(count - 1));
}

double peakResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Linux: writing 5 to clear_refs resets the high-water mark.
void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

} // namespace lm::bench
