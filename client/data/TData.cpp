/*
 * Builds the client data module. The constructor walks a fixed list of dataset names, starts each
 * from the default provider, command text, packet size and parameters, applies per-name
 * departures, then creates a closed dataset and its data source. Datasets are indexed by
 * lower-case name and kept in list order. A pool of temporary datasets grows on demand and is
 * reused once closed. setData sets the process-wide pointer that Data() returns, and the
 * destructor clears it only when it points here.
 */
#include "client/data/TData.h"

#include "client/data/SharedData.h"
#include "client/data/sql/DataModule.h"
#include "platform/core/Errors.h"
#include "platform/core/Value.h"

namespace lm::client {

struct TData::DataSetSetup
{
    QString name;
    QString provider;       // empty: "p" + name
    QString commandText;
    int packetSize = 50;    // -1: all rows
    QVariantMap params;
};

namespace {

// The datasets this client uses, in the module's order. Of the other modules' datasets only
// Yg_Pict is opened by a window of this client.
const char *const kStandardNames[] = {
    "Tmp", "Tmpf", "Tmpl", "AppUserGroup", "AppUser", "AppGroupDesktopClass", "AppSelect", "AppLog", "Dq",
    "AppMenu", "Kh", "Gys", "Zh", "Sfkfs", "Srzclb", "Hplb", "Sjzl", "Cyjsdw", "Hphsff", "Ck", "Bm", "Yglb",
    "Yg", "Hp", "Qtkcbdlx", "HpCkXx", "HpSjXx", "Hpkc", "Hpsj", "Cgddzb", "Cgdd", "Cgfkzb", "GysHelp",
    "HpHelp", "Cgsh", "Cgshzb", "CgddHelp", "Cgfk", "Cgth", "Cgthzb", "Xsddzb", "Xsdd", "KhHelp",
    "XsddHelp", "Xsskzb", "Xssk", "Xskd", "Xskdzb", "Xsth", "Xsthzb", "Llzb", "Ll", "Tlzb", "Tl", "Cpjczb",
    "Cpjc", "Kcpdzb", "Kcpd", "Chtjzb", "Chtj", "Ckdbzb", "Ckdb", "Qtkcbdzb", "Qtkcbd", "Fykz", "Fykzzb",
    "SrzclbHelp", "Qtsr", "Qtsrzb", "Yhckqk", "XskdHelp", "XsSkgc", "CgFkgc", "CgshHelp", "Thgc",
    "QtkcbdHpHelp", "XsThgc", "cdsQryPub", "cdsPub", "QProducts", "cdsSingletem", "cdsLookUp",
    "CompanyInfo", "TableColumns", "Yg_Pict",
};

// Where a dataset departs from "provider p + name, no command text, 50 rows per packet".
void applyDeparture(const QString &name, QString &provider, QString &commandText, int &packetSize,
                    QVariantMap &params)
{
    // Names are compared exactly, including case, against the list above.
    const auto is = [&name](const char *other) { return name == QLatin1String(other); };
    if (is("Tmp")) {
        // Tmp fetches every row in one packet.
        packetSize = -1;
    } else if (is("AppUser")) {
        commandText = sql::appUsers();
    } else if (is("AppGroupDesktopClass")) {
        commandText = sql::appGroupDesktopClasses();
    } else if (is("AppMenu")) {
        commandText = sql::appMenu();
        packetSize = -1;
    } else if (is("Hpkc") || is("Hpsj")) {
        // These two fetch five rows per packet.
        packetSize = 5;
    } else if (is("GysHelp") || is("HpHelp") || is("KhHelp") || is("SrzclbHelp")) {
        // A help dataset shares its base dataset's provider: "GysHelp" minus its last four
        // characters is "Gys", giving "pGys".
        provider = QLatin1Char('p') + name.chopped(4);
    } else if (is("XsSkgc") || is("CgFkgc") || is("XsThgc")) {
        provider = QStringLiteral("pTmp");
        commandText = sql::settlementHistory();
    } else if (is("QtkcbdHpHelp")) {
        provider = QStringLiteral("pTmp");
        commandText = sql::otherStockChangeItems();
    } else if (is("QProducts")) {
        provider = QStringLiteral("pPub");
        commandText = sql::productList();
    } else if (is("cdsQryPub")) {
        provider = QStringLiteral("pQryPub");
    } else if (is("cdsPub")) {
        provider = QStringLiteral("pPub");
    } else if (is("cdsLookUp")) {
        provider = QStringLiteral("pTmp");
    } else if (is("cdsSingletem")) {
        provider = QStringLiteral("pProject");
    } else if (is("Cgth") || is("Xsth")) {
        // zbid starts bound to "0".
        params.insert(QStringLiteral("zbid"), QStringLiteral("0"));
    }
}

TData *g_data = nullptr;

} // namespace

TData::TData(ClientConnection &connection, QObject *parent)
    : QObject(parent), m_service(connection)
{
    for (const char *name : kStandardNames) {
        DataSetSetup setup;
        setup.name = QString::fromLatin1(name);
        // The default provider, which applyDeparture may replace.
        setup.provider = QLatin1Char('p') + setup.name;
        applyDeparture(setup.name, setup.provider, setup.commandText, setup.packetSize, setup.params);
        createDataSet(setup);
    }
    // Looked up after every dataset exists; "Tmp" is in the list, so this lookup finds it.
    m_tmp = &dataSet(QStringLiteral("Tmp"));
}

TData::~TData()
{
    // Only the module that was registered clears the pointer, so destroying any other module
    // leaves Data() working.
    if (g_data == this)
        g_data = nullptr;
}

void TData::createDataSet(const DataSetSetup &setup)
{
    // Parented to the module, so Qt deletes each dataset and source together with it.
    auto *dataSet = new ClientDataSet(this);
    dataSet->setObjectName(setup.name);
    dataSet->setDataService(&m_service);
    dataSet->setProviderName(setup.provider);
    dataSet->setCommandText(setup.commandText);
    dataSet->setPacketSize(setup.packetSize);
    dataSet->setParams(setup.params);

    auto *source = new DataSource(this);
    source->setObjectName(QLatin1Char('s') + setup.name);
    source->setDataSet(dataSet);
    // Formats are in place before any control or grid first reads a freshly opened dataset,
    // whether or not its controls are enabled.
    dataSet->setFieldSetup([this](ClientDataSet &opened) { prepareFields(opened); });

    // The lower-case key makes lookups case-insensitive. A repeated name would replace the hash
    // entry but appear twice in m_ordered.
    m_byName.insert(setup.name.toLower(), dataSet);
    m_sources.insert(dataSet, source);
    m_ordered.append(dataSet);

    addCalculatedFields(*dataSet);
    addPreloading(*dataSet);
}

ClientDataSet &TData::dataSet(const QString &name) const
{
    if (ClientDataSet *found = findDataSet(name))
        return *found;
    throw DataError(QStringLiteral("数据模块中没有数据集'%1'").arg(name));
}

ClientDataSet *TData::findDataSet(const QString &name) const
{
    // An unknown name gives nullptr.
    return m_byName.value(name.toLower());
}

QList<ClientDataSet *> TData::dataSets() const
{
    return m_ordered;
}

DataSource &TData::dataSource(const QString &dataSetName) const
{
    // dataSet() raises DataError for an unknown name before the source map is consulted.
    return *m_sources.value(&dataSet(dataSetName));
}

ClientDataSet &TData::GetTempDataSet()
{
    // A linear scan for the first inactive member, so lower-numbered members are reused first.
    for (ClientDataSet *member : m_pool) {
        if (!member->isActive()) {
            // What the previous user bound must not leak into the next statement.
            member->setParams({});
            return *member;
        }
    }
    auto *member = new ClientDataSet(this);
    // The number is the pool size before the push: the third member is "TMP2".
    member->setObjectName(QStringLiteral("TMP%1").arg(m_pool.size()));
    member->setDataService(&m_service);
    member->setProviderName(QStringLiteral("pTmp"));
    member->setPacketSize(-1);
    m_pool.push_back(member);
    return *member;
}

void TData::setAuditLevels(int levels)
{
    // Zero or a negative number becomes 1.
    m_auditLevels = levels > 0 ? levels : 1;
}

void TData::loadAuditLevels()
{
    // A zero or negative result from the query becomes 1 in setAuditLevels.
    setAuditLevels(int(VarToInt64Def(QueryScalar(*this, sql::auditLevels()))));
}

QString TData::serverDate()
{
    // A remote call to the server's Datas module; the reply is converted to text.
    return m_service.call(remote::Module::Datas, QStringLiteral("GetServerDate"), {}).toString();
}

TData &Data()
{
    // Raises DataError until setData has run.
    if (!g_data)
        throw DataError(QStringLiteral("数据模块还没有创建"));
    return *g_data;
}

void setData(TData *data)
{
    // Only the pointer is kept, replacing any earlier one; the module is not owned here.
    g_data = data;
}

} // namespace lm::client
