#include "client/data/BusinessFunctions.h"

#include "client/data/sql/Business.h"
#include "platform/core/DateText.h"
#include "platform/core/Errors.h"
#include "platform/core/Value.h"
#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

namespace {

// Two clients racing for the same counter both make progress: every lost race means the
// other one got its number. The bound only stops a counter that someone keeps resetting.
constexpr int kNumberAttempts = 100;

qint64 integerId(const QString &text, const char *what)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw DataError(QStringLiteral("%1'%2'不是有效的编号").arg(QString::fromUtf8(what), text));
    return value;
}

// Reads the counter row; false when there is none.
bool readCounter(ClientDataSet &ds, const QString &counterKey, QVariant &value)
{
    ds.close();
    ds.setCommandText(sql::readBillCounter(counterKey));
    ds.open();
    const bool found = !ds.isEmpty();
    value = found ? ds.field(0)->value() : QVariant();
    ds.close();
    return found;
}

qint64 runStatement(ClientDataSet &ds, const QString &statement)
{
    ds.close();
    ds.setCommandText(statement);
    return ds.execute();
}

} // namespace

QString NextBillNo(const QString &prefix, const QString &date, const QString &key, ClientDataSet &ds)
{
    const QDate day = parseDate(date);
    if (!day.isValid())
        throw DataError(QStringLiteral("'%1'不是有效的日期，无法取单号").arg(date));
    const QString yearMonth = formatDate(day).left(4) + formatDate(day).mid(5, 2);
    const QString stem = prefix + yearMonth;
    const QString counterKey = key + yearMonth;
    const int width = prefix == QLatin1String("X") ? 5 : 4;
    const qint64 last = width == 5 ? 99999 : 9999;
    const auto numbered = [&](qint64 counter) { return stem + QString::number(counter).rightJustified(width, u'0'); };

    for (int attempt = 0; attempt < kNumberAttempts; ++attempt) {
        QVariant read;
        if (!readCounter(ds, counterKey, read)) {
            try {
                if (runStatement(ds, sql::startBillCounter(counterKey)) == 1)
                    return numbered(1);
            } catch (const DataError &) {
                // Another client started the month first: take the counter it left.
                QVariant unused;
                if (!readCounter(ds, counterKey, unused))
                    throw;
            }
            continue;
        }

        qint64 counter = VarToInt64Def(read);
        if (counter == 0)
            counter = 1;
        if (counter < 0)
            throw DataError(QStringLiteral("单号计数器%1的值%2无效").arg(counterKey).arg(counter));
        if (counter > last)
            throw DataError(QStringLiteral("%1年%2月的单号已用完（最多%3张），不能再取新单号！")
                                .arg(yearMonth.left(4), yearMonth.mid(4))
                                .arg(last));
        if (runStatement(ds, sql::advanceBillCounter(counterKey, read, counter + 1)) == 1)
            return numbered(counter);
    }
    throw DataError(QStringLiteral("取单号失败：计数器%1一直被其他用户修改，请稍后再试").arg(counterKey));
}

int billNoId(const QString &number)
{
    if (number.isEmpty())
        throw DataError(QStringLiteral("单号格式错误！"));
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
    if (ds.fieldCount() == 0)
        return;
    const Field *first = ds.field(0);
    for (ds.first(); !ds.eof(); ds.next())
        list.append(first->asString());
}

Field *AddField(const QString &name, ClientDataSet &ds, AddFieldKind kind, FieldType type, int size)
{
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
        def.kind = FieldKind::Calculated;
        def.type = FieldType::String;
        break;
    case AddFieldKind::InternalCalc:
        def.kind = FieldKind::InternalCalc;
        break;
    case AddFieldKind::Aggregate:
        throw DataError(QStringLiteral("不能添加汇总字段'%1'").arg(name));
    }
    return ds.addField(def);
}

} // namespace lm::client
