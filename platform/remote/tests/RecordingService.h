/*
 * Provides a session double for the remote-server tests. Every service call on RecordingService
 * goes through record(), which takes the shared Recorder's mutex, appends the op name, stores the
 * call's arguments and copies the test's delay and failure settings. After releasing the lock it
 * sleeps and then either returns a fixed sample value or throws the error type the test selected.
 * The Recorder is shared by shared_ptr between the test and every session a factory makes, so one
 * Recorder sees calls from all connections. sessionsAlive is incremented by each constructor and
 * decremented by each destructor, so tests can check that every session is destroyed.
 */
#pragma once

#include "SampleMessages.h"

#include "platform/remote/Protocol.h"
#include "platform/remote/ServedSession.h"

#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <atomic>
#include <memory>

namespace lm::remote {

// What the sessions of one test saw. Sessions run in the server's thread, the test reads
// here in its own, hence the lock.
struct Recorder
{
    // Picks the exception record() throws once failWith is set: DataError,
    // AdministratorPasswordRequired or SessionClosed.
    enum Failure { DataFailure, AdminFailure, ClosingFailure };

    // record() and takeOps() lock this while they touch the fields below; sessionsAlive is atomic
    // and needs no lock.
    mutable QMutex mutex;
    QStringList ops;
    FetchRequest fetch;
    qint64 cursor = 0;
    int packetSize = 0;
    Delta delta;
    ExecuteRequest execute;
    QList<BatchStep> steps;
    Module callModule = Module::Datas;
    QString method;
    QVariantList callArgs;
    QString user;
    QString password;
    AccountSetInfo info;
    QString code;
    QString name;
    // Both start at -1, so a test can tell that backupChunk was never called from a call with
    // offset 0.
    qint64 offset = -1;
    int maxBytes = -1;
    QByteArray bytes;
    QString failWith;      // every call fails with this text when set...
    Failure failure = DataFailure;   // ...thrown as this kind of error
    int delayMs = 0;       // every call sleeps this long first
    // Atomic, so the test thread can read it while server threads construct and destroy sessions.
    std::atomic<int> sessionsAlive{0};

    // Hands back the ops recorded so far and leaves the list empty, so each check sees only the
    // calls made since the previous take.
    QStringList takeOps()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(ops, {});
    }
};

// A session double: records each call and answers with the sample values.
class RecordingService : public ServedSession, public DataService, public AccountSetService
{
public:
    // The recorder is shared with the test and the other sessions; the constructor's increment is
    // undone by the destructor, so the count returns to 0 only when every session made has been
    // destroyed.
    explicit RecordingService(std::shared_ptr<Recorder> recorder)
        : m_rec(std::move(recorder))
    {
        ++m_rec->sessionsAlive;
    }
    ~RecordingService() override { --m_rec->sessionsAlive; }

    // One object serves both interfaces, so calls on either are recorded in the same Recorder.
    DataService &data() override { return *this; }
    AccountSetService &accountSets() override { return *this; }

    FetchPacket fetch(const FetchRequest &request) override
    {
        record("fetch", [&](Recorder &r) { r.fetch = request; });
        return samples::fetchPacket();
    }
    FetchPacket fetchMore(qint64 cursor, int packetSize) override
    {
        record("fetchMore", [&](Recorder &r) {
            r.cursor = cursor;
            r.packetSize = packetSize;
        });
        // fetch() answers fetchPacket(), whose second member is 7; this answers 0 there, which is
        // what the fetch-more test compares against.
        return {samples::rowSet(), 0};
    }
    void closeCursor(qint64 cursor) override
    {
        record("closeCursor", [&](Recorder &r) { r.cursor = cursor; });
    }
    ApplyResult apply(const Delta &delta) override
    {
        record("apply", [&](Recorder &r) { r.delta = delta; });
        return samples::applyResult();
    }
    qint64 execute(const ExecuteRequest &request) override
    {
        record("execute", [&](Recorder &r) { r.execute = request; });
        // 42 is the fixed result that the tests compare execute() against.
        return 42;
    }
    BatchResult batch(const QList<BatchStep> &steps) override
    {
        record("batch", [&](Recorder &r) { r.steps = steps; });
        return samples::batchResult();
    }
    QVariant call(Module module, const QString &method, const QVariantList &args) override
    {
        record("call", [&](Recorder &r) {
            r.callModule = module;
            r.method = method;
            r.callArgs = args;
        });
        return QStringLiteral("2008-08-30");
    }
    LoginResult login(const QString &userCode, const QString &password) override
    {
        record("login", [&](Recorder &r) {
            r.user = userCode;
            r.password = password;
        });
        return samples::loginResult();
    }
    QList<AccountSetInfo> listAccountSets() override
    {
        record("listAccountSets", [](Recorder &) {});
        return samples::accountSets();
    }
    void createAccountSet(const AccountSetInfo &info) override
    {
        record("createAccountSet", [&](Recorder &r) { r.info = info; });
    }
    void renameAccountSet(const QString &code, const QString &newName) override
    {
        record("renameAccountSet", [&](Recorder &r) {
            r.code = code;
            r.name = newName;
        });
    }
    void deleteAccountSet(const QString &code) override
    {
        record("deleteAccountSet", [&](Recorder &r) { r.code = code; });
    }
    qint64 beginBackup(const QString &code) override
    {
        record("beginBackup", [&](Recorder &r) { r.code = code; });
        return 3;
    }
    QByteArray backupChunk(qint64 offset, int maxBytes) override
    {
        record("backupChunk", [&](Recorder &r) {
            r.offset = offset;
            r.maxBytes = maxBytes;
        });
        // Serves a fixed three-byte stream. mid clips to the bytes that exist, so backupChunk(1,
        // 2) yields the bytes at 1 and 2, and an offset of 3 or more yields an empty array.
        return QByteArray("\x00\x01\x02", 3).mid(offset, maxBytes);
    }
    void endBackup() override { record("endBackup", [](Recorder &) {}); }
    void beginRestore(const AccountSetInfo &target) override
    {
        record("beginRestore", [&](Recorder &r) { r.info = target; });
    }
    void restoreChunk(const QByteArray &bytes) override
    {
        // Appends instead of replacing, so successive chunks add up to one stream the test can
        // compare as a whole.
        record("restoreChunk", [&](Recorder &r) { r.bytes += bytes; });
    }
    void finishRestore() override { record("finishRestore", [](Recorder &) {}); }
    void authorizeAdministrator(const QString &password) override
    {
        record("authorizeAdministrator", [&](Recorder &r) { r.password = password; });
    }

private:
    // Records and reads the settings inside one locked block, then sleeps and throws only after
    // the lock is released, so a slow or failing call never holds the mutex and other sessions and
    // the test can use the Recorder meanwhile. The call is recorded even when it goes on to fail.
    template<class F>
    void record(const char *op, F &&store)
    {
        int delay;
        QString failure;
        Recorder::Failure kind;
        {
            QMutexLocker lock(&m_rec->mutex);
            m_rec->ops.append(QString::fromLatin1(op));
            store(*m_rec);
            delay = m_rec->delayMs;
            failure = m_rec->failWith;
            kind = m_rec->failure;
        }
        if (delay > 0)
            QThread::msleep(delay);
        if (failure.isEmpty())
            return;
        // AdminFailure and ClosingFailure throw their own types; DataFailure leaves the switch and
        // ends in the DataError thrown below.
        switch (kind) {
        case Recorder::AdminFailure: throw AdministratorPasswordRequired(failure);
        case Recorder::ClosingFailure: throw SessionClosed(failure);
        case Recorder::DataFailure: break;
        }
        throw DataError(failure);
    }

    std::shared_ptr<Recorder> m_rec;
};

} // namespace lm::remote
