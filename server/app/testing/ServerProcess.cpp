/*
 * Runs a real server program as a child process for a test and reads what it prints. The
 * constructor settles the install root and runtime folder, making temporary ones when none are
 * given, and takes the books shared by every ServerProcess on that root. start() launches the
 * program headless on port 0 with its standard output and error sent to files. It then polls the
 * output file for the "port" and "fingerprint" lines. stop() and the destructor end the child with
 * SIGTERM, and the destructor kills it if it lingers.
 */
#include "server/app/testing/ServerProcess.h"

#include "schema/SchemaBuilder.h"
#include "server/modules/Databases.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <csignal>
#include <sys/prctl.h>

namespace lm::testing {

namespace {

// The books of each install root this process made, so that a second server on the root
// serves the same ones; they go with the last server using them.
std::shared_ptr<TestBooks> booksOf(const QString &root)
{
    // The registry holds weak pointers, so it never keeps books alive itself: when the last
    // ServerProcess on a root lets go, the TestBooks is destroyed, and a later lock() on that
    // entry yields null, so fresh books replace it.
    static QMutex mutex;
    static QHash<QString, std::weak_ptr<TestBooks>> made;
    const QMutexLocker lock(&mutex);
    std::shared_ptr<TestBooks> books = made.value(root).lock();
    if (!books) {
        books = std::make_shared<TestBooks>(root);
        made.insert(root, books);
    }
    return books;
}

} // namespace

ServerProcess::ServerProcess(const QString &root, const QString &runtimeDir)
{
    if (root.isEmpty()) {
        // The temporary folder is deleted with this object, and createInstallRoot then fills it.
        m_ownRoot = std::make_unique<QTemporaryDir>();
        m_root = m_ownRoot->path();
        schema::createInstallRoot(m_root);
    } else {
        m_root = root;
    }
    // This needs m_root settled, so it must follow the branch above.
    m_books = booksOf(m_root);
    if (runtimeDir.isEmpty()) {
        m_ownRuntime = std::make_unique<QTemporaryDir>();  // mode 0700, as a runtime folder must be
        m_runtimeDir = m_ownRuntime->path();
    } else {
        m_runtimeDir = runtimeDir;
    }
}

std::unique_ptr<SqlConnection> ServerProcess::openAccountSet(const QString &code) const
{
    std::unique_ptr<server::Databases> databases = m_books->databases();
    // Null means the books are on SQLite, so the install root's own files are opened, the same
    // ones the server reads.
    if (!databases)
        databases = std::make_unique<server::SqliteDatabases>(m_root);
    return databases->openAccountSet(code);
}

ServerProcess::~ServerProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // After a kill, the wait below still reaps the child before QProcess is destroyed.
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
}

QString ServerProcess::buildProgram(const QString &name)
{
    // When LM_BUILD_DIR is unset the result is "/bin/<name>"; with LM_BUILD_DIR=/b it is
    // /b/bin/LmServer.
    return qEnvironmentVariable("LM_BUILD_DIR") + QStringLiteral("/bin/") + name;
}

QProcessEnvironment ServerProcess::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The server keeps its single-instance lock in XDG_RUNTIME_DIR, so each private runtime folder
    // gives a lock no other server shares.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_runtimeDir + QStringLiteral("/config"));
    return env;
}

bool ServerProcess::start(const QString &program, const QStringList &moreArguments)
{
    // Clearing old values and the old output file keeps a restart from matching the previous run's
    // port line.
    m_port = 0;
    m_fingerprint.clear();
    const QString outputFile = m_outputDir.filePath(QStringLiteral("stdout.txt"));
    QFile::remove(outputFile);
    m_process.setProcessEnvironment(environment());
    // A test that crashes must not leave its server running.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.setStandardOutputFile(outputFile);
    m_process.setStandardErrorFile(m_outputDir.filePath(QStringLiteral("stderr.txt")));
    // Port 0 lets the system pick a free port, which the server reports in its "port N" line.
    m_process.start(program.isEmpty() ? buildProgram(QStringLiteral("LmServer")) : program,
                    QStringList{QStringLiteral("--headless"), QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--root"), m_root}
                        + m_books->serverArguments() + moreArguments);
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    static const QRegularExpression portLine(QStringLiteral("^port (\\d+)$"), QRegularExpression::MultilineOption);
    const QDeadlineTimer deadline(20000);
    // The whole file is matched afresh on each pass, and waitForFinished(50) both paces the loop
    // and ends it early if the server exits before listening.
    while (!deadline.hasExpired()) {
        const QRegularExpressionMatch match = portLine.match(output());
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            static const QRegularExpression fingerprintLine(QStringLiteral("^fingerprint (\\S+)$"),
                                                            QRegularExpression::MultilineOption);
            // The server prints its fingerprint line before its port line, so it is already in the
            // file here; with --no-tls there is none and this captures an empty string.
            m_fingerprint = fingerprintLine.match(output()).captured(1);
            return true;
        }
        if (m_process.waitForFinished(50))
            break;
    }
    // Standard error holds why the server ended, for example a lock it could not claim.
    QFile errors(m_outputDir.filePath(QStringLiteral("stderr.txt")));
    errors.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("no port line; stderr: ") + QString::fromUtf8(errors.readAll());
    return false;
}

bool ServerProcess::stop()
{
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        return false;
    // A crash or kill gives CrashExit, and a nonzero status also counts as failure.
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

QString ServerProcess::output() const
{
    QFile file(m_outputDir.filePath(QStringLiteral("stdout.txt")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace lm::testing
