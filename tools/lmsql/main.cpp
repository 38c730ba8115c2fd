// lmsql: runs statements and account-set operations on a running LmServer, for scripts,
// tests and the administrator.

#include "client/data/AccountSetTransfer.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteClient.h"
#include "tools/lmsql/TextOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace lm;
using namespace lm::remote;

namespace {

// The generic provider that runs whatever command text it is given.
const QString FreeSqlProvider = QStringLiteral("pTmp");

class UsageError : public DataError
{
public:
    using DataError::DataError;
};

struct Settings
{
    Module module = Module::Datas;
    QString provider;  // empty: free SQL through pTmp
};

void runStatement(RemoteClient &client, const Settings &settings, const QString &sql, QTextStream &out)
{
    const QString provider = settings.provider.isEmpty() ? FreeSqlProvider : settings.provider;
    if (sql.isEmpty() || tools::returnsRows(sql)) {
        FetchRequest request;
        request.module = settings.module;
        request.provider = provider;
        request.commandText = sql;
        tools::printRows(out, fetchAll(client, request));
    } else {
        ExecuteRequest request;
        request.module = settings.module;
        request.provider = provider;
        request.commandText = sql;
        out << client.execute(request) << '\n';
    }
}

// An option's value, or the environment variable's when the option is not given (passwords
// stay out of the process list that way).
QString optionOrEnvironment(const QCommandLineParser &parser, const QString &option, const char *variable)
{
    return parser.isSet(option) ? parser.value(option) : qEnvironmentVariable(variable);
}

// Opens the account set and logs in: the server runs no statement before.
void logIn(RemoteClient &client, const QString &code, const QString &user, const QString &password)
{
    const QVariant result = client.call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), code, QString(), QString()});
    if (result.toInt() != 0)
        throw DataError(QStringLiteral("ConnectAct %1 returned %2").arg(code, result.toString()));
    switch (client.login(user, password).outcome) {
    case LoginResult::LoggedIn:
        return;
    case LoginResult::NoSuchUser:
        throw DataError(QStringLiteral("login refused: account set %1 has no user %2").arg(code, user));
    case LoginResult::WrongPassword:
        throw DataError(QStringLiteral("login refused: wrong password for user %1 (give --password or set LMSQL_PASSWORD)").arg(user));
    }
}

void expectArguments(const QStringList &args, int min, int max, const char *usage)
{
    if (args.size() < min || args.size() > max)
        throw UsageError(QStringLiteral("usage: lmsql %1").arg(QLatin1String(usage)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmsql"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs SQL on an account set of a running LmServer. A select prints a header line and the\n"
        "rows, tab-separated; any other statement prints the number of rows it changed. Without\n"
        "SQL, statements are read from standard input, one per line. Statements need --account:\n"
        "lmsql logs in to it as --user with --password (or LMSQL_PASSWORD)."));
    parser.addOptions({
        {QStringLiteral("host"), QStringLiteral("Server host (default 127.0.0.1)."), QStringLiteral("H"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("Server port (default 2110)."), QStringLiteral("P"), QString::number(DefaultPort)},
        {QStringLiteral("account"), QStringLiteral("Account set to open and log in to first (ConnectAct, login)."), QStringLiteral("CODE")},
        {QStringLiteral("user"), QStringLiteral("User code to log in as (default SYS)."), QStringLiteral("CODE"), QStringLiteral("SYS")},
        {QStringLiteral("password"), QStringLiteral("The user's password (default: $LMSQL_PASSWORD, else empty)."), QStringLiteral("TEXT")},
        {QStringLiteral("admin-password"), QStringLiteral("The server administrator password, for account-set operations (default: $LMSQL_ADMIN_PASSWORD)."), QStringLiteral("TEXT")},
        {QStringLiteral("provider"), QStringLiteral("Fetch this provider's rows (SQL, if given, is its command text)."), QStringLiteral("NAME")},
        {QStringLiteral("module"), QStringLiteral("Datas (default) or DatasBb, the report module."), QStringLiteral("NAME")},
        {QStringLiteral("accounts"), QStringLiteral("List the account sets.")},
        {QStringLiteral("call"), QStringLiteral("Call a module method with text arguments: --call METHOD [ARG...].")},
        {QStringLiteral("create"), QStringLiteral("Create an account set: --create CODE NAME [COMPANY].")},
        {QStringLiteral("rename"), QStringLiteral("Rename an account set: --rename CODE NAME.")},
        {QStringLiteral("delete"), QStringLiteral("Delete an account set: --delete CODE.")},
        {QStringLiteral("backup"), QStringLiteral("Back up an account set to a local file: --backup CODE FILE.")},
        {QStringLiteral("restore"), QStringLiteral("Restore a backup file as a new account set: --restore FILE CODE NAME.")},
    });
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("SQL"), QStringLiteral("The statement (or the arguments of the chosen operation)."));
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    try {
        bool portOk = false;
        const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
        if (!portOk || port > 65535)
            throw UsageError(QStringLiteral("invalid port: %1").arg(parser.value(QStringLiteral("port"))));
        Settings settings;
        settings.provider = parser.value(QStringLiteral("provider"));
        if (parser.isSet(QStringLiteral("module"))) {
            const QString module = parser.value(QStringLiteral("module"));
            if (module.compare(QStringLiteral("DatasBb"), Qt::CaseInsensitive) == 0)
                settings.module = Module::DatasBb;
            else if (module.compare(QStringLiteral("Datas"), Qt::CaseInsensitive) != 0)
                throw UsageError(QStringLiteral("unknown module: %1").arg(module));
        }

        RemoteClient client;
        client.connectToServer(parser.value(QStringLiteral("host")), quint16(port));
        const QString adminPassword = optionOrEnvironment(parser, QStringLiteral("admin-password"), "LMSQL_ADMIN_PASSWORD");
        if (!adminPassword.isEmpty())
            client.authorizeAdministrator(adminPassword);
        if (parser.isSet(QStringLiteral("account")))
            logIn(client, parser.value(QStringLiteral("account")), parser.value(QStringLiteral("user")),
                  optionOrEnvironment(parser, QStringLiteral("password"), "LMSQL_PASSWORD"));

        if (parser.isSet(QStringLiteral("accounts"))) {
            expectArguments(args, 0, 0, "--accounts");
            out << "code\tname\tcompany\n";
            for (const AccountSetInfo &info : client.listAccountSets())
                out << tools::cellText(info.code) << '\t' << tools::cellText(info.name) << '\t'
                    << tools::cellText(info.company) << '\n';
        } else if (parser.isSet(QStringLiteral("call"))) {
            expectArguments(args, 1, 100, "--call METHOD [ARG...]");
            const QVariantList callArgs(args.cbegin() + 1, args.cend());
            out << tools::cellText(client.call(settings.module, args.constFirst(), callArgs)) << '\n';
        } else if (parser.isSet(QStringLiteral("create"))) {
            expectArguments(args, 2, 3, "--create CODE NAME [COMPANY]");
            client.createAccountSet({args.at(0), args.at(1), args.value(2)});
        } else if (parser.isSet(QStringLiteral("rename"))) {
            expectArguments(args, 2, 2, "--rename CODE NAME");
            client.renameAccountSet(args.at(0), args.at(1));
        } else if (parser.isSet(QStringLiteral("delete"))) {
            expectArguments(args, 1, 1, "--delete CODE");
            client.deleteAccountSet(args.at(0));
        } else if (parser.isSet(QStringLiteral("backup"))) {
            expectArguments(args, 2, 2, "--backup CODE FILE");
            client::backupToFile(client, args.at(0), args.at(1));
        } else if (parser.isSet(QStringLiteral("restore"))) {
            expectArguments(args, 3, 3, "--restore FILE CODE NAME");
            client::restoreFromFile(client, args.at(0), {args.at(1), args.at(2), QString()});
        } else if (!args.isEmpty() || !settings.provider.isEmpty()) {
            runStatement(client, settings, args.join(QLatin1Char(' ')).trimmed(), out);
        } else {
            // One statement per line; a failing one is reported and the rest still run.
            QTextStream in(stdin);
            bool failed = false;
            QString line;
            while (in.readLineInto(&line)) {
                const QString sql = line.trimmed();
                if (sql.isEmpty())
                    continue;
                try {
                    runStatement(client, settings, sql, out);
                } catch (const ConnectionError &) {
                    throw;
                } catch (const DataError &e) {
                    out.flush();
                    err << "lmsql: " << e.message() << Qt::endl;
                    failed = true;
                }
            }
            return failed ? 1 : 0;
        }
    } catch (const UsageError &e) {
        err << "lmsql: " << e.message() << Qt::endl;
        return 2;
    } catch (const AdministratorPasswordRequired &e) {
        err << "lmsql: " << e.message()
            << ": the server has an administrator password; give --admin-password or set LMSQL_ADMIN_PASSWORD"
            << Qt::endl;
        return 1;
    } catch (const DataError &e) {
        out.flush();
        err << "lmsql: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
