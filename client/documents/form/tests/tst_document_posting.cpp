/*
 * Runs auditDocument without a window against one TestServer, giving each test a fresh account set
 * and TestClient, and checks the ledger table Inv_Itemlist after audits and un-audits. Each test
 * inserts header and line rows by SQL, opens the header row as a window would through header(),
 * moves its uFlag with audit(), and reads the ledger back as text through ledger(). The
 * data-driven postingByDocumentType compares that text with the expected rows for each document
 * table. The other tests check that a refusal leaves the stored level, the open row and the ledger
 * as they were.
 */
#include "ClientDataFixture.h"
#include "RefusingTrigger.h"

#include "client/documents/form/DocumentTransactions.h"
#include "platform/dataset/ClientDataSet.h"
#include "server/modules/Databases.h"
#include "server/modules/ServerContext.h"

using namespace lm;
using namespace lm::client;
using namespace lm::client::testing;

// Audit and un-audit of stored documents of every type, without a window: the ledger rows a
// full audit writes, chosen by the document's table; their removal; and the refusals that
// keep the document and the ledger as they were.
class DocumentPostingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void postingByDocumentType_data();
    void postingByDocumentType();
    void salesReceiptLeavesTheIssueAlone();
    void failedPostingAuditsNothing();
    void staleAuditLevelIsRefused();
    void ledgerGuards_data();
    void ledgerGuards();

private:
    // The header row of a document, as a window holds it.
    std::unique_ptr<ClientDataSet> header(const QString &table, qint64 id);
    DocumentWrite audit(const QString &table, qint64 id, qint64 from, qint64 to, bool countDifference = false);
    QString ledger(const QString &number);

    // Created once in initTestCase and kept for the whole run; each test reaches it through a new
    // account set.
    std::unique_ptr<TestServer> m_server;
    // Recreated in init and dropped in cleanup, so each test works only on its own account set.
    std::unique_ptr<TestClient> m_client;
    // The account set of the current test; the refusing trigger is installed in it by this name.
    QString m_accountSet;
    // Never opened or filled. Each audit gets it as the window's lines, so the ledger rows must
    // come from the lines stored in the database, as the re-audit after an un-audit confirms.
    ClientDataSet m_noLines;
};

void DocumentPostingTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
}

void DocumentPostingTest::init()
{
    // A new account set per test means every count over a whole table below sees only this test's
    // rows.
    m_accountSet = m_server->newAccountSet();
    m_client = std::make_unique<TestClient>(*m_server, m_accountSet);
    // Two change types for the other-stock-change cases: ID 1 with RKL 1 posts as incoming (Flag
    // 1), ID 2 with RKL 0 as outgoing (Flag -1), matching the expected rows.
    m_client->exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL) values (1, '盘盈', 1)"));
    m_client->exec(QStringLiteral("insert into QTKCBDLX (ID, MC, RKL) values (2, '报损', 0)"));
}

void DocumentPostingTest::cleanup()
{
    // Only the client goes; the server stays for the next test, which gets its own account set in
    // init.
    m_client.reset();
}

std::unique_ptr<ClientDataSet> DocumentPostingTest::header(const QString &table, qint64 id)
{
    // Opens the single header row by ID through the pTmp provider, the way a document window reads
    // it, so auditDocument gets a live row it can update.
    auto dataSet = std::make_unique<ClientDataSet>();
    dataSet->setDataService(&m_client->data.service());
    dataSet->setProviderName(QStringLiteral("pTmp"));
    dataSet->setCommandText(QStringLiteral("select * from %1 where ID = %2").arg(table).arg(id));
    dataSet->open();
    return dataSet;
}

DocumentWrite DocumentPostingTest::audit(const QString &table, qint64 id, qint64 from, qint64 to, bool countDifference)
{
    std::unique_ptr<ClientDataSet> row = header(table, id);
    // Lines are taken from the stored rows, since m_noLines is empty; from, to and countDifference
    // are passed through unchanged.
    const DocumentWrite written = auditDocument(m_client->data.service(), {*row, m_noLines, table, QString()},
                                                {from, to, 1, countDifference});
    // Only a successful audit is checked to have put the new level into the open row. Q_ASSERT
    // compiles away in release builds, so there the check does not run.
    if (written.done())
        Q_ASSERT(row->fieldByName(QStringLiteral("uFlag"))->asInteger() == to);
    return written;
}

// The document's ledger rows: BillType Flag:HPID:HH:SL:JE:CustVendID:Employee:CKID:F1, by
// warehouse and line.
QString DocumentPostingTest::ledger(const QString &number)
{
    // Bill type and flag are joined by a space, followed by the other columns. As the expected
    // strings show, columns are separated by ':', rows by ',' and nulls print as '-'. Ordering by
    // CKID and then HH lists a transfer's warehouse-1 row before its warehouse-2 row.
    return lm::testing::rowsText(m_client->rows(QStringLiteral("select BillType || ' ' || Flag, HPID, HH, SL, JE, CustVendID, "
                                                               "Employee, CKID, F1 from Inv_Itemlist where DJBH = '%1' "
                                                               "order by CKID, HH")
                                                    .arg(number)));
}

void DocumentPostingTest::postingByDocumentType_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("countDifference");
    QTest::addColumn<QString>("rows");

    // Two lines: 2 of item 11 at 10 and 5 of item 12 at 1; for a stock count the book
    // quantities (F1) 4 and 5.
    const auto lines = [](const char *table, bool book = false) {
        // With book set, each line also gets F1, 4 for item 11 and 5 for item 12; otherwise the %3
        // slot stays empty, so one template serves both shapes.
        const QString columns = book ? QStringLiteral("ZBID, HH, RQ, HPID, SL, DJ, F1") : QStringLiteral("ZBID, HH, RQ, HPID, SL, DJ");
        return QStringList{
            QStringLiteral("insert into %1 (%2) values (7, 1, '2008-08-15', 11, 2, 10%3)")
                .arg(QLatin1String(table), columns, book ? QStringLiteral(", 4") : QString()),
            QStringLiteral("insert into %1 (%2) values (7, 2, '2008-08-15', 12, 5, 1%3)")
                .arg(QLatin1String(table), columns, book ? QStringLiteral(", 5") : QString())};
    };
    // Amounts are SL×DJ, 2×10 = 20.0 and 5×1 = 5.0. The last column shows the header's CGLX 2 as
    // 2.0, and GYSID 3 and YWY fill the partner and employee columns.
    QTest::newRow("purchase receipt: in, supplier, clerk, purchase type")
        << (QStringList{QStringLiteral("insert into CGSHZB (ID, DJBH, GYSID, YWY, CKID, CGLX) values (7, 'CS2008080001', 3, '李四', 1, 2)")}
            + lines("CGSH"))
        << "CGSHZB" << "CS2008080001" << false
        << "CS 1:11:1:2.0:20.0:3:李四:1:2.0,CS 1:12:2:5.0:5.0:3:李四:1:2.0";
    // Flag -1 marks the outgoing direction; THLX 1 shows as 1.0 in the last column.
    QTest::newRow("purchase return: out, return type")
        << (QStringList{QStringLiteral("insert into CGTHZB (ID, DJBH, GYSID, YWY, CKID, THLX) values (7, 'CT2008080001', 3, '李四', 1, 1)")}
            + lines("CGTH"))
        << "CGTHZB" << "CT2008080001" << false
        << "CT -1:11:1:2.0:20.0:3:李四:1:1.0,CT -1:12:2:5.0:5.0:3:李四:1:1.0";
    QTest::newRow("sales issue: out, customer, sales type")
        << (QStringList{QStringLiteral("insert into XSKDZB (ID, DJBH, KHID, YWY, CKID, XSLX) values (7, 'XS2008080001', 4, '王五', 2, 1)")}
            + lines("XSKD"))
        << "XSKDZB" << "XS2008080001" << false
        << "XS -1:11:1:2.0:20.0:4:王五:2:1.0,XS -1:12:2:5.0:5.0:4:王五:2:1.0";
    QTest::newRow("sales return: in")
        << (QStringList{QStringLiteral("insert into XSTHZB (ID, DJBH, KHID, YWY, CKID, THLX) values (7, 'XT2008080001', 4, '王五', 2, 2)")}
            + lines("XSTH"))
        << "XSTHZB" << "XT2008080001" << false
        << "XT 1:11:1:2.0:20.0:4:王五:2:2.0,XT 1:12:2:5.0:5.0:4:王五:2:2.0";
    // The header has no partner or type column, so those ledger columns are null ('-'); JSR fills
    // the employee column.
    QTest::newRow("material issue of a sub-type: out, its own code")
        << (QStringList{QStringLiteral("insert into LLZB (ID, DJBH, JSR, CKID) values (7, 'LS2008080001', '赵六', 1)")} + lines("LL"))
        << "LLZB" << "LS2008080001" << false << "LS -1:11:1:2.0:20.0:-:赵六:1:-,LS -1:12:2:5.0:5.0:-:赵六:1:-";
    QTest::newRow("material return: in")
        << (QStringList{QStringLiteral("insert into TLZB (ID, DJBH, JSR, CKID) values (7, 'TL2008080001', '赵六', 1)")} + lines("TL"))
        << "TLZB" << "TL2008080001" << false << "TL 1:11:1:2.0:20.0:-:赵六:1:-,TL 1:12:2:5.0:5.0:-:赵六:1:-";
    // With countDifference each line posts SL − F1: item 11 gives 2 − 4 = -2.0 under Flag 1, with
    // the amount still 2×10 = 20.0, while item 12 gives 5 − 5 = 0 and writes no row. The bill type
    // KCPD matches the header's CZY.
    QTest::newRow("stock count in its 盘点单 window: the difference, lines without one left out")
        << (QStringList{QStringLiteral("insert into KCPDZB (ID, DJBH, CZY, CKID) values (7, 'PD2008080001', 'KCPD', 1)")}
            + lines("KCPD", true))
        << "KCPDZB" << "PD2008080001" << true << "KCPD 1:11:1:-2.0:20.0:-:-:1:-";
    // Without countDifference the counted SL is posted as it stands, both lines under Flag 1.
    QTest::newRow("stock count: the counted quantity")
        << (QStringList{QStringLiteral("insert into KCPDZB (ID, DJBH, CZY, CKID) values (7, 'PD2008080001', 'KCPD', 1)")}
            + lines("KCPD", true))
        << "KCPDZB" << "PD2008080001" << false << "KCPD 1:11:1:2.0:20.0:-:-:1:-,KCPD 1:12:2:5.0:5.0:-:-:1:-";
    QTest::newRow("product receipt of a sub-type: in")
        << (QStringList{QStringLiteral("insert into CPJCZB (ID, DJBH, CKID) values (7, 'SJ2008080001', 2)")} + lines("CPJC"))
        << "CPJCZB" << "SJ2008080001" << false << "SJ 1:11:1:2.0:20.0:-:-:2:-,SJ 1:12:2:5.0:5.0:-:-:2:-";
    // The one line, 5 at 3, posts twice with amount 15.0: Flag -1 at DCCID 1 and Flag 1 at DRCID
    // 2.
    QTest::newRow("transfer: in at the receiving, out at the sending warehouse, typed by DBType")
        << (QStringList{QStringLiteral("insert into CKDBZB (ID, DJBH, DCCID, DRCID, DBTYPE) values (7, 'DB2008080001', 1, 2, 'CKDB')"),
                        QStringLiteral("insert into CKDB (ZBID, HH, RQ, HPID, SL, DJ) values (7, 1, '2008-08-15', 11, 5, 3)")})
        << "CKDBZB" << "DB2008080001" << false << "CKDB -1:11:1:5.0:15.0:-:-:1:-,CKDB 1:11:1:5.0:15.0:-:-:2:-";
    // QTKCBDLXID 2 is the RKL 0 type from init, so both lines post with Flag -1.
    QTest::newRow("other stock change of an outgoing type")
        << (QStringList{QStringLiteral("insert into QTKCBDZB (ID, DJBH, CKID, QTKCBDLXID) values (7, 'QB2008080001', 1, 2)")}
            + lines("QTKCBD"))
        << "QTKCBDZB" << "QB2008080001" << false << "QB -1:11:1:2.0:20.0:-:-:1:-,QB -1:12:2:5.0:5.0:-:-:1:-";
    // QTKCBDLXID 1 is the RKL 1 type, so the same lines post with Flag 1.
    QTest::newRow("other stock change of an incoming type")
        << (QStringList{QStringLiteral("insert into QTKCBDZB (ID, DJBH, CKID, QTKCBDLXID) values (7, 'QB2008080001', 1, 1)")}
            + lines("QTKCBD"))
        << "QTKCBDZB" << "QB2008080001" << false << "QB 1:11:1:2.0:20.0:-:-:1:-,QB 1:12:2:5.0:5.0:-:-:1:-";
    // The voucher's line holds an amount and no goods, and the expected ledger text is empty.
    QTest::newRow("expense voucher: no posting")
        << QStringList{QStringLiteral("insert into FYKZZB (ID, DJBH) values (7, 'KZ2008080001')"),
                       QStringLiteral("insert into FYKZ (ZBID, HH, RQ, SRZCLBID, JE) values (7, 1, '2008-08-15', 1, 100)")}
        << "FYKZZB" << "KZ2008080001" << false << "";
}

// A full audit writes the ledger rows of the document's type; un-auditing removes them and a
// second audit writes them again from the stored lines.
void DocumentPostingTest::postingByDocumentType()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, table);
    QFETCH(QString, number);
    QFETCH(bool, countDifference);
    QFETCH(QString, rows);

    for (const QString &sql : setup)
        m_client->exec(sql);
    // Moving the level from 0 to 1 is the full audit that posts.
    const DocumentWrite audited = audit(table, 7, 0, 1, countDifference);
    QVERIFY2(audited.done(), qPrintable(audited.message));
    QCOMPARE(m_client->value(QStringLiteral("select uFlag from %1 where ID = 7").arg(table)).toInt(), 1);
    QCOMPARE(ledger(number), rows);

    QVERIFY(audit(table, 7, 1, 0).done());
    QCOMPARE(m_client->value(QStringLiteral("select uFlag from %1 where ID = 7").arg(table)).toInt(), 0);
    // The count covers the whole ledger, not just this number; in a fresh account set any row left
    // here can only be this document's.
    QCOMPARE(m_client->value(QStringLiteral("select count(*) from Inv_Itemlist")).toInt(), 0);
    // The re-audit must rebuild exactly the same rows from the stored lines.
    QVERIFY(audit(table, 7, 0, 1, countDifference).done());
    QCOMPARE(ledger(number), rows);
}

// A customer receipt numbered like a sales issue neither posts the issue's lines nor removes
// its ledger rows.
void DocumentPostingTest::salesReceiptLeavesTheIssueAlone()
{
    m_client->exec(QStringLiteral("insert into XSKDZB (ID, DJBH, KHID, CKID) values (7, 'XS2008080001', 4, 1)"));
    m_client->exec(QStringLiteral("insert into XSKD (ZBID, HH, RQ, HPID, SL, DJ) values (7, 1, '2008-08-15', 11, 2, 10)"));
    // The receipt shares the issue's number but sits in XSSKZB with ID 8.
    m_client->exec(QStringLiteral("insert into XSSKZB (ID, DJBH, KHID) values (8, 'XS2008080001', 4)"));
    QVERIFY(audit(QStringLiteral("XSKDZB"), 7, 0, 1).done());
    const QString issueRows = ledger(QStringLiteral("XS2008080001"));
    QVERIFY(!issueRows.isEmpty());

    // Both the receipt's audit and its un-audit must leave the issue's rows unchanged.
    QVERIFY(audit(QStringLiteral("XSSKZB"), 8, 0, 1).done());
    QCOMPARE(ledger(QStringLiteral("XS2008080001")), issueRows);
    QVERIFY(audit(QStringLiteral("XSSKZB"), 8, 1, 0).done());
    QCOMPARE(ledger(QStringLiteral("XS2008080001")), issueRows);
}

// The ledger refuses the rows: the audit is taken back whole, the document keeps its level and
// the refusal comes back with the server's reason.
void DocumentPostingTest::failedPostingAuditsNothing()
{
    m_client->exec(QStringLiteral("insert into CGSHZB (ID, DJBH, CKID) values (7, 'CS2008080001', 1)"));
    m_client->exec(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ) values (7, 1, '2008-08-15', 11, 2, 10)"));
    // A fault of the ledger table.
    const lm::testing::RefusingTrigger fault(m_server->context().databases(), m_accountSet, QStringLiteral("Inv_Itemlist"),
                                QStringLiteral("insert"), QStringLiteral("磁盘已满"));
    std::unique_ptr<ClientDataSet> row = header(QStringLiteral("CGSHZB"), 7);
    // Called directly rather than through audit(), so the refused row stays open for the last
    // check.
    const DocumentWrite audited = auditDocument(m_client->data.service(), {*row, m_noLines, QStringLiteral("CGSHZB"), QString()},
                                                {0, 1, 1, false});
    QCOMPARE(audited.refused, DocumentWrite::Refused::Header);
    QVERIFY2(audited.message.contains(QStringLiteral("磁盘已满")), qPrintable(audited.message));
    // The header was inserted without uFlag, hence the coalesce.
    QCOMPARE(m_client->value(QStringLiteral("select coalesce(uFlag, 0) from CGSHZB where ID = 7")).toInt(), 0);
    QCOMPARE(m_client->value(QStringLiteral("select count(*) from Inv_Itemlist")).toInt(), 0);
    // The open row is taken back too, not only the stored one.
    QCOMPARE(row->fieldByName(QStringLiteral("uFlag"))->asInteger(), 0);
}

// A window that read the document at another level than the stored one changes nothing and
// then shows the stored level.
void DocumentPostingTest::staleAuditLevelIsRefused()
{
    m_client->exec(QStringLiteral("insert into CGSHZB (ID, DJBH, CKID, uFlag) values (7, 'CS2008080001', 1, 0)"));
    m_client->exec(QStringLiteral("insert into CGSH (ZBID, HH, RQ, HPID, SL, DJ) values (7, 1, '2008-08-15', 11, 2, 10)"));
    // Read at level 0 before the audit below moves the stored level to 1 through a row of its own.
    std::unique_ptr<ClientDataSet> row = header(QStringLiteral("CGSHZB"), 7);
    QVERIFY(audit(QStringLiteral("CGSHZB"), 7, 0, 1).done());

    // The stale row asks once more to go from 0 to 1.
    const DocumentWrite second = auditDocument(m_client->data.service(), {*row, m_noLines, QStringLiteral("CGSHZB"), QString()},
                                               {0, 1, 1, false});
    QCOMPARE(second.refused, DocumentWrite::Refused::Header);
    // Still the single row that the one stored line posted in the first audit.
    QCOMPARE(m_client->value(QStringLiteral("select count(*) from Inv_Itemlist")).toInt(), 1);
    // The refusal leaves the open row showing the stored level 1 with no pending change.
    QCOMPARE(row->fieldByName(QStringLiteral("uFlag"))->asInteger(), 1);
    QCOMPARE(row->changeCount(), 0);
}

// The ledger refuses a step that would mix documents: an audit whose number the ledger already
// holds would post its lines a second time; an un-audit would take rows of another document
// of the same number with its own. The document keeps its level and the ledger its rows.
void DocumentPostingTest::ledgerGuards_data()
{
    QTest::addColumn<QString>("foreignRow");
    QTest::addColumn<qint64>("from");
    QTest::addColumn<qint64>("to");
    QTest::addColumn<QString>("message");
    // Every foreign row carries number TL2008080001 and CKID 1; %1 sets the bill type, %2 the item
    // and %3 the line. TL, 11, 1 is exactly the row the document's one line posts, and each
    // un-audit case changes one of the three.
    const QString row = QStringLiteral("insert into Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL, CKID) "
                                       "values ('2008-08-15', '%1', 1, 'TL2008080001', %2, %3, 4, 1)");
    // From level 0 nothing has been posted yet, so the foreign row is the only one of this number.
    QTest::newRow("audit over rows of its number") << row.arg(QStringLiteral("TL")).arg(11).arg(1) << qint64(0) << qint64(1)
                                                   << "库存流水中已有此单号的记录，不能重复记帐";
    QTest::newRow("un-audit beside another item's row") << row.arg(QStringLiteral("TL")).arg(99).arg(1) << qint64(1)
                                                        << qint64(0) << "库存流水中有同单号的其他单据记录，不能反审";
    QTest::newRow("un-audit beside another bill type's row") << row.arg(QStringLiteral("CS")).arg(11).arg(1) << qint64(1)
                                                             << qint64(0) << "库存流水中有同单号的其他单据记录，不能反审";
    QTest::newRow("un-audit beside another line's row") << row.arg(QStringLiteral("TL")).arg(11).arg(5) << qint64(1)
                                                        << qint64(0) << "库存流水中有同单号的其他单据记录，不能反审";
}

void DocumentPostingTest::ledgerGuards()
{
    QFETCH(QString, foreignRow);
    QFETCH(qint64, from);
    QFETCH(qint64, to);
    QFETCH(QString, message);
    m_client->exec(QStringLiteral("insert into TLZB (ID, DJBH, JSR, CKID) values (7, 'TL2008080001', '赵六', 1)"));
    m_client->exec(QStringLiteral("insert into TL (ZBID, HH, RQ, HPID, SL, DJ) values (7, 1, '2008-08-15', 11, 2, 10)"));
    // Un-audit cases audit first, so that the document's own rows lie beside the foreign one.
    if (from > 0)
        QVERIFY(audit(QStringLiteral("TLZB"), 7, 0, 1).done());
    m_client->exec(foreignRow);
    // The snapshot includes the foreign row, which must survive the refusal as well.
    const QString before = ledger(QStringLiteral("TL2008080001"));

    const DocumentWrite refused = audit(QStringLiteral("TLZB"), 7, from, to);
    QCOMPARE(refused.refused, DocumentWrite::Refused::Header);
    QCOMPARE(refused.message, message);
    // The stored level must still equal from: 0 after a refused audit, 1 after a refused un-audit.
    QCOMPARE(m_client->value(QStringLiteral("select coalesce(uFlag, 0) from TLZB where ID = 7")).toLongLong(), from);
    QCOMPARE(ledger(QStringLiteral("TL2008080001")), before);
}

// Runs the test class under a core application with no GUI.
QTEST_GUILESS_MAIN(DocumentPostingTest)
#include "tst_document_posting.moc"
