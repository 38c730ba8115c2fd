// lmreport: prints a cash and bank report or an income and expense report of an account set
// of a running LmServer, the rows its window shows, for month-end scripts.

#include "client/data/ClientConnection.h"
#include "client/data/TData.h"
#include "client/data/TDataBb.h"
#include "client/reports/rpt/ReportBook.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/remote/Protocol.h"
#include "tools/lmreport/ReportText.h"
#include "tools/lmsql/ToolTransport.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

using namespace lm;
using namespace lm::client;
using namespace lm::client::reports;

namespace {

// Marks command-line mistakes so that main exits with 2 for them and 1 for server or data
// failures. It must be caught before DataError, which would otherwise catch it too.
class UsageError : public DataError
{
public:
    using DataError::DataError;
};

QString optionOrEnvironment(const QCommandLineParser &parser, const QString &option, const char *variable)
{
    // A set option wins even when its value is empty. Only an absent option falls back to the
    // environment variable, and an unset variable gives an empty string.
    return parser.isSet(option) ? parser.value(option) : qEnvironmentVariable(variable);
}

// Opens the account set and logs in, as the client's login dialog does.
void logIn(ClientConnection &connection, const QString &code, const QString &user, const QString &password)
{
    // connectAct reports failure as a non-zero code, which goes into the message. Login is tried
    // only after the account set is open.
    const int opened = connection.connectAct(code);
    if (opened != 0)
        throw DataError(QStringLiteral("不能打开帐套 %1（ConnectAct 返回 %2）").arg(code).arg(opened));
    // Only LoggedIn marks the connection as logged in. The two refusals throw DataError, so they
    // exit with 1, not 2.
    switch (connection.session().data().login(user, password).outcome) {
    case remote::LoginResult::LoggedIn:
        connection.setLoggedIn(true);
        return;
    case remote::LoginResult::NoSuchUser:
        throw DataError(QStringLiteral("登录被拒绝：帐套 %1 没有用户 %2").arg(code, user));
    case remote::LoginResult::WrongPassword:
        throw DataError(QStringLiteral("登录被拒绝：用户 %1 的密码错误（用 --password 或环境变量 LMSQL_PASSWORD 给出密码）")
                            .arg(user));
    }
}

QDate dateOption(const QCommandLineParser &parser, const QString &option, const QDate &fallback)
{
    if (!parser.isSet(option))
        return fallback;
    // The error names both the option and the text given for it.
    const QDate date = parseDate(parser.value(option));
    if (!date.isValid())
        throw UsageError(QStringLiteral("--%1 的日期不对：%2（应为 yyyy-mm-dd）").arg(option, parser.value(option)));
    return date;
}

QString reportList()
{
    QString list;
    // One help line per report, in reportBook order: the name padded to 24 characters, the
    // caption, and a note on whether --money-account or --category is required or allowed.
    for (const ReportInfo &report : reportBook()) {
        QString needs;
        switch (report.filter) {
        case ReportFilter::None:
            break;
        case ReportFilter::MoneyAccount:
            needs = QStringLiteral("，须给出 --money-account");
            break;
        case ReportFilter::Category:
            needs = QStringLiteral("，须给出 --category");
            break;
        case ReportFilter::OptionalCategory:
            needs = QStringLiteral("，可给出 --category");
            break;
        }
        list += QStringLiteral("  %1  %2%3\n").arg(report.name.leftJustified(24), report.caption, needs);
    }
    return list;
}

// The account named on the command line: by its name, else by its number (ID).
qint64 moneyAccountOf(TData &data, const QString &text)
{
    // The name is tried first. A positive number is taken as an ID only when no account has that
    // name and readMoneyAccount finds an account under it: "12" with no account named "12" selects
    // account 12 if that account exists.
    qint64 id = moneyAccountByName(data, text);
    bool number = false;
    // && runs its operands left to right, so toLongLong sets number before it is read.
    if (id <= 0 && text.toLongLong(&number) > 0 && number && !readMoneyAccount(data, text.toLongLong()).name.isEmpty())
        id = text.toLongLong();
    if (id <= 0)
        throw UsageError(QStringLiteral("没有这个帐户：%1").arg(text));
    return id;
}

// The category named on the command line: by its code (编号), else by its name.
qint64 categoryOf(TData &data, const QString &text)
{
    // The code is tried before the name, so a name that equals another category's code selects
    // that other category.
    qint64 id = categoryByCode(data, text);
    if (id <= 0)
        id = categoryByName(data, text);
    if (id <= 0)
        throw UsageError(QStringLiteral("没有这个收支类别：%1").arg(text));
    return id;
}

void printReport(TData &data, TDataBb &reportData, const ReportInfo &report, const ReportRequest &request,
                 QTextStream &out)
{
    // Reports without a detail dataset load into a local dataset whose columns come from the
    // report definition. The others reuse TDataBb's named dataset, opened with the same report
    // text.
    if (report.detailDataSet.isEmpty()) {
        ClientDataSet table;
        defineReportColumns(table, report);
        loadSummary(data.service(), table, reportText(report.kind, request));
        tools::printReportRows(out, table, report.columns);
        return;
    }
    ClientDataSet &details = reportData.dataSet(report.detailDataSet);
    details.setCommandText(reportText(report.kind, request));
    // The dataset must be open before the running balance is written into it.
    details.open();
    if (report.kind == ReportKind::MoneyAccountDetail) {
        const MoneyAccount account = readMoneyAccount(data, request.moneyAccount);
        // The account detail adds a running balance that starts from the account's opening balance
        // before request.from, counted at the request's audit levels.
        writeRunningBalance(details,
                            openingBalance(data, account, request.moneyAccount, request.from, request.auditLevels));
    }
    tools::printReportRows(out, details, report.columns);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("lmreport"));

    QCommandLineParser parser;
    // reportList runs before process, so --help lists every report.
    parser.setApplicationDescription(
        QStringLiteral("输出运行中的 LmServer 上一个帐套的现金银行报表或收支报表：先一行列名，再输出报表窗口显示的各行，"
                       "以制表符分隔。lmreport 先以 --user 和 --password（或环境变量 LMSQL_PASSWORD）登录 --account 帐套。"
                       "只统计已审核（达到公司审核级数）的单据。\n\n报表：\n")
        + reportList());
    parser.addOptions({
        {QStringLiteral("host"), QStringLiteral("服务器地址（默认 127.0.0.1）。"), QStringLiteral("H"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("port"), QStringLiteral("服务器端口（默认 2110）。"), QStringLiteral("P"),
         QString::number(remote::DefaultPort)},
        {QStringLiteral("account"), QStringLiteral("帐套代码。"), QStringLiteral("CODE")},
        {QStringLiteral("user"), QStringLiteral("登录用的用户代码（默认 SYS）。"), QStringLiteral("CODE"), QStringLiteral("SYS")},
        {QStringLiteral("password"), QStringLiteral("用户的密码（默认取 $LMSQL_PASSWORD，否则为空）。"), QStringLiteral("TEXT")},
        {QStringLiteral("from"), QStringLiteral("起始日期 yyyy-mm-dd（默认本月一日）。"), QStringLiteral("DATE")},
        {QStringLiteral("to"), QStringLiteral("截止日期 yyyy-mm-dd（默认今天）。"), QStringLiteral("DATE")},
        {QStringLiteral("money-account"), QStringLiteral("帐户名称或帐户号（account-detail）。"), QStringLiteral("CODE")},
        {QStringLiteral("category"), QStringLiteral("收支类别的编号或名称（category-detail、income-expense-lines）。"),
         QStringLiteral("CODE")},
    });
    tools::addTransportOptions(parser);
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("REPORT"), QStringLiteral("报表名（见上）。"));
    // process exits on --help or on an unknown option, before any of the checks below.
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    try {
        const QStringList args = parser.positionalArguments();
        // Checks that need no server run before connecting, so these usage errors never open a
        // connection.
        if (args.size() != 1)
            throw UsageError(QStringLiteral("请给出一个报表名；lmreport --help 列出各报表"));
        const ReportInfo *report = findReport(args.constFirst());
        if (!report)
            throw UsageError(QStringLiteral("没有这个报表：%1；lmreport --help 列出各报表").arg(args.constFirst()));
        const bool wantsAccount = report->filter == ReportFilter::MoneyAccount;
        const bool takesCategory =
            report->filter == ReportFilter::Category || report->filter == ReportFilter::OptionalCategory;
        // --money-account must be given exactly when the report filters by account: it is refused
        // if missing for an account report, and refused if present for any other report.
        if (wantsAccount != parser.isSet(QStringLiteral("money-account")))
            throw UsageError(wantsAccount ? QStringLiteral("报表 %1 须给出 --money-account").arg(report->name)
                                          : QStringLiteral("报表 %1 不按帐户统计，不接受 --money-account").arg(report->name));
        // --category is required for Category reports, optional for OptionalCategory and refused
        // for all others.
        if (report->filter == ReportFilter::Category && !parser.isSet(QStringLiteral("category")))
            throw UsageError(QStringLiteral("报表 %1 须给出 --category").arg(report->name));
        if (!takesCategory && parser.isSet(QStringLiteral("category")))
            throw UsageError(QStringLiteral("报表 %1 不按收支类别统计，不接受 --category").arg(report->name));
        if (!parser.isSet(QStringLiteral("account")))
            throw UsageError(QStringLiteral("请用 --account 给出帐套代码"));

        ReportRequest request;
        const QDate today = Clock::today();
        // By default the range runs from the first of the current month to today; on the 15th that
        // is the 1st to the 15th. Both defaults come from the same Clock::today call.
        request.to = dateOption(parser, QStringLiteral("to"), today);
        request.from = dateOption(parser, QStringLiteral("from"), QDate(today.year(), today.month(), 1));
        if (request.from > request.to)
            throw UsageError(QStringLiteral("起始日期 %1 晚于截止日期 %2").arg(formatDate(request.from), formatDate(request.to)));

        bool portOk = false;
        // The port is parsed by hand. Anything that is not a whole number up to 65535 is refused
        // before the cast to quint16.
        const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
        if (!portOk || port > 65535)
            throw UsageError(QStringLiteral("端口无效：%1").arg(parser.value(QStringLiteral("port"))));
        QString transportError;
        // toolTransport reports problems through transportError instead of throwing, so its text
        // is thrown here as a usage error.
        const tools::ToolTransport transport = tools::toolTransport(parser, transportError);
        if (!transportError.isEmpty())
            throw UsageError(transportError);
        ClientConnection connection;
        // Transport, trust, host and port are all set before open.
        connection.setPlainTcp(transport.plainTcp);
        connection.setServerTrust(transport.trust);
        connection.setHost(parser.value(QStringLiteral("host")));
        connection.setPort(quint16(port));
        connection.open();
        logIn(connection, parser.value(QStringLiteral("account")), parser.value(QStringLiteral("user")),
              optionOrEnvironment(parser, QStringLiteral("password"), "LMSQL_PASSWORD"));
        TData data(connection);
        TDataBb reportData(connection);
        // Audit levels are loaded once after login and copied into the request; the report text
        // and the opening balance both read them from there.
        data.loadAuditLevels();
        request.auditLevels = data.auditLevels();
        // Account and category names are resolved only after login because the lookups go through
        // TData. A bad name still exits with 2.
        if (wantsAccount)
            request.moneyAccount = moneyAccountOf(data, parser.value(QStringLiteral("money-account")));
        if (takesCategory && parser.isSet(QStringLiteral("category")))
            request.category = categoryOf(data, parser.value(QStringLiteral("category")));
        printReport(data, reportData, *report, request, out);
    } catch (const UsageError &e) {
        err << "lmreport: " << e.message() << Qt::endl;
        return 2;
    } catch (const DataError &e) {
        // Rows written before the failure are flushed first, so the partial report is not lost
        // when the error is printed.
        out.flush();
        err << "lmreport: " << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
