#pragma once

#include <QByteArray>
#include <QString>

// The envelopes around every call: a request names an operation and carries its arguments,
// a reply carries the result or an error. Both are one CBOR map per frame.
namespace lm::remote {

// Operation names as they travel.
namespace Op {
inline constexpr char Hello[] = "hello";
// DataService
inline constexpr char Fetch[] = "fetch";
inline constexpr char FetchMore[] = "fetchMore";
inline constexpr char CloseCursor[] = "closeCursor";
inline constexpr char Apply[] = "apply";
inline constexpr char Execute[] = "execute";
inline constexpr char Batch[] = "batch";
inline constexpr char Call[] = "call";
inline constexpr char Login[] = "login";
// AccountSetService
inline constexpr char ListAccountSets[] = "listAccountSets";
inline constexpr char CreateAccountSet[] = "createAccountSet";
inline constexpr char RenameAccountSet[] = "renameAccountSet";
inline constexpr char DeleteAccountSet[] = "deleteAccountSet";
inline constexpr char BeginBackup[] = "beginBackup";
inline constexpr char BackupChunk[] = "backupChunk";
inline constexpr char EndBackup[] = "endBackup";
inline constexpr char BeginRestore[] = "beginRestore";
inline constexpr char RestoreChunk[] = "restoreChunk";
inline constexpr char FinishRestore[] = "finishRestore";
inline constexpr char AuthorizeAdministrator[] = "authorizeAdministrator";
}

struct Request
{
    qint64 id = 0;
    QString op;
    QByteArray args;        // the arguments as one encoded CBOR map; empty: none
};

struct Reply
{
    qint64 id = 0;
    bool ok = true;
    QByteArray result;      // ok: the result as one CBOR item, kept encoded so that a large
                            // result is written and read as a stream
    QString errorKind;      // not ok: one of ErrorKind
    QString errorMessage;
    bool closeAfter = false;  // the server closes the connection once this reply is written

    static Reply success(qint64 id, const QByteArray &encodedResult);
    static Reply failure(qint64 id, const QString &kind, const QString &message);
};

QByteArray encodeRequest(const Request &request);
// Fills `out` as far as the payload allows (the id first, so that an error reply can name
// it) and returns false with `error` set when the payload is not a well-formed request. A
// payload handed over (moved) gives up its bytes to the arguments rather than having them
// copied.
bool decodeRequest(QByteArray payload, Request &out, QString &error);

QByteArray encodeReply(const Reply &reply);
// A success reply up to its result, which follows it as reply.result (null when empty): a
// large result can then be sent without being copied behind it.
QByteArray successReplyHead(const Reply &reply);
const QByteArray &successReplyResult(const Reply &reply);
// Throws ProtocolError when the payload is not a well-formed reply. A payload handed over
// (moved) gives up its bytes to the result rather than having them copied.
Reply decodeReply(QByteArray payload);

// The arguments of the opening "hello" request (also the server's answer to it), and the
// check the server makes of them.
QByteArray helloArgs();
// The server's answer to hello: helloArgs() plus the longest a call may run there (ms, when limited).
QByteArray helloReply(int longestCallMs);
bool acceptHello(const Request &request, QString &error);

} // namespace lm::remote
