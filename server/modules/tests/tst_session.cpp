/*
 * Tests of a served session through a connected client: the provider catalogues, the guard that
 * refuses some update statements, the statement log, fetches with their read-only flags and bound
 * parameters, deltas of row changes applied through locators and error limits, the Datas module's
 * remote calls, login, batches run in one transaction, and reopening a set's file after a failed
 * write. Most tests share m_install and m_session on set "t1", so rows written by one test are
 * still there in later ones. Tests that need an empty set connect to a code of their own, such as
 * "limit%1" or "enc%1". The helpers in the anonymous namespace build the RowChange and Delta
 * values that apply and batch take.
 */
#include "ModuleTestSupport.h"

#include "platform/core/Clock.h"
#include "platform/remote/RowSetStream.h"
#include "platform/testing/RowText.h"
#include "server/modules/ProviderCatalogue.h"
#include "server/modules/StatementLog.h"

#include <QSet>
#include <QSignalSpy>

using namespace lm;
using namespace lm::remote;
using namespace lm::server;
using namespace lm::server::testing;

namespace {

// Each builder fills only the values its kind uses; changed keeps its default.
RowChange inserted(const Row &values)
{
    RowChange change;
    change.kind = ChangeKind::Insert;
    change.newValues = values;
    return change;
}

RowChange modified(const Row &oldValues, const Row &newValues)
{
    RowChange change;
    change.kind = ChangeKind::Modify;
    change.oldValues = oldValues;
    change.newValues = newValues;
    return change;
}

RowChange deleted(const Row &oldValues)
{
    RowChange change;
    change.kind = ChangeKind::Delete;
    change.oldValues = oldValues;
    return change;
}

// maxErrors counts refused changes that still allow a commit: 0 allows none, -1 sets no limit, as
// applyRollsBackOverErrorLimit shows.
Delta delta(const QString &provider, const QStringList &columns, const QList<RowChange> &changes, int maxErrors = 0)
{
    Delta d;
    d.provider = provider;
    d.columns = columns;
    d.changes = changes;
    d.maxErrors = maxErrors;
    return d;
}

// Reads the first column of the first row through pTmp; gives 0 when no row comes back.
qint64 count(ServedSession &session, const QString &sql)
{
    return fetch(session, QStringLiteral("pTmp"), sql).rows.value(0).value(0).toLongLong();
}

// Message apply gives when the locator finds no row; the tests compare it exactly.
const QString kNotFound = QStringLiteral("记录未找到或已被其他用户修改");

// Opens the account set's first connection as one on a read-only file is opened (the engine
// falls back to reading): its writes fail as they do while a file's permission is taken away.
class FirstOpenCannotWrite final : public SqliteDatabases
{
public:
    using SqliteDatabases::SqliteDatabases;
    std::unique_ptr<SqlConnection> open(const QString &path, const OpenOptions &options) const override
    {
        OpenOptions chosen = options;
        // Only the first writable open of set 001's file is turned read-only; every later open
        // passes the options unchanged, which is what lets a second connection write.
        if (!m_opened && path.endsWith(QLatin1String("/001/LmData.mdb")) && !options.readOnly) {
            m_opened = true;
            chosen.readOnly = true;
        }
        return openSqlite(path, chosen);
    }

private:
    // mutable because open is const; set once and never cleared, so the forced read-only open
    // happens a single time per instance.
    mutable bool m_opened = false;
};

} // namespace

class SessionTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void catalogues();
    void commandGuard_data();
    void commandGuard();
    void logKeepsNewestEntriesWithinLimit();
    void logShowsNoPasswords();
    void logTextFollowsEveryEntry();

    void fetchMarksColumnsOfOtherTablesReadOnly();
    void fetchBindsParameters();
    void commandTextMustKeepDefaultColumns();
    void providersWithoutDefaultQueryNeedCommandText();

    void applyWritesRereadsAndLogs();
    void applyRollsBackOverErrorLimit_data();
    void applyRollsBackOverErrorLimit();
    void applyLocatesNullsAndAuditFlags();
    void applyRefusesAmbiguousLocator();
    void applyAutonumber();
    void appUserLocatesByIdAndChangedColumns_data();
    void appUserLocatesByIdAndChangedColumns();
    void documentLineLocatesByNumberAndChangedColumns_data();
    void documentLineLocatesByNumberAndChangedColumns();
    void appLogRowsCannotBeChanged();
    void executeReturnsRowsAffected();

    void connectActRefusesUnsafeCodes_data();
    void connectActRefusesUnsafeCodes();
    void connectActNeedsAListedCode();
    void getAccounts();
    void serverDates();
    void setFilter();
    void encodedFetchIsTheFetchEncoded_data();
    void encodedFetchIsTheFetchEncoded();
    void login_data();
    void login();

    void reportModuleUsesOwnAccountSet();
    void batchIsAllOrNothing();
    void writeAfterAFileFailureReopens();

private:
    std::unique_ptr<TestInstall> m_install;
    std::unique_ptr<ClientSession> m_session;   // on account set "t1"
};

void SessionTest::initTestCase()
{
    m_install = std::make_unique<TestInstall>();
    m_session = connectedSession(*m_install->context, QStringLiteral("t1"));
}

void SessionTest::catalogues()
{
    const ProviderCatalogue &datas = datasCatalogue();
    // The Datas catalogue holds 145 providers, and the names are unique ignoring case, since the
    // set built from lower-cased names has 145 entries too.
    QCOMPARE(datas.providers().size(), 145);
    QCOMPARE(datasBbCatalogue().providers().size(), 54);
    QSet<QString> names;
    for (const Provider &p : datas.providers()) {
        names.insert(p.name.toLower());
        // A provider has a default query exactly when it has a table to write to.
        QCOMPARE(p.defaultQuery.isEmpty(), p.writeTable.isEmpty());
    }
    QCOMPARE(names.size(), 145);
    // The free providers, pTmp among them, have no default query; they run only the text a client
    // sends.
    for (const char *free : {"pTmp", "pTmpf", "pTmpl", "pQryPub", "pPub"})
        QVERIFY(datas.find(QLatin1String(free))->defaultQuery.isEmpty());
    QCOMPARE(datas.find(QStringLiteral("dspAccounts"))->dataset, QStringLiteral("adsAccounts"));
    QCOMPARE(datasBbCatalogue().find(QStringLiteral("pBbPub"))->dataset, QStringLiteral("adoPub"));
    QCOMPARE(datasBbCatalogue().find(QStringLiteral("pXjyhMx"))->dataset, QStringLiteral("XjyhMx"));
}

void SessionTest::commandGuard_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asFetch");
    QTest::addColumn<bool>("refused");

    QTest::newRow("update with set") << "update DQ set MC = 'x' where ID = -1" << false << false;
    QTest::newRow("UPDATE with SET") << "UPDATE DQ SET MC = 'x' WHERE ID = -1" << false << false;
    QTest::newRow("mixed case") << "uPdAtE DQ sEt MC = 'x' where ID = -1" << false << false;
    // An update that does not contain "set" is refused; the check looks at the start of the text
    // and ignores case.
    QTest::newRow("update without set") << "update DQ where ID = 1" << false << true;
    QTest::newRow("lower case, no set") << "update dq" << false << true;
    // "Updates" also starts with "update", so the prefix alone triggers the rule and this text is
    // refused.
    QTest::newRow("not an update statement") << "Updates of DQ" << false << true;
    QTest::newRow("fetch starting update") << "UPDATE DQ" << true << true;
    // "set" inside a quoted value still counts, so this statement passes the guard (it may then
    // fail in the database).
    QTest::newRow("set only in a quoted value") << "update DQ where MC = 'set'" << false << false;
    QTest::newRow("select with set in a string") << "select * from DQ where MC = 'Set'" << true << false;
    // A leading blank means the text no longer starts with "update", so the guard lets it through.
    QTest::newRow("blank before update") << " update DQ where ID = 1" << false << false;
    QTest::newRow("insert") << "insert into DQ (ID, MC) values (-5, 'guard')" << false << false;
    QTest::newRow("Chinese, no set") << "update 地区 where 名称 = '华东'" << false << true;
    QTest::newRow("Chinese with set") << "update DQ set MC = '华东' where ID = -1" << false << false;
    // Upper-casing, as the rule is written, turns the long s into S.
    QTest::newRow("set with a long s") << "update DQ \u017Fet MC = 'x'" << false << false;
}

void SessionTest::commandGuard()
{
    QFETCH(QString, text);
    QFETCH(bool, asFetch);
    QFETCH(bool, refused);

    const QString error = errorOf([&] {
        if (asFetch)
            fetch(*m_session, QStringLiteral("pTmp"), text);
        else
            execute(*m_session, text);
    });
    // The log puts each entry in front of the text before it, so startsWith checks this
    // statement's entry.
    const QString log = m_install->context->log().text();
    if (refused) {
        // A refused text comes back as "Not Execute: " plus the text, and the log records it with
        // the same prefix.
        QCOMPARE(error, QStringLiteral("Not Execute: ") + text);
        QVERIFY(log.startsWith(QStringLiteral("Not Execute: ") + text + QStringLiteral("\r\n\r\n")));
    } else {
        // Texts the guard lets through may still fail in the database, just not with the guard's
        // message.
        QVERIFY2(!error.startsWith(QStringLiteral("Not Execute")), qPrintable(error));
        QVERIFY(log.startsWith(text + QStringLiteral("\r\n\r\n")));
    }
}

void SessionTest::logKeepsNewestEntriesWithinLimit()
{
    StatementLog log;
    QSignalSpy waiting(&log, &StatementLog::changesWaiting);
    // MaxLength - 5 units plus CR LF CR LF gives MaxLength - 1, so 10239 shows MaxLength is 10240.
    const QString first(StatementLog::MaxLength - 5, QLatin1Char('o'));   // plus CR LF CR LF
    log.addStatement(first);
    QCOMPARE(log.text().size(), 10239);

    // "select 1\r\n\r\n" is 12 units; in front of 10239 that makes 10251, cut to 10240, so the
    // newest entry is kept whole and the oldest one is cut.
    log.addStatement(QStringLiteral("select 1"));
    QCOMPARE(log.text().size(), 10240);
    QVERIFY(log.text().startsWith(QStringLiteral("select 1\r\n\r\noooo")));
    // A burst is announced once; its entries are taken in the order they came.
    QCOMPARE(waiting.size(), 1);
    QCOMPARE(log.takeWaiting(), (QStringList{first, QStringLiteral("select 1")}));
    QCOMPARE(log.takeWaiting(), QStringList());

    // Clearing announces a change; the refusal that follows joins that same announcement, and a
    // new one comes only after takeWaiting has emptied the waiting entries.
    log.clear();
    QCOMPARE(waiting.size(), 2);
    log.addRefused(QStringLiteral("update x"));
    QCOMPARE(waiting.size(), 2);
    QCOMPARE(log.text(), QStringLiteral("Not Execute: update x\r\n\r\n"));
    QCOMPARE(log.takeWaiting(), QStringList{QStringLiteral("Not Execute: update x")});
    log.addStatement(QStringLiteral("select 2"));
    QCOMPARE(waiting.size(), 3);
}

void SessionTest::logShowsNoPasswords()
{
    StatementLog log;
    // The values given for uPassword and uCode are masked, including a literal with a doubled
    // quote; the column names match without regard to case.
    log.addStatement(QStringLiteral("update AppUser set uPassword = 'a''b c' where uCode = 'SYS'"));
    QCOMPARE(log.text(), QStringLiteral("update AppUser set uPassword = '***' where uCode = '***'\r\n\r\n"));
    log.clear();
    log.addRefused(QStringLiteral("select * from AppUser where UPASSWORD = 'x'"));
    QCOMPARE(log.text(), QStringLiteral("Not Execute: select * from AppUser where UPASSWORD = '***'\r\n\r\n"));
    log.clear();
    // Literals of other columns are logged unchanged.
    log.addStatement(QStringLiteral("select * from ZH where MC = '现金'"));
    QCOMPARE(log.text(), QStringLiteral("select * from ZH where MC = '现金'\r\n\r\n"));
}

void SessionTest::logTextFollowsEveryEntry()
{
    // The log as it is described: each entry in front of the text before it, cut after
    // MaxLength units; whoever passes the entries on takes every one of them, in order, cut
    // or cleared from the text or not.
    StatementLog log;
    connect(&log, &StatementLog::changesWaiting, &log, [] {});
    QString expected;
    QStringList entries;
    // Keeps a model beside the log: each entry, with "Not Execute: " when refused, goes in front
    // with CR LF CR LF, and the whole text is cut to MaxLength; the log must match after every
    // add.
    const auto add = [&](const QString &entry, bool refused) {
        if (refused)
            log.addRefused(entry);
        else
            log.addStatement(entry);
        entries << (refused ? QStringLiteral("Not Execute: ") : QString()) + entry;
        expected = (entries.last() + QStringLiteral("\r\n\r\n") + expected).left(StatementLog::MaxLength);
        QCOMPARE(log.text(), expected);
    };
    for (int i = 0; i < 400; ++i)
        add(QString(i * 37 % 700, QChar(u'甲' + i % 7)) + QString::number(i), i % 11 == 0);
    // An entry longer than MaxLength fills the whole text with its own first MaxLength units.
    add(QString(StatementLog::MaxLength + 3, QLatin1Char('x')), false);
    add(QStringLiteral("select 1"), false);
    log.clear();
    expected.clear();
    QCOMPARE(log.text(), QString());
    add(QStringLiteral("update x"), true);
    // Clearing empties only the text: takeWaiting still returns every entry added since the last
    // take, those from before the clear included.
    QCOMPARE(log.takeWaiting(), entries);
}

void SessionTest::fetchMarksColumnsOfOtherTablesReadOnly()
{
    execute(*m_session, QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
    execute(*m_session, QStringLiteral("insert into KH (ID, BH, MC, DQID, QMJE, YXJE) values (1, 'K01', '甲', 1, 100, 30)"));
    const RowSet rows = fetch(*m_session, QStringLiteral("pKh"));
    QCOMPARE(rows.rows.size(), 1);
    // aDQMC is joined from DQ, and aSJJE is QMJE - YXJE, 100 - 30 = 70; both are marked read-only
    // because they are not KH's own columns.
    QCOMPARE(value(rows, 0, QStringLiteral("aDQMC")).toString(), QStringLiteral("华东"));
    QCOMPARE(value(rows, 0, QStringLiteral("aSJJE")).toDouble(), 70.0);
    QVERIFY(rows.columns[rows.columnIndex(QStringLiteral("aDQMC"))].readOnly);
    QVERIFY(rows.columns[rows.columnIndex(QStringLiteral("aSJJE"))].readOnly);
    QVERIFY(!rows.columns[rows.columnIndex(QStringLiteral("BH"))].readOnly);
    QVERIFY(!rows.columns[rows.columnIndex(QStringLiteral("ID"))].readOnly);

    // Later packets carry the flags of the first.
    execute(*m_session, QStringLiteral("insert into KH (ID, BH, MC, DQID, QMJE, YXJE) values (2, 'K02', '乙', 1, 0, 0)"));
    lm::remote::FetchRequest paged;
    paged.provider = QStringLiteral("pKh");
    // With one row per packet, the first fetch leaves a cursor open for the second row.
    paged.packetSize = 1;
    const lm::remote::FetchPacket first = m_session->data().fetch(paged);
    QVERIFY(first.cursor != 0);
    const lm::remote::FetchPacket second = m_session->data().fetchMore(first.cursor, 1);
    QCOMPARE(second.rows.rows.size(), 1);
    QCOMPARE(second.rows.columns.size(), first.rows.columns.size());
    for (qsizetype i = 0; i < first.rows.columns.size(); ++i)
        QCOMPARE(second.rows.columns[i].readOnly, first.rows.columns[i].readOnly);
    QVERIFY(second.rows.columns[second.rows.columnIndex(QStringLiteral("aDQMC"))].readOnly);
    QVERIFY(!second.rows.columns[second.rows.columnIndex(QStringLiteral("BH"))].readOnly);
    // The cursor is closed only if rows remain after the second packet.
    if (second.cursor != 0)
        m_session->data().closeCursor(second.cursor);

    // The parameter XZBZ of the item list is bound to '1': the column always reads 是.
    execute(*m_session, QStringLiteral("insert into HPLB (ID, MC) values (1, '类')"));
    execute(*m_session, QStringLiteral("insert into HP (ID, BH, HPLBID, PM, HPSXID, ZT) values (1, 'H1', 1, '货', 2, 0)"));
    const RowSet items = fetch(*m_session, QStringLiteral("pHp"));
    // XZBZ reads 是 because its parameter is bound; ZT 0 reads 否, and HPSXID 2 reads 服务/劳务.
    QCOMPARE(value(items, 0, QStringLiteral("aXZBZ")).toString(), QStringLiteral("是"));
    QCOMPARE(value(items, 0, QStringLiteral("aZT")).toString(), QStringLiteral("否"));
    QCOMPARE(value(items, 0, QStringLiteral("aHPSX")).toString(), QStringLiteral("服务/劳务"));

    // Free runners write nothing, so nothing they return is theirs to write.
    const RowSet free = fetch(*m_session, QStringLiteral("pTmp"), QStringLiteral("select ID, MC from DQ"));
    QVERIFY(free.columns[0].readOnly && free.columns[1].readOnly);
}

void SessionTest::fetchBindsParameters()
{
    // Named parameters are bound, so the quote in O'Neil reaches the database as data and comes
    // back unchanged.
    execute(*m_session, QStringLiteral("insert into DQ (ID, MC) values (:id, :name)"),
            {{QStringLiteral("id"), 41}, {QStringLiteral("name"), QStringLiteral("O'Neil")}});
    const RowSet rows = fetch(*m_session, QStringLiteral("pTmp"), QStringLiteral("select MC from DQ where ID = :id"),
                              {{QStringLiteral("id"), 41}});
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(rows.rows[0][0].toString(), QStringLiteral("O'Neil"));
}

void SessionTest::commandTextMustKeepDefaultColumns()
{
    // Text sent for pKh must still return the default query's computed columns; the error names
    // the missing ones and the provider.
    const QString error = errorOf([&] { fetch(*m_session, QStringLiteral("pKh"), QStringLiteral("select ID, BH from KH")); });
    QVERIFY2(error.contains(QStringLiteral("aDQMC")) && error.contains(QStringLiteral("aSJJE")) && error.contains(QStringLiteral("pKh")),
             qPrintable(error));

    // Placeholder values under the right names are enough to satisfy the check.
    const RowSet rows = fetch(*m_session, QStringLiteral("pKh"),
                              QStringLiteral("select K.*, '' as aDQMC, 0 as aSJJE from KH K where K.ID = 1"));
    QCOMPARE(rows.rows.size(), 1);
}

void SessionTest::providersWithoutDefaultQueryNeedCommandText()
{
    QVERIFY(errorOf([&] { fetch(*m_session, QStringLiteral("pTmp")); }).contains(QStringLiteral("pTmp")));
    QVERIFY(errorOf([&] { fetch(*m_session, QStringLiteral("pSzMx"), {}, {}, Module::DatasBb); }).contains(QStringLiteral("pSzMx")));
    QVERIFY(errorOf([&] { fetch(*m_session, QStringLiteral("pNoSuch")); }).contains(QStringLiteral("pNoSuch")));
    // Applying to a report provider is refused.
    const Delta report = [] {
        Delta d = delta(QStringLiteral("pSzMx"), {QStringLiteral("ID")}, {inserted({1})});
        d.module = Module::DatasBb;
        return d;
    }();
    QVERIFY(!errorOf([&] { m_session->data().apply(report); }).isEmpty());
}

void SessionTest::applyWritesRereadsAndLogs()
{
    const QStringList columns = {QStringLiteral("ID"), QStringLiteral("BH"), QStringLiteral("MC"), QStringLiteral("ZT"),
                                 QStringLiteral("aDQMC")};
    // ZT written as -1 for true: the database stores 1, and the re-read row tells the client.
    ApplyResult result = m_session->data().apply(delta(QStringLiteral("pKh"), columns,
                                                {inserted({10, QStringLiteral("K10"), QStringLiteral("乙"), -1, QStringLiteral("x")})}));
    QVERIFY(result.committed);
    QVERIFY(result.refused.isEmpty());
    QCOMPARE(result.written.size(), 1);
    const int zt = result.columns.indexOf(QStringLiteral("ZT"));
    QCOMPARE(result.written[0].value(zt).toLongLong(), 1);
    // aDQMC is no column of KH, so it is neither written nor returned, and the logged insert lists
    // only KH's own columns as placeholders.
    QVERIFY(!result.columns.contains(QStringLiteral("aDQMC")));
    QVERIFY(m_install->context->log().text().contains(QStringLiteral("insert into KH (ID, BH, MC, ZT) values (?, ?, ?, ?)")));
    // The row handed back is the row as stored: every column, value and type, as a fresh read gives it.
    const auto typed = [](const Row &row) {
        QStringList cells;
        for (const QVariant &value : row)
            cells << QStringLiteral("%1 %2").arg(QString::fromLatin1(value.metaType().name()), value.toString());
        return cells;
    };
    const RowSet stored = fetch(*m_session, QStringLiteral("pKh"),
                                QStringLiteral("select K.*, '' as aDQMC, 0 as aSJJE from KH K where K.ID = 10"));
    QCOMPARE(typed(result.written[0]), typed(stored.rows.value(0).mid(0, result.columns.size())));

    // Only changed columns of the table are written; the computed one is left out.
    RowChange change = modified({10, QStringLiteral("K10"), QStringLiteral("乙"), 1, QStringLiteral("x")},
                                {10, QStringLiteral("K11"), QStringLiteral("乙"), 1, QStringLiteral("y")});
    result = m_session->data().apply(delta(QStringLiteral("pKh"), columns, {change}));
    QVERIFY(result.committed && result.refused.isEmpty());
    QCOMPARE(result.written[0].value(result.columns.indexOf(QStringLiteral("BH"))).toString(), QStringLiteral("K11"));
    QVERIFY(m_install->context->log().text().contains(QStringLiteral("update KH set BH = ? where ID IS ?")));

    result = m_session->data().apply(delta(QStringLiteral("pKh"), columns, {deleted({10, QStringLiteral("K11"), QStringLiteral("乙"), 1, QString()})}));
    QVERIFY(result.committed && result.refused.isEmpty());
    // A delete's written row is empty.
    QVERIFY(result.written[0].isEmpty());
    QCOMPARE(count(*m_session, QStringLiteral("select count(*) from KH where ID = 10")), 0);

    // A row the locator cannot find is refused with a clear message.
    result = m_session->data().apply(delta(QStringLiteral("pKh"), columns, {deleted({10, QStringLiteral("K11"), QStringLiteral("乙"), 1, QString()})}));
    QVERIFY(!result.committed);
    QCOMPARE(result.refused.size(), 1);
    QCOMPARE(result.refused[0].message, kNotFound);
    QVERIFY(result.refused[0].currentValues.isEmpty());
}

void SessionTest::applyRollsBackOverErrorLimit_data()
{
    QTest::addColumn<int>("maxErrors");
    QTest::addColumn<bool>("committed");
    // Two of the four changes are refused, so the delta commits only when maxErrors is 2 or more,
    // or -1.
    QTest::newRow("none allowed") << 0 << false;
    QTest::newRow("one allowed") << 1 << false;
    QTest::newRow("two allowed") << 2 << true;
    QTest::newRow("no limit") << -1 << true;
}

void SessionTest::applyRollsBackOverErrorLimit()
{
    QFETCH(int, maxErrors);
    QFETCH(bool, committed);

    // Each data row gets a set of its own: maxErrors + 1 gives limit1, limit2, limit3 and limit0.
    auto session = connectedSession(*m_install->context, QStringLiteral("limit%1").arg(maxErrors + 1));
    execute(*session, QStringLiteral("insert into DQ (ID, MC) values (1, '旧')"));
    const QStringList columns = {QStringLiteral("ID"), QStringLiteral("MC")};
    const Delta changes = delta(QStringLiteral("pDq"), columns,
                                {inserted({2, QStringLiteral("二")}),
                                 modified({1, QStringLiteral("过期")}, {1, QStringLiteral("新")}),   // found: ID is the locator
                                 inserted({3, QStringLiteral("名称超过十二个字符的地区名称")}),       // too long: refused by the database
                                 deleted({99, QStringLiteral("无")})},                               // nothing to delete
                                maxErrors);
    ApplyResult result = session->data().apply(changes);
    QCOMPARE(result.committed, committed);
    // The refusals are the over-long name (change 2) and the delete of ID 99 (change 3).
    QCOMPARE(result.refused.size(), 2);
    QCOMPARE(result.refused[0].change, 2);
    QCOMPARE(result.refused[1].change, 3);
    QCOMPARE(result.refused[1].message, kNotFound);
    // When committed, the existing row plus the insert of ID 2 makes 2 rows, with row 1 renamed 新;
    // when rolled back, the single 旧 row remains.
    QCOMPARE(count(*session, QStringLiteral("select count(*) from DQ")), committed ? 2 : 1);
    QCOMPARE(fetch(*session, QStringLiteral("pTmp"), QStringLiteral("select MC from DQ where ID = 1")).rows[0][0].toString(),
             committed ? QStringLiteral("新") : QStringLiteral("旧"));
    QCOMPARE(result.written[0].isEmpty(), !committed);

    // Sending the same change set again never duplicates a row.
    if (!committed) {
        // The retry drops the delete and shortens the name; after a rollback nothing was kept, so
        // this gives 3 rows and no duplicate of ID 2.
        Delta retry = changes;
        retry.changes.removeAt(3);
        retry.changes[2].newValues[1] = QStringLiteral("三");
        result = session->data().apply(retry);
        QVERIFY(result.committed);
        QCOMPARE(count(*session, QStringLiteral("select count(*) from DQ")), 3);
    }
}

void SessionTest::applyLocatesNullsAndAuditFlags()
{
    const QStringList desktop = {QStringLiteral("gName"), QStringLiteral("cName")};
    execute(*m_session, QStringLiteral("insert into AppGroupDesktopClass (gName, cName) values ('组', NULL)"));
    execute(*m_session, QStringLiteral("insert into AppGroupDesktopClass (gName, cName) values ('组', '类')"));
    // The null in the old values is matched with IS, so only the row whose cName is null is
    // deleted.
    ApplyResult result = m_session->data().apply(delta(QStringLiteral("pAppGroupDesktopClass"), desktop, {deleted({QStringLiteral("组"), QVariant()})}));
    QVERIFY(result.committed);
    QVERIFY(result.refused.isEmpty());
    const RowSet left = fetch(*m_session, QStringLiteral("pAppGroupDesktopClass"));
    QCOMPARE(left.rows.size(), 1);
    QCOMPARE(value(left, 0, QStringLiteral("cName")).toString(), QStringLiteral("类"));

    // uFlag takes part in locating an order header: another client's audit in between refuses the update.
    execute(*m_session, QStringLiteral("insert into CGDDZB (ID, DJBH, BZ, uFlag) values (5, 'CD0005', '原', 0)"));
    const QStringList header = {QStringLiteral("ID"), QStringLiteral("BZ"), QStringLiteral("uFlag")};
    execute(*m_session, QStringLiteral("update CGDDZB set uFlag = 1 where ID = 5"));
    // The old uFlag 0 no longer matches the stored 1, so the update is refused, and currentValues
    // shows the row as it is stored now.
    result = m_session->data().apply(delta(QStringLiteral("pCgddzb"), header,
                                    {modified({5, QStringLiteral("原"), 0}, {5, QStringLiteral("改"), 0})}));
    QVERIFY(!result.committed);
    QCOMPARE(result.refused.size(), 1);
    QCOMPARE(result.refused[0].message, kNotFound);
    const Row &current = result.refused[0].currentValues;
    QCOMPARE(current.value(result.columns.indexOf(QStringLiteral("uFlag"))).toLongLong(), 1);
    QCOMPARE(current.value(result.columns.indexOf(QStringLiteral("BZ"))).toString(), QStringLiteral("原"));
}

// The ambiguous row between two others is refused and leaves both warehouses it found; the
// rows around it are written once.
void SessionTest::applyRefusesAmbiguousLocator()
{
    // pHpCkXx writes CK and locates by MC, which two warehouses share here.
    execute(*m_session, QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, '同名')"));
    execute(*m_session, QStringLiteral("insert into CK (ID, XH, MC) values (2, 2, '同名')"));
    execute(*m_session, QStringLiteral("insert into CK (ID, XH, MC) values (3, 3, '甲')"));
    execute(*m_session, QStringLiteral("insert into CK (ID, XH, MC) values (4, 4, '乙')"));
    // maxErrors -1 lets the two deletes that find one row each commit, while the one that finds
    // two rows is refused.
    const ApplyResult result = m_session->data().apply(
        delta(QStringLiteral("pHpCkXx"), {QStringLiteral("MC"), QStringLiteral("JCS")},
              {deleted({QStringLiteral("甲"), 0.0}), deleted({QStringLiteral("同名"), 0.0}), deleted({QStringLiteral("乙"), 0.0})},
              -1));
    QVERIFY(result.committed);
    QCOMPARE(result.refused.size(), 1);
    QCOMPARE(result.refused[0].change, 1);
    QVERIFY(result.refused[0].message.contains(QStringLiteral("多条记录")));
    QCOMPARE(count(*m_session, QStringLiteral("select count(*) from CK where MC = '同名'")), 2);
    QCOMPARE(count(*m_session, QStringLiteral("select count(*) from CK where MC in ('甲', '乙')")), 0);
}

void SessionTest::applyAutonumber()
{
    const QStringList columns = {QStringLiteral("ID"), QStringLiteral("TableName"), QStringLiteral("ColumnName"), QStringLiteral("IsShow")};
    // A null ID is numbered by the server; the two inserts get consecutive IDs and come back in
    // the order sent.
    const ApplyResult result = m_session->data().apply(delta(QStringLiteral("pTableColumns"), columns,
                                                      {inserted({QVariant(), QStringLiteral("T"), QStringLiteral("A"), 1}),
                                                       inserted({QVariant(), QStringLiteral("T"), QStringLiteral("B"), 0})}));
    QVERIFY(result.committed);
    const int id = result.columns.indexOf(QStringLiteral("ID"));
    const int name = result.columns.indexOf(QStringLiteral("ColumnName"));
    QVERIFY(result.written[0].value(id).toLongLong() > 0);
    QCOMPARE(result.written[1].value(id).toLongLong(), result.written[0].value(id).toLongLong() + 1);
    QCOMPARE(result.written[1].value(name).toString(), QStringLiteral("B"));
}

void SessionTest::appUserLocatesByIdAndChangedColumns_data()
{
    QTest::addColumn<QString>("meanwhile");   // what another client changed
    QTest::addColumn<bool>("refused");
    QTest::newRow("another column changed") << "update AppUser set uPassword = 'other' where ID = 7" << false;
    QTest::newRow("the same column changed") << "update AppUser set uName = '别人' where ID = 7" << true;
}

void SessionTest::appUserLocatesByIdAndChangedColumns()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, refused);

    execute(*m_session, QStringLiteral("delete from AppUser where ID = 7"));
    execute(*m_session, QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (7, 'u7', '用户', 'pw', '组')"));
    execute(*m_session, meanwhile);

    const QStringList columns = {QStringLiteral("ID"), QStringLiteral("uCode"), QStringLiteral("uName"),
                                 QStringLiteral("uPassword"), QStringLiteral("gName")};
    RowChange change = modified({7, QStringLiteral("u7"), QStringLiteral("用户"), QStringLiteral("pw"), QStringLiteral("组")},
                                {7, QStringLiteral("u7"), QStringLiteral("新名"), QStringLiteral("pw"), QStringLiteral("组")});
    // Only uName is flagged as changed, so the locator uses ID plus uName's old value and the
    // update writes only uName.
    change.changed = {false, false, true, false, false};
    const ApplyResult result = m_session->data().apply(delta(QStringLiteral("pAppUser"), columns, {change}));
    QCOMPARE(result.refused.size(), refused ? 1 : 0);
    // Read as the server: a client reads no password.
    const RowSet row = m_install->context->databases().openAccountSet(QStringLiteral("t1"))
                           ->query(QStringLiteral("select uName, uPassword from AppUser where ID = 7"));
    QCOMPARE(row.rows[0][0].toString(), refused ? QStringLiteral("别人") : QStringLiteral("新名"));
    // The password the other client set survives: only the changed column is written.
    if (!refused)
        QCOMPARE(row.rows[0][1].toString(), QStringLiteral("other"));
}

void SessionTest::documentLineLocatesByNumberAndChangedColumns_data()
{
    QTest::addColumn<QString>("meanwhile");   // what another client did to the voucher's lines
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("stored");      // line 2 afterwards: ZY:JE
    QTest::newRow("another column changed") << "update FYKZ set ZY = '别人' where ZBID = 9 and HH = 2" << false << "别人:80.0";
    QTest::newRow("the same column changed") << "update FYKZ set JE = 60 where ZBID = 9 and HH = 2" << true << "乙:60.0";
    QTest::newRow("line 1 deleted, line 2 renumbered as 1, 3 as 2")
        << "delete from FYKZ where ZBID = 9 and HH = 1; update FYKZ set HH = 1 where ZBID = 9 and HH = 2; "
           "update FYKZ set HH = 2 where ZBID = 9 and HH = 3"
        << true << "丙:30.0";
}

// A voucher line is found by its number plus what its changed columns held when fetched: a
// change made from a stale copy never lands on another line or over another user's value.
void SessionTest::documentLineLocatesByNumberAndChangedColumns()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, refused);
    QFETCH(QString, stored);

    execute(*m_session, QStringLiteral("delete from FYKZ where ZBID = 9"));
    execute(*m_session, QStringLiteral("insert into FYKZ (ZBID, HH, ZY, JE) values (9, 1, '甲', 100), (9, 2, '乙', 50), (9, 3, '丙', 30)"));
    // The meanwhile text is split on "; " and run one statement at a time.
    for (const QString &statement : meanwhile.split(QStringLiteral("; ")))
        execute(*m_session, statement);

    const QStringList columns = {QStringLiteral("ZBID"), QStringLiteral("HH"), QStringLiteral("ZY"), QStringLiteral("JE")};
    RowChange change = modified({9, 2, QStringLiteral("乙"), 50.0}, {9, 2, QStringLiteral("乙"), 80.0});
    change.changed = {false, false, false, true};
    const ApplyResult result = m_session->data().apply(delta(QStringLiteral("pFykz"), columns, {change}));
    QCOMPARE(result.refused.size(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(result.refused[0].message, kNotFound);
    QCOMPARE(lm::testing::rowsText(fetch(*m_session, QStringLiteral("pTmp"),
                                         QStringLiteral("select ZY, JE from FYKZ where ZBID = 9 and HH = 2"))),
             stored);
}

void SessionTest::appLogRowsCannotBeChanged()
{
    const QStringList columns = {QStringLiteral("uName"), QStringLiteral("cName"), QStringLiteral("CZ"),
                                 QStringLiteral("RQ"), QStringLiteral("SJ")};
    const Row row = {QStringLiteral("系统管理员"), QStringLiteral("PC1"), QStringLiteral("登录"), QStringLiteral("2024-03-05"), QStringLiteral("09:30")};
    ApplyResult result = m_session->data().apply(delta(QStringLiteral("pAppLog"), columns, {inserted(row)}));
    QVERIFY(result.committed);

    Row changedRow = row;
    changedRow[2] = QStringLiteral("篡改");
    // The insert was allowed, but both the modify and the delete are refused, and the refusal
    // message names pAppLog.
    result = m_session->data().apply(delta(QStringLiteral("pAppLog"), columns, {modified(row, changedRow), deleted(row)}, -1));
    QCOMPARE(result.refused.size(), 2);
    QVERIFY(result.refused[0].message.contains(QStringLiteral("pAppLog")));
    const RowSet log = fetch(*m_session, QStringLiteral("pAppLog"));
    QCOMPARE(log.rows.size(), 1);
    QCOMPARE(value(log, 0, QStringLiteral("CZ")).toString(), QStringLiteral("登录"));
}

void SessionTest::executeReturnsRowsAffected()
{
    execute(*m_session, QStringLiteral("insert into YGLB (ID, MC) values (1, 'a')"));
    execute(*m_session, QStringLiteral("insert into YGLB (ID, MC) values (2, 'b')"));
    // execute returns the rows affected: 2 for the update, 0 for a delete that matches nothing.
    QCOMPARE(execute(*m_session, QStringLiteral("update YGLB set MC = 'c' where ID > 0")), 2);
    QCOMPARE(execute(*m_session, QStringLiteral("delete from YGLB where ID = 99")), 0);
    QVERIFY(!errorOf([&] { execute(*m_session, QStringLiteral("insert into NoSuchTable values (1)")); }).isEmpty());
}

void SessionTest::connectActRefusesUnsafeCodes_data()
{
    QTest::addColumn<QString>("code");
    // A test row needs a non-empty name, so the empty code is shown as "empty".
    for (const char *code : {"", ".", "..", "../x", "..\\x", "a/b", "C:x", "a*", " a", "a.", "t1/../t1"})
        QTest::newRow(*code ? code : "empty") << QString::fromLatin1(code);
}

void SessionTest::connectActRefusesUnsafeCodes()
{
    QFETCH(QString, code);
    auto session = m_install->context->newSession();
    // ConnectAct returns -1 for such a code, and the session stays without a set, so a fetch
    // fails.
    QCOMPARE(session->data().call(Module::Datas, QStringLiteral("ConnectAct"), {QString(), code, QString(), QString()}).toInt(), -1);
    QVERIFY(!errorOf([&] { fetch(*session, QStringLiteral("pDq")); }).isEmpty());
}

void SessionTest::connectActNeedsAListedCode()
{
    auto session = m_install->context->newSession();
    // "T1" is accepted for set t1; a code that is not listed fails and leaves the session on the
    // set it had.
    QVERIFY(connectAct(*session, QStringLiteral("T1")));   // the directory's spelling decides
    QVERIFY(!connectAct(*session, QStringLiteral("missing")));
    // Still on t1: logging in there works.
    QCOMPARE(session->data().login(QStringLiteral("SYS"), QString()).outcome, LoginResult::LoggedIn);
    QVERIFY(errorOf([&] { fetch(*session, QStringLiteral("pDq")); }).isEmpty());
}

void SessionTest::getAccounts()
{
    QCOMPARE(m_session->data().call(Module::Datas, QStringLiteral("GetAccounts"), {}).toInt(), 0);

    TestInstall empty;
    auto session = empty.context->newSession();
    // With the directory table emptied, GetAccounts returns -1.
    empty.context->databases().openDirectory()->execute(QStringLiteral("delete from Act_LMSys"));
    QCOMPARE(session->data().call(Module::Datas, QStringLiteral("GetAccounts"), {}).toInt(), -1);
    if (lm::testing::booksOnPostgres())
        return; // the directory below is a file of the install root

    // Without the directory file, GetAccounts also returns -1.
    QFile::remove(empty.dataPath(QStringLiteral("LmSys.mdb")));
    auto unreadable = empty.context->newSession();
    QCOMPARE(unreadable->data().call(Module::Datas, QStringLiteral("GetAccounts"), {}).toInt(), -1);
}

void SessionTest::serverDates()
{
    // While clock exists the server reads this fixed time, so the date texts are known exactly.
    const FixedClock clock(QDateTime(QDate(2024, 3, 5), QTime(21, 7, 9)));
    QCOMPARE(m_session->data().call(Module::Datas, QStringLiteral("GetServerDate"), {}).toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(m_session->data().call(Module::Datas, QStringLiteral("GetServerDateTime"), {}).toString(),
             QStringLiteral("2024-03-05 21:07:09"));
    // DatasBb has no GetServerDate, and an unknown method name gives an error.
    QVERIFY(!errorOf([&] { m_session->data().call(Module::DatasBb, QStringLiteral("GetServerDate"), {}); }).isEmpty());
    QVERIFY(!errorOf([&] { m_session->data().call(Module::Datas, QStringLiteral("NoSuchMethod"), {}); }).isEmpty());
}

void SessionTest::setFilter()
{
    auto session = connectedSession(*m_install->context, QStringLiteral("filters"));
    execute(*session, QStringLiteral("insert into ZH (ID, MC) values (1, '现金')"));
    execute(*session, QStringLiteral("insert into ZH (ID, MC) values (2, '银行')"));

    // The filter given as one list of dataset and condition is accepted, just as the two separate
    // arguments used further on.
    session->data().call(Module::Datas, QStringLiteral("SetFilter"), {QVariant(QVariantList{QStringLiteral("Zh"), QStringLiteral("ID > 1")})});
    RowSet rows = fetch(*session, QStringLiteral("pZh"));
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(value(rows, 0, QStringLiteral("MC")).toString(), QStringLiteral("银行"));
    // The log shows the provider's query as it was sent, not the filtered form.
    QVERIFY(m_install->context->log().text().startsWith(datasCatalogue().find(QStringLiteral("pZh"))->defaultQuery));

    // The report module keeps filters of its own datasets.
    const QString report = QStringLiteral("select ID, MC from ZH order by ID;");
    // The filter on dataset XjyhMx limits pXjyhMx only; pSzMx, fetched with the same text, still
    // returns both rows.
    session->data().call(Module::DatasBb, QStringLiteral("SetFilter"), {QStringLiteral("XjyhMx"), QStringLiteral("MC = '现金'")});
    rows = fetch(*session, QStringLiteral("pXjyhMx"), report, {}, Module::DatasBb);
    QCOMPARE(rows.rows.size(), 1);
    QCOMPARE(fetch(*session, QStringLiteral("pSzMx"), report, {}, Module::DatasBb).rows.size(), 2);

    // The next login on the connection starts without the filters of the one before.
    QCOMPARE(session->data().login(QStringLiteral("SYS"), QString()).outcome, LoginResult::LoggedIn);
    QCOMPARE(fetch(*session, QStringLiteral("pXjyhMx"), report, {}, Module::DatasBb).rows.size(), 2);
    QCOMPARE(fetch(*session, QStringLiteral("pZh")).rows.size(), 2);
    session->data().call(Module::Datas, QStringLiteral("SetFilter"), {QStringLiteral("Zh"), QStringLiteral("ID > 1")});
    QCOMPARE(fetch(*session, QStringLiteral("pZh")).rows.size(), 1);

    // An empty condition removes the filter; an unknown dataset is an error that names it.
    session->data().call(Module::Datas, QStringLiteral("SetFilter"), {QStringLiteral("Zh"), QString()});
    QCOMPARE(fetch(*session, QStringLiteral("pZh")).rows.size(), 2);
    QVERIFY(errorOf([&] { session->data().call(Module::Datas, QStringLiteral("SetFilter"), {QStringLiteral("NoSuchSet"), QStringLiteral("1 = 1")}); })
                .contains(QStringLiteral("NoSuchSet")));
}

void SessionTest::encodedFetchIsTheFetchEncoded_data()
{
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filter");
    QTest::newRow("default query, joined columns") << "pKh" << QString() << QString();
    QTest::newRow("filtered") << "pZh" << QString() << "ID > 1";
    QTest::newRow("command text") << "pTmp" << "select * from ZH order by ID" << QString();
    QTest::newRow("refused: default columns missing") << "pZh" << "select ID from ZH" << QString();
    QTest::newRow("refused: database error") << "pTmp" << "select * from NoSuchTable" << QString();
    // Stored text that is not valid UTF-8 or starts with a byte order mark, blobs empty and
    // not, and columns typed by their values.
    QTest::newRow("values of every kind") << "pTmp"
        << "select CAST(x'c3' AS TEXT) as cBad, CAST(x'efbbbf41' AS TEXT) as cMark, x'' as cEmpty,"
           " x'00ff' as cBlob, '' as cBlank, null as cNull, 1.5 as cReal, -7 as cInt, MC || '号' as cText"
           " from ZH order by ID" << QString();
    QTest::newRow("no rows") << "pTmp" << "select * from ZH where ID < 0" << QString();
}

void SessionTest::encodedFetchIsTheFetchEncoded()
{
    QFETCH(QString, provider);
    QFETCH(QString, text);
    QFETCH(QString, filter);
    // The counter gives each data row a set of its own, enc1, enc2 and so on, so the rows inserted
    // below never pile up.
    static int sets = 0;
    auto session = connectedSession(*m_install->context, QStringLiteral("enc%1").arg(++sets));
    execute(*session, QStringLiteral("insert into DQ (ID, MC) values (1, '华东')"));
    execute(*session, QStringLiteral("insert into KH (ID, BH, MC, DQID, QMJE, YXJE) values (1, 'K01', '甲', 1, 100, 30)"));
    execute(*session, QStringLiteral("insert into ZH (ID, MC) values (1, '现金')"));
    execute(*session, QStringLiteral("insert into ZH (ID, MC) values (2, '银行')"));
    if (!filter.isEmpty())
        session->data().call(Module::Datas, QStringLiteral("SetFilter"), {datasCatalogue().find(provider)->dataset, filter});

    FetchRequest request;
    request.provider = provider;
    request.commandText = text;
    Session &data = session->data();
    QByteArray bytes;
    const QString error = errorOf([&] { bytes = data.fetchEncoded(request); });
    // Both calls must fail with the same text, or both succeed.
    QCOMPARE(error, errorOf([&] { data.fetch(request); }));
    if (!error.isEmpty())
        return;
    const FetchPacket packet = data.fetch(request);
    // Without a packet size the fetch returns every row at once and leaves no cursor.
    QCOMPARE(packet.cursor, 0);
    // The encoded bytes equal the encoding of the plain fetch's packet, and decoding them gives
    // that packet back.
    QCOMPARE(bytes, wire::encodeFetchPacket(packet));
    QVERIFY(wire::decodeFetchPacket(bytes) == packet);
}

void SessionTest::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("outcome");
    QTest::newRow("built-in administrator, empty password") << "SYS" << "" << int(LoginResult::LoggedIn);
    // User codes match without regard to case; a NULL stored password accepts only an empty one.
    QTest::newRow("code in another case") << "sys" << "" << int(LoginResult::LoggedIn);
    QTest::newRow("password set") << "pw" << "秘密" << int(LoginResult::LoggedIn);
    QTest::newRow("password in another case") << "pw" << "秘密X" << int(LoginResult::WrongPassword);
    QTest::newRow("no password stored, empty given") << "nopw" << "" << int(LoginResult::LoggedIn);
    QTest::newRow("no password stored, text given") << "nopw" << "x" << int(LoginResult::WrongPassword);
    QTest::newRow("wrong password") << "SYS" << "x" << int(LoginResult::WrongPassword);
    QTest::newRow("no such user") << "nobody" << "" << int(LoginResult::NoSuchUser);
}

void SessionTest::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, outcome);
    // The counter gives each data row its own set, login1, login2 and so on, so the users inserted
    // below are added once per set.
    static int sets = 0;
    auto session = connectedSession(*m_install->context, QStringLiteral("login%1").arg(++sets));
    execute(*session, QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (2, 'pw', '甲', '秘密', '组')"));
    execute(*session, QStringLiteral("insert into AppUser (ID, uCode, uName, uPassword, gName) values (3, 'nopw', '乙', NULL, '组')"));

    const LoginResult result = session->data().login(user, password);
    QCOMPARE(int(result.outcome), outcome);
    if (result.outcome != LoginResult::LoggedIn) {
        QVERIFY(result.user.rows.isEmpty());
        return;
    }
    QCOMPARE(result.user.rows.size(), 1);
    QCOMPARE(value(result.user, 0, QStringLiteral("uCode")).toString().toLower(), user.toLower());
    // The returned user row has no password column but does carry the group.
    QCOMPARE(result.user.columnIndex(QStringLiteral("uPassword")), -1);
    QVERIFY(result.user.columnIndex(QStringLiteral("gName")) >= 0);
}

void SessionTest::reportModuleUsesOwnAccountSet()
{
    auto first = connectedSession(*m_install->context, QStringLiteral("repA"));
    auto second = connectedSession(*m_install->context, QStringLiteral("repB"));
    execute(*first, QStringLiteral("insert into ZH (ID, MC) values (1, 'A的帐户')"));
    execute(*second, QStringLiteral("insert into ZH (ID, MC) values (1, 'B的帐户')"));

    const QString report = QStringLiteral("select M.MC from ZH M");
    // The report module reads the set of the session it runs in, so each session sees its own
    // account.
    QCOMPARE(fetch(*first, QStringLiteral("pXjyhMx"), report, {}, Module::DatasBb).rows[0][0].toString(), QStringLiteral("A的帐户"));
    QCOMPARE(fetch(*second, QStringLiteral("pXjyhMx"), report, {}, Module::DatasBb).rows[0][0].toString(), QStringLiteral("B的帐户"));

    // Without its own account set a report fails, whoever else is connected.
    auto unconnected = m_install->context->newSession();
    // A session with no set cannot run a report, even while other sessions are connected.
    QVERIFY(!errorOf([&] { fetch(*unconnected, QStringLiteral("pSzMx"), report, {}, Module::DatasBb); }).isEmpty());

    // The guard and the log cover the report module too.
    QCOMPARE(errorOf([&] { fetch(*first, QStringLiteral("pSzMx"), QStringLiteral("UPDATE ZH"), {}, Module::DatasBb); }),
             QStringLiteral("Not Execute: UPDATE ZH"));
    fetch(*first, QStringLiteral("pSzMx"), report, {}, Module::DatasBb);
    QVERIFY(m_install->context->log().text().startsWith(report));
}

void SessionTest::batchIsAllOrNothing()
{
    auto session = connectedSession(*m_install->context, QStringLiteral("batch"));
    const QStringList columns = {QStringLiteral("ID"), QStringLiteral("MC")};
    // Apply steps allow any number of refusals (-1), yet a refused row still fails the batch.
    const auto applyStep = [&](const QList<RowChange> &changes) {
        BatchStep step;
        step.kind = BatchStep::Apply;
        step.delta = delta(QStringLiteral("pDq"), columns, changes, -1);
        return step;
    };
    // With requireRows set, a statement that changes no row fails the batch.
    const auto executeStep = [](const QString &text, bool requireRows) {
        BatchStep step;
        step.kind = BatchStep::Execute;
        step.execute.provider = QStringLiteral("pTmp");
        step.execute.commandText = text;
        step.requireRows = requireRows;
        return step;
    };

    BatchResult result = session->data().batch({applyStep({inserted({1, QStringLiteral("一")})}),
                                         executeStep(QStringLiteral("update DQ set MC = '壹' where ID = 1"), true)});
    QVERIFY2(result.committed, qPrintable(result.error));
    // One count comes back, the update's 1.
    QCOMPARE(result.rowsAffected, QList<qint64>{1});
    QCOMPARE(result.applies.size(), 1);
    QVERIFY(result.applies[0].committed);

    struct Failing { const char *name; BatchStep last; };
    const QList<Failing> failures = {
        {"statement changes no row", executeStep(QStringLiteral("update DQ set MC = 'x' where ID = 99"), true)},
        {"statement fails", executeStep(QStringLiteral("insert into NoSuchTable values (1)"), false)},
        {"refused row, even without an error limit", applyStep({deleted({42, QStringLiteral("无")})})},
        {"guard refuses", executeStep(QStringLiteral("update DQ"), false)},
        // The server owns the transaction: no step can end it and keep what came before.
        {"commit", executeStep(QStringLiteral("commit"), false)},
        {"end and begin again", executeStep(QStringLiteral("end; begin"), false)},
        {"schema change", executeStep(QStringLiteral("drop table DQ"), false)},
    };
    // When the first step fails, the apply after it still has a result entry, with an empty
    // written row.
    result = session->data().batch({executeStep(QStringLiteral("update DQ set MC = 'x' where ID = 99"), true),
                             applyStep({inserted({3, QStringLiteral("三")})})});
    QVERIFY(!result.committed);
    QCOMPARE(result.applies.size(), 1);
    QCOMPARE(result.applies[0].written.size(), 1);
    QVERIFY(result.applies[0].written[0].isEmpty());

    for (const Failing &failing : failures) {
        // Each run inserts ID 2 and renames ID 1 before the failing step; afterwards DQ must still
        // hold one row named 壹.
        result = session->data().batch({applyStep({inserted({2, QStringLiteral("二")})}),
                                 executeStep(QStringLiteral("update DQ set MC = '一一' where ID = 1"), true), failing.last});
        QVERIFY2(!result.committed, failing.name);
        QVERIFY2(!result.error.isEmpty(), failing.name);
        QVERIFY2(!result.applies[0].committed && result.applies[0].written[0].isEmpty(), failing.name);
        // An apply as the last step adds a second entry to applies.
        QCOMPARE(result.applies.size(), failing.last.kind == BatchStep::Apply ? 2 : 1);
        QCOMPARE(count(*session, QStringLiteral("select count(*) from DQ")), 1);
        QCOMPARE(fetch(*session, QStringLiteral("pTmp"), QStringLiteral("select MC from DQ where ID = 1")).rows[0][0].toString(),
                 QStringLiteral("壹"));
    }
    // A "commit" step is refused by the guard and logged as such.
    QVERIFY(m_install->context->log().text().contains(QStringLiteral("Not Execute: commit")));
}

void SessionTest::writeAfterAFileFailureReopens()
{
    if (lm::testing::booksOnPostgres())
        QSKIP("a fault of the account set's file");
    QTemporaryDir root;
    lm::schema::createInstallRoot(root.path());
    // The context's sets are opened through FirstOpenCannotWrite, so the session's first
    // connection to 001 is read-only.
    ServerContext context(root.path(), {}, std::make_unique<FirstOpenCannotWrite>(root.path()));
    const auto session = loggedInSession(context, QStringLiteral("001"));
    const QString insert = QStringLiteral("insert into DQ (ID, MC) values (%1, '华北')");
    const QString error = errorOf([&] { execute(*session, insert.arg(801)); });
    // The first write fails with the read-only message.
    QVERIFY2(error.startsWith(QStringLiteral("数据库只能读，不能写入")), qPrintable(error));
    // The next write gets a connection of its own, as the session's first one would after a restart.
    QCOMPARE(execute(*session, insert.arg(802)), 1);
    // Only 802 is stored; 801 was never written.
    QCOMPARE(count(*session, QStringLiteral("select count(*) from DQ where ID in (801, 802)")), 1);
}

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
