#include "client/data/SharedData.h"

#include "client/data/SqlText.h"
#include "client/data/TData.h"
#include "platform/core/Errors.h"

namespace lm::client {

PooledDataSet::PooledDataSet(TData &data)
    : m_dataSet(data.GetTempDataSet())
{
    m_dataSet.close();
}

PooledDataSet::~PooledDataSet()
{
    m_dataSet.close();
}

QVariant QueryScalar(TData &data, const QString &select)
{
    PooledDataSet query(data);
    query->setCommandText(select);
    query->open();
    if (query->fieldCount() == 0)
        return {};
    const Field &first = *query->field(0);
    if (!query->isEmpty())
        return first.value();
    if (first.isText())
        return QString();
    switch (first.dataType()) {
    case FieldType::Float:
        return 0.0;
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Boolean:
        return qint64(0);
    default:
        return {};
    }
}

namespace {

void startEditing(ClientDataSet &target)
{
    if (!target.isEditing())
        target.edit();
}

} // namespace

bool FillFieldsFromQuery(TData &data, const QString &select, ClientDataSet &target, const QString &fields,
                         bool clear)
{
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    PooledDataSet query(data);
    query->setCommandText(select);
    query->open();
    if (query->isEmpty()) {
        if (clear) {
            for (const QString &name : names) {
                Field &field = *target.fieldByName(name.trimmed());
                startEditing(target);
                if (field.isNumeric())
                    field.setAsFloat(0);
                else if (field.isText())
                    field.setAsString(QString());
            }
        }
        return false;
    }
    if (names.size() > query->fieldCount())
        throw DataError(QStringLiteral("查询只返回%1列，不能填写%2个字段").arg(query->fieldCount()).arg(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        Field &field = *target.fieldByName(names.at(i).trimmed());
        startEditing(target);
        field.setValue(query->field(i)->value());
    }
    return true;
}

bool ExecSqlCommand(TData &data, const QString &statement)
{
    try {
        PooledDataSet command(data);
        command->setCommandText(statement);
        command->execute();
        return true;
    } catch (const DataError &) {
        return false;
    }
}

void SaveDataSetEvents(const ClientDataSet &dataSet, DataSetEvents &area)
{
    area = dataSet.events();
}

void RestoreDataSetEvents(ClientDataSet &dataSet, const DataSetEvents &area)
{
    dataSet.setEvents(area);
}

void ClearDataSetEvents(ClientDataSet &dataSet)
{
    dataSet.setEvents({});
}

namespace {

QString scriptValue(const Field &field, bool first)
{
    if (field.isNull())
        return QStringLiteral("Null");
    switch (field.dataType()) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime:
        return SqlText::quote(field.displayText().trimmed());
    case FieldType::Blob:
        return first ? QStringLiteral("Null") : QStringLiteral("null");
    default:
        return field.displayText();
    }
}

} // namespace

void TableToSqlScript(TData &data, const QString &table, QStringList &lines)
{
    ClientDataSet &tmp = data.Tmp();
    tmp.close();
    tmp.setCommandText(QStringLiteral("select * from ") + table);
    tmp.open();
    if (!tmp.isActive() || tmp.isEmpty())
        return;
    lines.append(QStringLiteral("delete from ") + table);

    QStringList names;
    for (const Field *field : tmp.fields())
        names.append(field->fieldName());
    const QString columns = QStringLiteral("insert into ") + table + u'(' + names.join(u',') + QStringLiteral(") ");

    for (tmp.first(); !tmp.eof(); tmp.next()) {
        QStringList values;
        for (const Field *field : tmp.fields())
            values.append(scriptValue(*field, values.isEmpty()));
        lines.append(columns + QStringLiteral("Values(") + values.join(u',') + QStringLiteral(") \r\n"));
    }
}

namespace {

struct ReferenceCheck
{
    const char *code;
    std::initializer_list<const char *> counts; // each followed by the row's ID
    const char *message;
};

const char kReferenced[] = "该数据已被引用,不能删除！";

const ReferenceCheck kChecks[] = {
    {"HP",
     {" select count(*) from CGSH where hpid = ", " select count(*) from XSKD where hpid = ",
      " select count(*) from KCPD where hpid = "},
     kReferenced},
    {"HPLB", {" select count(*) from HP where hplbid = "}, kReferenced},
    {"CUST", {" select count(*) from XSKDZB where khid = ", " select count(*) from XSTHZB where khid = "}, kReferenced},
    {"CK",
     {" select count(*) from CGSHZB where ckid = ", " select count(*) from LLZB where ckid = ",
      " select count(*) from KCPDZB where ckid = ", " select count(*) from CKDBZB where DCCID = ",
      " select count(*) from CKDBZB where DRCID = "},
     "仓库可能被单据引用,不能删除！"},
    {"PUR", {" select count(*) from CGSHZB where gysid = ", " select count(*) from CGTHZB where gysid = "}, kReferenced},
    {"ITEMTYPE", {" select count(*) from hp where hplbid = "}, kReferenced},
    {"DEPT",
     {" select count(*) from CK where F1 = ", " select count(*) from AppUserGroup where bmid = ",
      " select count(*) from YG where bmid = "},
     "部门可能被【仓库，员工，用户组】引用,不能删除！"},
    {"YHZ", {" select count(*) from AppUser where gName = "}, "用户组被【用户管理】引用,不能删除！"},
    // Money accounts and income/expense categories: a deleted one would take the vouchers'
    // amounts out of the ledgers.
    {"ZH",
     {" select count(*) from SFKFS where ZHID = ", " select count(*) from FYKZZB where ZHID = ",
      " select count(*) from QTSRZB where ZHID = ", " select count(*) from CGSHZB where ZHID = ",
      " select count(*) from CGTHZB where ZHID = ", " select count(*) from CGFKZB where ZHID = ",
      " select count(*) from XSKDZB where ZHID = ", " select count(*) from XSTHZB where ZHID = ",
      " select count(*) from XSSKZB where ZHID = ", " select count(*) from YHCKQK where ZCZHID = ",
      " select count(*) from YHCKQK where ZRZHID = "},
     kReferenced},
    {"SRZCLB", {" select count(*) from FYKZ where SRZCLBID = ", " select count(*) from QTSR where SRZCLBID = "},
     kReferenced},
};

} // namespace

QString dataReferencedMessage(TData &data, const QString &code, const QString &id)
{
    const QString upper = code.toUpper();
    const ReferenceCheck *check = nullptr;
    for (const ReferenceCheck &candidate : kChecks)
        if (upper == QLatin1String(candidate.code))
            check = &candidate;
    if (!check)
        throw DataError(QStringLiteral("没有'%1'的引用检查").arg(code));

    QString value;
    if (upper == QLatin1String("YHZ")) {
        value = SqlText::quote(id);
    } else {
        bool ok = false;
        const qint64 number = id.trimmed().toLongLong(&ok);
        if (!ok)
            throw DataError(QStringLiteral("'%1'不是有效的编号").arg(id));
        value = QString::number(number);
    }
    QStringList counts;
    for (const char *count : check->counts)
        counts.append(QString::fromLatin1(count) + value);

    PooledDataSet query(data);
    query->setCommandText(counts.join(QStringLiteral(" union ")));
    query->open();
    for (query->first(); !query->eof(); query->next())
        if (query->field(0)->asInteger() > 0)
            return QString::fromUtf8(check->message);
    return QString();
}

} // namespace lm::client
