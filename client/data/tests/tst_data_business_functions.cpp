/*
 * Tests the client's business helpers against a running test server: NextBillNo and its monthly
 * counters in MaxBillNo, billNoId, StockOnHand, code lists, FillListFromQuery and AddField.
 * initTestCase builds one TestServer for the whole program. init makes a fresh account set and a
 * logged-in TestClient for every test, and cleanup drops that client, so no test sees another's
 * rows. The checks read the database straight through TestClient::value to confirm what a helper
 * stored or left alone. One test also drives several server sessions from threads at once.
 */
#include "ClientDataFixture.h"

#include "client/data/BusinessFunctions.h"

#include <QSet>

#include <thread>
#include <vector>

using namespace lm;
using namespace lm::client;
using namespace lm::client::testing;

class BusinessFunctionsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nextBillNo_data();
    void nextBillNo();
    void counterPastItsWidthIsRefused_data();
    void counterPastItsWidthIsRefused();
    void typesCountSeparately();
    void clientsAtOnceNeverShareANumber_data();
    void clientsAtOnceNeverShareANumber();
    void failedCounterWriteIssuesNoNumber();
    void badDateIsRefused();

    void billNoId_data();
    void billNoId();

    void stockOnHand();
    void codeLists();
    void fillListFromQuery();
    void addField_data();
    void addField();

private:
    QString counter(const QString &key);

    // Built once in initTestCase and kept for every test; only the account sets on it change.
    std::unique_ptr<TestServer> m_server;
    // Replaced in init and dropped in cleanup, so its connection ends before the next account set
    // is made.
    std::unique_ptr<TestClient> m_client;
    // Code of the current test's account set. The sessions opened directly by
    // clientsAtOnceNeverShareANumber connect to it.
    QString m_accountSet;
};

void BusinessFunctionsTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
}

void BusinessFunctionsTest::init()
{
    // A fresh account set per test means MaxBillNo starts empty and no counter carries over.
    m_accountSet = m_server->newAccountSet();
    m_client = std::make_unique<TestClient>(*m_server, m_accountSet);
}

void BusinessFunctionsTest::cleanup()
{
    // Only the client's connection ends here; the server and its earlier account sets stay.
    m_client.reset();
}

// MaxNo of a counter as text; "none" when the row is missing, "null" when it holds null.
QString BusinessFunctionsTest::counter(const QString &key)
{
    // The cast makes a number and null comparable as text. A missing row returns no rows, which
    // value() reports as an invalid QVariant.
    const QVariant found = m_client->value(
        QStringLiteral("select coalesce(cast(MaxNo as text), 'null') from MaxBillNo where TableName = '%1'").arg(key));
    return found.isValid() ? found.toString() : QStringLiteral("none");
}

void BusinessFunctionsTest::nextBillNo_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");   // MaxNo before: "none" for no row
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("after");

    // The number is the prefix, then the year and month, then the counter zero-padded so the whole
    // has twelve characters. A two-letter prefix leaves four digits and "X" leaves five. "after"
    // is the counter stored once the number is issued.
    QTest::newRow("first of the month") << "CS" << "CGSH" << "none" << "CS2008080001" << "2";
    // A counter of 0, like a null one, issues 1, just as a missing row does.
    QTest::newRow("counter 0") << "CS" << "CGSH" << "0" << "CS2008080001" << "2";
    QTest::newRow("counter null") << "CS" << "CGSH" << "NULL" << "CS2008080001" << "2";
    QTest::newRow("counter 2") << "CS" << "CGSH" << "2" << "CS2008080002" << "3";
    // 9999 still fits in four digits and leaves 10000 behind, a value that
    // counterPastItsWidthIsRefused shows is refused on the next call.
    QTest::newRow("last of four digits") << "KZ" << "FYKZ" << "9999" << "KZ2008089999" << "10000";
    QTest::newRow("prefix X, first") << "X" << "XSKD" << "none" << "X20080800001" << "2";
    QTest::newRow("prefix X, five digits") << "X" << "XSKD" << "12345" << "X20080812345" << "12346";
    // With prefix X the same limit falls at 99999 because five digits remain.
    QTest::newRow("prefix X, last") << "X" << "XSKD" << "99999" << "X20080899999" << "100000";
}

void BusinessFunctionsTest::nextBillNo()
{
    QFETCH(QString, prefix);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, number);
    QFETCH(QString, after);

    // The counter row's key is the type key followed by the date's year and month, so each month
    // keeps its own row.
    const QString counterKey = key + QStringLiteral("200808");
    // "none" leaves the row out. Any other value, NULL included, is spliced into the insert as
    // SQL.
    if (stored != QLatin1String("none"))
        m_client->exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('%1', %2)").arg(counterKey, stored));
    ClientDataSet &tmp = m_client->data.Tmp();
    QCOMPARE(NextBillNo(prefix, QStringLiteral("2008-08-15"), key, tmp), number);
    QCOMPARE(counter(counterKey), after);
    // NextBillNo must leave the Tmp dataset closed after using it.
    QVERIFY(!tmp.isActive());
}

void BusinessFunctionsTest::counterPastItsWidthIsRefused_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("stored");
    // Each value needs more digits than the prefix leaves room for, or is below zero, so no number
    // of twelve characters can be made from it.
    QTest::newRow("10000 after 9999") << "CS" << "10000";
    QTest::newRow("12345, two-letter prefix") << "CS" << "12345";
    QTest::newRow("100000, prefix X") << "X" << "100000";
    QTest::newRow("negative") << "CS" << "-4";
}

void BusinessFunctionsTest::counterPastItsWidthIsRefused()
{
    QFETCH(QString, prefix);
    QFETCH(QString, stored);

    m_client->exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('CGSH200808', %1)").arg(stored));
    QString number;
    const QString error = errorOf([&] {
        number = NextBillNo(prefix, QStringLiteral("2008-08-31"), QStringLiteral("CGSH"), m_client->data.Tmp());
    });
    // The refusal arrives as an error, no number is assigned, and the stored counter keeps its
    // value.
    QVERIFY(!error.isEmpty());
    QVERIFY(number.isEmpty());
    QCOMPARE(counter(QStringLiteral("CGSH200808")), stored);
}

void BusinessFunctionsTest::typesCountSeparately()
{
    ClientDataSet &tmp = m_client->data.Tmp();
    // Counters are kept per key and per month. XSKD and XSSK both start at 1 under the same
    // prefix, and XSKD starts again at 1 in a new month.
    QCOMPARE(NextBillNo(QStringLiteral("XS"), QStringLiteral("2008-08-01"), QStringLiteral("XSKD"), tmp),
             QStringLiteral("XS2008080001"));
    QCOMPARE(NextBillNo(QStringLiteral("XS"), QStringLiteral("2008-08-02"), QStringLiteral("XSSK"), tmp),
             QStringLiteral("XS2008080001"));
    QCOMPARE(NextBillNo(QStringLiteral("XS"), QStringLiteral("2008-08-03"), QStringLiteral("XSKD"), tmp),
             QStringLiteral("XS2008080002"));
    QCOMPARE(NextBillNo(QStringLiteral("XS"), QStringLiteral("2008-09-01"), QStringLiteral("XSKD"), tmp),
             QStringLiteral("XS2008090001"));
}

void BusinessFunctionsTest::clientsAtOnceNeverShareANumber_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("first");
    // With 5 stored, the 200 numbers run from 5 to 204 and the counter ends at 205. With no row,
    // they run from 1 to 200 and the counter ends at 201.
    QTest::newRow("counter row exists") << "5" << 5;
    QTest::newRow("first number of the month") << "none" << 1;
}

// Sessions of their own, each in a thread of its own as the server serves connections, ask
// for numbers as fast as they can: every number is issued once, none is skipped, and the
// counter ends just past the last.
void BusinessFunctionsTest::clientsAtOnceNeverShareANumber()
{
    QFETCH(QString, stored);
    QFETCH(int, first);

    if (stored != QLatin1String("none"))
        m_client->exec(QStringLiteral("insert into MaxBillNo (TableName, MaxNo) values ('FYKZ200808', %1)").arg(stored));
    // 8 clients × 25 calls gives 200 numbers in all.
    constexpr int kClients = 8;
    constexpr int kEach = 25;
    // Plain server sessions rather than TestClient, so each thread calls its own session directly,
    // as a served connection would.
    std::vector<std::unique_ptr<server::ClientSession>> sessions;
    for (int i = 0; i < kClients; ++i) {
        sessions.push_back(m_server->context().newSession());
        // The account set code goes in as the second ConnectAct argument, and the other three are
        // left empty.
        sessions.back()->data().call(remote::Module::Datas, QStringLiteral("ConnectAct"),
                                     {QString(), m_accountSet, QString(), QString()});
        QCOMPARE(sessions.back()->data().login(QStringLiteral("SYS"), QString()).outcome,
                 remote::LoginResult::LoggedIn);
    }
    std::vector<QStringList> numbers(kClients);
    std::vector<QString> errors(kClients);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClients; ++i) {
        // Each thread writes only its own slot of numbers and errors, so the vectors need no lock.
        // They are read only after every join.
        threads.emplace_back([&, i] {
            try {
                for (int n = 0; n < kEach; ++n)
                    numbers[size_t(i)].append(sessions[size_t(i)]->data()
                                                  .call(remote::Module::Datas, QStringLiteral("NextBillNo"),
                                                        {QStringLiteral("KZ"), QStringLiteral("2008-08-20"),
                                                         QStringLiteral("FYKZ")})
                                                  .toString());
            } catch (const DataError &e) {
                // A DataError ends that client's loop and is kept for the check below. Any other
                // exception leaving the thread ends the program through std::terminate.
                errors[size_t(i)] = e.message();
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    // A set drops duplicates. A number issued twice leaves it short of 200 and fails the
    // comparison, as does a skipped or stray number.
    QSet<QString> issued;
    for (int i = 0; i < kClients; ++i) {
        QVERIFY2(errors[size_t(i)].isEmpty(), qPrintable(errors[size_t(i)]));
        for (const QString &number : numbers[size_t(i)])
            issued.insert(number);
    }
    QSet<QString> expected;
    for (int n = first; n < first + kClients * kEach; ++n)
        expected.insert(QStringLiteral("KZ200808%1").arg(n, 4, 10, QLatin1Char('0')));
    QCOMPARE(issued, expected);
    // The counter ends one past the last number issued.
    QCOMPARE(counter(QStringLiteral("FYKZ200808")), QString::number(first + kClients * kEach));
}

// The counter row cannot be written (its key is longer than the column takes): the error
// reaches the caller, no number comes back and nothing is stored.
void BusinessFunctionsTest::failedCounterWriteIssuesNoNumber()
{
    // The counter key becomes these 45 characters followed by the year and month.
    const QString key = QString(45, u'K');
    ClientDataSet &tmp = m_client->data.Tmp();
    QString number;
    QVERIFY(!errorOf([&] { number = NextBillNo(QStringLiteral("SR"), QStringLiteral("2008-08-20"), key, tmp); }).isEmpty());
    QVERIFY(number.isEmpty());
    // No counter row exists, so the failed write left nothing behind.
    QCOMPARE(m_client->value(QStringLiteral("select count(*) from MaxBillNo")).toInt(), 0);

    // The same dataset still works after the failure, and a new key starts at 1.
    QCOMPARE(NextBillNo(QStringLiteral("SR"), QStringLiteral("2008-08-20"), QStringLiteral("QTSR"), tmp),
             QStringLiteral("SR2008080001"));
}

void BusinessFunctionsTest::badDateIsRefused()
{
    // An empty date, month 13, a date without dashes, and a day past the month's end. Each must be
    // refused before any counter is written, as the count afterwards shows.
    for (const char *date : {"", "2008-13-01", "20080815", "2008-02-30"}) {
        QVERIFY2(!errorOf([&] {
                      NextBillNo(QStringLiteral("CS"), QString::fromLatin1(date), QStringLiteral("CGSH"), m_client->data.Tmp());
                  }).isEmpty(),
                 date);
    }
    QCOMPARE(m_client->value(QStringLiteral("select count(*) from MaxBillNo")).toInt(), 0);
}

void BusinessFunctionsTest::billNoId_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("id");   // -1: DataError
    // The ID is the number's digits read as an int: CS2008080001 gives 2008080001, which fits.
    QTest::newRow("purchase receipt") << "CS2008080001" << 2008080001;
    QTest::newRow("expense") << "KZ2008129999" << 2008129999;
    QTest::newRow("digits only") << "12" << 12;
    // These rows expect a DataError: no digits, eleven digits above 2147483647, a comma after the
    // first letter, or letters after the digits.
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("no digit") << "ABC" << -1;
    QTest::newRow("beyond 32 bits") << "X20080800001" << -1;
    QTest::newRow("comma starts the rest") << "A,12" << -1;
    QTest::newRow("letters after the digits") << "CS2008A" << -1;
}

void BusinessFunctionsTest::billNoId()
{
    QFETCH(QString, number);
    QFETCH(int, id);
    // result starts at -1 and stays there when billNoId throws, so one comparison covers both
    // outcomes.
    int result = -1;
    const QString error = errorOf([&] { result = client::billNoId(number); });
    QCOMPARE(error.isEmpty(), id != -1);
    QCOMPARE(result, id);
}

void BusinessFunctionsTest::stockOnHand()
{
    // Judged by the expected totals, Flag 1 adds SL and -1 subtracts it, and rows on the given
    // date count. For item 5 in warehouse 1, the earlier date gives 100 - 30 = 70, and month end
    // gives a further -50 for 20. Warehouse 2 and item 6 stay separate.
    m_client->exec(QStringLiteral(
        "insert into Inv_Itemlist (RQ, Flag, HPID, SL, CKID) values "
        "('2008-08-01', 1, 5, 100, 1), ('2008-08-15', -1, 5, 30, 1), ('2008-08-16', -1, 5, 50, 1), "
        "('2008-08-10', 1, 5, 7, 2), ('2008-08-10', 1, 6, 9, 1)"));
    ClientDataSet &tmp = m_client->data.Tmp();
    QCOMPARE(StockOnHand(QStringLiteral("5"), QStringLiteral("2008-08-15"), QStringLiteral("1"), tmp), 70.0);
    QCOMPARE(StockOnHand(QStringLiteral("5"), QStringLiteral("2008-08-31"), QStringLiteral("1"), tmp), 20.0);
    QCOMPARE(StockOnHand(QStringLiteral("5"), QStringLiteral("2008-08-15"), QStringLiteral("2"), tmp), 7.0);
    // An item with no rows gives 0 rather than null or an error.
    QCOMPARE(StockOnHand(QStringLiteral("7"), QStringLiteral("2008-08-15"), QStringLiteral("1"), tmp), 0.0);
    // An item ID that is not a plain number is refused with an error.
    QVERIFY(!errorOf([&] { StockOnHand(QStringLiteral("5 or 1=1"), QStringLiteral("2008-08-15"), QStringLiteral("1"), tmp); })
                 .isEmpty());
}

void BusinessFunctionsTest::codeLists()
{
    // A fresh account set comes with the usual lists; this test states its own.
    m_client->exec(QStringLiteral("delete from Pub_Project"));
    // ParentCode ties an entry to its list's header row, whose ParentCode is 0. Here 11 and 12
    // belong to 10, 21 belongs to 20, and 30 has no entries.
    m_client->exec(QStringLiteral(
        "insert into Pub_Project (ItemType, TypeName, ParentCode) values "
        "(10, '计量单位', 0), (11, '个', 10), (12, '箱', 10), (20, 'O''Brien', 0), (21, '爱尔兰', 20), (30, '民族', 0)"));
    ClientDataSet &tmp = m_client->data.Tmp();
    // LoadCodeList appends, so the entry already present stays first.
    QStringList units = {QStringLiteral("kept")};
    LoadCodeList(units, QStringLiteral("计量单位"), tmp);
    QCOMPARE(units, (QStringList{QStringLiteral("kept"), QStringLiteral("个"), QStringLiteral("箱")}));

    QStringList quoted;
    // A list name holding a quote must still find its one entry.
    LoadCodeList(quoted, QStringLiteral("O'Brien"), tmp);
    QCOMPARE(quoted, QStringList{QStringLiteral("爱尔兰")});

    QStringList empty;
    LoadCodeList(empty, QStringLiteral("民族"), tmp);
    // A name that would change the query's meaning if spliced in unquoted must find nothing.
    LoadCodeList(empty, QStringLiteral("x' or '1'='1"), tmp);
    QVERIFY(empty.isEmpty());
}

void BusinessFunctionsTest::fillListFromQuery()
{
    // ID and XH run in opposite orders, so the resulting order shows the query's order by was
    // followed.
    m_client->exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 2, '二号库'), (2, 1, '一号库')"));
    QStringList names = {QStringLiteral("old")};
    // The list takes the first column of each row and loses its old contents.
    FillListFromQuery(names, QStringLiteral("select MC, ID from CK order by XH"), m_client->data.Tmp());
    QCOMPARE(names, (QStringList{QStringLiteral("一号库"), QStringLiteral("二号库")}));
    FillListFromQuery(names, QStringLiteral("select ID from CK order by ID"), m_client->data.Tmp());
    QCOMPARE(names, (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

void BusinessFunctionsTest::addField_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("madeKind");
    QTest::addColumn<int>("madeType");

    // A lookup is made as a calculated text field, whatever type is asked for.
    QTest::newRow("calculated") << int(AddFieldKind::Calculated) << int(FieldType::Float) << int(FieldKind::Calculated)
                                << int(FieldType::Float);
    QTest::newRow("lookup becomes calculated text") << int(AddFieldKind::Lookup) << int(FieldType::Integer)
                                                    << int(FieldKind::Calculated) << int(FieldType::String);
    QTest::newRow("internal") << int(AddFieldKind::InternalCalc) << int(FieldType::Boolean)
                              << int(FieldKind::InternalCalc) << int(FieldType::Boolean);
}

void BusinessFunctionsTest::addField()
{
    QFETCH(int, kind);
    QFETCH(int, type);
    QFETCH(int, madeKind);
    QFETCH(int, madeType);

    m_client->exec(QStringLiteral("insert into CK (ID, XH, MC) values (1, 1, 'A')"));
    ClientDataSet &warehouses = m_client->data.dataSet(QStringLiteral("Ck"));
    // Opened first so the next check can show that AddField closes an active dataset before it
    // adds the field.
    warehouses.open();
    Field *field = AddField(QStringLiteral("flag"), warehouses, AddFieldKind(kind), FieldType(type), 20);
    QVERIFY(!warehouses.isActive());
    QCOMPARE(int(field->kind()), madeKind);
    QCOMPARE(int(field->dataType()), madeType);
    QCOMPARE(field->displayLabel(), QStringLiteral("flag"));
    // A second call whose name differs only in case returns the existing field, whatever kind and
    // type it asks for.
    QCOMPARE(AddField(QStringLiteral("FLAG"), warehouses, AddFieldKind::Data, FieldType::String), field);

    warehouses.open();
    // After reopening, the added field is the last one.
    QCOMPARE(warehouses.field(warehouses.fieldCount() - 1), field);
    // An aggregate field is refused with an error.
    QVERIFY(!errorOf([&] { AddField(QStringLiteral("sum"), warehouses, AddFieldKind::Aggregate, FieldType::Float); })
                 .isEmpty());
}

// Runs the test object with a core application and no GUI.
QTEST_GUILESS_MAIN(BusinessFunctionsTest)
#include "tst_data_business_functions.moc"
