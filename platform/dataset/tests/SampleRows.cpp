/*
 * Builds the voucher-line row sets the dataset tests load, and implements ScriptedService, which
 * answers a dataset from its public fields and logs every request it receives. fetch restarts the
 * send position and returns the first packet; fetchMore continues only while cursor 1 is still
 * open; closeCursor counts every row as sent, so any later fetchMore throws. apply hands the
 * change set to onApply when one is set and otherwise to echo. batch, call and login always throw
 * DataError.
 */
#include "SampleRows.h"

#include "platform/core/Errors.h"

namespace lm::test {

namespace {

// The column list shared by both row sets; the Row values built below are positional and must
// follow this order.
QList<ColumnInfo> voucherColumns()
{
    // size stays 0 for numeric and date columns; only the two text columns get a width.
    auto column = [](const char *name, FieldType type, int size = 0) {
        ColumnInfo c;
        c.name = QString::fromLatin1(name);
        c.type = type;
        c.size = size;
        return c;
    };
    return {column("ID", FieldType::Integer), column("ZBID", FieldType::Integer), column("HH", FieldType::Integer),
            column("MC", FieldType::String, 40), column("SL", FieldType::Float), column("DJ", FieldType::Float),
            column("NSL", FieldType::Float), column("RQ", FieldType::Date), column("BZ", FieldType::String, 100)};
}

// Being noreturn lets the one-line overrides at the end compile without a return statement.
[[noreturn]] void unused()
{
    throw DataError(QStringLiteral("not offered by the scripted session"));
}

} // namespace

RowSet voucherLines()
{
    RowSet set;
    set.columns = voucherColumns();
    // ZBID is always 1 and HH equals the id. RQ is kept as text because dates stay in their wire
    // form. BZ is a QVariant so that a row can carry a null.
    auto row = [](qint64 id, const char *name, double sl, double dj, double nsl, const char *rq, QVariant bz) {
        return Row{id, qint64(1), id, QString::fromUtf8(name), sl, dj, nsl, QString::fromLatin1(rq), bz};
    };
    // The values include repeats and near-matches: BZ "abc", "Abd" and "ABC" differ only in case
    // or in their last letter, NSL 17 and 0 each appear twice, RQ 2024-03-01 appears twice, and
    // row 2 has a null BZ.
    set.rows = {
        row(1, "张三", 10, 2.5, 17, "2024-03-01", QStringLiteral("abc")),
        row(2, "李四", 1, 100, 0, "2024-03-02", QVariant()),
        row(3, "王五", 2, 3, 13, "2024-02-28", QStringLiteral("Abd")),
        row(4, "阿明", 4, 1.25, 0, "2024-03-01", QStringLiteral("ABC")),
        row(5, "赵六", 3, 7, 17, "2024-01-15", QStringLiteral("xyz")),
    };
    return set;
}

RowSet manyVoucherLines(int count)
{
    static const char *const names[] = {"差旅费", "办公用品", "电话费", "水电费", "招待费", "运输费", "维修费", "Office supplies"};
    RowSet set;
    set.columns = voucherColumns();
    set.rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // Worked example for i = 23: ID 24, ZBID 3, HH 4, MC "Office supplies23", SL 11, DJ 2.875,
        // RQ "2024-12-24", BZ "备注23". Days stop at 28, so every month holds a valid date, and
        // every third row (i % 3 == 0) has a null BZ.
        set.rows.append(Row{qint64(i + 1), qint64(i / 10 + 1), qint64(i % 10 + 1),
                            QString::fromUtf8(names[i % 8]) + QString::number(i % 97), double(i % 13 + 1),
                            (i % 1000) / 8.0, 17.0,
                            QStringLiteral("2024-%1-%2").arg(i % 12 + 1, 2, 10, QLatin1Char('0')).arg(i % 28 + 1, 2, 10, QLatin1Char('0')),
                            i % 3 ? QVariant(QStringLiteral("备注%1").arg(i % 50)) : QVariant()});
    }
    return set;
}

remote::FetchPacket ScriptedService::fetch(const remote::FetchRequest &request)
{
    // The request is logged before the error check, so fetches that fail are recorded too.
    fetches.append(request);
    if (!fetchError.isEmpty())
        throw DataError(fetchError);
    // A new fetch starts again from the first row and reopens a cursor that was lost earlier.
    m_sent = 0;
    cursorLost = false;
    return nextPacket(request.packetSize);
}

remote::FetchPacket ScriptedService::fetchMore(qint64 cursor, int packetSize)
{
    fetchMores.append({cursor, packetSize});
    // Throws for any cursor but 1, after cursorLost has been set, or once every row has been sent,
    // which includes the case after closeCursor.
    if (cursor != 1 || cursorLost || m_sent >= rows.rows.size())
        throw DataError(QStringLiteral("查询游标已关闭，请重新打开数据集"));
    return nextPacket(packetSize);
}

void ScriptedService::closeCursor(qint64 cursor)
{
    closedCursors.append(cursor);
    m_sent = rows.rows.size();
}

remote::FetchPacket ScriptedService::nextPacket(int packetSize)
{
    // The count is cut first by the caller's packet size when it is above 0, then by packetRows.
    // Example with 5 rows, packetSize 2 and packetRows 0: the first two calls send 2 rows each
    // with cursor 1, and the third sends 1 row with cursor 0.
    qsizetype count = rows.rows.size() - m_sent;
    if (packetSize > 0)
        count = qMin<qsizetype>(count, packetSize);
    if (packetRows > 0)
        count = qMin<qsizetype>(count, packetRows);
    remote::FetchPacket packet;
    packet.rows.columns = rows.columns;
    packet.rows.rows = rows.rows.mid(m_sent, count);
    m_sent += count;
    // Cursor 0 tells the dataset there is nothing more to fetch.
    packet.cursor = m_sent < rows.rows.size() ? 1 : 0;
    return packet;
}

remote::ApplyResult ScriptedService::apply(const remote::Delta &delta)
{
    deltas.append(delta);
    return onApply ? onApply(delta) : echo(delta);
}

remote::ApplyResult ScriptedService::echo(const remote::Delta &delta)
{
    remote::ApplyResult result;
    result.committed = true;
    result.columns = delta.columns;
    // A delete gets an empty row, so that written stays aligned by index with delta.changes.
    for (const remote::RowChange &change : delta.changes)
        result.written.append(change.kind == remote::ChangeKind::Delete ? Row() : change.newValues);
    return result;
}

qint64 ScriptedService::execute(const remote::ExecuteRequest &request)
{
    executes.append(request);
    // The scripted count is returned whatever the request was.
    return rowsAffected;
}

remote::BatchResult ScriptedService::batch(const QList<remote::BatchStep> &) { unused(); }
QVariant ScriptedService::call(remote::Module, const QString &, const QVariantList &) { unused(); }
remote::LoginResult ScriptedService::login(const QString &, const QString &) { unused(); }

} // namespace lm::test
