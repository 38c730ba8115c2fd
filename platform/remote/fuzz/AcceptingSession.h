#pragma once

#include "platform/remote/ServedSession.h"

namespace lm::remote::fuzz {

// A session that accepts every call and does nothing: what the fuzz targets serve, so that
// every finding is in the code that reads what a client sends.
class AcceptingSession : public ServedSession, public DataService, public AccountSetService
{
public:
    DataService &data() override { return *this; }
    AccountSetService &accountSets() override { return *this; }

    FetchPacket fetch(const FetchRequest &) override { return {}; }
    FetchPacket fetchMore(qint64, int) override { return {}; }
    void closeCursor(qint64) override {}
    ApplyResult apply(const Delta &) override { return {}; }
    qint64 execute(const ExecuteRequest &) override { return 0; }
    BatchResult batch(const QList<BatchStep> &) override { return {}; }
    QVariant call(Module, const QString &, const QVariantList &args) override { return args; }
    LoginResult login(const QString &, const QString &) override { return {}; }
    QList<AccountSetInfo> listAccountSets() override { return {}; }
    void createAccountSet(const AccountSetInfo &) override {}
    void renameAccountSet(const QString &, const QString &) override {}
    void deleteAccountSet(const QString &) override {}
    qint64 beginBackup(const QString &) override { return 0; }
    QByteArray backupChunk(qint64, int) override { return {}; }
    void endBackup() override {}
    void beginRestore(const AccountSetInfo &) override {}
    void restoreChunk(const QByteArray &) override {}
    void finishRestore() override {}
    void authorizeAdministrator(const QString &) override {}
};

} // namespace lm::remote::fuzz
