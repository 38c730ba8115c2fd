// lmsql: runs statements and account-set operations on a running LmServer, for scripts,
// tests and the administrator.

#include "client/data/AccountSetTransfer.h"
#include "platform/remote/Protocol.h"
#include "platform/remote/RemoteClient.h"
#include "tools/lmsql/ToolTransport.h"
#include "tools/lmsql/TextOutput.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace lm;
using namespace lm::remote;

namespace {

// The generic provider that runs whatever command text it is given.
const QString FreeSqlProvider = QStringLiteral("pTmp");

// Derives from DataError, so main catches it first, before the DataError handler, and maps it to
// exit status 2 rather than 1.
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

// An empty statement is still fetched: with --provider and no SQL, the provider's rows are read
// with empty command text.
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
        // Statements that return no rows print the number that execute returns, which the
        // description calls the count of rows changed.
        out << client.execute(request) << '\n';
    }
}

// An option's value, or the environment variable's when the option is not given (passwords
// stay out of the process list that way).
QString optionOrEnvironment(const QCommandLineParser &parser, const QString &option, const char *variable)
{
    // isSet wins even for an empty value, so --password "" overrides LMSQL_PASSWORD.
    return parser.isSet(option) ? parser.value(option) : qEnvironmentVariable(variable);
}

// Opens the account set and logs in: the server runs no statement before.
void logIn(RemoteClient &client, const QString &code, const QString &user, const QString &password)
{
    const QVariant result = client.call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), code, QString(), QString()});
    // Any ConnectAct result other than 0 stops the run before the login is tried, with status 1.
    if (result.toInt() != 0)
        throw DataError(QStringLiteral("不能打开帐套 %1（ConnectAct 返回 %2）").arg(code, result.toString()));
    switch (client.login(user, password).outcome) {
    case LoginResult::LoggedIn:
        return;
    case LoginResult::NoSuchUser:
        throw DataError(QStringLiteral("登录被拒绝：帐套 %1 没有用户 %2").arg(code, user));
    case LoginResult::WrongPassword:
        throw DataError(QStringLiteral("登录被拒绝：用户 %1 的密码错误（用 --password 或环境变量 LMSQL_PASSWORD 给出密码）").arg(user));
    }
}

// Both bounds are inclusive; a wrong count becomes a usage error (status 2) that shows the
// expected form.
void expectArguments(const QStringList &args, int min, int max, const char *usage)
{
    if (args.size() < min || args.size() > max)
        throw UsageError(QStringLiteral("用法：lmsql %1").arg(QLatin1String(usage)));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmsql"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "在运行中的 LmServer 的帐套上执行 SQL。查询先输出一行列名，再输出各行，以制表符分隔；\n"
        "其他语句输出修改的行数。不给 SQL 时，从标准输入逐行读取语句。语句需要 --account：\n"
        "lmsql 先以 --user 和 --password（或环境变量 LMSQL_PASSWORD）登录该帐套。"));
    parser.addOptions({
        {QStringLiteral("host"), QStringLiteral("服务器地址（默认 127.0.0.1）。"), QStringLiteral("H"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("服务器端口（默认 2110）。"), QStringLiteral("P"), QString::number(DefaultPort)},
        {QStringLiteral("account"), QStringLiteral("先打开并登录的帐套（ConnectAct、登录）。"), QStringLiteral("CODE")},
        {QStringLiteral("user"), QStringLiteral("登录用的用户代码（默认 SYS）。"), QStringLiteral("CODE"), QStringLiteral("SYS")},
        {QStringLiteral("password"), QStringLiteral("用户的密码（默认取 $LMSQL_PASSWORD，否则为空）。"), QStringLiteral("TEXT")},
        {QStringLiteral("admin-password"), QStringLiteral("服务器管理员密码，用于帐套操作（默认取 $LMSQL_ADMIN_PASSWORD）。"), QStringLiteral("TEXT")},
        {QStringLiteral("provider"), QStringLiteral("读取这个提供者的数据（给出的 SQL 作为它的命令文本）。"), QStringLiteral("NAME")},
        {QStringLiteral("module"), QStringLiteral("Datas（默认）或报表模块 DatasBb。"), QStringLiteral("NAME")},
        {QStringLiteral("accounts"), QStringLiteral("列出帐套。")},
        {QStringLiteral("call"), QStringLiteral("以文本参数调用模块方法：--call METHOD [ARG...]。")},
        {QStringLiteral("create"), QStringLiteral("新建帐套：--create CODE NAME [COMPANY]。")},
        {QStringLiteral("rename"), QStringLiteral("帐套改名：--rename CODE NAME。")},
        {QStringLiteral("delete"), QStringLiteral("删除帐套：--delete CODE。")},
        {QStringLiteral("backup"), QStringLiteral("把帐套备份到本机文件：--backup CODE FILE。")},
        {QStringLiteral("restore"), QStringLiteral("把备份文件恢复为新帐套：--restore FILE CODE NAME。")},
    });
    tools::addTransportOptions(parser);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("SQL"), QStringLiteral("语句（或所选操作的参数）。"));
    // --help and unknown options are handled here, and process() ends the program for them.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = parser.positionalArguments();
    try {
        bool portOk = false;
        // Rejects text that is not a number and values above 65535: "70000" gives the port error.
        const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
        if (!portOk || port > 65535)
            throw UsageError(QStringLiteral("端口无效：%1").arg(parser.value(QStringLiteral("port"))));
        Settings settings;
        settings.provider = parser.value(QStringLiteral("provider"));
        if (parser.isSet(QStringLiteral("module"))) {
            const QString module = parser.value(QStringLiteral("module"));
            // The module name is matched case-insensitively, so datasbb selects DatasBb.
            if (module.compare(QStringLiteral("DatasBb"), Qt::CaseInsensitive) == 0)
                settings.module = Module::DatasBb;
            else if (module.compare(QStringLiteral("Datas"), Qt::CaseInsensitive) != 0)
                throw UsageError(QStringLiteral("没有这个模块：%1（可用 Datas 或 DatasBb）").arg(module));
        }

        QString transportError;
        const tools::ToolTransport transport = tools::toolTransport(parser, transportError);
        // A bad fingerprint stops the run before any connection is made.
        if (!transportError.isEmpty())
            throw UsageError(transportError);
        RemoteClient client;
        client.setPlainTcp(transport.plainTcp);
        client.setServerTrust(transport.trust);
        client.connectToServer(parser.value(QStringLiteral("host")), quint16(port));
        const QString adminPassword = optionOrEnvironment(parser, QStringLiteral("admin-password"), "LMSQL_ADMIN_PASSWORD");
        // The administrator password is sent only when one is given, and before any operation that
        // may need it.
        if (!adminPassword.isEmpty())
            client.authorizeAdministrator(adminPassword);
        // Without --account no login happens, and the server then refuses statements, as the lmsql
        // login test's "no account set" row shows.
        if (parser.isSet(QStringLiteral("account")))
            logIn(client, parser.value(QStringLiteral("account")), parser.value(QStringLiteral("user")),
                  optionOrEnvironment(parser, QStringLiteral("password"), "LMSQL_PASSWORD"));

        // Exactly one operation runs, chosen by the first option set in this order; any later
        // operation options are ignored.
        if (parser.isSet(QStringLiteral("accounts"))) {
            expectArguments(args, 0, 0, "--accounts");
            out << "code\tname\tcompany\n";
            for (const AccountSetInfo &info : client.listAccountSets())
                out << tools::cellText(info.code) << '\t' << tools::cellText(info.name) << '\t'
                    << tools::cellText(info.company) << '\n';
        } else if (parser.isSet(QStringLiteral("call"))) {
            expectArguments(args, 1, 100, "--call METHOD [ARG...]");
            // Every argument after the method name is passed as text.
            const QVariantList callArgs(args.cbegin() + 1, args.cend());
            out << tools::cellText(client.call(settings.module, args.constFirst(), callArgs)) << '\n';
        } else if (parser.isSet(QStringLiteral("create"))) {
            expectArguments(args, 2, 3, "--create CODE NAME [COMPANY]");
            // COMPANY is optional; value(2) yields an empty string when it is missing.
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
            // Positional arguments are joined with spaces, so an unquoted lmsql select 1 runs
            // "select 1".
            runStatement(client, settings, args.join(QLatin1Char(' ')).trimmed(), out);
        } else {
            // One statement per line; a failing one is reported and the rest still run.
            QTextStream in(stdin);
            bool failed = false;
            QString line;
            // Blank lines are skipped; every other line is one complete statement.
            while (in.readLineInto(&line)) {
                const QString sql = line.trimmed();
                if (sql.isEmpty())
                    continue;
                try {
                    runStatement(client, settings, sql, out);
                } catch (const ConnectionError &) {
                    // A lost connection ends the loop at once instead of failing each remaining
                    // line.
                    throw;
                } catch (const DataError &e) {
                    // Flushing output first keeps the rows printed so far ahead of the error
                    // message.
                    out.flush();
                    err << "lmsql: " << e.message() << Qt::endl;
                    failed = true;
                }
            }
            // Status 1 if any statement failed, otherwise 0.
            return failed ? 1 : 0;
        }
    } catch (const UsageError &e) {
        err << "lmsql: " << e.message() << Qt::endl;
        return 2;
    } catch (const AdministratorPasswordRequired &e) {
        err << "lmsql: " << e.message()
            << QStringLiteral("：服务器设置了管理员密码，请用 --admin-password 或环境变量 LMSQL_ADMIN_PASSWORD 给出")
            << Qt::endl;
        return 1;
    } catch (const DataError &e) {
        out.flush();
        err << "lmsql: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
