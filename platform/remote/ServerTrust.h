#pragma once

#include "platform/core/Errors.h"

#include <QHash>
#include <QString>

#include <functional>

namespace lm::remote {

// The server's certificate is not trusted: its fingerprint changed, or the user did not
// accept it. The message says which, and what to do.
class UntrustedServer : public ConnectionError
{
public:
    using ConnectionError::ConnectionError;
};

// The store of trusted servers cannot be written; the message names its file.
class TrustNotRecorded : public DataError
{
public:
    using DataError::DataError;
};

// Which servers a client trusts when no certificate authority it knows vouches for them: the
// fingerprint of each server ("host:port") as first seen, kept in a store file, one server a
// line ("host:port fingerprint"), or in memory only when there is no file. A server seen for
// the first time is recorded once the first-use question agrees (no question: it is recorded
// without asking); a server whose fingerprint has changed since is refused until its line is
// removed from the store or the new fingerprint is pinned.
class ServerTrust
{
public:
    // Shows the fingerprint of a new server to the user; true trusts and records it.
    using FirstUse = std::function<bool(const QString &server, const QString &fingerprint)>;

    explicit ServerTrust(const QString &storeFile = {}, FirstUse firstUse = {});

    // A fingerprint given on the command line: only a server showing it is trusted, and it
    // replaces what the store knew of that server. Empty: none pinned.
    void pin(const QString &fingerprint) { m_pinned = fingerprint; }
    bool isPinned() const { return !m_pinned.isEmpty(); }

    enum class Verdict { Trusted, Unknown, Changed };
    Verdict check(const QString &server, const QString &fingerprint) const;
    // Whether a server seen for the first time can be trusted without asking anybody.
    bool asksAtFirstUse() const { return bool(m_firstUse); }
    bool confirmFirstUse(const QString &server, const QString &fingerprint) const;
    // Records the server's fingerprint in the store; throws TrustNotRecorded when it cannot be
    // written.
    void record(const QString &server, const QString &fingerprint);
    // Said last when a known server's fingerprint has changed: another way to accept it.
    void setChangeHint(const QString &hint) { m_changeHint = hint; }
    // What the user reads when the fingerprint of a known server has changed.
    QString changedMessage(const QString &server, const QString &presented) const;

    QString storeFile() const { return m_storeFile; }
    // The fingerprint recorded for a server; empty when none.
    QString known(const QString &server) const;

private:
    QHash<QString, QString> read() const;

    QString m_storeFile;
    FirstUse m_firstUse;
    QString m_pinned;
    QString m_changeHint;
    QHash<QString, QString> m_memory;   // without a store file
};

} // namespace lm::remote
