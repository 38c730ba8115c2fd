/*
 * Helpers that work through a caller-supplied ClientDataSet: bill numbers from the server's Datas
 * module, stock on hand, code and single-column lists, and extra fields. The query helpers close
 * the dataset, replace its command text and reopen it, so its previous query and rows are lost.
 * Text that cannot be parsed as an ID raises DataError naming the value.
 */
#include "client/data/BusinessFunctions.h"

#include "client/data/sql/Business.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Value.h"
#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

namespace {

// Surrounding spaces are allowed. For example, " 12 " gives 12, while "" or "A1" throws with
// `what` in the message.
qint64 integerId(const QString &text, const char *what)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw DataError(QStringLiteral("%1'%2'不是有效的编号").arg(QString::fromUtf8(what), text));
    return value;
}

} // namespace

QString NextBillNo(const QString &prefix, const QString &date, const QString &key, ClientDataSet &ds)
{
    if (!ds.dataService())
        throw DataError(QStringLiteral("%1没有连接到服务器").arg(ds.name()));
    return ds.dataService()
        ->call(remote::Module::Datas, QStringLiteral("NextBillNo"), {prefix, date, key})
        .toString();
}

int billNoId(const QString &number)
{
    if (number.isEmpty())
        throw DataError(QStringLiteral("单号格式错误！"));
    // The number starts at the first digit or comma. For example, "CS2026010001" yields
    // 2026010001. A number with no digit also throws, because ok stays false.
    const auto start = std::find_if(number.cbegin(), number.cend(),
                                    [](QChar c) { return (c >= u'0' && c <= u'9') || c == u','; });
    bool ok = false;
    const int id = start == number.cend() ? 0 : number.mid(int(start - number.cbegin())).toInt(&ok);
    if (!ok)
        throw DataError(QStringLiteral("'%1'不是有效的单号").arg(number));
    return id;
}

double StockOnHand(const QString &itemId, const QString &date, const QString &warehouseId, ClientDataSet &ds)
{
    const QString statement = sql::stockOnHand(integerId(itemId, "货品"), date, integerId(warehouseId, "仓库"));
    ds.close();
    ds.setCommandText(statement);
    ds.open();
    // An empty result counts as 0. The dataset is closed again before returning.
    const double quantity = ds.isEmpty() ? 0.0 : VarToFloatDef(ds.field(0)->value());
    ds.close();
    return quantity;
}

void LoadCodeList(QStringList &list, const QString &name, ClientDataSet &ds)
{
    ds.close();
    ds.setCommandText(sql::codeList(name));
    ds.open();
    const Field *typeName = ds.fieldByName(QStringLiteral("TypeName"));
    for (ds.first(); !ds.eof(); ds.next())
        list.append(typeName->asString());
}

void FillListFromQuery(QStringList &list, const QString &select, ClientDataSet &ds)
{
    list.clear();
    ds.close();
    ds.setCommandText(select);
    ds.open();
    // A result with no columns leaves the list empty.
    if (ds.fieldCount() == 0)
        return;
    const Field *first = ds.field(0);
    for (ds.first(); !ds.eof(); ds.next())
        list.append(first->asString());
}

Field *AddField(const QString &name, ClientDataSet &ds, AddFieldKind kind, FieldType type, int size)
{
    // An existing field is returned as it is, so a repeated call's kind, type and size are
    // ignored.
    if (Field *existing = ds.findField(name))
        return existing;
    ds.close();
    FieldDef def;
    def.name = name;
    def.displayLabel = name;
    def.type = type;
    def.size = size;
    switch (kind) {
    case AddFieldKind::Data:
        def.kind = FieldKind::Data;
        break;
    case AddFieldKind::Calculated:
        def.kind = FieldKind::Calculated;
        break;
    case AddFieldKind::Lookup:
        // A lookup becomes a calculated String field, whatever `type` was passed.
        def.kind = FieldKind::Calculated;
        def.type = FieldType::String;
        break;
    case AddFieldKind::InternalCalc:
        def.kind = FieldKind::InternalCalc;
        break;
    case AddFieldKind::Aggregate:
        // Aggregate fields cannot be added; asking for one throws.
        throw DataError(QStringLiteral("不能添加汇总字段'%1'").arg(name));
    }
    return ds.addField(def);
}

} // namespace lm::client
