/*
 * Turns LmServer's command line into ServerOptions. describe declares every option on a
 * QCommandLineParser and serves both parsing and serverUsage, so the help text and the accepted
 * options come from one list. parseServerOptions first looks for a registration switch, which ends
 * parsing at once, then parses, refuses positional arguments, checks options that must or must not
 * go together, and reads numbers and the storage engine with range checks. It stops at the first
 * problem with one message in error; options is reset at the start, so a failed parse leaves
 * defaults plus whatever was read before the failure.
 */
#include "server/app/ServerOptions.h"

#include "platform/core/InstallRoot.h"

#include <QCommandLineParser>
#include <QDir>
#include <QRegularExpression>

#include <limits>

namespace lm::server {

namespace {

// Returns the parser it was given, so serverUsage can ask it for helpText in one expression.
QCommandLineParser &describe(QCommandLineParser &parser)
{
    parser.setApplicationDescription(QStringLiteral("岚木进销存服务器"));
    // An option given a value name takes a value; those without one are plain switches read with
    // isSet.
    parser.addOption({QStringLiteral("root"), QStringLiteral("The install root that holds Server/data."), QStringLiteral("DIR")});
    parser.addOption({QStringLiteral("port"), QStringLiteral("TCP port to serve (default 2110; 0 picks a free one)."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("headless"), QStringLiteral("No window: write the statement log to standard output.")});
    parser.addOption({QStringLiteral("max-connections"),
                      QStringLiteral("Clients served at once (default %1); one more is refused.")
                          .arg(remote::ConnectionLimits::DefaultMaxConnections),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("statement-timeout"),
                      QStringLiteral("Seconds a client's statement may run before it is stopped (default %1).")
                          .arg(ServerLimits::DefaultStatementTimeoutSeconds),
                      QStringLiteral("S")});
    parser.addOption({QStringLiteral("no-tls"),
                      QStringLiteral("Serve plain TCP instead of TLS (for protocol tests; clients must ask for it too).")});
    parser.addOption({QStringLiteral("tls-cert"),
                      QStringLiteral("PEM certificate (chain) from the site's own authority, instead of the server's "
                                     "self-signed one."),
                      QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("tls-key"), QStringLiteral("PEM private key of --tls-cert."), QStringLiteral("FILE")});
    parser.addOption({QStringLiteral("fingerprint"),
                      QStringLiteral("Print the SHA-256 fingerprint of the server's certificate (made on first use) "
                                     "and exit.")});
    parser.addOption({QStringLiteral("set-admin-password"),
                      QStringLiteral("Read the server administrator password (one line) from standard input, store it "
                                     "and exit; an empty line clears it.")});
    parser.addOption({QStringLiteral("engine"),
                      QStringLiteral("Where the books are kept: sqlite (files below the root, the default) or postgresql."),
                      QStringLiteral("NAME")});
    parser.addOption({QStringLiteral("pg"),
                      QStringLiteral("libpq connection string of the PostgreSQL cluster, without dbname (default: the "
                                     "local socket), e.g. \"host=db1 user=lmserver\"."),
                      QStringLiteral("CONNINFO")});
    parser.addOption({QStringLiteral("pg-database"),
                      QStringLiteral("The account directory's database on PostgreSQL (default lmsys); the template, the "
                                     "account sets and the client role are named after it."),
                      QStringLiteral("NAME")});
    // Adds -h and --help, read back below as isSet("help").
    parser.addHelpOption();
    return parser;
}

// The switches that register or unregister a server's classes elsewhere; on this system
// nothing needs registering, so the program just ends.
bool isRegistrationSwitch(const QString &argument)
{
    // Matched whole and ignoring case, after /, - or --: /RegServer, -regserver and --UNREGSERVER
    // all count, /regserver=1 does not.
    static const QStringList switches{QStringLiteral("regserver"), QStringLiteral("unregserver")};
    for (const QString &name : switches) {
        for (const QString &prefix : {QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("--")}) {
            if (argument.compare(prefix + name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// Lower-case letters, digits and underscores, starting with a letter, at most 20 bytes: the
// account sets' databases are named "<name>_<encoded code>", and PostgreSQL's names end at 63
// bytes.
bool isDirectoryDatabaseName(const QString &name)
{
    // One letter, then up to 19 more: 20 characters in all, each a single byte. E.g. lmsys passes;
    // LmSys and 1abc fail.
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z0-9_]{0,19}$"));
    return pattern.match(name).hasMatch();
}

// An empty --engine, as when it is not given, means SQLite. The pg options are refused unless the
// engine is PostgreSQL, so they are never silently ignored. postgresDatabase keeps its default
// unless --pg-database is given, and is checked either way.
bool readEngine(const QCommandLineParser &parser, ServerOptions &options, QString &error)
{
    const QString engine = parser.value(QStringLiteral("engine"));
    if (engine.isEmpty() || engine == QLatin1String("sqlite")) {
        options.engine = ServerOptions::Engine::Sqlite;
    } else if (engine == QLatin1String("postgresql")) {
        options.engine = ServerOptions::Engine::Postgresql;
    } else {
        error = QStringLiteral("--engine 只能是 sqlite 或 postgresql：%1").arg(engine);
        return false;
    }
    const bool postgresOptions = parser.isSet(QStringLiteral("pg")) || parser.isSet(QStringLiteral("pg-database"));
    if (postgresOptions && options.engine != ServerOptions::Engine::Postgresql) {
        error = QStringLiteral("--pg 与 --pg-database 只用于 --engine postgresql");
        return false;
    }
    // Empty when --pg is not given: libpq's defaults over the local socket.
    options.postgresConnection = parser.value(QStringLiteral("pg"));
    if (parser.isSet(QStringLiteral("pg-database")))
        options.postgresDatabase = parser.value(QStringLiteral("pg-database"));
    if (!isDirectoryDatabaseName(options.postgresDatabase)) {
        error = QStringLiteral("--pg-database 须以小写字母开头，只含小写字母、数字和下划线，最长 20 个字符：%1")
                    .arg(options.postgresDatabase);
        return false;
    }
    return true;
}

// A whole number of at least 1 (and at most what a count of milliseconds can hold), when
// the option is given.
bool readPositive(const QCommandLineParser &parser, const QString &option, int &value, QString &error)
{
    // Not given: value keeps the default it already holds.
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    const int number = parser.value(option).toInt(&ok);
    // The upper bound is INT_MAX / 1000 = 2147483, so the value still fits an int once multiplied
    // into milliseconds; 0, negative numbers and text such as 5s are refused.
    if (!ok || number < 1 || number > std::numeric_limits<int>::max() / 1000) {
        error = QStringLiteral("Invalid --%1: %2").arg(option, parser.value(option));
        return false;
    }
    value = number;
    return true;
}

} // namespace

bool parseServerOptions(const QStringList &arguments, const QString &programDir, ServerOptions &options,
                        QString &error)
{
    options = ServerOptions();
    // Skips arguments[0], the program. Checked before the parser sees the line, which would refuse
    // these switches as unknown options or positional arguments.
    for (const QString &argument : arguments.mid(1)) {
        if (isRegistrationSwitch(argument)) {
            options.registrationOnly = true;
            return true;
        }
    }
    QCommandLineParser parser;
    describe(parser);
    // parse, unlike process, neither prints nor exits, so its message comes back through error.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return false;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("Unexpected argument: %1").arg(parser.positionalArguments().constFirst());
        return false;
    }
    options.help = parser.isSet(QStringLiteral("help"));
    options.headless = parser.isSet(QStringLiteral("headless"));
    options.setAdminPassword = parser.isSet(QStringLiteral("set-admin-password"));
    options.noTls = parser.isSet(QStringLiteral("no-tls"));
    options.printFingerprint = parser.isSet(QStringLiteral("fingerprint"));
    // Both or neither: a certificate cannot be served without its key.
    if (parser.isSet(QStringLiteral("tls-cert")) != parser.isSet(QStringLiteral("tls-key"))) {
        error = QStringLiteral("--tls-cert 与 --tls-key 须一同给出");
        return false;
    }
    if (options.noTls && parser.isSet(QStringLiteral("tls-cert"))) {
        error = QStringLiteral("--no-tls 不能与 --tls-cert 一同使用");
        return false;
    }
    if (parser.isSet(QStringLiteral("tls-cert"))) {
        // Made absolute against the current folder now, so a later change of folder does not move
        // the files.
        options.tlsCertificate = QDir(parser.value(QStringLiteral("tls-cert"))).absolutePath();
        options.tlsKey = QDir(parser.value(QStringLiteral("tls-key"))).absolutePath();
    }
    if (parser.isSet(QStringLiteral("port"))) {
        bool ok = false;
        // toUInt refuses negative numbers and text; 0 is allowed and asks for any free port, while
        // e.g. 70000 fails the bound check.
        const uint port = parser.value(QStringLiteral("port")).toUInt(&ok);
        if (!ok || port > 65535) {
            error = QStringLiteral("Invalid port: %1").arg(parser.value(QStringLiteral("port")));
            return false;
        }
        options.port = quint16(port);
    }
    // Stops at the first failure, leaving its message in error; the later options are not read.
    if (!readPositive(parser, QStringLiteral("max-connections"), options.maxConnections, error)
        || !readPositive(parser, QStringLiteral("statement-timeout"), options.statementTimeoutSeconds, error)
        || !readEngine(parser, options, error))
        return false;
    if (parser.isSet(QStringLiteral("root"))) {
        options.root = QDir(parser.value(QStringLiteral("root"))).absolutePath();
    } else {
        // Without --root, the root depends on where the program lies.
        options.root = defaultInstallRoot(programDir);
    }
    return true;
}

QString serverUsage()
{
    QCommandLineParser parser;
    return describe(parser).helpText();
}

// Server/data is the folder whose presence marks the program's parent as an install root.
QString defaultInstallRoot(const QString &programDir)
{
    return lm::defaultInstallRoot(programDir, QStringLiteral("Server/data"));
}

} // namespace lm::server
