// lmstress: several clients at once take document numbers and save expense vouchers against one
// LmServer, each through its own connection and its own client data module, as the document
// windows do: NextBillNo for the number, the header and its lines in one batch, and a bank
// transfer whose ID is max(ID) + 1. Afterwards it checks on the server that no number was
// issued twice and that every saved row is there.
//
//   lmstress [--clients K] [--rounds N] [--lines L] [--host H --port P[,P...]] [--account CODE]
//            [--servers S] [--pg CONNINFO]
//
// Without --port it starts its own LmServers (beside this program): S of them (default 1) on
// one fresh install root, keeping the books in SQLite files, or with --pg in a fresh
// installation on that PostgreSQL cluster, removed again at the end. The clients take the
// servers in turn, so with two servers half of them work through each.
// Exits 1 on any duplicate number, missing row or failed save.

#include "client/data/BusinessFunctions.h"
#include "client/data/ClientConnection.h"
#include "client/data/DataHandlers.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "platform/core/Clock.h"
#include "platform/core/DateText.h"
#include "server/app/testing/ServerProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace lm;
using namespace lm::client;

namespace {

// Settings of one stress run; each default also serves as the fallback when its option is not
// given, and an empty ports list means main starts LmServers itself and fills it with their ports.
struct Options
{
    int clients = 8;
    int rounds = 200;
    int lines = 3;
    QString host = QStringLiteral("127.0.0.1");
    QList<quint16> ports;
    int servers = 1;
    QString pg;
    QString account = QStringLiteral("001");
};

// One client's tally, filled only by that client's thread and merged by main after all threads
// have joined.
struct Outcome
{
    QStringList numbers;        // every number NextBillNo handed out
    QStringList savedNumbers;   // headers the server committed
    QStringList savedTransfers; // tags of the transfers the server committed
    // Both failed voucher batches and failed transfers land here, as does a connection or login
    // failure that ends the client early.
    QStringList errors;
};

// Column order of the header rows built in runClient; each Row there must list its values in this
// same order.
const QStringList kHeaderColumns = {QStringLiteral("ID"), QStringLiteral("DJBH"), QStringLiteral("RQ"),
                                    QStringLiteral("ZHID"), QStringLiteral("JE"), QStringLiteral("BZ"),
                                    QStringLiteral("CZY"), QStringLiteral("uFlag")};
// Column order of the line rows; ZBID carries the header's ID, which ties each line to its
// voucher.
const QStringList kLineColumns = {QStringLiteral("ZBID"), QStringLiteral("HH"), QStringLiteral("RQ"),
                                  QStringLiteral("SRZCLBID"), QStringLiteral("ZY"), QStringLiteral("JE")};
// The transfer provider's columns without a row: new transfers are appended to it.
const QString kNoTransfers = QStringLiteral(
    "select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z left join ZH ZC on Z.ZCZHID = ZC.ID "
    "left join ZH ZR on Z.ZRZHID = ZR.ID where 1 = 0");

// Client n (0 for the checks) works through server n modulo their number.
void connectTo(ClientConnection &connection, const Options &options, int client = 0)
{
    // The admin connection uses the default client 0 and so always talks to the first port; with
    // ports 7001,7002 client index 3 takes 3 % 2 = 1, the second port.
    connection.setHost(options.host);
    connection.setPort(options.ports.at(client % options.ports.size()));
    connection.open();
    // A nonzero result from connectAct or a failed SYS login throws DataError, which runClient
    // records as an error and main turns into exit status 2.
    if (connection.connectAct(options.account) != 0)
        throw DataError(QStringLiteral("帐套%1打不开").arg(options.account));
    if (connection.session().data().login(QStringLiteral("SYS"), QString()).outcome != remote::LoginResult::LoggedIn)
        throw DataError(QStringLiteral("SYS 不能登录帐套%1").arg(options.account));
}

// Builds one Apply step of a batch with one Insert change per row, so a header step and a line
// step can travel to the server in a single batch call.
remote::BatchStep insertStep(const QString &provider, const QStringList &columns, const QList<Row> &rows)
{
    remote::BatchStep step;
    step.kind = remote::BatchStep::Apply;
    step.delta.provider = provider;
    step.delta.columns = columns;
    for (const Row &row : rows)
        step.delta.changes.append({remote::ChangeKind::Insert, {}, row, {}});
    return step;
}

// Client threads are numbered from 1, so the client - 1 below spreads them over the ports starting
// at the first one: with two servers, clients 1, 3, 5 use the first and 2, 4, 6 the second.
void runClient(const Options &options, int client, const QString &date, qint64 category, const QString &run,
               Outcome &outcome)
{
    try {
        ClientConnection connection;
        connectTo(connection, options, client - 1);
        TData data(connection);
        ClientDataSet &transfers = data.dataSet(QStringLiteral("Yhckqk"));
        transfers.setCommandText(kNoTransfers);
        // Every transfer gets its ID from SetID just before it is posted, which is where the
        // max(ID) + 1 numbering is exercised under concurrency.
        transfers.events().beforePost = [&data](ClientDataSet &ds) { SetID(data, ds); };
        // The dataset opens on a query that returns no row, so it only carries the columns that
        // the appended transfers need.
        transfers.open();

        for (int round = 1; round <= options.rounds; ++round) {
            const QString number = NextBillNo(QStringLiteral("KZ"), date, QStringLiteral("FYKZ"), data.Tmp());
            // The number is recorded as issued before the save, so a failed save still counts
            // towards the duplicate check in main.
            outcome.numbers.append(number);
            const int id = billNoId(number);
            QList<Row> lines;
            for (int hh = 1; hh <= options.lines; ++hh)
                lines.append({id, hh, date, category, QStringLiteral("压力测试%1").arg(hh), 10.0 * hh});
            // The header total equals the sum of the line amounts 10, 20, ..., 10 * L; with L = 3
            // that is 10 * 3 * 4 / 2 = 60 = 10 + 20 + 30.
            const double total = 10.0 * options.lines * (options.lines + 1) / 2;
            // The header stores the run label in BZ and "stress" in CZY; the checks in main select
            // the headers by that CZY value.
            const Row header = {id, number, date, 1, total, run, QStringLiteral("stress"), 0};
            // Header and lines go in one batch, so a refused batch should leave none of the
            // voucher's rows, and the number counts as saved only once committed is true.
            const remote::BatchResult saved = data.service().batch(
                {insertStep(QStringLiteral("pFykzzb"), kHeaderColumns, {header}),
                 insertStep(QStringLiteral("pFykz"), kLineColumns, lines)});
            if (saved.committed)
                outcome.savedNumbers.append(number);
            else
                outcome.errors.append(QStringLiteral("%1: %2").arg(number, saved.error));

            // The tag holds the run, the client and the round, so every transfer of a run has its
            // own BZ value for the check in main to find.
            const QString tag = QStringLiteral("%1 c%2 r%3").arg(run).arg(client).arg(round);
            transfers.append();
            transfers.fieldByName(QStringLiteral("RQ"))->setAsString(date);
            transfers.fieldByName(QStringLiteral("ZCZHID"))->setAsInteger(1);
            transfers.fieldByName(QStringLiteral("ZRZHID"))->setAsInteger(2);
            transfers.fieldByName(QStringLiteral("JE"))->setAsFloat(round);
            transfers.fieldByName(QStringLiteral("BZ"))->setAsString(tag);
            transfers.post();
            // A zero result counts as success; on failure, cancelUpdates drops the insert that was
            // not applied before the next round appends another one.
            if (applyUpdatesWithFreshIds(data, transfers, 0, QStringLiteral("YHCKQK")) == 0) {
                outcome.savedTransfers.append(tag);
            } else {
                outcome.errors.append(tag + QStringLiteral(": ") + transfers.lastApplyErrors().value(0).message);
                transfers.cancelUpdates();
            }
        }
    } catch (const DataError &e) {
        // A DataError ends this client's rounds, whatever round it was in; the outcomes already
        // recorded stay in place.
        outcome.errors.append(QStringLiteral("client %1: %2").arg(client).arg(e.message()));
    }
}

// A category for the voucher lines (their provider joins them to it).
qint64 ensureCategory(TData &data)
{
    // The lowest existing category ID is reused; only an empty SRZCLB gets the row with ID 1, and
    // a failed insert throws.
    const QVariant existing = QueryScalar(data, QStringLiteral("select min(ID) from SRZCLB"));
    if (!existing.isNull())
        return existing.toLongLong();
    if (!ExecSqlCommand(data, QStringLiteral("insert into SRZCLB (ID, BH, MC, SRL) values (1, '201', '办公费', 0)")))
        throw DataError(QStringLiteral("不能添加支出类别"));
    return 1;
}

// Reads the first column of every row the select returns, as strings, through a data set taken
// from the pool.
QStringList column(TData &data, const QString &select)
{
    PooledDataSet rows(data);
    rows->setCommandText(select);
    rows->open();
    QStringList values;
    for (rows->first(); !rows->eof(); rows->next())
        values.append(rows->field(0)->asString());
    return values;
}

// Returns 0 when the options parse, and 2 (the exit status for bad input) when any value is out of
// range.
int parseOptions(const QCoreApplication &app, Options &options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Concurrent document numbering and saving against LmServer."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("clients"), QStringLiteral("Clients working at once (8)."), QStringLiteral("K")});
    parser.addOption({QStringLiteral("rounds"), QStringLiteral("Vouchers each client saves (200)."), QStringLiteral("N")});
    parser.addOption({QStringLiteral("lines"), QStringLiteral("Lines per voucher (3)."), QStringLiteral("L")});
    parser.addOption({QStringLiteral("host"), QStringLiteral("Server host (127.0.0.1)."), QStringLiteral("H")});
    parser.addOption({QStringLiteral("port"),
                      QStringLiteral("Ports of running LmServers, separated by commas; none: start them."),
                      QStringLiteral("P")});
    parser.addOption({QStringLiteral("servers"), QStringLiteral("LmServers to start (1)."), QStringLiteral("S")});
    parser.addOption({QStringLiteral("pg"), QStringLiteral("Keep the books of the servers started on this PostgreSQL "
                                                            "cluster (a libpq connection string)."),
                      QStringLiteral("CONNINFO")});
    parser.addOption({QStringLiteral("account"), QStringLiteral("Account set (001)."), QStringLiteral("CODE")});
    parser.process(app);
    // Yields the fallback for an option that is not given and -1 for text that is not a number or
    // is below low; for example --clients 0 gives -1, which the check further down rejects.
    const auto number = [&parser](const char *name, int fallback, int low) {
        if (!parser.isSet(QLatin1String(name)))
            return fallback;
        bool ok = false;
        const int value = parser.value(QLatin1String(name)).toInt(&ok);
        return ok && value >= low ? value : -1;
    };
    options.clients = number("clients", options.clients, 1);
    options.rounds = number("rounds", options.rounds, 1);
    options.lines = number("lines", options.lines, 1);
    options.servers = number("servers", options.servers, 1);
    bool portsValid = true;
    if (parser.isSet(QStringLiteral("port"))) {
        // Every comma-separated entry has to be a number from 1 to 65535; one bad entry, such as
        // "7001,x", makes the whole option invalid.
        for (const QString &text : parser.value(QStringLiteral("port")).split(QLatin1Char(','))) {
            bool ok = false;
            const int port = text.toInt(&ok);
            portsValid = portsValid && ok && port > 0 && port <= 65535;
            options.ports.append(quint16(port));
        }
    }
    if (options.clients < 0 || options.rounds < 0 || options.lines < 0 || options.servers < 0 || !portsValid) {
        std::fprintf(stderr, "lmstress: invalid option value\n");
        return 2;
    }
    options.pg = parser.value(QStringLiteral("pg"));
    if (parser.isSet(QStringLiteral("host")))
        options.host = parser.value(QStringLiteral("host"));
    if (parser.isSet(QStringLiteral("account")))
        options.account = parser.value(QStringLiteral("account"));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    Options options;
    if (const int status = parseOptions(app, options))
        return status;

    std::vector<std::unique_ptr<lm::testing::ServerProcess>> servers;
    // Servers are started only when no ports were given; each started server's port is appended,
    // so the clients find them in their order of starting.
    if (options.ports.isEmpty()) {
        if (!options.pg.isEmpty()) {
            // Both variables go into this process's environment before the first ServerProcess is
            // made, when --pg asks for books on PostgreSQL.
            qputenv("LM_TEST_ENGINE", "postgresql");
            qputenv("LM_TEST_PG", options.pg.toUtf8());
        }
        for (int n = 0; n < options.servers; ++n) {
            // Every server on the first one's install root, each with its own runtime folder.
            servers.push_back(std::make_unique<lm::testing::ServerProcess>(n == 0 ? QString() : servers.front()->root()));
            lm::testing::ServerProcess &server = *servers.back();
            if (!server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/LmServer"))) {
                std::fprintf(stderr, "lmstress: LmServer did not start: %s\n", qPrintable(server.errorString()));
                return 2;
            }
            options.ports.append(server.port());
        }
    }

    try {
        ClientConnection admin;
        connectTo(admin, options);
        TData data(admin);
        // The category exists before any thread starts, so every client's voucher lines refer to
        // it.
        const qint64 category = ensureCategory(data);
        const QString date = formatDate(Clock::today());
        // The run label holds the time down to seconds; it is the prefix of every transfer tag,
        // and main matches it with like.
        const QString run = QStringLiteral("stress ") + Clock::now().toString(QStringLiteral("MMddhhmmss"));

        QStringList ports;
        for (quint16 port : std::as_const(options.ports))
            ports.append(QString::number(port));
        std::printf("lmstress: %d clients x %d rounds, %d lines per voucher, against %s:%s, account set %s%s\n",
                    options.clients, options.rounds, options.lines, qPrintable(options.host),
                    qPrintable(ports.join(QLatin1Char(','))), qPrintable(options.account),
                    options.pg.isEmpty() ? "" : ", books on PostgreSQL");
        // The vector gets its full size before any thread starts and never grows, so each thread's
        // reference to its own Outcome stays valid until the join.
        std::vector<Outcome> outcomes(size_t(options.clients));
        QElapsedTimer timer;
        timer.start();
        {
            std::vector<std::thread> clients;
            for (int c = 0; c < options.clients; ++c)
                clients.emplace_back(runClient, std::cref(options), c + 1, date, category, run,
                                     std::ref(outcomes[size_t(c)]));
            for (std::thread &client : clients)
                client.join();
        }
        const double seconds = timer.elapsed() / 1000.0;

        QStringList issued, savedNumbers, savedTransfers, errors;
        for (const Outcome &outcome : outcomes) {
            issued += outcome.numbers;
            savedNumbers += outcome.savedNumbers;
            savedTransfers += outcome.savedTransfers;
            errors += outcome.errors;
        }
        // Duplicates are the issued count minus the distinct count; for example, five numbers of
        // which one appears twice give 5 - 4 = 1.
        const qsizetype duplicates = issued.size() - QSet<QString>(issued.cbegin(), issued.cend()).size();

        // What the server holds now.
        const QStringList headerList = column(data, QStringLiteral("select DJBH from FYKZZB where CZY = 'stress'"));
        const QSet<QString> headers(headerList.cbegin(), headerList.cend());
        QHash<QString, int> linesPerHeader;
        for (const QString &number : column(data, QStringLiteral(
                 "select Z.DJBH from FYKZ M inner join FYKZZB Z on M.ZBID = Z.ID where Z.CZY = 'stress'")))
            ++linesPerHeader[number];
        const QStringList transferList =
            column(data, QStringLiteral("select BZ from YHCKQK where BZ like ") + QStringLiteral("'%1 %'").arg(run));
        const QSet<QString> transfers(transferList.cbegin(), transferList.cend());

        qsizetype missing = 0;
        for (const QString &number : std::as_const(savedNumbers)) {
            if (!headers.contains(number))
                ++missing;
            // A voucher whose header is missing counts once, and each missing line counts once
            // more; with L = 3 and only one line found on the server, 2 are added.
            missing += qMax(0, options.lines - linesPerHeader.value(number));
        }
        for (const QString &tag : std::as_const(savedTransfers))
            if (!transfers.contains(tag))
                ++missing;
        // With the defaults, 8 clients x 200 rounds, where every save succeeds: 1600 vouchers x (1
        // + 3) rows + 1600 transfers = 8000 rows.
        const qsizetype rowsSaved = savedNumbers.size() * (1 + options.lines) + savedTransfers.size();

        std::printf("numbers issued:    %lld\n", qlonglong(issued.size()));
        std::printf("duplicate numbers: %lld\n", qlonglong(duplicates));
        std::printf("rows saved:        %lld (%lld vouchers with %lld lines, %lld transfers)\n", qlonglong(rowsSaved),
                    qlonglong(savedNumbers.size()), qlonglong(savedNumbers.size() * options.lines),
                    qlonglong(savedTransfers.size()));
        std::printf("rows missing:      %lld\n", qlonglong(missing));
        std::printf("failed saves:      %lld\n", qlonglong(errors.size()));
        std::printf("elapsed:           %.1f s (%.0f vouchers/s)\n", seconds,
                    seconds > 0 ? savedNumbers.size() / seconds : 0.0);
        for (const QString &error : std::as_const(errors).mid(0, 10))
            std::printf("  %s\n", qPrintable(error));
        // Exit 1 when any number was issued twice, any committed row is missing or any save
        // failed, 0 otherwise; connection and setup failures return 2 below.
        return duplicates == 0 && missing == 0 && errors.isEmpty() ? 0 : 1;
    } catch (const DataError &e) {
        std::fprintf(stderr, "lmstress: %s\n", qPrintable(e.message()));
        return 2;
    }
}
