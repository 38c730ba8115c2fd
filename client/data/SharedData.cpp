/*
 * Helpers that run SQL through the data module's temporary datasets. A scope guard borrows a pool
 * member and closes it at both ends, so scalar queries, field fills and row-less statements hand
 * the member back. Other helpers snapshot a dataset's hooks, dump a table as a delete-and-insert
 * script through Tmp, and report whether a catalogue row is still referenced, by matching a code
 * against a fixed check table.
 */
#include "client/data/SharedData.h"

#include "client/data/SqlText.h"
#include "client/data/TData.h"
#include "client/data/sql/References.h"
#include "client/data/sql/Tables.h"
#include "platform/core/Errors.h"

namespace lm::client {

PooledDataSet::PooledDataSet(TData &data)
    : m_dataSet(data.GetTempDataSet())
{
    // Closing on entry means the member starts closed whatever GetTempDataSet handed back, ready
    // for a new command text.
    m_dataSet.close();
}

PooledDataSet::~PooledDataSet()
{
    // Closing is what frees the member: GetTempDataSet reuses only inactive members, so one left
    // open stays taken and the pool grows.
    m_dataSet.close();
}

QVariant QueryScalar(TData &data, const QString &select)
{
    PooledDataSet query(data);
    query->setCommandText(select);
    query->open();
    // A statement with no columns gives a null variant instead of reaching field 0.
    if (query->fieldCount() == 0)
        return {};
    const Field &first = *query->field(0);
    if (!query->isEmpty())
        return first.value();
    // No row: the first column's type picks the result. A select on an Integer column that finds
    // nothing gives qint64(0) rather than null, so callers can convert it without a null check.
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
    // A row already in Insert or Edit keeps its state; only a browsing row is switched to Edit.
    if (!target.isEditing())
        target.edit();
}

} // namespace

bool FillFieldsFromQuery(TData &data, const QString &select, ClientDataSet &target, const QString &fields,
                         bool clear)
{
    // SkipEmptyParts drops empty entries, so "A;;B;" names two fields. Each name is trimmed before
    // lookup, so "A; B" works too.
    const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
    PooledDataSet query(data);
    query->setCommandText(select);
    query->open();
    if (query->isEmpty()) {
        if (clear) {
            for (const QString &name : names) {
                Field &field = *target.fieldByName(name.trimmed());
                startEditing(target);
                // Fields that are neither numeric nor text keep their value.
                if (field.isNumeric())
                    field.setAsFloat(0);
                else if (field.isText())
                    field.setAsString(QString());
            }
        }
        return false;
    }
    // This check runs only when a row exists. Fewer names than columns is allowed, and the extra
    // columns are ignored.
    if (names.size() > query->fieldCount())
        throw DataError(QStringLiteral("查询只返回%1列，不能填写%2个字段").arg(query->fieldCount()).arg(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        Field &field = *target.fieldByName(names.at(i).trimmed());
        startEditing(target);
        // Matching is by position: the i-th name takes the i-th column, whatever that column is
        // called.
        field.setValue(query->field(i)->value());
    }
    return true;
}

bool ExecSqlCommand(TData &data, const QString &statement)
{
    try {
        // The guard lives inside the try, so unwinding closes the member before the false return.
        // Exceptions other than DataError still propagate.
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
    // Null is decided before the type, so a null of any type becomes Null.
    if (field.isNull())
        return QStringLiteral("Null");
    switch (field.dataType()) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::Date:
    case FieldType::DateTime:
        // Text and date values go in as their display text, so a date's literal follows the
        // field's display format.
        return SqlText::quote(field.displayText().trimmed());
    case FieldType::Blob:
        // Blob contents are never written; either spelling is SQL null.
        return first ? QStringLiteral("Null") : QStringLiteral("null");
    case FieldType::Boolean:
        // 1/0 as the books store a boolean, so the script runs back on either engine.
        return SqlText::boolLiteral(field.asBoolean());
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        // Numbers as stored, never through the display format: "3,500.00" would be two values
        // and a zero under "#,#.##" none.
        return SqlText::literal(field.asInteger());
    case FieldType::Float:
        return SqlText::literal(field.asFloat());
    default:
        // Types not listed fall back to their string form, trimmed and quoted.
        return SqlText::quote(field.asString().trimmed());
    }
}

} // namespace

void TableToSqlScript(TData &data, const QString &table, QStringList &lines)
{
    ClientDataSet &tmp = data.Tmp();
    tmp.close();
    tmp.setCommandText(sql::tableRows(table));
    tmp.open();
    // A failed or empty select adds no delete line, so replaying the script leaves a table alone
    // when it was empty at dump time.
    if (!tmp.isActive() || tmp.isEmpty())
        return;
    // The delete comes first, so replaying onto a filled table replaces its rows instead of adding
    // duplicates.
    lines.append(sql::deleteAllRows(table));

    QStringList names;
    for (const Field *field : tmp.fields())
        names.append(field->fieldName());

    for (tmp.first(); !tmp.eof(); tmp.next()) {
        QStringList values;
        for (const Field *field : tmp.fields())
            values.append(scriptValue(*field, values.isEmpty()));
        lines.append(sql::scriptRow(table, names, values) + QStringLiteral("\r\n"));
    }
}

namespace {

// One entry of the check table: the upper-case catalogue code, the statement builder taking the
// numeric id, and the message returned when any count is positive.
struct ReferenceCheck
{
    const char *code;
    const sql::Statement<qint64> *countsById;   // null for the user groups, counted by name
    const char *message;
};

const char kReferenced[] = "该数据已被引用,不能删除！";

const ReferenceCheck kChecks[] = {
    {"HP", &sql::itemReferences, kReferenced},
    {"HPLB", &sql::itemCategoryReferences, kReferenced},
    {"CUST", &sql::customerReferences, kReferenced},
    {"CK", &sql::warehouseReferences, "仓库可能被单据引用,不能删除！"},
    {"PUR", &sql::supplierReferences, kReferenced},
    {"ITEMTYPE", &sql::itemTypeReferences, kReferenced},
    {"DEPT", &sql::departmentReferences, "部门可能被【仓库，员工，用户组】引用,不能删除！"},
    {"YHZ", nullptr, "用户组被【用户管理】引用,不能删除！"},
    // Money accounts and income/expense categories: a deleted one would take the vouchers'
    // amounts out of the ledgers.
    {"ZH", &sql::moneyAccountReferences, kReferenced},
    {"SRZCLB", &sql::incomeExpenseCategoryReferences, kReferenced},
};

} // namespace

QString dataReferencedMessage(TData &data, const QString &code, const QString &id)
{
    const QString upper = code.toUpper();
    const ReferenceCheck *check = nullptr;
    // The scan does not stop at a match; since every code in the table is distinct, at most one
    // entry matches.
    for (const ReferenceCheck &candidate : kChecks)
        if (upper == QLatin1String(candidate.code))
            check = &candidate;
    if (!check)
        throw DataError(QStringLiteral("没有'%1'的引用检查").arg(code));

    QString counts;
    if (!check->countsById) {
        // For user groups the id is passed on as text, unparsed.
        counts = sql::userGroupReferences(id);
    } else {
        bool ok = false;
        // The id is trimmed first: " 12 " gives 12, while "12a" fails and raises DataError.
        const qint64 number = id.trimmed().toLongLong(&ok);
        if (!ok)
            throw DataError(QStringLiteral("'%1'不是有效的编号").arg(id));
        counts = (*check->countsById)(number);
    }

    PooledDataSet query(data);
    query->setCommandText(counts);
    query->open();
    // Each row's first column is a count. One positive count returns the message; no rows, or all
    // zeros, give empty text.
    for (query->first(); !query->eof(); query->next())
        if (query->field(0)->asInteger() > 0)
            return QString::fromUtf8(check->message);
    return QString();
}

} // namespace lm::client
