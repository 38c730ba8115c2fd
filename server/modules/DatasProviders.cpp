/*
 * Builds the data module's provider catalogue once: dataModuleProviders assembles the Provider
 * records section by section, and datasCatalogue wraps that list in a function-local static
 * ProviderCatalogue. Small builders fill a Provider from a name, a default query, a write table
 * and a locator. They differ only in the LocateMode they choose or in the fields they leave at
 * their defaults. Helpers such as goodsLines, warehouseHeaders and openOrders only assemble SQL
 * text that many providers share, so changing one of them alters the default query of every
 * provider built from it.
 */
#include "server/modules/ProviderCatalogue.h"

// The data module's providers. Each default query is portable SQL: CASE expressions, one join
// tree rooted at the first alias, no references to select-list aliases, Yes/No tests as
// "<> 0" / "= 0", dates as 'yyyy-mm-dd' text, the pHp parameter XZBZ bound to '1'. Some
// joins, filters and orders look odd (the cross joins of pHpCkXx and pHpSjXx, the inner joins
// of the return headers, the single day of pXsddzb): clients rely on these columns and
// replace the text of every provider whose default rows would matter.

namespace lm::server {

namespace {

// Sets every field the builders below use except defaultParams and onDirectory. The dataset is the
// name minus its first character, so "pCgsh" gives dataset "Cgsh". The write table is the given
// Latin-1 name. locate defaults to Columns, the mode for rows found by the locator's columns
// alone. The locator is taken by value, so a shared list such as id is copied into each provider.
Provider provider(const char *name, const QString &query, const char *writeTable,
                  QStringList locator, LocateMode locate = LocateMode::Columns)
{
    Provider p;
    p.name = QString::fromLatin1(name);
    p.dataset = p.name.mid(1);
    p.defaultQuery = query;
    p.writeTable = QString::fromLatin1(writeTable);
    p.locator = std::move(locator);
    p.locate = locate;
    return p;
}

// A provider of document headers or lines. Two users may hold the same draft open; the form
// renumbers its lines on every save, so a line found by its number alone may be another line
// by now. A row is found by its locator plus the values its changed columns had when fetched.
Provider document(const char *name, const QString &query, const char *writeTable, QStringList locator)
{
    // Identical to provider except for the mode; pAppUser gets the same mode by calling provider
    // directly.
    return provider(name, query, writeTable, std::move(locator), LocateMode::ColumnsAndChanged);
}

// Reads and writes one table of the same name: table("pHplb", "HPLB", id) queries "select * from
// HPLB" and writes to HPLB. The query has no ORDER BY, so rows arrive in whatever order the engine
// returns them.
Provider table(const char *name, const char *table, QStringList locator)
{
    return provider(name, QStringLiteral("select * from ") + QString::fromLatin1(table), table,
                    std::move(locator));
}

// A provider of another module: all rows of its table, rows located by all their columns.
Provider otherModule(const char *name, const char *table)
{
    // The locator stays empty and the mode is AllColumns, the same pairing dspAccounts uses.
    return provider(name, QStringLiteral("select * from ") + QString::fromLatin1(table), table, {},
                    LocateMode::AllColumns);
}

// Only the name and dataset are set. defaultQuery, writeTable and locator stay empty, and locate
// keeps whatever Provider starts with, so these providers carry no SQL of their own.
Provider commandTextOnly(const char *name)
{
    Provider p;
    p.name = QString::fromLatin1(name);
    p.dataset = p.name.mid(1);
    return p;
}

// The line providers of goods documents: the line columns plus the item's code, name, unit
// and (most of them) model (GG).
QString goodsLines(const char *table, bool withModel = true)
{
    // goodsLines("CHTJ", false) yields "select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW from
    // CHTJ M inner join HP H on M.HPID = H.ID"; with the default true, ", H.GG as aGG" follows
    // aDW. Because the join is inner, a line whose HPID matches no HP row is not returned.
    return QStringLiteral("select M.*, H.BH as aBH, H.PM as aPM, H.DW as aDW")
        + (withModel ? QStringLiteral(", H.GG as aGG") : QString())
        + QStringLiteral(" from ") + QString::fromLatin1(table)
        + QStringLiteral(" M inner join HP H on M.HPID = H.ID");
}

// The pick list of a partner's orders still open (ZT = 0): number, date, amount, delivery date
// and the partner's code and name (aGYSBH, aGYSMC of GYS), rows located by all of these.
Provider openOrders(const char *name, const char *table, const char *partner)
{
    // The partner table's name is used three ways: as the joined table, as the prefix of the
    // header's key column and inside both aliases. For "GYS" the text joins GYS G on Z.GYSID =
    // G.ID and names the columns aGYSBH and aGYSMC. For "KH" it joins on Z.KHID and gives aKHBH
    // and aKHMC, so the header table needs a column named after the partner table plus ID.
    const QString partnerTable = QString::fromLatin1(partner);
    const QString code = u'a' + partnerTable + QStringLiteral("BH");
    const QString partnerName = u'a' + partnerTable + QStringLiteral("MC");
    // The locator ends with the two aliases, so rows are matched partly on computed columns rather
    // than on columns of the write table.
    return provider(name,
                    QStringLiteral("select Z.ID, Z.DJBH, Z.RQ, Z.JE, Z.JHRQ, G.BH AS ") + code
                        + QStringLiteral(", G.MC AS ") + partnerName + QStringLiteral(" from ")
                        + QString::fromLatin1(table) + QStringLiteral(" Z inner join ") + partnerTable
                        + QStringLiteral(" G on Z.") + partnerTable
                        + QStringLiteral("ID = G.ID where Z.ZT = 0 order by Z.DJBH"),
                    table,
                    {QStringLiteral("ID"), QStringLiteral("DJBH"), QStringLiteral("RQ"), QStringLiteral("JE"),
                     QStringLiteral("JHRQ"), code, partnerName});
}

// The headers of inventory documents: the header columns plus the warehouse name.
QString warehouseHeaders(const char *table)
{
    // warehouseHeaders("LLZB") gives "select Z.*, C.MC as aCKMC from LLZB Z inner join CK C on
    // Z.CKID = C.ID order by Z.DJBH". A header whose CKID matches no CK row is left out.
    return QStringLiteral("select Z.*, C.MC as aCKMC from ") + QString::fromLatin1(table)
        + QStringLiteral(" Z inner join CK C on Z.CKID = C.ID order by Z.DJBH");
}

QList<Provider> dataModuleProviders()
{
    // These locator lists are shared by value among many providers: ID alone, ID with uFlag, ID
    // with SYJY, and ZBID with HH for document lines.
    const QStringList id = {QStringLiteral("ID")};
    const QStringList idAudit = {QStringLiteral("ID"), QStringLiteral("uFlag")};
    const QStringList idBalance = {QStringLiteral("ID"), QStringLiteral("SYJY")};
    const QStringList line = {QStringLiteral("ZBID"), QStringLiteral("HH")};

    QList<Provider> list;

    // System tables.
    list << provider("pAppUserGroup",
                     QStringLiteral("select a.*, b.mc from AppUserGroup a, bm b where a.bmid = b.id"),
                     "AppUserGroup", {QStringLiteral("gName")});
    // Built with provider rather than document but given ColumnsAndChanged, so a user row is found
    // by ID plus the fetched values of its changed columns.
    list << provider("pAppUser", QStringLiteral("select * from appuser"), "AppUser", id,
                     LocateMode::ColumnsAndChanged);
    list << table("pAppGroupDesktopClass", "AppGroupDesktopClass",
                  {QStringLiteral("gName"), QStringLiteral("cName")});
    // No ID here: a row is found by these five columns together.
    list << provider("pAppSelect", QStringLiteral("select * from Appselect"), "AppSelect",
                     {QStringLiteral("DATASET"), QStringLiteral("FIELDNAME"), QStringLiteral("AUTOUPDATE"),
                      QStringLiteral("DATASELECT"), QStringLiteral("DefaultRow")});
    // Newest RQ comes first. This is the only provider in the list set to NotLocatable, and it
    // gets no locator.
    list << provider("pAppLog", QStringLiteral("select * from AppLog order by RQ desc, uName, SJ"),
                     "AppLog", {}, LocateMode::NotLocatable);
    list << provider("pDq", QStringLiteral("select * from DQ"), "DQ", id);
    list << table("pAppMenu", "AppMenu",
                  {QStringLiteral("mName"), QStringLiteral("mCaption"), QStringLiteral("mLevel"),
                   QStringLiteral("mIndex"), QStringLiteral("mIsParent")});

    // Catalogues.
    list << provider("pKh",
                     QStringLiteral("select K.*, D.MC as aDQMC, K.QMJE - K.YXJE as aSJJE "
                                    "from KH K inner join DQ D on K.DQID = D.ID order by K.BH"),
                     "KH", id);
    // Computes the same aSJJE as pKh, QMJE minus YXJE (500 and 120 give 380), but with no join, so
    // every GYS row is listed. pKh's inner join drops KH rows whose DQID matches no DQ row.
    list << provider("pGys",
                     QStringLiteral("select G.*, G.QMJE - G.YXJE as aSJJE from GYS G order by G.BH"),
                     "GYS", id);
    // Any nonzero YHL, not only 1, picks the first label; zero or a null YHL falls to the ELSE
    // label.
    list << provider("pZh",
                     QStringLiteral("select ZH.*, CASE WHEN ZH.YHL <> 0 THEN '银行存款类' ELSE '现金类' END as aYHL "
                                    "from ZH"),
                     "ZH", id);
    // The left join keeps SFKFS rows whose ZHID matches no ZH row, with aZHMC null; rows come
    // ordered by ID.
    list << provider("pSfkfs",
                     QStringLiteral("select S.*, Z.MC as aZHMC from SFKFS S left join ZH Z on S.ZHID = Z.ID "
                                    "order by S.ID"),
                     "SFKFS", id);
    list << provider("pSrzclb",
                     QStringLiteral("select SRZCLB.*, CASE WHEN SRZCLB.SRL <> 0 THEN '收入类' ELSE '支出类' END as aSRL "
                                    "from SRZCLB order by SRZCLB.BH"),
                     "SRZCLB", id);
    list << provider("pCk", QStringLiteral("select * from CK order by XH"), "CK", id);
    list << table("pHplb", "HPLB", id);
    list << table("pCyjsdw", "CYJSDW", {QStringLiteral("MC")});
    list << table("pHphsff", "HPHSFF", id);
    // This is a self-join: A is the row that B.ParentCode points at through A.ID. The left join
    // keeps rows without such a parent, with ParentName null. Only A.MC is taken from the parent,
    // so ID and every other column come from B.
    list << provider("pBm",
                     QStringLiteral("SELECT A.MC AS ParentName, B.* FROM BM AS B "
                                    "LEFT JOIN BM AS A ON B.ParentCode = A.ID"),
                     "BM", id);
    list << table("pYglb", "YGLB", id);
    // Both lookups are left joins, so YG rows without a matching BM or YGLB row still appear, with
    // null names. The aJSFF CASE has no ELSE: a JSFF of 3, or a null one, gives null rather than a
    // label.
    list << provider("pYg",
                     QStringLiteral("select Y.*, B.MC as aBMMC, L.MC as aYGLBMC, "
                                    "CASE WHEN Y.YWYBZ <> 0 THEN '是' ELSE '否' END as aYWYBZ, "
                                    "CASE WHEN Y.JSFF = 1 THEN '月薪' WHEN Y.JSFF = 2 THEN '计件' END as aJSFF, "
                                    "CASE WHEN Y.LZ <> 0 THEN '是' ELSE '否' END as aLZ "
                                    "from YG Y left join BM B on Y.BMID = B.ID "
                                    "left join YGLB L on Y.YGLBID = L.ID order by Y.BH"),
                     "YG", id);
    {
        // Tmp repeats H.ID through a subquery on HP. aZKCL sums JCS over every HPKC row with this
        // HPID and is null, not 0, when there are none. The HPLB join is inner, so HP rows whose
        // HPLBID matches no HPLB row are not listed.
        Provider hp = provider(
            "pHp",
            QStringLiteral("select H.*, (select ID from HP where HP.ID = H.ID) as Tmp, "
                           "(select sum(HPKC.JCS) from HPKC where HPKC.HPID = H.ID) as aZKCL, "
                           "CASE WHEN :XZBZ THEN '是' ELSE '否' END as aXZBZ, "
                           "CASE WHEN H.ZT <> 0 THEN '是' ELSE '否' END as aZT, "
                           "CASE WHEN H.HPSXID = 1 THEN '库存商品' WHEN H.HPSXID = 2 THEN '服务/劳务' "
                           "WHEN H.HPSXID = 3 THEN '其它收入' WHEN H.HPSXID = 4 THEN '其它支出' "
                           "WHEN H.HPSXID = 5 THEN '折扣' END as aHPSX, "
                           "L.MC as aHPLBMC from HP H inner join HPLB L on H.HPLBID = L.ID order by H.BH"),
            "HP", {QStringLiteral("ID"), QStringLiteral("ITMP"), QStringLiteral("IsMaterial")});
        // defaultParams is keyed by the placeholder's name without its colon. The CASE tests the
        // parameter, not a column of H, so aXZBZ has the same value on every row.
        hp.defaultParams.insert(QStringLiteral("XZBZ"), QStringLiteral("1"));
        list << hp;
    }
    list << table("pQtkcbdlx", "QTKCBDLX", id);
    list << provider("pHpCkXx", QStringLiteral("select MC, JCS from CK, HPKC"), "CK",
                     {QStringLiteral("MC"), QStringLiteral("JCS")});
    list << provider("pHpSjXx", QStringLiteral("select MC, SJ from SJZL, HPSJ"), "SJZL",
                     {QStringLiteral("MC"), QStringLiteral("SJ")});
    // Located by the CKID and HPID pair, with no ID column; pHpsj is likewise located by SJZLID
    // and HPID.
    list << table("pHpkc", "HPKC", {QStringLiteral("CKID"), QStringLiteral("HPID")});
    list << table("pHpsj", "HPSJ", {QStringLiteral("SJZLID"), QStringLiteral("HPID")});

    // Purchase documents.
    list << document("pCgddzb",
                     QStringLiteral("select Z.*, CASE WHEN Z.ZT <> 0 THEN '是' ELSE '否' END as aZT, "
                                    "K.BH as aGYSBH, K.MC as aGYSMC "
                                    "from CGDDZB Z inner join GYS K on Z.GYSID = K.ID order by Z.DJBH"),
                     "CGDDZB", idAudit);
    // aSHSL repeats SL, so the open quantity aMSSL always comes out 0.
    list << document("pCgdd",
                     QStringLiteral("select M.*, (select HH from CGDD where CGDD.ZBID = M.ZBID and CGDD.HH = M.HH) as TMP, "
                                    "M.SL as aSHSL, CASE WHEN M.SL > M.SL THEN M.SL - M.SL ELSE 0 END as aMSSL, "
                                    "H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG "
                                    "from CGDD M inner join HP H on M.HPID = H.ID"),
                     "CGDD", {QStringLiteral("ZBID"), QStringLiteral("HH"), QStringLiteral("SRCNO")});
    // FPLX 1, 2 or 3 picks a label; any other value gives null, since the CASE has no ELSE. GYS
    // and CK are inner joins and SFKFS and ZH are left joins, so a header whose SFKFSID or ZHID is
    // unmatched is still listed, with null names.
    list << document("pCgshzb",
                     QStringLiteral("select Z.*, CASE WHEN Z.FPLX = 1 THEN '收据' WHEN Z.FPLX = 2 THEN '普通发票' "
                                    "WHEN Z.FPLX = 3 THEN '增值税发票' END as aFPLX, "
                                    "K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                                    "from CGSHZB Z inner join GYS K on Z.GYSID = K.ID "
                                    "inner join CK C on Z.CKID = C.ID "
                                    "left join SFKFS S on Z.SFKFSID = S.ID "
                                    "left join ZH H on Z.ZHID = H.ID order by Z.DJBH"),
                     "CGSHZB", id);
    // The line locator here is widened with F1 and F2.
    list << document("pCgsh", goodsLines("CGSH"), "CGSH",
                     {QStringLiteral("ZBID"), QStringLiteral("HH"), QStringLiteral("F1"), QStringLiteral("F2")});
    // The CGDDZB pick list is written back to CGDDZB and located by its seven columns in the
    // default Columns mode.
    list << openOrders("pCgddHelp", "CGDDZB", "GYS");
    // All four joins are inner, so a header is listed only when its GYSID, SFKFSID and ZHID all
    // match. Rows are located by ID and SYJY plus the changed columns.
    list << document("pCgfkzb",
                     QStringLiteral("select Z.*, CASE WHEN Z.FKLX = 1 THEN '应付款' WHEN Z.FKLX = 2 THEN '预付款' END as aFKLX, "
                                    "K.BH as aGYSBH, K.MC as aGYSMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                                    "from CGFKZB Z inner join GYS K on Z.GYSID = K.ID "
                                    "inner join SFKFS S on Z.SFKFSID = S.ID "
                                    "inner join ZH H on Z.ZHID = H.ID order by Z.DJBH"),
                     "CGFKZB", idBalance);
    // These lines come with no join at all, unlike the goods lines.
    list << document("pCgfk", QStringLiteral("select M.* from CGFK M"), "CGFK", line);
    list << document("pCgthzb",
                     QStringLiteral("select Z.*, K.BH as aGYSBH, K.MC as aGYSMC, C.MC as aCKMC, "
                                    "S.MC as aSFKFSMC, H.MC as aZHMC "
                                    "from CGTHZB Z inner join GYS K on Z.GYSID = K.ID "
                                    "inner join CK C on Z.CKID = C.ID "
                                    "inner join SFKFS S on Z.SFKFSID = S.ID "
                                    "inner join ZH H on Z.ZHID = H.ID order by Z.DJBH"),
                     "CGTHZB", id);
    list << document("pCgth", goodsLines("CGTH"), "CGTH", line);

    // Sales documents.
    list << document("pXsddzb",
                     QStringLiteral("select Z.*, CASE WHEN Z.ZT <> 0 THEN '是' ELSE '否' END as aZT, "
                                    "K.BH as aKHBH, K.MC as aKHMC "
                                    "from XSDDZB Z inner join KH K on Z.KHID = K.ID "
                                    "where Z.RQ between '2008-08-30' and '2008-08-30' order by Z.DJBH"),
                     "XSDDZB", id);
    // aYTSL sums SL over the XSKD rows whose DDID equals M.ZBID and whose HPID equals M.HPID.
    // aMTSL is SL minus that sum when SL exceeds it, else 0: SL 10 with a sum of 4 gives 6, and SL
    // 3 with a sum of 5 gives 0. The same subquery repeats because the text may not refer to
    // aYTSL.
    list << document("pXsdd",
                     QStringLiteral("select M.*, (select HH from XSDD where XSDD.ZBID = M.ZBID and XSDD.HH = M.HH) as TMP, "
                                    "(select sum(XSKD.SL) from XSKD where XSKD.DDID = M.ZBID and XSKD.HPID = M.HPID) as aYTSL, "
                                    "CASE WHEN M.SL > (select sum(XSKD.SL) from XSKD where XSKD.DDID = M.ZBID and XSKD.HPID = M.HPID) "
                                    "THEN M.SL - (select sum(XSKD.SL) from XSKD where XSKD.DDID = M.ZBID and XSKD.HPID = M.HPID) "
                                    "ELSE 0 END as aMTSL, "
                                    "H.BH as aBH, H.PM as aPM, H.DW as aDW, H.GG as aGG "
                                    "from XSDD M inner join HP H on M.HPID = H.ID where M.ZBID = 0"),
                     "XSDD", line);
    // Two label CASEs, on XSLX and FPLX, each give null for values they do not list. Rows are
    // located by ID and uFlag plus the changed columns.
    list << document("pXskdzb",
                     QStringLiteral("select Z.*, CASE WHEN Z.XSLX = 1 THEN '现款' WHEN Z.XSLX = 2 THEN '记帐' END as aXSLX, "
                                    "CASE WHEN Z.FPLX = 1 THEN '收据' WHEN Z.FPLX = 2 THEN '普通发票' "
                                    "WHEN Z.FPLX = 3 THEN '增值税发票' END as aFPLX, "
                                    "K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                                    "from XSKDZB Z inner join KH K on Z.KHID = K.ID "
                                    "inner join CK C on Z.CKID = C.ID "
                                    "left join SFKFS S on Z.SFKFSID = S.ID "
                                    "left join ZH H on Z.ZHID = H.ID order by Z.DJBH"),
                     "XSKDZB", idAudit);
    list << document("pXskd", goodsLines("XSKD"), "XSKD", line);
    // Built the same way as pCgddHelp but over XSDDZB and KH, so its aliases are aKHBH and aKHMC
    // and the join is Z.KHID = G.ID.
    list << openOrders("pXsddHelp", "XSDDZB", "KH");
    // Mirrors pCgfkzb over XSSKZB and KH: four inner joins and the ID, SYJY locator.
    list << document("pXsskzb",
                     QStringLiteral("select Z.*, CASE WHEN Z.FKLX = 1 THEN '应收款' WHEN Z.FKLX = 2 THEN '预收款' END as aFKLX, "
                                    "K.BH as aKHBH, K.MC as aKHMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                                    "from XSSKZB Z inner join KH K on Z.KHID = K.ID "
                                    "inner join SFKFS S on Z.SFKFSID = S.ID "
                                    "inner join ZH H on Z.ZHID = H.ID order by Z.DJBH"),
                     "XSSKZB", idBalance);
    list << document("pXssk", QStringLiteral("select M.* from XSSK M"), "XSSK", line);
    list << document("pXsthzb",
                     QStringLiteral("select Z.*, CASE WHEN Z.THLX = 1 THEN '退现款给客户' "
                                    "WHEN Z.THLX = 2 THEN '退款转入客户预收款' END as aTHLX, "
                                    "K.BH as aKHBH, K.MC as aKHMC, C.MC as aCKMC, S.MC as aSFKFSMC, H.MC as aZHMC "
                                    "from XSTHZB Z inner join KH K on Z.KHID = K.ID "
                                    "inner join CK C on Z.CKID = C.ID "
                                    "inner join SFKFS S on Z.SFKFSID = S.ID "
                                    "inner join ZH H on Z.ZHID = H.ID order by Z.DJBH"),
                     "XSTHZB", id);
    list << document("pXsth", goodsLines("XSTH"), "XSTH", line);

    // Inventory documents.
    list << document("pLlzb", warehouseHeaders("LLZB"), "LLZB", id);
    list << document("pLl", goodsLines("LL"), "LL", line);
    list << document("pTlzb", warehouseHeaders("TLZB"), "TLZB", idAudit);
    list << document("pTl", goodsLines("TL"), "TL", line);
    list << document("pCpjczb", warehouseHeaders("CPJCZB"), "CPJCZB", idAudit);
    list << document("pCpjc", goodsLines("CPJC"), "CPJC", line);
    list << document("pKcpdzb", warehouseHeaders("KCPDZB"), "KCPDZB", id);
    list << document("pKcpd", goodsLines("KCPD"), "KCPD", line);
    // This is the one header here read with select * and no join.
    list << document("pChtjzb", QStringLiteral("select * from CHTJZB order by DJBH"), "CHTJZB", idAudit);
    // Lines without aGG, since withModel is false, as for pThgc.
    list << document("pChtj", goodsLines("CHTJ", false), "CHTJ", line);
    // CK is joined twice under two aliases, once for DCCID and once for DRCID, giving aDCCMC and
    // aDRCMC; both joins are inner.
    list << document("pCkdbzb",
                     QStringLiteral("select Z.*, DC.MC as aDCCMC, DR.MC as aDRCMC "
                                    "from CKDBZB Z inner join CK DC on Z.DCCID = DC.ID "
                                    "inner join CK DR on Z.DRCID = DR.ID order by Z.DJBH"),
                     "CKDBZB", idAudit);
    list << document("pCkdb", goodsLines("CKDB"), "CKDB", line);
    // The two CASEs test the joined QTKCBDLX row's RKL and THBZ, not the header, so every header
    // of one QTKCBDLX row gets the same two labels.
    list << document("pQtkcbdzb",
                     QStringLiteral("select Z.*, C.MC as aCKMC, L.MC as aQTKCBDLXMC, "
                                    "CASE WHEN L.RKL <> 0 THEN '入库类(增加库存)' ELSE '出库类(减少库存)' END as aCRLX, "
                                    "CASE WHEN L.THBZ <> 0 THEN '需要' ELSE '不需要' END as aTH "
                                    "from QTKCBDZB Z inner join CK C on Z.CKID = C.ID "
                                    "inner join QTKCBDLX L on Z.QTKCBDLXID = L.ID order by Z.DJBH"),
                     "QTKCBDZB", idAudit);
    list << document("pQtkcbd", goodsLines("QTKCBD"), "QTKCBD", line);

    // Cash and bank documents.
    list << document("pFykzzb",
                     QStringLiteral("select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC "
                                    "from FYKZZB Z left join SFKFS S on Z.SFKFSID = S.ID "
                                    "left join ZH H on Z.ZHID = H.ID order by Z.DJBH"),
                     "FYKZZB", id);
    // aBH and aMC come from SRZCLB, not HP, through an inner join on SRZCLBID; pQtsr below has the
    // same shape.
    list << document("pFykz",
                     QStringLiteral("select M.*, L.BH as aBH, L.MC as aMC "
                                    "from FYKZ M inner join SRZCLB L on M.SRZCLBID = L.ID"),
                     "FYKZ", line);
    list << document("pQtsrzb",
                     QStringLiteral("select Z.*, S.MC as aSFKFSMC, H.MC as aZHMC "
                                    "from QTSRZB Z left join SFKFS S on Z.SFKFSID = S.ID "
                                    "left join ZH H on Z.ZHID = H.ID order by Z.DJBH"),
                     "QTSRZB", id);
    list << document("pQtsr",
                     QStringLiteral("select M.*, L.BH as aBH, L.MC as aMC "
                                    "from QTSR M inner join SRZCLB L on M.SRZCLBID = L.ID"),
                     "QTSR", line);
    // ZH is joined twice, by ZCZHID and by ZRZHID, both as left joins. Unlike the other headers,
    // this one is ordered by RQ.
    list << document("pYhckqk",
                     QStringLiteral("select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC "
                                    "from YHCKQK Z left join ZH ZC on Z.ZCZHID = ZC.ID "
                                    "left join ZH ZR on Z.ZRZHID = ZR.ID order by Z.RQ"),
                     "YHCKQK", id);

    // Pick lists of documents to take over.
    list << provider("pXskdHelp",
                     QStringLiteral("select Z.ID, Z.DJBH, Z.RQ, Z.JE, "
                                    "CASE WHEN Z.XSLX = 1 THEN '现款' WHEN Z.XSLX = 2 THEN '记帐' END as aXSLX, "
                                    "K.BH AS aKHBH, K.MC AS aKHMC "
                                    "from XSKDZB Z inner join KH K on Z.KHID = K.ID "
                                    "where Z.ID > 0 order by Z.DJBH"),
                     "XSKDZB",
                     {QStringLiteral("ID"), QStringLiteral("DJBH"), QStringLiteral("RQ"), QStringLiteral("JE"),
                      QStringLiteral("aKHBH"), QStringLiteral("aKHMC")});
    // Z.ID > 0 leaves out rows with an ID of 0 or below, as in pXskdHelp. The locator again
    // includes the aliases aGYSBH and aGYSMC.
    list << provider("pCgshHelp",
                     QStringLiteral("select Z.ID, Z.DJBH, Z.RQ, Z.JE, "
                                    "CASE WHEN Z.CGLX = 1 THEN '现款' WHEN Z.CGLX = 2 THEN '记帐' END as aCGLX, "
                                    "K.BH AS aGYSBH, K.MC AS aGYSMC "
                                    "from CGSHZB Z inner join GYS K on Z.GYSID = K.ID "
                                    "where Z.ID > 0 order by Z.DJBH"),
                     "CGSHZB",
                     {QStringLiteral("ID"), QStringLiteral("DJBH"), QStringLiteral("RQ"), QStringLiteral("JE"),
                      QStringLiteral("aGYSBH"), QStringLiteral("aGYSMC")});
    list << document("pThgc", goodsLines("THGC", false), "THGC", line);
    list << provider("pSjzl", QStringLiteral("select * from Sjzl order by XH"), "SJZL", id);

    {
        // Reads Act_LMSys with AllColumns and no locator, like the other-module providers.
        Provider accounts = provider("dspAccounts", QStringLiteral("select * from Act_LMSys"), "Act_LMSys", {},
                                     LocateMode::AllColumns);
        // Set after provider runs, because provider's rule would derive "spAccounts" from the
        // name.
        accounts.dataset = QStringLiteral("adsAccounts");
        // This is the only provider in the list with onDirectory set.
        accounts.onDirectory = true;
        list << accounts;
    }

    // Self-join on ParentCode = ItemType: ParentName is the parent's TypeName, or null for rows
    // with no parent. Rows are located by ItemType alone. pPub_Project below repeats this over
    // Pub_Project.
    list << provider("pItemType",
                     QStringLiteral("SELECT A.TypeName AS ParentName, B.* FROM Pub_ItemType AS B "
                                    "LEFT JOIN Pub_ItemType AS A ON B.ParentCode = A.ItemType"),
                     "Pub_ItemType", {QStringLiteral("ItemType")});
    list << table("pProject", "project", {QStringLiteral("id"), QStringLiteral("Flag")});
    list << table("pCompanyInfo", "CompanyInfo", {QStringLiteral("fAccountID")});
    list << provider("pPub_Project",
                     QStringLiteral("SELECT A.TypeName AS ParentName, B.* FROM Pub_Project AS B "
                                    "LEFT JOIN Pub_Project AS A ON B.ParentCode = A.ItemType"),
                     "Pub_Project", {QStringLiteral("ItemType")});
    list << table("pTableColumns", "TableColumns", id);

    // Free statement runners.
    for (const char *name : {"pTmp", "pTmpf", "pTmpl", "pQryPub", "pPub"})
        list << commandTextOnly(name);

    // Other modules. Most share their table's name; the fixed-asset ones map to the asset
    // tables by meaning (change, clearance, lending, transfer, category tree, projects).
    const char *const otherModules[][2] = {
        {"pSC_scjhZB", "SC_SCJHZB"}, {"pSC_scjh", "SC_SCJH"},
        {"pSC_wlxqjhZB", "SC_WLXQJHZB"}, {"pSC_wlxqjh", "SC_WLXQJH"},
        {"pSC_cgjhZB", "SC_CGJHZB"}, {"pSC_cgjh", "SC_CGJH"}, {"pCj", "CJ"},
        {"pSC_Bomzb", "SC_BOMZB"}, {"pSC_Bom", "SC_BOM"},
        {"pSC_ProduceOrderZB", "SC_ProduceOrderZB"}, {"pSC_ProduceOrder", "SC_ProduceOrder"},
        {"pSC_WtjgZB", "SC_WtjgZB"}, {"pSC_Wtjg", "SC_Wtjg"},
        {"pZC_Item", "zc_item"}, {"pZC_Change", "zc_bg"}, {"pZC_Clear", "zc_ql"},
        {"pZC_JieChu", "zc_jc"}, {"pZC_Print", "zc_item"}, {"pZC_wx", "zc_wx"},
        {"pZC_Gh", "zc_gh"}, {"pZC_Move", "zc_zy"}, {"pZC_Tree", "zc_ItemType"},
        {"pZC_Project", "zc_ProjectPlanning_1"}, {"pZC_ProjectPlanning_1", "zc_ProjectPlanning_1"},
        {"pXiaoqu", "Wy_xiaoqu"}, {"pZHTS", "Wy_ZHTS"}, {"pClientRoom", "Wy_ClientRoom"},
        {"pPublicSet", "Wy_PublicSet"}, {"pCarPos", "Wy_CarPos"}, {"pGoods", "Wy_Goods"},
        {"pCltCarPos", "Wy_CltCarPos"}, {"pWy_ZHBX", "Wy_ZHBX"}, {"pWy_ZHBXzb", "Wy_ZHBXzb"},
        {"pCltSearch", "Wy_ClientRoom"}, {"pCltFyRec", "Wy_CltFyRec"}, {"pCltFkRec", "Wy_CltFkRec"},
        {"pWy_SBWX", "Wy_SBWX"}, {"pWy_SBWXzb", "Wy_SBWXzb"}, {"pWy_Project", "Wy_Project"},
        {"pRs_Contract", "Rs_Contract"}, {"pRs_PX", "Rs_PX"}, {"pRs_KH", "Rs_KH"},
        {"pRs_DD", "Rs_DD"}, {"pRs_JC", "Rs_JC"}, {"pRs_TX", "Rs_TX"},
        {"pGz_Item", "Gz_Item"}, {"pGz_Monthzb", "Gz_MonthZb"}, {"pGz_Month", "Gz_Month"},
        {"pGz_GZong", "Gz_GZong"}, {"pGz_GXu", "Gz_GXu"}, {"pGz_JJGZ", "Gz_JJGZ"},
        {"pOa_Leave", "Oa_Leave"}, {"pOa_Overtime", "Oa_Overtime"}, {"pOa_House", "Oa_House"},
        {"pOa_Keys", "Oa_Keys"}, {"pOa_Linkman", "Oa_Linkman"}, {"pOa_Visit", "Oa_Visit"},
        {"pOa_Pass", "Oa_Pass"},
        {"pLskd", "LSKD"}, {"pLskdzb", "LSKDZB"}, {"pVIP", "VIP"}, {"pVipD", "vipD"},
        {"pCY_House", "CY_House"}, {"pCY_HouseTable", "CY_HouseTable"}, {"pCY_KDZB", "CY_KDZB"},
        {"pCY_KD", "CY_KD"}, {"pCY_YD", "CY_YD"},
    };
    // Builds one provider per pair, again with the name minus its first character as the dataset
    // (pSC_scjhZB gives SC_scjhZB). Several names share a table: pZC_Item and pZC_Print read
    // zc_item, pClientRoom and pCltSearch read Wy_ClientRoom, and pZC_Project and
    // pZC_ProjectPlanning_1 read zc_ProjectPlanning_1.
    for (const auto &entry : otherModules)
        list << otherModule(entry[0], entry[1]);

    // The staff photos are the one other-module table this client writes: by ID.
    list << table("pYg_Pict", "Yg_Pict", id);

    return list;
}

} // namespace

const ProviderCatalogue &datasCatalogue()
{
    // A function-local static is initialised once, on the first call, so dataModuleProviders runs
    // once and later callers share the same catalogue for the rest of the run.
    static const ProviderCatalogue catalogue(dataModuleProviders());
    return catalogue;
}

} // namespace lm::server
