#pragma once

#include "platform/remote/ServedSession.h"

#include <memory>

class QSslSocket;

namespace lm::remote {

class FrameReader;
class ServerTrust;

// A session on a remote LmServer, reached over TLS (or plain TCP when asked for). A server
// certificate that an authority this computer knows vouches for is trusted as it is; any
// other is trusted by its fingerprint (ServerTrust). Every call blocks until the reply arrives
// or the timeout passes. A refused call throws DataError with the server's message; a link
// that cannot be made, breaks, times out or carries garbage throws ConnectionError and leaves
// the client disconnected; a call that needs the administrator password throws
// AdministratorPasswordRequired. Not thread-safe: use it from the thread that connected it.
class RemoteClient final : public ServedSession, public DataService, public AccountSetService
{
public:
    RemoteClient();
    ~RemoteClient() override;

    // Connects and shakes hands (the timeout applies to each step). Throws ConnectionError.
    void connectToServer(const QString &host, quint16 port);
    void disconnectFromServer();
    bool isConnected() const override;
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    // Plain TCP, for servers started with --no-tls; TLS otherwise.
    void setPlainTcp(bool plain) { m_plainTcp = plain; }
    // Without one, the fingerprint first seen by this client is trusted for its lifetime.
    void setServerTrust(std::shared_ptr<ServerTrust> trust);
    // The fingerprint of the server's certificate on the open link; empty over plain TCP.
    QString serverFingerprint() const { return m_serverFingerprint; }

    void setTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    int timeout() const { return m_timeoutMs; }

    DataService &data() override { return *this; }
    AccountSetService &accountSets() override { return *this; }

    FetchPacket fetch(const FetchRequest &request) override;
    FetchPacket fetchMore(qint64 cursor, int packetSize) override;
    void closeCursor(qint64 cursor) override;
    ApplyResult apply(const Delta &delta) override;
    qint64 execute(const ExecuteRequest &request) override;
    BatchResult batch(const QList<BatchStep> &steps) override;
    QVariant call(Module module, const QString &method, const QVariantList &args) override;
    LoginResult login(const QString &userCode, const QString &password) override;

    QList<AccountSetInfo> listAccountSets() override;
    void createAccountSet(const AccountSetInfo &info) override;
    void renameAccountSet(const QString &code, const QString &newName) override;
    void deleteAccountSet(const QString &code) override;
    qint64 beginBackup(const QString &code) override;
    QByteArray backupChunk(qint64 offset, int maxBytes) override;
    void endBackup() override;
    void beginRestore(const AccountSetInfo &target) override;
    void restoreChunk(const QByteArray &bytes) override;
    void finishRestore() override;
    void authorizeAdministrator(const QString &password) override;

    // One raw round trip: sends an operation with its arguments (one encoded CBOR map) and
    // returns the result, still encoded.
    QByteArray request(const QString &op, const QByteArray &encodedArgs = {});

private:
    enum class Opened { Ready, AskFirstUse };
    Opened openLink(const QString &host, quint16 port);
    [[noreturn]] void breakLink(const QString &message);
    QByteArray readFrame(qint64 deadlineMs);
    // How long to wait for a reply: the timeout, or longer where the server lets calls run longer.
    qint64 replyTimeoutMs() const;

    std::unique_ptr<QSslSocket> m_socket;
    bool m_plainTcp = false;
    std::shared_ptr<ServerTrust> m_trust;
    QString m_serverFingerprint;
    std::unique_ptr<FrameReader> m_reader;
    QString m_host;
    quint16 m_port = 0;
    int m_timeoutMs;
    qint64 m_serverLongestCallMs = 0;   // told in the handshake; 0: not told
    qint64 m_nextId = 1;
};

} // namespace lm::remote
