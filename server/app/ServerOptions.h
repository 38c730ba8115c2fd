#pragma once

#include "platform/remote/RemoteServer.h"
#include "server/modules/ServerLimits.h"

#include <QString>
#include <QStringList>

namespace lm::server {

struct ServerOptions
{
    QString root;                 // the install root (Server/data below it)
    quint16 port = 2110;          // 0: any free port
    bool headless = false;        // no window; the statement log goes to standard output
    int maxConnections = remote::ConnectionLimits::DefaultMaxConnections;
    int statementTimeoutSeconds = ServerLimits::DefaultStatementTimeoutSeconds;   // for client statements
    bool noTls = false;             // plain TCP, for tests of the protocol itself
    QString tlsCertificate;         // the site's own certificate (PEM) instead of the server's own
    QString tlsKey;
    bool printFingerprint = false;  // print the certificate's fingerprint, then end
    bool setAdminPassword = false;  // store the password read from standard input, then end
    bool registrationOnly = false;  // started with a registration switch: nothing to do here
    bool help = false;
    // Where the books are kept: SQLite files below root, or databases of a PostgreSQL cluster
    // reached with the libpq connection string postgresConnection (no dbname; empty: the local
    // socket with libpq's defaults), the account directory being postgresDatabase.
    enum class Engine { Sqlite, Postgresql };
    Engine engine = Engine::Sqlite;
    QString postgresConnection;
    QString postgresDatabase = QStringLiteral("lmsys");
};

// Reads LmServer's command line (arguments[0] is the program). Returns false with a message
// when the line is not understood.
bool parseServerOptions(const QStringList &arguments, const QString &programDir, ServerOptions &options,
                        QString &error);
QString serverUsage();

// The parent of the program's folder when it holds Server/data (the program runs from an
// install root's bin/), else a folder of this user's own.
QString defaultInstallRoot(const QString &programDir);

} // namespace lm::server
