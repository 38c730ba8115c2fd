#include "platform/remote/WireFormat.h"

#include "platform/remote/ChangeSetStream.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <limits>

namespace lm::remote::wire {

void fail(const QString &what)
{
    throw ProtocolError(what);
}

namespace {

QString keyName(const char *key) { return QString::fromLatin1(key); }

QCborMap mapOf(const QCborValue &cbor)
{
    if (!cbor.isMap())
        fail(QStringLiteral("应为映射"));
    return cbor.toMap();
}

// Rows of a change set or a result must be as wide as their column list, so that no
// receiver ever indexes past a row's end.
void checkWidth(const Row &row, qsizetype width, const char *what)
{
    if (row.size() != width)
        fail(QStringLiteral("%1: 有 %2 个值，应有 %3 个").arg(keyName(what)).arg(row.size()).arg(width));
}

} // namespace

// ---- single values --------------------------------------------------------------------------

QCborValue encode(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QCborValue(QCborValue::Null);
    switch (value.typeId()) {
    case QMetaType::Bool:
        return QCborValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QCborValue(value.toLongLong());
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            throw DataError(QStringLiteral("整数 %1 超出可传送的范围").arg(v));
        return QCborValue(qint64(v));
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return QCborValue(value.toDouble());
    case QMetaType::QString:
    case QMetaType::QChar:
        return QCborValue(value.toString());
    case QMetaType::QByteArray:
        return QCborValue(value.toByteArray());
    case QMetaType::QDate:
        return QCborValue(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QDateTime:
        return QCborValue(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
    case QMetaType::QTime:
        return QCborValue(value.toTime().toString(QStringLiteral("hh:mm:ss")));
    case QMetaType::QStringList:
    case QMetaType::QVariantList:
        return encode(value.toList());
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return encode(value.toMap());
    default:
        throw DataError(QStringLiteral("无法传送类型为 %1 的值").arg(QString::fromLatin1(value.typeName())));
    }
}

void decode(const QCborValue &cbor, QVariant &out)
{
    switch (cbor.type()) {
    case QCborValue::Null:
    case QCborValue::Undefined:
        out = QVariant();
        return;
    case QCborValue::False:
    case QCborValue::True:
        out = cbor.toBool();
        return;
    case QCborValue::Integer:
        out = cbor.toInteger();
        return;
    case QCborValue::Double:
        out = cbor.toDouble();
        return;
    case QCborValue::String:
        out = cbor.toString();
        return;
    case QCborValue::ByteArray:
        out = cbor.toByteArray();
        return;
    case QCborValue::Array: {
        QVariantList list;
        decode(cbor, list);
        out = list;
        return;
    }
    case QCborValue::Map: {
        QVariantMap map;
        decode(cbor, map);
        out = map;
        return;
    }
    default:
        fail(QStringLiteral("不支持的 CBOR 值类型 %1").arg(int(cbor.type())));
    }
}

QCborValue encode(bool value) { return QCborValue(value); }
QCborValue encode(qint64 value) { return QCborValue(value); }
QCborValue encode(const QString &value) { return QCborValue(value); }
QCborValue encode(const QByteArray &value) { return QCborValue(value); }

QCborValue encode(const QVariantMap &map)
{
    QCborMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result.insert(it.key(), encode(it.value()));
    return result;
}

void decode(const QCborValue &cbor, bool &out)
{
    if (!cbor.isBool())
        fail(QStringLiteral("应为布尔值"));
    out = cbor.toBool();
}

void decode(const QCborValue &cbor, qint64 &out)
{
    if (!cbor.isInteger())
        fail(QStringLiteral("应为整数"));
    out = cbor.toInteger();
}

void decode(const QCborValue &cbor, QString &out)
{
    if (!cbor.isString())
        fail(QStringLiteral("应为文本"));
    out = cbor.toString();
}

void decode(const QCborValue &cbor, QByteArray &out)
{
    if (!cbor.isByteArray())
        fail(QStringLiteral("应为字节串"));
    out = cbor.toByteArray();
}

void decode(const QCborValue &cbor, QVariantMap &out)
{
    const QCborMap map = mapOf(cbor);
    out.clear();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!it.key().isString())
            fail(QStringLiteral("映射的键应为文本"));
        QVariant value;
        decode(it.value(), value);
        out.insert(it.key().toString(), value);
    }
}

namespace {

int decodeInt(const QCborMap &map, const char *key, int missing)
{
    const qint64 v = member<qint64>(map, key, missing);
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        fail(QStringLiteral("%1: 超出范围").arg(keyName(key)));
    return int(v);
}

} // namespace

QCborValue encode(Module module)
{
    return QCborValue(module == Module::DatasBb ? QStringLiteral("DatasBb") : QStringLiteral("Datas"));
}

void decode(const QCborValue &cbor, Module &out)
{
    const QString name = decodeAs<QString>(cbor);
    if (name == QLatin1String("Datas"))
        out = Module::Datas;
    else if (name == QLatin1String("DatasBb"))
        out = Module::DatasBb;
    else
        fail(QStringLiteral("未知的模块 %1").arg(name));
}

// ---- fetched rows ---------------------------------------------------------------------------

QCborValue encode(const ColumnInfo &column)
{
    QCborMap map;
    map.insert(QLatin1StringView("name"), column.name);
    map.insert(QLatin1StringView("type"), fieldTypeName(column.type));
    map.insert(QLatin1StringView("declaredType"), column.declaredType);
    map.insert(QLatin1StringView("size"), column.size);
    map.insert(QLatin1StringView("nullable"), column.nullable);
    map.insert(QLatin1StringView("readOnly"), column.readOnly);
    return map;
}

void decode(const QCborValue &cbor, ColumnInfo &out)
{
    const QCborMap map = mapOf(cbor);
    out.name = member<QString>(map, "name");
    out.type = fieldTypeFromName(member<QString>(map, "type"));
    out.declaredType = member<QString>(map, "declaredType");
    out.size = decodeInt(map, "size", 0);
    out.nullable = member<bool>(map, "nullable", true);
    out.readOnly = member<bool>(map, "readOnly", false);
}

// ---- requests -------------------------------------------------------------------------------

QCborValue encode(const FetchRequest &request)
{
    QCborMap map;
    map.insert(QLatin1StringView("module"), encode(request.module));
    map.insert(QLatin1StringView("provider"), request.provider);
    map.insert(QLatin1StringView("commandText"), request.commandText);
    map.insert(QLatin1StringView("params"), encode(request.params));
    map.insert(QLatin1StringView("packetSize"), request.packetSize);
    return map;
}

void decode(const QCborValue &cbor, FetchRequest &out)
{
    const QCborMap map = mapOf(cbor);
    out.module = member<Module>(map, "module", Module::Datas);
    out.provider = member<QString>(map, "provider");
    out.commandText = member<QString>(map, "commandText");
    out.params = member<QVariantMap>(map, "params");
    out.packetSize = decodeInt(map, "packetSize", -1);
}

QCborValue encode(const ExecuteRequest &request)
{
    return QCborValue::fromCbor(toCbor(request));
}

void decode(const QCborValue &cbor, ExecuteRequest &out)
{
    const QCborMap map = mapOf(cbor);
    out.module = member<Module>(map, "module", Module::Datas);
    out.provider = member<QString>(map, "provider");
    out.commandText = member<QString>(map, "commandText");
    out.params = member<QVariantMap>(map, "params");
}

namespace {

ChangeKind changeKindFromName(const QString &name)
{
    if (name == QLatin1String("insert"))
        return ChangeKind::Insert;
    if (name == QLatin1String("modify"))
        return ChangeKind::Modify;
    if (name == QLatin1String("delete"))
        return ChangeKind::Delete;
    fail(QStringLiteral("未知的修改类型 %1").arg(name));
}

} // namespace

QCborValue encode(const RowChange &change)
{
    return QCborValue::fromCbor(toCbor(change));
}

void decode(const QCborValue &cbor, RowChange &out)
{
    const QCborMap map = mapOf(cbor);
    out.kind = changeKindFromName(member<QString>(map, "kind"));
    out.oldValues = member<Row>(map, "old");
    out.newValues = member<Row>(map, "new");
    out.changed = member<QList<bool>>(map, "changed");
}

QCborValue encode(const Delta &delta)
{
    return QCborValue::fromCbor(toCbor(delta));
}

void decode(const QCborValue &cbor, Delta &out)
{
    const QCborMap map = mapOf(cbor);
    out.module = member<Module>(map, "module", Module::Datas);
    out.provider = member<QString>(map, "provider");
    out.columns = member<QStringList>(map, "columns");
    out.changes = member<QList<RowChange>>(map, "changes");
    out.maxErrors = decodeInt(map, "maxErrors", 0);
    const qsizetype width = out.columns.size();
    for (const RowChange &change : std::as_const(out.changes)) {
        if (change.kind != ChangeKind::Insert)
            checkWidth(change.oldValues, width, "old");
        if (change.kind != ChangeKind::Delete)
            checkWidth(change.newValues, width, "new");
        if (change.kind == ChangeKind::Modify && change.changed.size() != width)
            fail(QStringLiteral("changed: 有 %1 个标记，应有 %2 个").arg(change.changed.size()).arg(width));
    }
}

// ---- results --------------------------------------------------------------------------------

QCborValue encode(const RefusedRow &row)
{
    return QCborValue::fromCbor(toCbor(row));
}

void decode(const QCborValue &cbor, RefusedRow &out)
{
    const QCborMap map = mapOf(cbor);
    out.change = decodeInt(map, "change", -1);
    out.message = member<QString>(map, "message");
    out.currentValues = member<Row>(map, "current");
}

QCborValue encode(const ApplyResult &result)
{
    return QCborValue::fromCbor(toCbor(result));
}

void decode(const QCborValue &cbor, ApplyResult &out)
{
    const QCborMap map = mapOf(cbor);
    out.committed = member<bool>(map, "committed", false);
    out.refused = member<QList<RefusedRow>>(map, "refused");
    out.written = member<QList<Row>>(map, "written");
    out.columns = member<QStringList>(map, "columns");
    for (const Row &row : std::as_const(out.written)) {
        if (!row.isEmpty())
            checkWidth(row, out.columns.size(), "written");
    }
}

QCborValue encode(const BatchStep &step)
{
    return QCborValue::fromCbor(toCbor(step));
}

void decode(const QCborValue &cbor, BatchStep &out)
{
    const QCborMap map = mapOf(cbor);
    const QString kind = member<QString>(map, "kind");
    if (kind == QLatin1String("apply")) {
        out.kind = BatchStep::Apply;
        out.delta = member<Delta>(map, "delta");
    } else if (kind == QLatin1String("execute")) {
        out.kind = BatchStep::Execute;
        out.execute = member<ExecuteRequest>(map, "execute");
        out.requireRows = member<bool>(map, "requireRows", false);
    } else {
        fail(QStringLiteral("未知的批处理步骤 %1").arg(kind));
    }
}

QCborValue encode(const BatchResult &result)
{
    return QCborValue::fromCbor(toCbor(result));
}

void decode(const QCborValue &cbor, BatchResult &out)
{
    const QCborMap map = mapOf(cbor);
    out.committed = member<bool>(map, "committed", false);
    out.applies = member<QList<ApplyResult>>(map, "applies");
    out.rowsAffected = member<QList<qint64>>(map, "rowsAffected");
    out.error = member<QString>(map, "error");
}

QCborValue encode(const AccountSetInfo &info)
{
    QCborMap map;
    map.insert(QLatin1StringView("code"), info.code);
    map.insert(QLatin1StringView("name"), info.name);
    map.insert(QLatin1StringView("company"), info.company);
    return map;
}

void decode(const QCborValue &cbor, AccountSetInfo &out)
{
    const QCborMap map = mapOf(cbor);
    out.code = member<QString>(map, "code");
    out.name = member<QString>(map, "name");
    out.company = member<QString>(map, "company");
}

} // namespace lm::remote::wire
