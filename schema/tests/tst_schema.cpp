/*
 * Checks the SQLite files the schema builder makes: the account-set template LmData.mdb and the
 * directory LmSys.mdb, both built once in a temporary directory by initTestCase. The expected
 * tables and columns come from the lists below. The rules the schema enforces (text widths, Yes/No
 * values, date forms and unique keys) are tried on every column of each kind through insertRow,
 * each attempt inside a Transaction that is never committed, so the template stays as built from
 * one case to the next. The seed rows, the rights tree, and the demo script run on a copy of the
 * template are checked last.
 */
#include "platform/testing/ErrorText.h"
#include "schema/SchemaBuilder.h"
#include "server/engine/ColumnTypes.h"
#include "server/engine/SqlEngine.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <span>

#include <sqlite3.h>

using namespace lm;
using namespace lm::testing;

namespace {

// The tables of an account set with their columns in table order.
const struct { const char *table; const char *columns; } kTables[] = {
    {"AppUser", "ID uCode uName uPassword gName"},
    {"AppUserGroup", "gName gMemo bmid F1 F2 F3 S1 S2 S3"},
    {"AppGroupDesktopClass", "gName cName"},
    {"AppMenu", "mName mCaption mLevel mIndex mIsParent"},
    {"AppGroupMenu", "gName mName"},
    {"AppAction", "mName aName"},
    {"AppGroupAction", "gName mName aName"},
    {"Sys_FuncTree", "FuncNodeNo FuncNodeName PrevNodeNo ObjectType ObjectName"},
    {"Sys_FuncTree_zc", "FuncNodeNo FuncNodeName PrevNodeNo ObjectType ObjectName"},
    {"Sys_FuncTree_hr", "FuncNodeNo FuncNodeName PrevNodeNo ObjectType ObjectName"},
    {"Sys_FuncTree_pos", "FuncNodeNo FuncNodeName PrevNodeNo ObjectType ObjectName"},
    {"Sys_FuncTree_erp", "FuncNodeNo FuncNodeName PrevNodeNo ObjectType ObjectName"},
    {"Sys_FuncItem", "ObjectType IndexNo FuncItemNo FuncItemName PrevItemNo FuncItemDesc"},
    {"Sys_GroupFuncRight", "CompanyCode UserGroupNo FuncNodeNo ObjectName FuncItems GrantDate"},
    {"Sys_UserUnFuncRight", "CompanyCode UserNo FuncNodeNo ObjectName FuncItems UnRightFlag GrantDate"},
    {"AppSelect", "DATASET FIELDNAME AUTOUPDATE DATASELECT DefaultRow"},
    {"AppLog", "uName cName CZ RQ SJ"},
    {"AppSort", "uID FormCaption"},
    {"TableColumns", "ID TableName ColumnName IsShow Width S1 S2 F1 F2 Zt1 Zt2"},
    {"MaxBillNo", "TableName MaxNo"},
    {"CompanyInfo", "fAccountID fBeginDate fCurrentDate fEndDate fNatureMoney fDefaultPrice fIsAutoAlarm fIsAudit "
                    "fIsMultiMoney fversion fWhich fCompanyName fEnglishName fCompanyType fAddress fTel fPostCode "
                    "fLawMan fTaxAccout fBank fBankAccount fHomePage fTaxAddRate fTaxRate fStatus fAuditNum "
                    "fExportModalFile fExportModalRow fIsOrderKC fExcelPageSetup"},
    {"DQ", "ID MC"},
    {"KH", "ID BH MC QC DQID LXR DH CZ DZ YB WZ DY KHYH YHZH NSH QCJE YXJE QMJE XYED ZT BZ ITMP S1 S2 F1 F2"},
    {"GYS", "ID BH MC QC LXR DH CZ DZ YB WZ DY KHYH YHZH NSH QCJE YXJE QMJE ZT BZ ITMP S1 S2 F1 F2"},
    {"ZH", "ID MC YHL KHYH YHZH QCJE QMJE ITMP"},
    {"SFKFS", "ID MC ZHID"},
    {"SRZCLB", "ID BH MC SRL BZ"},
    {"CK", "ID XH MC WZ BZ S1 S2 F1 F2"},
    {"SJZL", "ID XH MC BZ"},
    {"HPLB", "ID MC BZ"},
    {"Pub_ItemType", "ItemType TypeName ParentCode ZT S1 S2"},
    {"Pub_Project", "ItemType TypeName ParentCode ZT S1 S2 F1 F2"},
    {"project", "id Pid Name Flag OrderIndex"},
    {"CYJSDW", "MC"},
    {"HPHSFF", "ID MC LB"},
    {"HP", "ID BH HPLBID PM DW HPHSFFID HPSXID JJ JJJ JQJ ITMP QCJQJ QCJE SX XX ZT GG S1 S2 S3 IsMaterial "
           "IsProduct BARCODE F1 F2 F3"},
    {"HPKC", "CKID HPID QCS JCS"},
    {"HPSJ", "SJZLID HPID SJ"},
    {"QTKCBDLX", "ID MC RKL THBZ"},
    {"BM", "ID MC ParentCode ZT S1 S2"},
    {"YGLB", "ID MC"},
    {"YG", "ID BH XM XB BMID YGLBID ZW CSRQ XL DH BP ZZ SFZH JG YB RZRQ JSFF JBGZ LZ YWYBZ S1 S2 F1 F2 HF MZ "
           "XLLB DACODE JSZC XUEXIAO ZUANYE BYRQ LXDH MOVEPHONE SFZCODE LAIYUAN GZKH ZZMM PYXS QDRQ HTQX HTDQSJ "
           "CB YGIMAGE GRJL BZ YBH SBH GJJ DAH ZZRQ DWGL GL LZRQ LZLX LZYY V1 V2 V3 V4 V5 F3 F4 F5 F6"},
    {"Yg_Pict", "ID YGID Ext pict V1 V2 V3 V4"},
    {"CGDDZB", "ID DJBH RQ GYSID JHRQ JHDD YWY JE ZT BZ CZY uFlag"},
    {"CGDD", "ZBID HH RQ HPID SL DJ NSL S1 S2 F1 F2 refSL SRCSEQ DJBH SRCNO"},
    {"CGSHZB", "ID DJBH RQ GYSID CKID CGLX SFKFSID ZHID PH FKQX FPLX BZ CZY uFlag YWY JE XFJE YFJE S1 S2 F1 F2 "
               "JSR BillType SrcBillNo ManualBillNo ZKJE ZK"},
    {"CGSH", "ZBID HH RQ CKID HPID SL DJ NSL DDID S1 S2 F1 F2 refSL SRCNO SRCSEQ DJBH"},
    {"CGTHZB", "ID DJBH RQ GYSID CKID THLX SFKFSID ZHID PH YWY JE BZ CZY uFlag XFJE YFJE ZKJE ZK S1 S2 F1 F2 "
               "JSR BillType SrcBillNo ManualBillNo"},
    {"CGTH", "ZBID HH RQ CKID HPID SL DJ NSL S1 S2 F1 F2 refSL SRCNO SRCSEQ DJBH"},
    {"CGFKZB", "ID DJBH RQ GYSID FKLX SFKFSID ZHID PH SYJY JE JEA JEB BZ CZY uFlag FKJE S1 S2 F1 F2 JSR "
               "BillType SrcBillNo ManualBillNo YFJE ZKJE ZK"},
    {"CGFK", "ZBID HH RQ SRCBillNo SRCRQ DDID JE YFJE FKJE S1 S2 F1 F2 refSL SRCNO SRCSEQ DJBH"},
    {"XSDDZB", "ID DJBH RQ KHID JHRQ JHDD YWY JE ZT BZ CZY uFlag S1 S2 F1 F2 JSR BillType SrcBillNo ManualBillNo"},
    {"XSDD", "ZBID HH RQ HPID SL DJ NSL S1 S2 F1 F2 refSL SRCNO SRCSEQ DJBH"},
    {"XSKDZB", "ID DJBH RQ KHID CKID XSLX SFKFSID ZHID PH FPLX YWY SKQX JHDD JE BZ CZY uFlag ZKJE ZK S1 S2 F1 "
               "F2 JSR BillType SrcBillNo ManualBillNo XSJE YSJE"},
    {"XSKD", "ZBID HH RQ CKID HPID SL DJ CBDJ NSL DDID S1 S2 F1 F2 refSL SRCNO SRCSEQ DJBH"},
    {"XSTHZB", "ID DJBH RQ KHID CKID THLX SFKFSID ZHID PH YWY JE BZ CZY uFlag ZKJE ZK S1 S2 F1 F2 JSR BillType "
               "SrcBillNo ManualBillNo XSJE YSJE"},
    {"XSTH", "ZBID HH RQ CKID HPID SL DJ CBDJ NSL S1 S2 F1 F2 refSL SRCNO SRCSEQ DJBH"},
    {"XSSKZB", "ID DJBH RQ KHID FKLX SFKFSID ZHID PH SYJY JE JEA JEB BZ CZY uFlag S1 S2 F1 F2 JSR BillType "
               "SrcBillNo ManualBillNo YFJE ZKJE ZK FKJE"},
    {"XSSK", "ZBID HH RQ SRCBillNo SRCRQ DDID JE YSJE FKJE S1 S2 F1 F2 refSL SRCNO SRCSEQ DJBH"},
    {"LLZB", "ID DJBH RQ CKID JSR JE BZ CZY uFlag S1 S2 F1 F2 BillType SrcBillNo ManualBillNo"},
    {"LL", "ZBID HH RQ CKID HPID SL DJ S1 S2 F1 F2 DJBH refSL SRCNO SRCSEQ"},
    {"TLZB", "ID DJBH RQ CKID JSR JE BZ CZY uFlag S1 S2 F1 F2 BillType SrcBillNo ManualBillNo"},
    {"TL", "ZBID HH RQ CKID HPID SL DJ S1 S2 F1 F2 DJBH refSL SRCNO SRCSEQ"},
    {"CPJCZB", "ID DJBH RQ CKID PH JE BZ CZY uFlag S1 S2 F1 F2 JSR BillType SrcBillNo ManualBillNo"},
    {"CPJC", "ZBID HH RQ CKID HPID SL DJ S1 S2 F1 F2 DJBH refSL SRCNO SRCSEQ"},
    {"KCPDZB", "ID DJBH RQ CKID JE BZ CZY uFlag S1 S2 F1 F2 BillType SrcBillNo ManualBillNo JSR"},
    {"KCPD", "ZBID HH RQ CKID HPID SL DJ S1 S2 F1 F2 DJBH refSL SRCNO SRCSEQ"},
    {"CHTJZB", "ID DJBH RQ JE BZ CZY uFlag"},
    {"CHTJ", "ZBID HH RQ HPID SL JDJ DJ"},
    {"CKDBZB", "ID DJBH RQ DCCID DRCID JE BZ CZY uFlag DBTYPE S1 S2 F1 F2 JSR BillType SrcBillNo ManualBillNo"},
    {"CKDB", "ZBID HH RQ DCCID DRCID HPID SL DJ S1 S2 F1 F2 DJBH refSL SRCNO SRCSEQ"},
    {"QTKCBDZB", "ID DJBH RQ CKID QTKCBDLXID CRLX XGXX JE BZ CZY uFlag"},
    {"QTKCBD", "ZBID HH RQ CKID CRLX HPID SL DJ THSL S1 S2 F1 F2 refSL SRCNO SRCSEQ DJBH"},
    {"FYKZZB", "ID DJBH RQ SFKFSID ZHID PH JSR JE BZ CZY uFlag"},
    {"FYKZ", "ZBID HH RQ SRZCLBID ZY JE"},
    {"QTSRZB", "ID DJBH RQ SFKFSID ZHID PH JSR JE BZ CZY uFlag"},
    {"QTSR", "ZBID HH RQ SRZCLBID ZY JE"},
    {"YHCKQK", "ID RQ JSR ZCZHID ZRZHID PH JE BZ CZY"},
    {"THGC", "ZBID HH RQ HPID SL DJ"},
    {"Inv_Itemlist", "RQ BillType Flag DJBH HPID HH SL DJ JE CustVendID Employee CKID F1"},
};

// Tables of the modules this client does not open: the server publishes them, so they must
// exist; their columns are not checked here.
const char *const kOtherModuleTables =
    "SC_SCJHZB SC_SCJH SC_WLXQJHZB SC_WLXQJH SC_CGJHZB SC_CGJH SC_BOMZB SC_BOM SC_ProduceOrderZB SC_ProduceOrder "
    "SC_WtjgZB SC_Wtjg CJ zc_item zc_bg zc_ql zc_jc zc_zy zc_wx zc_gh zc_ItemType zc_ProjectPlanning_1 Wy_xiaoqu "
    "Wy_ZHTS Wy_ClientRoom Wy_PublicSet Wy_CarPos Wy_Goods Wy_CltCarPos Wy_ZHBXzb Wy_ZHBX Wy_CltFyRec Wy_CltFkRec "
    "Wy_SBWXzb Wy_SBWX Wy_Project Rs_Contract Rs_PX Rs_KH Rs_DD Rs_JC Rs_TX Gz_Item Gz_MonthZb Gz_Month Gz_GZong "
    "Gz_GXu Gz_JJGZ Oa_Leave Oa_Overtime Oa_House Oa_Keys Oa_Linkman Oa_Visit Oa_Pass LSKDZB LSKD VIP vipD "
    "CY_House CY_HouseTable CY_KDZB CY_KD CY_YD";

// Rights objects: the main window's and navigation panel's "mnu" commands, the item
// picker's edit right, and the document forms.
const char *const kRightsObjects =
    "mnuBackup mnuRestore mnuUser mnuPassword mnuPopedom mnuAcount mnuSystemSet mnuLog mnuBm mnuYg mnuSrzclb "
    "mnuSfkfs mnuZh mnuHp mnuFykz mnuQtsr mnuYhckqk mnuXjyhBb mnuBbSzLsz mnuBbSzHz mnuBbSzMx";
// Document forms only; mnuFykz and mnuQtsr are also in kRightsObjects, and the rights check unites
// the two lists as a set, so the overlap counts once.
const char *const kDocumentObjects =
    "mnuFykz mnuQtsr mnuCgsh mnuCgth mnuCgfk mnuXskd mnuXsth mnuXssk mnuLl mnuTl mnuCpjc mnuKcpd mnuCkdb mnuQtkcbd";

// Splits a space-separated list; SkipEmptyParts drops the empty pieces that a double or trailing
// space would make.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// First column of the first row, or an invalid QVariant when the query returns no row.
QVariant scalar(SqlConnection &db, const QString &sql, const QVariantList &params = {})
{
    const RowSet result = db.query(sql, params);
    return result.rows.isEmpty() ? QVariant() : result.rows[0].value(0);
}

// A column paired with the table it belongs to, as collected by columnsOfType.
struct TableColumn
{
    QString table;
    ColumnInfo column;
};

// Walks every table and column of the connection in their listed order and keeps the columns of
// one FieldType.
QList<TableColumn> columnsOfType(SqlConnection &db, FieldType type)
{
    QList<TableColumn> result;
    for (const QString &table : db.tableNames())
        for (const ColumnInfo &column : db.tableColumns(table))
            if (column.type == type)
                result.append({table, column});
    return result;
}

// Inserts a row that gives `column` the value and every other column that needs one a
// value of its type; returns the new row's rowid.
qint64 insertRow(SqlConnection &db, const QString &table, const QString &column, const QVariant &value)
{
    // The column under test goes first; another column is added only when it refuses NULL, is not
    // Yes/No (those take 0 when left out) and is not the column under test.
    QStringList names{column};
    QVariantList values{value};
    for (const ColumnInfo &other : db.tableColumns(table)) {
        if (other.nullable || other.type == FieldType::Boolean || other.name == column)
            continue;
        names.append(other.name);
        // Fillers: "zz" for text and 987654 for every other type.
        values.append(other.type == FieldType::String ? QVariant(QStringLiteral("zz")) : QVariant(qint64(987654)));
    }
    // One ? per column, so the values are bound rather than spliced into the SQL.
    const QStringList marks(names.size(), QStringLiteral("?"));
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               values);
    // The rowid of the new row, which valueAt uses to read the row back whatever the table's key.
    return db.lastInsertId();
}

QVariant valueAt(SqlConnection &db, const QString &table, const QString &column, qint64 rowid)
{
    // Table and column names are spliced in, and the rowid is bound.
    return scalar(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(column, table), {rowid});
}

} // namespace

class SchemaTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void integrityOk();
    void tablesAndColumns_data();
    void tablesAndColumns();
    void noOtherTables();
    void declaredTypesAreTheAgreedOnes();
    void plainSqliteOpensTheFile();

    void textWidthsEnforced();
    void overlongTextRefusedWholly_data();
    void overlongTextRefusedWholly();
    void booleansHoldZeroOrOne();
    void datesInCanonicalForm();
    void duplicateKeyRefused_data();
    void duplicateKeyRefused();
    void duplicatesAllowedWithoutKey_data();
    void duplicatesAllowedWithoutKey();

    void administratorAndCompany();
    void rightsTreeNamesMenusAndDocuments();
    void demoScriptRunsOnFreshAccountSet();

private:
    // Holds both files and the demo copy; all of them are removed when the test object goes.
    QTemporaryDir m_dir;
    // Path of the template, reopened through the plain sqlite3 library in plainSqliteOpensTheFile.
    QString m_templatePath;
    // Connection to the template; every case except the directory rows runs on it.
    std::unique_ptr<SqlConnection> m_db;
    // Connection to the directory file, which must hold Act_LMSys alone.
    std::unique_ptr<SqlConnection> m_directory;
};

void SchemaTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_templatePath = m_dir.filePath(QStringLiteral("LmData.mdb"));
    // Built before it is opened, so the connection sees the finished file.
    schema::createTemplate(m_templatePath);
    m_db = openSqlite(m_templatePath);
    schema::createDirectory(m_dir.filePath(QStringLiteral("LmSys.mdb")));
    m_directory = openSqlite(m_dir.filePath(QStringLiteral("LmSys.mdb")));
}

void SchemaTest::integrityOk()
{
    QCOMPARE(m_db->integrityCheck(), QStringLiteral("ok"));
    QCOMPARE(m_directory->integrityCheck(), QStringLiteral("ok"));
    // user_version carries templateVersion(), the number by which a template is recognised.
    QCOMPARE(scalar(*m_db, QStringLiteral("PRAGMA user_version")).toInt(), schema::templateVersion());
}

void SchemaTest::tablesAndColumns_data()
{
    QTest::addColumn<bool>("inDirectory");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    // Act_LMSys is the one table from the directory file; every kTables row is then checked on the
    // template, followed by the other modules' tables with no column list.
    QTest::newRow("Act_LMSys") << true << "Act_LMSys" << "CompanyCode AccountNo AccountName CompanyName";
    for (const auto &t : kTables)
        QTest::newRow(t.table) << false << QString::fromLatin1(t.table) << QString::fromLatin1(t.columns);
    for (const QString &table : words(kOtherModuleTables))
        QTest::newRow(qPrintable(table)) << false << table << QString();
}

void SchemaTest::tablesAndColumns()
{
    QFETCH(bool, inDirectory);
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QStringList names;
    // Column names in declared order; the test takes an empty list to mean the table is missing.
    for (const ColumnInfo &column : (inDirectory ? m_directory : m_db)->tableColumns(table))
        names.append(column.name);
    QVERIFY2(!names.isEmpty(), "table missing");
    // An empty expected list, as for the other modules' tables, checks only that the table exists.
    if (!columns.isEmpty())
        QCOMPARE(names.join(QLatin1Char(' ')), columns);
}

void SchemaTest::noOtherTables()
{
    QStringList expected = words(kOtherModuleTables);
    for (const auto &t : kTables)
        expected.append(QString::fromLatin1(t.table));
    QStringList actual = m_db->tableNames();
    // Both sides are sorted without case, so the comparison is one of membership, not of the order
    // tableNames returns, and names such as project and Pub_Project sort alike.
    expected.sort(Qt::CaseInsensitive);
    actual.sort(Qt::CaseInsensitive);
    QCOMPARE(actual, expected);
    QCOMPARE(m_directory->tableNames(), QStringList{QStringLiteral("Act_LMSys")});
}

void SchemaTest::declaredTypesAreTheAgreedOnes()
{
    // VARCHAR with a width of at least 1 and no leading zero, or one of the plain type words;
    // VARCHAR(0) or CHAR(3), for example, fail.
    static const QRegularExpression agreed(
        QStringLiteral("^(VARCHAR\\([1-9][0-9]*\\)|TEXT|INTEGER|SMALLINT|DOUBLE|BOOLEAN|DATE|DATETIME|BLOB)$"));
    int autoIncrement = 0;
    for (SqlConnection *db : {m_db.get(), m_directory.get()}) {
        for (const QString &table : db->tableNames()) {
            for (const ColumnInfo &column : db->tableColumns(table)) {
                const QString where = table + QLatin1Char('.') + column.name + QLatin1Char(' ') + column.declaredType;
                QVERIFY2(agreed.match(column.declaredType).hasMatch(), qPrintable(where));
                // Each declaration must also map to a FieldType the server knows.
                QVERIFY2(columnTypeFromDeclared(column.declaredType).type != FieldType::Unknown, qPrintable(where));
                if (column.type == FieldType::AutoInc)
                    ++autoIncrement;
            }
        }
    }
    QCOMPARE(autoIncrement, 1); // TableColumns.ID only
    // and that column must be the first column of TableColumns.
    QCOMPARE(m_db->tableColumns(QStringLiteral("TableColumns")).value(0).type, FieldType::AutoInc);
}

// The standard sqlite3 tool, which knows none of the server's collations and functions, must
// read and write every file: text compares without case through the built-in NOCASE.
void SchemaTest::plainSqliteOpensTheFile()
{
    // Opened through the C library alone, so none of the server's collations or functions are
    // registered on this connection.
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_templatePath).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // The deleter closes the handle even when a failed check returns early.
    const std::unique_ptr<sqlite3, int (*)(sqlite3 *)> db(raw, sqlite3_close);
    // Returns the first column of the first row, or SQLite's error text when the statement does
    // not prepare or yields no row, so a failed check shows the reason in its output.
    auto firstValue = [&](const char *sql) {
        sqlite3_stmt *statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr) == SQLITE_OK
            && sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        else
            value = QString::fromUtf8(sqlite3_errmsg(db.get()));
        sqlite3_finalize(statement);
        return value;
    };
    QCOMPARE(firstValue("PRAGMA integrity_check"), QStringLiteral("ok"));

    for (const QString &table : m_db->tableNames()) {
        for (const ColumnInfo &column : m_db->tableColumns(table)) {
            const char *collation = nullptr;
            // sqlite3_table_column_metadata reports each column's declared collation; only the
            // built-in NOCASE and BINARY may appear.
            QCOMPARE(sqlite3_table_column_metadata(db.get(), nullptr, table.toUtf8().constData(),
                                                   column.name.toUtf8().constData(), nullptr, &collation, nullptr,
                                                   nullptr, nullptr),
                     SQLITE_OK);
            const bool text = column.type == FieldType::String || column.type == FieldType::Memo;
            QVERIFY2(QByteArray(collation) == (text ? "NOCASE" : "BINARY"), qPrintable(table + '.' + column.name));
        }
    }

    // The checks and triggers run on built-in functions only.
    QVERIFY(sqlite3_exec(db.get(),
                         "BEGIN; INSERT INTO KH (ID, ZT) VALUES (99, -1); "
                         "INSERT INTO CGFK (ZBID, HH, RQ) VALUES (1, 1, '2024-03-05 00:00:00');",
                         nullptr, nullptr, nullptr)
            == SQLITE_OK);
    QCOMPARE(firstValue("SELECT ZT FROM KH WHERE ID = 99"), QStringLiteral("1"));
    QCOMPARE(firstValue("SELECT RQ FROM CGFK WHERE ZBID = 1"), QStringLiteral("2024-03-05"));
    // 'sys' finds the stored 'SYS' through NOCASE alone.
    QCOMPARE(firstValue("SELECT count(*) FROM AppUser WHERE uCode = 'sys'"), QStringLiteral("1"));
    // The rollback leaves the template unchanged for the cases that follow.
    QCOMPARE(sqlite3_exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
}

// Every text(n) column takes n characters (Chinese ones counted as one each) and refuses n + 1.
void SchemaTest::textWidthsEnforced()
{
    const QList<TableColumn> columns = columnsOfType(*m_db, FieldType::String);
    // More than 500 columns, so the check cannot pass on too few.
    QVERIFY(columns.size() > 500);
    for (const TableColumn &c : columns) {
        const QString where = c.table + QLatin1Char('.') + c.column.name;
        QVERIFY2(c.column.size > 0, qPrintable(where));
        // n copies of U+5B57, a CJK character, so the limit is tested in characters rather than
        // bytes: a VARCHAR(12) takes 12 of them, 36 UTF-8 bytes, and refuses 13.
        const QString longest(c.column.size, QChar(0x5B57));
        {
            // Each attempt has its own rolled-back transaction, so the refused row and the
            // accepted row never meet a unique key together.
            Transaction transaction(*m_db);
            const QString error = errorOf([&] { insertRow(*m_db, c.table, c.column.name, longest + QChar(0x5B57)); });
            // The refusal names the column and its width, followed by SQLite's own message for a
            // CHECK on length(), which counts characters.
            const QString refusal = QStringLiteral("字段 %1 超长，最多 %2 个字符（CHECK constraint failed: length(%1) <= %2）")
                                        .arg(c.column.name).arg(c.column.size);
            QVERIFY2(error.startsWith(refusal), qPrintable(where + ": " + error));
        }
        {
            Transaction transaction(*m_db);
            qint64 rowid = 0;
            const QString error = errorOf([&] { rowid = insertRow(*m_db, c.table, c.column.name, longest); });
            QVERIFY2(error.isEmpty(), qPrintable(where + ": " + error));
            QCOMPARE(valueAt(*m_db, c.table, c.column.name, rowid).toString(), longest);
        }
    }
}

void SchemaTest::overlongTextRefusedWholly_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");
    // AppUser row 1 is the administrator, reached by uCode 'SYS' in the update and by ID in the
    // select.
    const QString password = QStringLiteral("SELECT uPassword FROM AppUser WHERE ID = 1");
    // Eight letters fit the password's width and nine are refused.
    QTest::newRow("9-letter password") << "UPDATE AppUser SET uPassword = ? WHERE uCode = 'SYS'" << password
                                       << "abcdefghi" << true;
    QTest::newRow("8-letter password") << "UPDATE AppUser SET uPassword = ? WHERE uCode = 'SYS'" << password
                                       << "abcdefgh" << false;
    QTest::newRow("21-character user name") << "UPDATE AppUser SET uName = ? WHERE ID = 1"
                                            << "SELECT uName FROM AppUser WHERE ID = 1"
                                            << QString(21, QChar(0x540D)) << true;
    QTest::newRow("51-character menu caption") << "UPDATE AppMenu SET mCaption = ? WHERE mName = 'mnuZh'"
                                          << "SELECT mCaption FROM AppMenu WHERE mName = 'mnuZh'"
                                          << QString(51, QLatin1Char('x')) << true;
}

void SchemaTest::overlongTextRefusedWholly()
{
    QFETCH(QString, update);
    QFETCH(QString, select);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    Transaction transaction(*m_db);
    // Read before the update, so a refused write can be shown to have changed nothing and left no
    // cut-down value behind.
    const QVariant before = scalar(*m_db, select);
    const QString error = errorOf([&] { m_db->execute(update, {value}); });
    QCOMPARE(!error.isEmpty(), refused);
    QCOMPARE(scalar(*m_db, select), refused ? before : QVariant(value));
}

// Yes/No columns hold 0 or 1: a -1 written for true is stored as 1, NULL as 0, anything else
// is refused.
void SchemaTest::booleansHoldZeroOrOne()
{
    const QList<TableColumn> columns = columnsOfType(*m_db, FieldType::Boolean);
    // More than 30 columns, so the check cannot pass on too few.
    QVERIFY(columns.size() > 30);
    for (const TableColumn &c : columns) {
        const QString where = c.table + QLatin1Char('.') + c.column.name;
        const QString update = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(c.table, c.column.name);
        Transaction transaction(*m_db);
        // Inserted as -1, the column must read 1.
        const qint64 rowid = insertRow(*m_db, c.table, c.column.name, -1);
        QVERIFY2(valueAt(*m_db, c.table, c.column.name, rowid) == QVariant(qint64(1)), qPrintable(where));
        // 0 first and then -1 by update, so the update path must convert -1 to 1 just as the
        // insert did.
        m_db->execute(update, {0, rowid});
        m_db->execute(update, {-1, rowid});
        QVERIFY2(valueAt(*m_db, c.table, c.column.name, rowid) == QVariant(qint64(1)), qPrintable(where));
        // NULL written by update becomes 0.
        m_db->execute(update, {QVariant(), rowid});
        QVERIFY2(valueAt(*m_db, c.table, c.column.name, rowid) == QVariant(qint64(0)), qPrintable(where));
        // 2 is refused with a message that names the column.
        const QString error = errorOf([&] { m_db->execute(update, {2, rowid}); });
        QVERIFY2(error.startsWith(QStringLiteral("字段 %1 只能是 0 或 1（").arg(c.column.name)), qPrintable(where + ": " + error));
    }
}

// Dates are 'yyyy-mm-dd' and date-times 'yyyy-mm-dd hh:mm:ss', a midnight stored as the date,
// so that text comparisons order them as dates.
void SchemaTest::datesInCanonicalForm()
{
    // stored is what the column must hold afterwards; nullptr marks a value that must be refused.
    struct Case { const char *value; const char *stored; };
    // A DATE column takes only 'yyyy-mm-dd' with a two-digit month and day on a real calendar day:
    // no time part, no empty string and no compact '20240305'.
    const Case dateCases[] = {
        {"2024-03-05", "2024-03-05"}, {"2024-3-5", nullptr}, {"2024-03-05 10:11:12", nullptr},
        {"2024-02-30", nullptr},      {"", nullptr},         {"20240305", nullptr},
    };
    // A DATETIME column keeps a time, stores midnight as the date alone and accepts a bare date;
    // the 'T' separator, hour 24 and short forms are refused.
    const Case dateTimeCases[] = {
        {"2024-03-05 10:11:12", "2024-03-05 10:11:12"}, {"2024-03-05 00:00:00", "2024-03-05"},
        {"2024-03-05", "2024-03-05"},                   {"2024-03-05T10:11:12", nullptr},
        {"2024-03-05 24:00:00", nullptr},               {"2024-3-5", nullptr},
    };
    for (FieldType type : {FieldType::Date, FieldType::DateTime}) {
        const QList<TableColumn> columns = columnsOfType(*m_db, type);
        QVERIFY(!columns.isEmpty());
        for (const TableColumn &c : columns) {
            for (const Case &test : (type == FieldType::Date ? std::span<const Case>(dateCases) : std::span<const Case>(dateTimeCases))) {
                const QString where = c.table + QLatin1Char('.') + c.column.name + QLatin1String(": ")
                    + QLatin1String(test.value);
                // Each value gets its own transaction, rolled back before the next.
                Transaction transaction(*m_db);
                qint64 rowid = 0;
                const QString error = errorOf(
                    [&] { rowid = insertRow(*m_db, c.table, c.column.name, QString::fromLatin1(test.value)); });
                // The refusal prefix differs for dates and date-times, and it names the column.
                const QString refusal = type == FieldType::Date ? QStringLiteral("字段 %1 不是有效的日期，应为 yyyy-mm-dd（")
                                                                : QStringLiteral("字段 %1 不是有效的日期时间，应为 yyyy-mm-dd hh:mm:ss（");
                QVERIFY2(test.stored ? error.isEmpty() : error.startsWith(refusal.arg(c.column.name)),
                         qPrintable(where + ' ' + error));
                if (test.stored) {
                    QCOMPARE(valueAt(*m_db, c.table, c.column.name, rowid).toString(), QLatin1String(test.stored));
                    // Writing the same value again goes through the update path.
                    m_db->execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(c.table, c.column.name),
                                  {QString::fromLatin1(test.value), rowid});
                    // The update must give the same canonical form, so '2024-03-05 00:00:00' again
                    // becomes '2024-03-05'.
                    QCOMPARE(valueAt(*m_db, c.table, c.column.name, rowid).toString(), QLatin1String(test.stored));
                }
            }
        }
    }
}

void SchemaTest::duplicateKeyRefused_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("duplicate");
    QTest::addColumn<QString>("refusal");
    // AppUser.ID 1 already exists in the template, so no first row is needed; each refusal names
    // the key's columns as Table.Column, separated by commas.
    QTest::newRow("AppUser.ID") << "" << "INSERT INTO AppUser (ID, uCode) VALUES (1, 'X')" << "字段值重复：AppUser.ID";
    QTest::newRow("catalogue ID") << "INSERT INTO ZH (ID, MC) VALUES (5, 'A')" << "INSERT INTO ZH (ID, MC) VALUES (5, 'B')"
                                  << "字段值重复：ZH.ID";
    QTest::newRow("header ID") << "INSERT INTO FYKZZB (ID, DJBH) VALUES (7, 'KZ2024030001')"
                               << "INSERT INTO FYKZZB (ID, DJBH) VALUES (7, 'KZ2024030002')" << "字段值重复：FYKZZB.ID";
    // DJBH keys ignore case, so 'xs2024030001' duplicates 'XS2024030001'.
    QTest::newRow("header DJBH in any case") << "INSERT INTO XSKDZB (ID, DJBH) VALUES (7, 'XS2024030001')"
                                             << "INSERT INTO XSKDZB (ID, DJBH) VALUES (8, 'xs2024030001')"
                                             << "字段值重复：XSKDZB.DJBH";
    // Line tables are keyed on the header ID and the line number together.
    QTest::newRow("line ZBID, HH") << "INSERT INTO FYKZ (ZBID, HH, JE) VALUES (7, 1, 10)"
                                   << "INSERT INTO FYKZ (ZBID, HH, JE) VALUES (7, 1, 20)" << "字段值重复：FYKZ.ZBID, FYKZ.HH";
    QTest::newRow("settlement line") << "INSERT INTO CGFK (ZBID, HH) VALUES (7, 1)"
                                     << "INSERT INTO CGFK (ZBID, HH) VALUES (7, 1)" << "字段值重复：CGFK.ZBID, CGFK.HH";
    // A line key with HH left out is refused as an empty field, since SQLite's UNIQUE by itself
    // lets rows with NULL in a key column repeat.
    QTest::newRow("line key without HH") << "" << "INSERT INTO CGSH (ZBID, SL) VALUES (7, 1)" << "字段不能为空：CGSH.HH";
    QTest::newRow("MaxBillNo.TableName") << "INSERT INTO MaxBillNo VALUES ('FYKZ202403', 1)"
                                         << "INSERT INTO MaxBillNo VALUES ('fykz202403', 2)"
                                         << "字段值重复：MaxBillNo.TableName";
    // The group named here already exists in the template, so no first row is needed.
    QTest::newRow("group name") << "" << "INSERT INTO AppUserGroup (gName) VALUES ('系统管理员')"
                                << "字段值重复：AppUserGroup.gName";
    QTest::newRow("stock per item and warehouse") << "INSERT INTO HPKC (CKID, HPID, QCS) VALUES (1, 1, 5)"
                                                  << "INSERT INTO HPKC (CKID, HPID, QCS) VALUES (1, 1, 6)"
                                                  << "字段值重复：HPKC.CKID, HPKC.HPID";
    QTest::newRow("TableColumns.ID") << "INSERT INTO TableColumns (ID, TableName) VALUES (3, 'mnuFykz')"
                                     << "INSERT INTO TableColumns (ID, TableName) VALUES (3, 'mnuQtsr')"
                                     << "字段值重复：TableColumns.ID";
}

void SchemaTest::duplicateKeyRefused()
{
    QFETCH(QString, first);
    QFETCH(QString, duplicate);
    QFETCH(QString, refusal);
    Transaction transaction(*m_db);
    if (!first.isEmpty())
        m_db->execute(first);
    const QString error = errorOf([&] { m_db->execute(duplicate); });
    // Only the prefix is compared: the refusal and the full-width parenthesis that opens SQLite's
    // own message.
    QVERIFY2(error.startsWith(refusal + QStringLiteral("（")), qPrintable(error));
}

void SchemaTest::duplicatesAllowedWithoutKey_data()
{
    QTest::addColumn<bool>("inDirectory");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("insert");
    // Tables with no unique key, where the same row must go in twice.
    QTest::newRow("stock ledger") << false << "Inv_Itemlist"
                                  << "INSERT INTO Inv_Itemlist (RQ, BillType, Flag, DJBH, HPID, HH, SL) "
                                     "VALUES ('2024-03-05', 'CS', 1, 'CS2024030001', 1, 1, 5)";
    QTest::newRow("operation log") << false << "AppLog"
                                   << "INSERT INTO AppLog (uName, RQ, SJ) VALUES ('a', '2024-03-05', '10:00')";
    QTest::newRow("account directory") << true << "Act_LMSys"
                                       << "INSERT INTO Act_LMSys (AccountNo, AccountName) VALUES ('001', 'x')";
}

void SchemaTest::duplicatesAllowedWithoutKey()
{
    QFETCH(bool, inDirectory);
    QFETCH(QString, table);
    QFETCH(QString, insert);
    SqlConnection &db = inDirectory ? *m_directory : *m_db;
    const QString count = QStringLiteral("SELECT count(*) FROM %1").arg(table);
    Transaction transaction(db);
    const qint64 before = scalar(db, count).toLongLong();
    QCOMPARE(db.execute(insert), 1);
    QCOMPARE(db.execute(insert), 1);
    // Both copies are counted.
    QCOMPARE(scalar(db, count).toLongLong(), before + 2);
}

void SchemaTest::administratorAndCompany()
{
    // Exactly one administrator, with an empty password.
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from AppUser where uCode='sys'")).toInt(), 1);
    QCOMPARE(scalar(*m_db, QStringLiteral("select uPassword from AppUser where uCode='sys'")).toString(), QString());
    // The group list shows only groups whose department exists.
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from AppUser u, AppUserGroup a, bm b "
                                          "where u.gName = a.gName and a.bmid = b.id and u.uCode = 'SYS'"))
                 .toInt(),
             1);
    // One CompanyInfo row, with fAuditNum at least 1.
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from CompanyInfo")).toInt(), 1);
    QVERIFY(scalar(*m_db, QStringLiteral("select fAuditNum from CompanyInfo")).toInt() >= 1);
}

// The main window and the document forms compare these names exactly.
void SchemaTest::rightsTreeNamesMenusAndDocuments()
{
    // Ordered by FuncNodeNo, so a parent must number below its children to be in numbers by the
    // time they are read.
    const RowSet nodes = m_db->query(QStringLiteral(
        "select FuncNodeNo, PrevNodeNo, ObjectType, ObjectName from Sys_FuncTree_erp order by FuncNodeNo"));
    QSet<QString> numbers;
    QSet<QString> objects;
    QSet<QString> documents;
    for (const Row &node : nodes.rows) {
        const QString parent = node[1].toString();
        // An empty PrevNodeNo marks a root; any other value must name a node already seen.
        QVERIFY2(parent.isEmpty() || numbers.contains(parent), qPrintable(node[0].toString()));
        numbers.insert(node[0].toString());
        if (!node[3].toString().isEmpty())
            objects.insert(node[3].toString());
        // Nodes of ObjectType Bill are the document forms.
        if (node[2].toString() == QLatin1String("Bill"))
            documents.insert(node[3].toString());
    }
    QSet<QString> expected;
    // The two lists united as a set, so names that appear in both count once.
    for (const QString &name : words(kRightsObjects) + words(kDocumentObjects))
        expected.insert(name);
    QCOMPARE(objects, expected);
    const QStringList documentObjects = words(kDocumentObjects);
    QCOMPARE(documents, QSet<QString>(documentObjects.begin(), documentObjects.end()));

    QStringList items;
    for (const Row &item : m_db->query(QStringLiteral("select FuncItemNo from Sys_FuncItem where ObjectType='Bill'")).rows)
        items.append(item[0].toString());
    // The rights items of a Bill, compared in the order the query returns them.
    QCOMPARE(items, QStringList({"Insert", "Delete", "Auditing1", "UnAudit", "Print"}));
    // IndexNo "04..." belongs to the higher audit levels that the system settings rewrite.
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from Sys_FuncItem where IndexNo like '04%'")).toInt(), 0);

    // Every AppMenu entry whose name starts with mnu must appear as a rights object.
    for (const Row &menu : m_db->query(QStringLiteral("select mName from AppMenu where mName like 'mnu%'")).rows)
        QVERIFY2(objects.contains(menu[0].toString()), qPrintable(menu[0].toString()));
}

// demo.txt is run line by line on whichever account set the user opens first.
void SchemaTest::demoScriptRunsOnFreshAccountSet()
{
    const QString path = m_dir.filePath(QStringLiteral("demo.mdb"));
    // A copy, so the demo rows never reach the template that the other cases use.
    m_db->backupTo(path);
    const std::unique_ptr<SqlConnection> db = openSqlite(path);
    // One statement per line; blank lines are skipped, and every other line must run without
    // error.
    const QStringList lines = schema::demoScript().split(QLatin1Char('\n'));
    int statements = 0;
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QString error = errorOf([&] { db->execute(line); });
        QVERIFY2(error.isEmpty(), qPrintable(line + '\n' + error));
        ++statements;
    }
    // More than 20 statements, so an empty or cut-short script cannot pass.
    QVERIFY(statements > 20);

    const struct { const char *table; int rows; } counts[] = {
        {"ZH", 3}, {"SFKFS", 4}, {"SRZCLB", 12}, {"BM", 5}, {"YG", 5}, {"CK", 1}, {"DQ", 4}, {"GYS", 3}, {"KH", 3},
        {"Pub_ItemType", 2}, {"HP", 4}, {"FYKZZB", 3}, {"FYKZ", 4}, {"QTSRZB", 2}, {"QTSR", 2}, {"YHCKQK", 1},
        {"CGSHZB", 1}, {"CGSH", 2}, {"CGFKZB", 1}, {"CGFK", 1}, {"XSKDZB", 1}, {"XSKD", 2}, {"XSSKZB", 1},
        {"XSSK", 1}, {"Inv_Itemlist", 4}, {"MaxBillNo", 8},
    };
    for (const auto &count : counts)
        QCOMPARE(scalar(*db, QStringLiteral("select count(*) from %1").arg(QLatin1String(count.table))).toInt(),
                 count.rows);
    // SRZCLB must hold rows with both zero and non-zero SRL, and ZH at least one row with a
    // non-zero YHL.
    QVERIFY(scalar(*db, QStringLiteral("select count(*) from SRZCLB where SRL <> 0")).toInt() > 0);
    QVERIFY(scalar(*db, QStringLiteral("select count(*) from SRZCLB where SRL = 0")).toInt() > 0);
    QVERIFY(scalar(*db, QStringLiteral("select count(*) from ZH where YHL <> 0")).toInt() > 0);
    // Every link points at an existing row.
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from SFKFS where ZHID not in (select ID from ZH)")).toInt(), 0);
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from YG where BMID not in (select ID from BM)")).toInt(), 0);
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from KH where DQID not in (select ID from DQ)")).toInt(), 0);
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from YG where YGLBID not in (select ID from YGLB)")).toInt(), 0);
    // A ParentCode of 0 marks a top-level department; any other value must be an existing BM.ID.
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from BM where ParentCode <> 0 "
                                        "and ParentCode not in (select ID from BM)")).toInt(),
             0);
    // The warehouse that comes first by XH has ID 1.
    QCOMPARE(scalar(*db, QStringLiteral("select ID from CK order by XH limit 1")).toInt(), 1);
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from HP where HPLBID not in (select ItemType from Pub_ItemType)")).toInt(), 0);
    // Exactly one FYKZZB document with uFlag 0.
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from FYKZZB where uFlag = 0")).toInt(), 1);

    // Every document: its ID is its number from the first digit on, its lines carry its ID,
    // and the counter of its month (key + yyyymm) has moved past it, so a new document of that
    // month never takes a demo number. The totals are the sums of the lines.
    const struct { const char *header; const char *lines; const char *counterKey; const char *amount; } documents[] = {
        {"FYKZZB", "FYKZ", "FYKZ", "JE"}, {"QTSRZB", "QTSR", "QTSR", "JE"}, {"CGSHZB", "CGSH", "CGSH", "SL * DJ"},
        {"XSKDZB", "XSKD", "XSKD", "SL * DJ"}, {"CGFKZB", "CGFK", "CGFK", "FKJE"}, {"XSSKZB", "XSSK", "XSSK", "FKJE"},
    };
    for (const auto &document : documents) {
        const QString header = QLatin1String(document.header);
        const QString lines = QLatin1String(document.lines);
        QVERIFY2(scalar(*db, QStringLiteral("select count(*) from %1").arg(header)).toInt() > 0, document.header);
        // For a number such as 'KZ2024030001', substr from the third character gives ID
        // 2024030001; the counter key is 'FYKZ' plus '202403', and its MaxNo must exceed 1, the
        // sequence from the ninth character on. A missing counter counts as 0 and fails.
        QCOMPARE(scalar(*db, QStringLiteral("select count(*) from %1 where ID <> cast(substr(DJBH, 3) as integer) "
                                            "or coalesce((select MaxNo from MaxBillNo where TableName = '%2' || "
                                            "substr(DJBH, 3, 6)), 0) <= cast(substr(DJBH, 9) as integer)")
                                 .arg(header, QLatin1String(document.counterKey)))
                     .toInt(),
                 0);
        // A header with no lines fails, as does one whose JE differs from the sum of its lines'
        // amount expression, SL * DJ for CGSH, for example.
        QCOMPARE(scalar(*db, QStringLiteral("select count(*) from %1 Z where not exists (select 1 from %2 M "
                                            "where M.ZBID = Z.ID) or Z.JE <> (select sum(%3) from %2 M "
                                            "where M.ZBID = Z.ID)")
                                 .arg(header, lines, QLatin1String(document.amount)))
                     .toInt(),
                 0);
    }
    // Stock on hand from the ledger: what came in less what went out, never below zero.
    QCOMPARE(scalar(*db, QStringLiteral("select count(*) from (select HPID, sum(Flag * SL) as Stock from Inv_Itemlist "
                                        "group by HPID) where Stock < 0")).toInt(),
             0);
    // For item 1, the signed quantities, Flag times SL, sum to 8.
    QCOMPARE(scalar(*db, QStringLiteral("select sum(Flag * SL) from Inv_Itemlist where HPID = 1")).toInt(), 8);
    // The copy must still pass SQLite's integrity check after the whole script.
    QCOMPARE(db->integrityCheck(), QStringLiteral("ok"));
}

// Runs the slots under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(SchemaTest)
#include "tst_schema.moc"
