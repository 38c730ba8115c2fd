#pragma once

#include "SampleMessages.h"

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
    mutable QMutex mutex;
    QStringList ops;
    FetchRequest fetch;
    Delta delta;
    ExecuteRequest execute;
    QList<BatchStep> steps;
    Module callModule = Module::Datas;
    QString method;
    QVariantList callArgs;
    AccountSetInfo info;
    QString code;
    QString name;
    qint64 offset = -1;
    int maxBytes = -1;
    QByteArray bytes;
    QString failWith;      // every call throws DataError with this text when set
    int delayMs = 0;       // every call sleeps this long first
    std::atomic<int> sessionsAlive{0};

    QStringList takeOps()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(ops, {});
    }
};

// A session double: records each call and answers with the sample values.
class RecordingService : public RemoteService
{
public:
    explicit RecordingService(std::shared_ptr<Recorder> recorder)
        : m_rec(std::move(recorder))
    {
        ++m_rec->sessionsAlive;
    }
    ~RecordingService() override { --m_rec->sessionsAlive; }

    RowSet fetch(const FetchRequest &request) override
    {
        record("fetch", [&](Recorder &r) { r.fetch = request; });
        return samples::rowSet();
    }
    ApplyResult apply(const Delta &delta) override
    {
        record("apply", [&](Recorder &r) { r.delta = delta; });
        return samples::applyResult();
    }
    qint64 execute(const ExecuteRequest &request) override
    {
        record("execute", [&](Recorder &r) { r.execute = request; });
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
        return QByteArray("\x00\x01\x02", 3).mid(offset, maxBytes);
    }
    void endBackup() override { record("endBackup", [](Recorder &) {}); }
    void beginRestore(const AccountSetInfo &target) override
    {
        record("beginRestore", [&](Recorder &r) { r.info = target; });
    }
    void restoreChunk(const QByteArray &bytes) override
    {
        record("restoreChunk", [&](Recorder &r) { r.bytes += bytes; });
    }
    void finishRestore() override { record("finishRestore", [](Recorder &) {}); }

private:
    template<class F>
    void record(const char *op, F &&store)
    {
        int delay;
        QString failure;
        {
            QMutexLocker lock(&m_rec->mutex);
            m_rec->ops.append(QString::fromLatin1(op));
            store(*m_rec);
            delay = m_rec->delayMs;
            failure = m_rec->failWith;
        }
        if (delay > 0)
            QThread::msleep(delay);
        if (!failure.isEmpty())
            throw DataError(failure);
    }

    std::shared_ptr<Recorder> m_rec;
};

} // namespace lm::remote
