/*
 * Checks the client data module TData and the report module TDataBb against a TestServer that
 * lives for the whole run, while init() gives every test a new account set and a logged-in
 * TestClient, and cleanup() drops that client. Datasets are looked up by name and filled either
 * from the server or by handing a hand-built RowSet to loadRowSet, after which the tests read
 * their fields' shown text, formats and event hooks. The free helpers (QueryScalar,
 * FillFieldsFromQuery, ExecSqlCommand, dataReferencedMessage, TableToSqlScript, SetID,
 * applyUpdatesWithFreshIds) run on the module's pool of temporary datasets. Several tests also
 * check that the pool is left closed afterwards and grows no larger than it has to.
 */
#include "ClientDataFixture.h"

#include "client/data/DataHandlers.h"
#include "client/data/SharedData.h"
#include "client/data/TDataBb.h"

#include <QSet>

using namespace lm;
using namespace lm::client;
using namespace lm::client::testing;

namespace {

// Builds a column with only a name and a type. The name is read as Latin-1, so only ASCII column
// names belong here.
ColumnInfo column(const char *name, FieldType type)
{
    ColumnInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    return info;
}

// Opens a dataset of the module with one row of the given columns, without the server.
void loadOneRow(ClientDataSet &dataSet, const QList<ColumnInfo> &columns, const Row &values)
{
    RowSet rows;
    rows.columns = columns;
    rows.rows.append(values);
    dataSet.loadRowSet(rows);
}

} // namespace

class DataModuleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void constructionRuleAndDepartures_data();
    void constructionRuleAndDepartures();
    void everyDataSetOpensOnItsProvider();
    void dataSourcesAreNamedAfterTheirDataSets();
    void reportModuleDataSets();

    void amountColumns_data();
    void amountColumns();
    void orderNumberIsLookedUpOnce();
    void codedColumns_data();
    void codedColumns();
    void auditState_data();
    void auditState();
    void menuCaptions_data();
    void menuCaptions();
    void displayAndEditFormats_data();
    void displayAndEditFormats();
    void windowFormatsAreKept();
    void zeroToEmpty_data();
    void zeroToEmpty();

    void preloadingOpensLookupLists();
    void hookSetSavedRestoredAndCleared();

    void poolNesting();
    void queryScalarTyping_data();
    void queryScalarTyping();
    void fillFieldsFromQuery();
    void execSqlCommand();
    void dataReferenced_data();
    void dataReferenced();
    void dataReferencedRefusesBadInput();
    void tableToSqlScript();
    void tableToSqlScriptNumbers_data();
    void tableToSqlScriptNumbers();

    void setIdAndFreshIds_data();
    void setIdAndFreshIds();

private:
    // One server for the whole run; the client and account set are replaced for every test.
    std::unique_ptr<TestServer> m_server;
    std::unique_ptr<TestClient> m_client;
    // Kept so that setIdAndFreshIds can connect a second client to the same account set.
    QString m_accountSet;
};

void DataModuleTest::initTestCase()
{
    m_server = std::make_unique<TestServer>();
}

void DataModuleTest::init()
{
    // A fresh account set for every test, so rows inserted by one test never show up in another.
    m_accountSet = m_server->newAccountSet();
    m_client = std::make_unique<TestClient>(*m_server, m_accountSet);
}

void DataModuleTest::cleanup()
{
    // Only the client goes; the server and its account sets stay until the run ends.
    m_client.reset();
}

void DataModuleTest::constructionRuleAndDepartures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<QString>("commandText");
    QTest::addColumn<int>("packetSize");

    // An empty expected command text means the dataset is built without any text of its own.
    const QString none;
    QTest::newRow("catalogue") << "Kh" << "pKh" << none << 50;
    QTest::newRow("document header") << "Cgshzb" << "pCgshzb" << none << 50;
    QTest::newRow("other module") << "Yg_Pict" << "pYg_Pict" << none << 50;
    // Tmp and AppMenu carry a packet size of −1, most sets 50, and the stock and price sets 5.
    QTest::newRow("statement runner") << "Tmp" << "pTmp" << none << -1;
    QTest::newRow("free text") << "Tmpl" << "pTmpl" << none << 50;
    QTest::newRow("users") << "AppUser" << "pAppUser" << "select * from AppUser" << 50;
    QTest::newRow("menu") << "AppMenu" << "pAppMenu" << "select * from AppMenu order by mIndex" << -1;
    QTest::newRow("stock") << "Hpkc" << "pHpkc" << none << 5;
    QTest::newRow("prices") << "Hpsj" << "pHpsj" << none << 5;
    // Picker sets such as HpHelp run on the provider of the set they pick from, not on one named
    // after themselves.
    QTest::newRow("picker view") << "HpHelp" << "pHp" << none << 50;
    QTest::newRow("category picker") << "SrzclbHelp" << "pSrzclb" << none << 50;
    QTest::newRow("settlements")
        << "XsThgc" << "pTmp"
        << "select Z.DJBH,Z.RQ,Z.JE as ZJE,M.JE as BCJE from XSSKZB Z,XSSK M where Z.ID=M.ZBID" << 50;
    QTest::newRow("items") << "QProducts" << "pPub" << "SELECT BH,PM,GG from Hp order by BH" << 50;
    QTest::newRow("lookup runner") << "cdsLookUp" << "pTmp" << none << 50;
    QTest::newRow("projects") << "cdsSingletem" << "pProject" << none << 50;
}

void DataModuleTest::constructionRuleAndDepartures()
{
    QFETCH(QString, name);
    QFETCH(QString, provider);
    QFETCH(QString, commandText);
    QFETCH(int, packetSize);

    // The lookup uses the upper-cased name, yet name() comes back in its own case, so dataSet()
    // finds names whatever their case. Every set starts closed.
    ClientDataSet &dataSet = m_client->data.dataSet(name.toUpper());
    QCOMPARE(dataSet.name(), name);
    QCOMPARE(dataSet.providerName(), provider);
    QCOMPARE(dataSet.commandText(), commandText);
    QCOMPARE(dataSet.packetSize(), packetSize);
    QVERIFY(!dataSet.isActive());
}

void DataModuleTest::everyDataSetOpensOnItsProvider()
{
    TData &data = m_client->data;
    // These six sets are skipped, because they can only be opened once a caller has given them
    // command text.
    const QSet<QString> needText = {QStringLiteral("Tmp"), QStringLiteral("Tmpf"), QStringLiteral("Tmpl"),
                                    QStringLiteral("cdsQryPub"), QStringLiteral("cdsPub"), QStringLiteral("cdsLookUp")};
    // An exact count: adding or removing a dataset in the module changes this number. Sc_scjh is
    // not part of it, and Cgth's zbid parameter starts as the text "0".
    QCOMPARE(data.dataSets().size(), 85);
    QCOMPARE(data.findDataSet(QStringLiteral("Sc_scjh")), nullptr);
    QCOMPARE(data.dataSet(QStringLiteral("Cgth")).param(QStringLiteral("zbid")), QVariant(QStringLiteral("0")));
    for (ClientDataSet *dataSet : data.dataSets()) {
        if (needText.contains(dataSet->name()))
            continue;
        // An empty message means the open went through. Each set is closed again, so the next open
        // starts from a closed module.
        const QString error = errorOf([&] { dataSet->open(); });
        QVERIFY2(error.isEmpty(), qPrintable(dataSet->name() + QStringLiteral(": ") + error));
        dataSet->close();
    }
}

void DataModuleTest::dataSourcesAreNamedAfterTheirDataSets()
{
    TData &data = m_client->data;
    // A data source is named "s" plus its dataset's name and points at that dataset. An unknown
    // name raises an error, while findDataSet returns null.
    DataSource &source = data.dataSource(QStringLiteral("Fykzzb"));
    QCOMPARE(source.objectName(), QStringLiteral("sFykzzb"));
    QCOMPARE(source.dataSet(), &data.dataSet(QStringLiteral("Fykzzb")));
    QVERIFY(!errorOf([&] { data.dataSet(QStringLiteral("NoSuchSet")); }).isEmpty());
}

void DataModuleTest::reportModuleDataSets()
{
    // The report module runs on the same connection and has its own 54 datasets, which call the
    // server through Module::DatasBb.
    TDataBb reports(m_client->connection);
    QCOMPARE(reports.dataSets().size(), 54);
    ClientDataSet &details = reports.dataSet(QStringLiteral("XjyhMx"));
    QCOMPARE(details.providerName(), QStringLiteral("pXjyhMx"));
    QCOMPARE(details.module(), remote::Module::DatasBb);
    QCOMPARE(reports.dataSource(QStringLiteral("SzMx")).objectName(), QStringLiteral("sSzMx"));
    // ZH gets one row, so the free text set on XjyhMx has something to return.
    m_client->exec(QStringLiteral("insert into ZH (ID, MC, QCJE) values (1, '现金', 50)"));
    details.setCommandText(QStringLiteral("select MC, QCJE from ZH"));
    details.open();
    QCOMPARE(details.recordCount(), 1);
    QCOMPARE(details.fieldByName(QStringLiteral("MC"))->asString(), QStringLiteral("现金"));
}

void DataModuleTest::amountColumns_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("shown");

    // Turns name/number pairs into a row; amountColumns makes each of them a Float column.
    const auto row = [](std::initializer_list<std::pair<const char *, double>> values) {
        QVariantMap map;
        for (const auto &[name, value] : values)
            map.insert(QString::fromLatin1(name), value);
        return map;
    };
    // 10 × 2.5 = 25.00, plus 17% tax gives 29.25. The sales order gives 1000 × 3 = 3000, plus 10%,
    // shown as 3,300.00 with a thousands separator. Ll ignores NSL: 4 × 2.5 = 10.00. Chtj gives 10
    // × (5 − 3.5) = 15.00. The "still to" amounts subtract: 100 − 40 = 60 and 80 − 80 = 0, shown
    // without decimals. A missing DJ counts as 0.
    QTest::newRow("with tax") << "Cgsh" << "cJE" << row({{"SL", 10}, {"DJ", 2.5}, {"NSL", 17}}) << "29.25";
    QTest::newRow("no tax") << "Cgsh" << "cJE" << row({{"SL", 10}, {"DJ", 2.5}, {"NSL", 0}}) << "25.00";
    QTest::newRow("sales order") << "Xsdd" << "cJE" << row({{"SL", 1000}, {"DJ", 3}, {"NSL", 10}}) << "3,300.00";
    QTest::newRow("issue has no tax") << "Ll" << "cJE" << row({{"SL", 4}, {"DJ", 2.5}, {"NSL", 17}}) << "10.00";
    QTest::newRow("returned goods") << "Thgc" << "cJE" << row({{"SL", 3}, {"DJ", 1.5}}) << "4.50";
    QTest::newRow("cost adjustment") << "Chtj" << "cJE" << row({{"SL", 10}, {"DJ", 5}, {"JDJ", 3.5}}) << "15.00";
    QTest::newRow("still to receive") << "Xssk" << "aWSJE" << row({{"JE", 100}, {"YSJE", 40}}) << "60";
    QTest::newRow("still to pay") << "Cgfk" << "aWFJE" << row({{"JE", 80}, {"YFJE", 80}}) << "0";
    QTest::newRow("missing price counts 0") << "Cgsh" << "cJE" << row({{"SL", 10}}) << "0.00";
}

void DataModuleTest::amountColumns()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, field);
    QFETCH(QVariantMap, row);
    QFETCH(QString, shown);

    ClientDataSet &lines = m_client->data.dataSet(dataSet);
    QList<ColumnInfo> columns;
    Row values;
    // QVariantMap walks its keys in sorted order, so the columns come out sorted by name. Fields
    // are found by name, so that order does not matter.
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        columns.append(column(qPrintable(it.key()), FieldType::Float));
        values.append(it.value());
    }
    loadOneRow(lines, columns, values);
    QCOMPARE(lines.fieldByName(field)->displayText(), shown);
    // The amount is a calculated field of the module, not a column delivered with the rows.
    QCOMPARE(lines.fieldByName(field)->kind(), FieldKind::Calculated);
}

void DataModuleTest::orderNumberIsLookedUpOnce()
{
    m_client->exec(QStringLiteral("insert into CGDDZB (ID, DJBH) values (7, 'CD2008080007')"));
    m_client->exec(QStringLiteral("insert into CGDDZB (ID, DJBH) values (8, 'CD2008080008')"));
    ClientDataSet &lines = m_client->data.dataSet(QStringLiteral("Xskd"));
    RowSet rows;
    rows.columns = {column("HH", FieldType::Integer), column("DDID", FieldType::Integer)};
    // Row 1 has DDID 0, which has no order, and row 2 points at order 7.
    rows.rows = {{1, 0}, {2, 7}};
    lines.loadRowSet(rows);
    Field *orderNumber = lines.fieldByName(QStringLiteral("cDDBH"));
    QCOMPARE(orderNumber->asString(), QString());
    lines.next();
    QCOMPARE(orderNumber->asString(), QStringLiteral("CD2008080007"));

    lines.edit();
    lines.fieldByName(QStringLiteral("DDID"))->setAsInteger(8);
    lines.post();
    // Row 2 keeps the number it showed first, even though DDID is now 8: a lookup that found a
    // number is not repeated.
    QCOMPARE(orderNumber->asString(), QStringLiteral("CD2008080007"));

    lines.first();
    lines.edit();
    lines.fieldByName(QStringLiteral("DDID"))->setAsInteger(8);
    lines.post();
    // Row 1's earlier lookup found nothing, so after its DDID changes it looks up again and finds
    // order 8.
    QCOMPARE(orderNumber->asString(), QStringLiteral("CD2008080008"));
}

void DataModuleTest::codedColumns_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");

    // The field type goes through the table as an int and is cast back to FieldType in
    // codedColumns.
    const int integer = int(FieldType::Integer);
    const int yesNo = int(FieldType::Boolean);
    const int number = int(FieldType::Float);
    QTest::newRow("stock item") << "Hp" << "HPSXID" << integer << QVariant(1) << "库存商品";
    QTest::newRow("discount") << "HpHelp" << "HPSXID" << integer << QVariant(5) << "折扣";
    // Codes outside the known list show as empty text, and so does a null tax rate.
    QTest::newRow("item kind out of range") << "Hp" << "HPSXID" << integer << QVariant(6) << "";
    QTest::newRow("costing method") << "Hphsff" << "LB" << integer << QVariant(2) << "服务/劳务";
    // The tax rate is shown as a percent and keeps a fraction such as 13.5. The last row shows
    // that Kh's NSL stays plain, so the coding belongs to the dataset, not to the column name.
    QTest::newRow("tax rate") << "Cgsh" << "NSL" << number << QVariant(17.0) << "17%";
    QTest::newRow("tax rate fraction") << "XsThgc" << "NSL" << number << QVariant(13.5) << "13.5%";
    QTest::newRow("tax rate null") << "Xskd" << "NSL" << number << QVariant() << "";
    QTest::newRow("bank account") << "Zh" << "YHL" << yesNo << QVariant(true) << "银行存款类";
    QTest::newRow("cash account") << "Zh" << "YHL" << yesNo << QVariant(false) << "现金类";
    QTest::newRow("income") << "Srzclb" << "SRL" << yesNo << QVariant(true) << "收入类";
    QTest::newRow("expense") << "SrzclbHelp" << "SRL" << yesNo << QVariant(false) << "支出类";
    QTest::newRow("stock in") << "Qtkcbdlx" << "RKL" << yesNo << QVariant(true) << "入库类";
    QTest::newRow("stock out") << "Qtkcbdlx" << "RKL" << yesNo << QVariant(false) << "出库类";
    QTest::newRow("return needed") << "Qtkcbdlx" << "THBZ" << yesNo << QVariant(true) << "需要";
    QTest::newRow("no return") << "Qtkcbdlx" << "THBZ" << yesNo << QVariant(false) << "不需要";
    QTest::newRow("monthly pay") << "Yg" << "JSFF" << integer << QVariant(1) << "月薪";
    QTest::newRow("piece work") << "Yg" << "JSFF" << integer << QVariant(2) << "计件";
    QTest::newRow("pay method unknown") << "Yg" << "JSFF" << integer << QVariant(3) << "";
    QTest::newRow("same column elsewhere is plain") << "Kh" << "NSL" << number << QVariant(17.0) << "17";
}

void DataModuleTest::codedColumns()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, field);
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);

    ClientDataSet &rows = m_client->data.dataSet(dataSet);
    loadOneRow(rows, {column(qPrintable(field), FieldType(type))}, {value});
    QCOMPARE(rows.fieldByName(field)->displayText(), shown);
    // A Yes/No column takes its texts back (a radio group writes the text it shows).
    if (FieldType(type) == FieldType::Boolean) {
        Field &yesNo = *rows.fieldByName(field);
        // The opposite value is set first, so the check proves that setText, not the loaded value,
        // sets it back. cancel() drops the edit.
        rows.edit();
        yesNo.setAsBoolean(!value.toBool());
        yesNo.setText(shown);
        QCOMPARE(yesNo.asBoolean(), value.toBool());
        rows.cancel();
    }
}

void DataModuleTest::auditState_data()
{
    QTest::addColumn<int>("levels");
    QTest::addColumn<QVariant>("uFlag");
    QTest::addColumn<QString>("shown");

    // A header shows as audited only once uFlag reaches the company's number of audit levels: with
    // 2 levels, uFlag 1 is still a draft. A null flag shows as a draft.
    QTest::newRow("one level, draft") << 1 << QVariant(0) << "草稿";
    QTest::newRow("one level, audited") << 1 << QVariant(1) << "审核";
    QTest::newRow("two levels, first done") << 2 << QVariant(1) << "草稿";
    QTest::newRow("two levels, both done") << 2 << QVariant(2) << "审核";
    QTest::newRow("three levels, second done") << 3 << QVariant(2) << "草稿";
    QTest::newRow("no flag yet") << 1 << QVariant() << "草稿";
}

void DataModuleTest::auditState()
{
    QFETCH(int, levels);
    QFETCH(QVariant, uFlag);
    QFETCH(QString, shown);

    // The module reads the level count only when loadAuditLevels runs, so it has to be called
    // again after CompanyInfo changes.
    m_client->exec(QStringLiteral("update CompanyInfo set fAuditNum = %1").arg(levels));
    m_client->data.loadAuditLevels();
    QCOMPARE(m_client->data.auditLevels(), levels);
    // The same rule holds for all three header sets.
    for (const char *header : {"Fykzzb", "Cgshzb", "Qtsrzb"}) {
        ClientDataSet &headers = m_client->data.dataSet(QString::fromLatin1(header));
        loadOneRow(headers, {column("uFlag", FieldType::Integer)}, {uFlag});
        QCOMPARE(headers.fieldByName(QStringLiteral("uFlag"))->displayText(), shown);
    }
}

void DataModuleTest::menuCaptions_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");

    // Each level indents by 4 spaces (level 3 gives 12), and the caption is cut to 50 columns,
    // counting a Chinese character as 2. Level 3: 12 + 38 letters = 50, or 12 + 19 × 2 = 50. Level
    // 0 with "a" and 25 Chinese characters: 1 + 24 × 2 = 49, because a 25th character would need
    // 51, so the cut never splits a character.
    const QString latin45 = QString(45, u'a');
    const QString chinese20 = QString(20, QChar(0x8D39)); // 费
    QTest::newRow("level 3, 45 letters") << 3 << latin45 << QString(12, u' ') + QString(38, u'a');
    QTest::newRow("level 3, 20 Chinese characters") << 3 << chinese20 << QString(12, u' ') + QString(19, QChar(0x8D39));
    QTest::newRow("level 1, short") << 1 << QStringLiteral("费用开支单") << QStringLiteral("    费用开支单");
    QTest::newRow("level 0") << 0 << QStringLiteral("基础资料") << QStringLiteral("基础资料");
    QTest::newRow("no half character") << 0 << QStringLiteral("a") + QString(25, QChar(0x8D39))
                                       << QStringLiteral("a") + QString(24, QChar(0x8D39));
}

void DataModuleTest::menuCaptions()
{
    QFETCH(int, level);
    QFETCH(QString, caption);
    QFETCH(QString, shown);

    ClientDataSet &menu = m_client->data.dataSet(QStringLiteral("AppMenu"));
    loadOneRow(menu, {column("mCaption", FieldType::String), column("mLevel", FieldType::Integer)}, {caption, level});
    QCOMPARE(menu.fieldByName(QStringLiteral("mCaption"))->displayText(), shown);
}

void DataModuleTest::displayAndEditFormats_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("field");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("edit");

    // The edit text is the display text without thousands separators. The same column can differ
    // by dataset: JJ shows 1,234.5 in Hp but 1,234.50 in HpHelp. A zero open quantity shows
    // nothing, ZK drops the leading zero (.9500), 99.999 rounds to 100.00, and a column without a
    // format shows the plain value.
    QTest::newRow("money") << "Fykzzb" << "JE" << 1234.5 << "1,234.50" << "1234.50";
    QTest::newRow("customer balance") << "Kh" << "aSJJE" << -1234567.891 << "-1,234,567.89" << "-1234567.89";
    QTest::newRow("quantity") << "Cgsh" << "SL" << 12345.6789 << "12,345.679" << "12345.679";
    QTest::newRow("item price") << "Hp" << "JJ" << 1234.5 << "1,234.5" << "1234.5";
    QTest::newRow("picker price") << "HpHelp" << "JJ" << 1234.5 << "1,234.50" << "1234.50";
    QTest::newRow("picker stock limit") << "HpHelp" << "SX" << 1234.567 << "1234.57" << "1234.57";
    QTest::newRow("picker total stock") << "HpHelp" << "aZKCL" << 0.0 << "0" << "0";
    QTest::newRow("open quantity zero") << "Xsdd" << "aMTSL" << 0.0 << "" << "";
    QTest::newRow("discount rate") << "Xskdzb" << "ZK" << 0.95 << ".9500" << ".9500";
    QTest::newRow("credit limit") << "Kh" << "XYED" << 50000.0 << "50,000" << "50000";
    QTest::newRow("settled amount") << "XsSkgc" << "BCJE" << 99.999 << "100.00" << "100.00";
    QTest::newRow("unlisted column") << "Fykzzb" << "SFKFSID" << 3.0 << "3" << "3";
}

void DataModuleTest::displayAndEditFormats()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, field);
    QFETCH(double, value);
    QFETCH(QString, display);
    QFETCH(QString, edit);

    ClientDataSet &rows = m_client->data.dataSet(dataSet);
    loadOneRow(rows, {column(qPrintable(field), FieldType::Float)}, {value});
    const Field *shown = rows.fieldByName(field);
    QCOMPARE(shown->displayText(), display);
    QCOMPARE(shown->text(), edit);
    // Whenever a display format is set, the edit format never carries a thousands separator.
    if (!shown->displayFormat().isEmpty())
        QVERIFY(!shown->editFormat().contains(u','));
}

// A window's own format outlives the module's later passes over the fields (sorting,
// filtering and refreshing tell the data source that the rows changed).
void DataModuleTest::windowFormatsAreKept()
{
    ClientDataSet &headers = m_client->data.dataSet(QStringLiteral("Fykzzb"));
    loadOneRow(headers, {column("JE", FieldType::Float), column("uFlag", FieldType::Integer)}, {12.5, 1});
    Field *amount = headers.fieldByName(QStringLiteral("JE"));
    amount->setDisplayFormat(QStringLiteral("0.0"));
    Field *state = headers.fieldByName(QStringLiteral("uFlag"));
    state->events().onGetText = [](Field &, QString &text, bool) { text = QStringLiteral("mine"); };
    // Sorting is one of the module's passes over the fields; the window's "0.0" format and its
    // text handler must both survive it.
    headers.setIndexFieldNames(QStringLiteral("JE"));
    QCOMPARE(amount->displayText(), QStringLiteral("12.5"));
    QCOMPARE(state->displayText(), QStringLiteral("mine"));
}

void DataModuleTest::zeroToEmpty_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    // ZeroToEmpty blanks both zero and null. Other values keep the field's formatting: 1234.5
    // shows as 1,234.5 and −2 as −2.
    QTest::newRow("zero") << QVariant(0.0) << "";
    QTest::newRow("null") << QVariant() << "";
    QTest::newRow("stock") << QVariant(1234.5) << "1,234.5";
    QTest::newRow("negative") << QVariant(-2.0) << "-2";
}

void DataModuleTest::zeroToEmpty()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);

    ClientDataSet &stock = m_client->data.dataSet(QStringLiteral("Hpkc"));
    loadOneRow(stock, {column("JCS", FieldType::Float)}, {value});
    Field *quantity = stock.fieldByName(QStringLiteral("JCS"));
    // The test installs the handler itself, replacing any text handler Hpkc already had.
    quantity->events().onGetText = ZeroToEmpty;
    QCOMPARE(quantity->displayText(), shown);
}

void DataModuleTest::preloadingOpensLookupLists()
{
    TData &data = m_client->data;
    const auto isOpen = [&data](const char *name) { return data.dataSet(QString::fromLatin1(name)).isActive(); };
    const auto close = [&data](const char *name) { data.dataSet(QString::fromLatin1(name)).close(); };

    // Opening a header also opens the lookup lists it needs: Cgshzb opens Sfkfs, Ck and Zh but not
    // Qtkcbdlx. Each later open reopens the lists closed before it that it uses.
    data.dataSet(QStringLiteral("Cgshzb")).open();
    QVERIFY(isOpen("Sfkfs") && isOpen("Ck") && isOpen("Zh"));
    QVERIFY(!isOpen("Qtkcbdlx"));

    close("Sfkfs");
    close("Zh");
    data.dataSet(QStringLiteral("Fykzzb")).open();
    QVERIFY(isOpen("Sfkfs") && isOpen("Zh"));

    close("Ck");
    data.dataSet(QStringLiteral("Qtkcbdzb")).open();
    QVERIFY(isOpen("Ck") && isOpen("Qtkcbdlx"));

    close("Zh");
    data.dataSet(QStringLiteral("Yhckqk")).open();
    QVERIFY(isOpen("Zh"));
}

void DataModuleTest::hookSetSavedRestoredAndCleared()
{
    TData &data = m_client->data;
    ClientDataSet &headers = data.dataSet(QStringLiteral("Llzb"));
    ClientDataSet &warehouses = data.dataSet(QStringLiteral("Ck"));

    DataSetEvents saved;
    // Saving copies the hooks, and beforeOpen is the hook that opens Ck: with the hooks cleared Ck
    // stays closed, and after the restore it opens.
    SaveDataSetEvents(headers, saved);
    QVERIFY(saved.beforeOpen);
    ClearDataSetEvents(headers);
    QVERIFY(!headers.events().beforeOpen);
    headers.open();
    QVERIFY(!warehouses.isActive());
    headers.close();

    int scrolls = 0;
    headers.events().afterScroll = [&scrolls](ClientDataSet &) { ++scrolls; };
    // A restore replaces the whole set of hooks, so the afterScroll added after the save is
    // dropped, and the count of 0 shows it never ran.
    RestoreDataSetEvents(headers, saved);
    QVERIFY(!headers.events().afterScroll);
    headers.open();
    QVERIFY(warehouses.isActive());
    QCOMPARE(scrolls, 0);
}

void DataModuleTest::poolNesting()
{
    TData &data = m_client->data;
    // GetTempDataSet hands out the first pool member that is not open: TMP0, then TMP1 while TMP0
    // is still open. All of them use pTmp.
    ClientDataSet &first = data.GetTempDataSet();
    QCOMPARE(first.name(), QStringLiteral("TMP0"));
    QCOMPARE(first.providerName(), QStringLiteral("pTmp"));
    first.setCommandText(QStringLiteral("select 1 as A"));
    first.open();

    ClientDataSet &second = data.GetTempDataSet();
    QCOMPARE(second.name(), QStringLiteral("TMP1"));
    QVERIFY(&second != &first);

    // A statement function borrows a free member and gives it back closed.
    QCOMPARE(QueryScalar(data, QStringLiteral("select 2 as B")).toInt(), 2);
    // QueryScalar took the free TMP1 and gave it back closed, so the pool did not grow past 2.
    QVERIFY(!second.isActive());
    QCOMPARE(data.poolSize(), 2);

    first.close();
    // Both members are closed again, so the first one is handed out, and the pool keeps its size.
    QCOMPARE(&data.GetTempDataSet(), &first);
    QCOMPARE(data.poolSize(), 2);
}

void DataModuleTest::queryScalarTyping_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QVariant>("expected");

    const QString none;
    // An empty result gives the zero of the column's type: qint64 0 for integer and Yes/No
    // columns, an empty string for text, 0.0 for float, and an invalid value for a date. A null
    // inside a row is also invalid.
    QTest::newRow("empty integer column") << none << "select ID from CK order by XH LIMIT 1" << QVariant(qint64(0));
    QTest::newRow("empty text column") << none << "select MC from CK order by XH LIMIT 1" << QVariant(QString());
    QTest::newRow("empty float column") << none << "select JE from FYKZZB LIMIT 1" << QVariant(0.0);
    QTest::newRow("empty Yes/No column") << none << "select YHL from ZH LIMIT 1" << QVariant(qint64(0));
    QTest::newRow("empty date column") << none << "select RQ from FYKZZB LIMIT 1" << QVariant();
    QTest::newRow("a row") << "insert into CK (ID, XH, MC) values (4, 1, '主仓库')"
                           << "select ID from CK order by XH LIMIT 1" << QVariant(qint64(4));
    QTest::newRow("first column of first row") << "insert into CK (ID, XH, MC) values (4, 2, 'B'), (5, 1, 'A')"
                                               << "select MC, ID from CK order by XH" << QVariant(QStringLiteral("A"));
    QTest::newRow("null value in a row") << "insert into CK (ID, XH) values (4, 1)"
                                         << "select MC from CK" << QVariant();
}

void DataModuleTest::queryScalarTyping()
{
    QFETCH(QString, setup);
    QFETCH(QString, select);
    QFETCH(QVariant, expected);

    if (!setup.isEmpty())
        m_client->exec(setup);
    const QVariant value = QueryScalar(m_client->data, select);
    // Validity is compared first, and the type and value only for valid results, because an
    // invalid QVariant has no type to match.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }
}

void DataModuleTest::fillFieldsFromQuery()
{
    m_client->exec(QStringLiteral("insert into CK (ID, XH, MC, WZ, F1) values (1, 1, '主仓库', '一楼', 7)"));
    TData &data = m_client->data;
    ClientDataSet &warehouses = data.dataSet(QStringLiteral("Ck"));
    warehouses.open();

    // The query's columns fill the fields listed after ";" in order, and the extra third column is
    // ignored. With true, a found row leaves the set in Edit.
    QVERIFY(FillFieldsFromQuery(data, QStringLiteral("select WZ, MC, 9 from CK where ID = 1"), warehouses,
                                QStringLiteral("BZ;S1"), true));
    QCOMPARE(warehouses.state(), DataSetState::Edit);
    QCOMPARE(warehouses.fieldByName(QStringLiteral("BZ"))->asString(), QStringLiteral("一楼"));
    QCOMPARE(warehouses.fieldByName(QStringLiteral("S1"))->asString(), QStringLiteral("主仓库"));
    warehouses.post();

    // No row and false: the call returns false, the set stays in Browse, and the fields keep their
    // values.
    QVERIFY(!FillFieldsFromQuery(data, QStringLiteral("select MC, ID from CK where ID = 99"), warehouses,
                                 QStringLiteral("BZ;F1"), false));
    QCOMPARE(warehouses.state(), DataSetState::Browse);
    QCOMPARE(warehouses.fieldByName(QStringLiteral("BZ"))->asString(), QStringLiteral("一楼"));

    // No row but true: the set still goes into Edit, and each listed field gets an empty, non-null
    // value (empty text, 0.0).
    QVERIFY(!FillFieldsFromQuery(data, QStringLiteral("select MC, ID, XH from CK where ID = 99"), warehouses,
                                 QStringLiteral("BZ;F1;XH"), true));
    QCOMPARE(warehouses.state(), DataSetState::Edit);
    QCOMPARE(warehouses.fieldByName(QStringLiteral("BZ"))->asString(), QString());
    QVERIFY(!warehouses.fieldByName(QStringLiteral("BZ"))->isNull());
    QCOMPARE(warehouses.fieldByName(QStringLiteral("F1"))->asFloat(), 0.0);
    QVERIFY(!warehouses.fieldByName(QStringLiteral("F1"))->isNull());
    warehouses.cancel();

    // Fewer query columns than listed fields raise an error, and so does a statement that cannot
    // run.
    QVERIFY(!errorOf([&] {
                 FillFieldsFromQuery(data, QStringLiteral("select MC from CK"), warehouses, QStringLiteral("BZ;S1"), false);
             }).isEmpty());
    QVERIFY(!errorOf([&] {
                 FillFieldsFromQuery(data, QStringLiteral("select nonsense from"), warehouses, QStringLiteral("BZ"), false);
             }).isEmpty());
}

void DataModuleTest::execSqlCommand()
{
    TData &data = m_client->data;
    // Failures come back as false rather than as an error: a duplicate key, an unfinished
    // statement, or text that is not SQL. None of them changes the table.
    QVERIFY(ExecSqlCommand(data, QStringLiteral("insert into CK (ID, MC) values (1, 'A')")));
    QCOMPARE(m_client->value(QStringLiteral("select count(*) from CK")).toInt(), 1);
    QVERIFY(!ExecSqlCommand(data, QStringLiteral("insert into CK (ID, MC) values (1, 'again')")));
    QVERIFY(!ExecSqlCommand(data, QStringLiteral("update CK")));
    QVERIFY(!ExecSqlCommand(data, QStringLiteral("this is not sql")));
    QCOMPARE(m_client->value(QStringLiteral("select count(*) from CK")).toInt(), 1);
    // All five calls used the same single temporary dataset and left it closed.
    QCOMPARE(data.poolSize(), 1);
    QVERIFY(!data.GetTempDataSet().isActive());
}

void DataModuleTest::dataReferenced_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("message");

    // An empty message means the row may be deleted. Most codes give the general message, while
    // ck, DEPT and YHZ give their own.
    const QString used = QStringLiteral("该数据已被引用,不能删除！");
    const QString free;
    QTest::newRow("item in a stock count") << "insert into KCPD (ZBID, HH, HPID) values (1, 1, 5)" << "HP" << "5" << used;
    QTest::newRow("item unused") << "insert into KCPD (ZBID, HH, HPID) values (1, 1, 5)" << "HP" << "6" << free;
    QTest::newRow("category with items") << "insert into HP (ID, HPLBID) values (1, 3)" << "HPLB" << "3" << used;
    // The code matches in any case: Cust, CUST and ck all work.
    QTest::newRow("customer, any case") << "insert into XSTHZB (ID, KHID) values (1, 5)" << "Cust" << "5" << used;
    QTest::newRow("customer unused") << "insert into XSKDZB (ID, KHID) values (1, 5)" << "CUST" << "4" << free;
    // The warehouse counts as used even when it is only the target of a transfer (DRCID).
    QTest::newRow("warehouse as transfer target") << "insert into CKDBZB (ID, DCCID, DRCID) values (1, 1, 3)" << "ck"
                                                  << "3" << "仓库可能被单据引用,不能删除！";
    QTest::newRow("supplier") << "insert into CGTHZB (ID, GYSID) values (1, 8)" << "PUR" << "8" << used;
    QTest::newRow("item type") << "insert into HP (ID, HPLBID) values (1, 2)" << "ItemType" << "2" << used;
    QTest::newRow("department of a user group")
        << "insert into AppUserGroup (gName, bmid) values ('仓管组', 4)" << "DEPT" << "4"
        << "部门可能被【仓库，员工，用户组】引用,不能删除！";
    QTest::newRow("department of staff") << "insert into YG (ID, BMID) values (1, 6)" << "DEPT" << "6"
                                         << "部门可能被【仓库，员工，用户组】引用,不能删除！";
    QTest::newRow("department unused") << "insert into YG (ID, BMID) values (1, 6)" << "DEPT" << "9" << free;
    // An ID holding a quote is matched as a literal value: Sales'1 finds the stored group, while
    // x' or '1'='1 matches nothing.
    QTest::newRow("group with a quote") << "insert into AppUser (ID, uCode, gName) values (9, 'u1', 'Sales''1')" << "YHZ"
                                        << "Sales'1" << "用户组被【用户管理】引用,不能删除！";
    QTest::newRow("group unused") << "insert into AppUser (ID, uCode, gName) values (9, 'u1', 'Sales''1')" << "YHZ"
                                  << "x' or '1'='1" << free;
    // For ZH the transfer target, payment methods and vouchers are all checked.
    QTest::newRow("account of a transfer") << "insert into YHCKQK (ID, ZCZHID, ZRZHID) values (1, 1, 3)" << "ZH" << "3"
                                           << used;
    QTest::newRow("account of a payment method") << "insert into SFKFS (ID, MC, ZHID) values (1, '现金', 2)" << "ZH"
                                                 << "2" << used;
    QTest::newRow("account of a voucher") << "insert into FYKZZB (ID, DJBH, ZHID) values (1, 'KZ2008080001', 4)" << "ZH"
                                          << "4" << used;
    QTest::newRow("account unused") << "insert into YHCKQK (ID, ZCZHID, ZRZHID) values (1, 1, 3)" << "ZH" << "2" << free;
    QTest::newRow("category of an income line") << "insert into QTSR (ZBID, HH, SRZCLBID) values (1, 1, 7)" << "SRZCLB"
                                                << "7" << used;
    QTest::newRow("category unused") << "insert into FYKZ (ZBID, HH, SRZCLBID) values (1, 1, 7)" << "SRZCLB" << "8"
                                     << free;
}

void DataModuleTest::dataReferenced()
{
    QFETCH(QString, setup);
    QFETCH(QString, code);
    QFETCH(QString, id);
    QFETCH(QString, message);

    m_client->exec(setup);
    QCOMPARE(dataReferencedMessage(m_client->data, code, id), message);
    // The temporary dataset is closed again after the check.
    QVERIFY(!m_client->data.GetTempDataSet().isActive());
}

void DataModuleTest::dataReferencedRefusesBadInput()
{
    // An unknown code raises an error, and so does an HP ID that is not a plain number.
    QVERIFY(!errorOf([&] { dataReferencedMessage(m_client->data, QStringLiteral("NOPE"), QStringLiteral("1")); })
                 .isEmpty());
    QVERIFY(!errorOf([&] { dataReferencedMessage(m_client->data, QStringLiteral("HP"), QStringLiteral("1 or 1=1")); })
                 .isEmpty());
}

void DataModuleTest::tableToSqlScript()
{
    // The script starts with a delete, followed by one insert per row. Text is trimmed ('  abc  '
    // becomes 'abc'), quotes are doubled, NULL is written as Null, and each insert ends in "
    // \r\n".
    m_client->exec(QStringLiteral(
        "insert into AppSelect (DATASET, FIELDNAME, AUTOUPDATE, DATASELECT, DefaultRow) values "
        "('  abc  ', 'O''Brien', 1, 'a b', 3), ('Kh', 'MC', 0, NULL, NULL)"));
    TData &data = m_client->data;
    QStringList lines;
    TableToSqlScript(data, QStringLiteral("AppSelect"), lines);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(0), QStringLiteral("delete from AppSelect"));
    QCOMPARE(lines.at(1), QStringLiteral("insert into AppSelect(DATASET,FIELDNAME,AUTOUPDATE,DATASELECT,DefaultRow) "
                                         "Values('abc','O''Brien',1,'a b',3) \r\n"));
    QCOMPARE(lines.at(2), QStringLiteral("insert into AppSelect(DATASET,FIELDNAME,AUTOUPDATE,DATASELECT,DefaultRow) "
                                         "Values('Kh','MC',0,Null,Null) \r\n"));
    // Unlike the pooled helpers, this call leaves Tmp open.
    QVERIFY(data.Tmp().isActive());

    // The script puts the table back as it was.
    m_client->exec(QStringLiteral("update AppSelect set DATASELECT = 'changed'"));
    m_client->exec(QStringLiteral("insert into AppSelect (DATASET, FIELDNAME) values ('Zh', 'MC')"));
    // The delete line runs first, so the extra Zh row and the changed column are both gone and the
    // table matches the script again.
    for (const QString &line : std::as_const(lines))
        QVERIFY2(ExecSqlCommand(data, line), qPrintable(line));
    QStringList again;
    TableToSqlScript(data, QStringLiteral("AppSelect"), again);
    QCOMPARE(again, lines);

    QStringList none;
    // A table with no rows gives no lines at all, not even the delete.
    TableToSqlScript(data, QStringLiteral("CK"), none);
    QVERIFY(none.isEmpty());
}

// Numbers go into the script as stored, whatever their display format ("#,0.00" shows 3500
// as "3,500.00", "#,#.##" shows 0 as nothing): the script puts back the very rows.
void DataModuleTest::tableToSqlScriptNumbers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("expected");

    // In rowsText a null shows as "-" and a float always keeps a decimal, as in 3500.0.
    QTest::newRow("staff pay") << "YG"
                               << "(ID, BH, JSFF, JBGZ) values (1, 'a', 1, 3500), (2, 'b', 2, 1234567.891), "
                                  "(3, 'c', NULL, -0.5)"
                               << "ID, BH, JSFF, JBGZ" << "1:a:1:3500.0,2:b:2:1234567.891,3:c:-:-0.5";
    QTest::newRow("customer credit") << "KH"
                                     << "(ID, MC, XYED, QCJE) values (1, 'x', 0, 1200.25), (2, 'y', 12.5, 0)"
                                     << "ID, MC, XYED, QCJE" << "1:x:0.0:1200.25,2:y:12.5:0.0";
}

void DataModuleTest::tableToSqlScriptNumbers()
{
    QFETCH(QString, table);
    QFETCH(QString, rows);
    QFETCH(QString, columns);
    QFETCH(QString, expected);
    // Insert, check, script, empty the table, replay, check again: the second check must match the
    // first exactly.
    m_client->exec(QStringLiteral("insert into %1 %2").arg(table, rows));
    const QString select = QStringLiteral("select %1 from %2 order by ID").arg(columns, table);
    QCOMPARE(lm::testing::rowsText(m_client->rows(select)), expected);

    TData &data = m_client->data;
    QStringList lines;
    TableToSqlScript(data, table, lines);
    m_client->exec(QStringLiteral("delete from %1").arg(table));
    for (const QString &line : std::as_const(lines))
        QVERIFY2(ExecSqlCommand(data, line), qPrintable(line));
    QCOMPARE(lm::testing::rowsText(m_client->rows(select)), expected);
}

void DataModuleTest::setIdAndFreshIds_data()
{
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("textField");

    // Each setup leaves 5 as the largest ID; the negative ID in ZH does not change that. The setup
    // is split on "; ", so a row can hold several statements.
    QTest::newRow("accounts") << "Zh"
                              << "insert into ZH (ID, MC) values (1, 'a'), (2, 'b'), (5, 'c'), (-3, 'negative')"
                              << "MC";
    QTest::newRow("transfers") << "Yhckqk" << "insert into YHCKQK (ID, BZ) values (5, 'x')" << "BZ";
    QTest::newRow("users") << "AppUser" << "delete from AppUser where uCode <> 'SYS'; insert into AppUser (ID, uCode) values (4, 'a'), (5, 'b')"
                           << "uCode";
}

// Two clients read max(ID) = 5 at the same time: both saves succeed, with IDs 6 and 7.
void DataModuleTest::setIdAndFreshIds()
{
    QFETCH(QString, dataSet);
    QFETCH(QString, setup);
    QFETCH(QString, textField);

    for (const QString &statement : setup.split(QStringLiteral("; ")))
        m_client->exec(statement);
    TestClient other(*m_server, m_accountSet);
    // Maps the dataset to the table that applyUpdatesWithFreshIds and the checks query.
    const QString table = dataSet == QLatin1String("Zh") ? QStringLiteral("ZH")
                          : dataSet == QLatin1String("Yhckqk") ? QStringLiteral("YHCKQK")
                                                                 : QStringLiteral("AppUser");

    const auto newRow = [&](TestClient &client, const QString &text) -> ClientDataSet & {
        TData &data = client.data;
        ClientDataSet &rows = data.dataSet(dataSet);
        // SetID runs before each post and gives the row an ID one above what it sees; both clients
        // see 5 and both take 6.
        rows.events().beforePost = [&data](ClientDataSet &ds) { SetID(data, ds); };
        rows.open();
        rows.append();
        rows.fieldByName(textField)->setAsString(text);
        rows.post();
        return rows;
    };
    ClientDataSet &mine = newRow(*m_client, QStringLiteral("mine"));
    ClientDataSet &theirs = newRow(other, QStringLiteral("theirs"));
    QCOMPARE(mine.fieldByName(QStringLiteral("ID"))->asInteger(), 6);
    QCOMPARE(theirs.fieldByName(QStringLiteral("ID"))->asInteger(), 6);

    int reconciled = 0;
    // The second save clashes on 6. applyUpdatesWithFreshIds saves it under a fresh 7 instead,
    // without calling the reconcile handler, and leaves that handler installed.
    theirs.events().onReconcileError = [&reconciled](ClientDataSet &, ReconcileError &, ReconcileAction &) { ++reconciled; };
    QCOMPARE(applyUpdatesWithFreshIds(m_client->data, mine, 0, table), 0);
    QCOMPARE(applyUpdatesWithFreshIds(other.data, theirs, 0, table), 0);
    QCOMPARE(reconciled, 0);
    QVERIFY(theirs.events().onReconcileError);
    QCOMPARE(theirs.fieldByName(QStringLiteral("ID"))->asInteger(), 7);
    QCOMPARE(m_client->value(QStringLiteral("select %1 from %2 where ID = 6").arg(textField, table)).toString(),
             QStringLiteral("mine"));
    QCOMPARE(m_client->value(QStringLiteral("select %1 from %2 where ID = 7").arg(textField, table)).toString(),
             QStringLiteral("theirs"));

    // A second pending row takes the ID after the first, not the same one.
    mine.append();
    mine.fieldByName(textField)->setAsString(QStringLiteral("x1"));
    mine.post();
    mine.append();
    mine.fieldByName(textField)->setAsString(QStringLiteral("x2"));
    mine.post();
    // The server now holds 7 as its largest ID and x1 has taken 8, so x2 gets 9 instead of a
    // second 8.
    QCOMPARE(mine.fieldByName(QStringLiteral("ID"))->asInteger(), 9);
    QCOMPARE(applyUpdatesWithFreshIds(m_client->data, mine, 0, table), 0);
}

QTEST_GUILESS_MAIN(DataModuleTest)
#include "tst_data_module.moc"
