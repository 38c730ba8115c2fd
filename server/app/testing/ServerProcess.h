#pragma once

#include "server/app/testing/TestBooks.h"
#include "server/engine/SqlEngine.h"

#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace lm::testing {

// A real LmServer for end-to-end tests: `LmServer --headless --port 0 --root <root>` on a
// fresh install root, serving TLS with the certificate it makes there, with a runtime folder
// of its own (where the server keeps its single-instance lock), so that no test touches the
// lock of a server someone else runs. Its environment() gives the command-line tools a
// configuration folder of their own too, so that the servers they trust stay the test's.
// The books are kept on the engine under test (see TestBooks): servers sharing a root share
// them.
class ServerProcess
{
public:
    // Empty arguments: a fresh install root (with account set "001") and a private runtime
    // folder. Pass another server's root() and runtimeDir() to share them.
    explicit ServerProcess(const QString &root = {}, const QString &runtimeDir = {});
    ~ServerProcess();

    // Starts the program (by default the build's LmServer) with more options if given, and
    // waits for its "port N" line.
    bool start(const QString &program = {}, const QStringList &moreArguments = {});
    // Asks the server to end (SIGTERM) and waits; true when it ended with status 0.
    bool stop();

    quint16 port() const { return m_port; }
    // The fingerprint of the certificate the running server shows; empty with --no-tls.
    QString fingerprint() const { return m_fingerprint; }
    QString root() const { return m_root; }
    QString runtimeDir() const { return m_runtimeDir; }
    QProcess &process() { return m_process; }
    // Everything the server wrote to standard output so far (the statement log).
    QString output() const;
    QString errorString() const { return m_error; }

    // The database of account set code on the engine under test, for a test to seed and check
    // what the server keeps.
    std::unique_ptr<SqlConnection> openAccountSet(const QString &code) const;

    static QString buildProgram(const QString &name);  // <build>/bin/<name>
    QProcessEnvironment environment() const;

private:
    std::unique_ptr<QTemporaryDir> m_ownRoot;
    std::unique_ptr<QTemporaryDir> m_ownRuntime;
    std::shared_ptr<TestBooks> m_books;
    // The server's standard output goes to a file: a pipe that nobody reads while a test
    // blocks in a call would fill up and stop the server.
    QTemporaryDir m_outputDir;
    QString m_root;
    QString m_runtimeDir;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_fingerprint;
    QString m_error;
};

} // namespace lm::testing
