/*
 * Reads libpq results for the engine: failureOf() gathers a failed result's diagnostic fields,
 * postgresValueKind() maps a column's type number to how its text is read, and PostgresRowReader
 * turns each row's text values into integers, reals, blobs or text for a RowReceiver. A column
 * with no table column behind it gets a ColumnTypeInference, fed by every row read, and columns()
 * reports the inferred type in place of the described one.
 */
#include "server/engine/PostgresResult.h"

#include <libpq-fe.h>

#include <charconv>

namespace lm {

namespace {

// The built-in types' numbers (pg_type.oid), fixed in every PostgreSQL.
constexpr unsigned kBool = 16;
constexpr unsigned kBytea = 17;
constexpr unsigned kInt8 = 20;
constexpr unsigned kInt2 = 21;
constexpr unsigned kInt4 = 23;
constexpr unsigned kOid = 26;
constexpr unsigned kFloat4 = 700;
constexpr unsigned kFloat8 = 701;
constexpr unsigned kNumeric = 1700;

QString field(const PGresult *result, int code)
{
    const char *value = PQresultErrorField(result, code);
    // A field libpq does not have returns a null pointer and reads as an empty string.
    return value ? QString::fromUtf8(value) : QString();
}

// The columns of a key's DETAIL ("Key (bh, mc)=(A1, x) already exists.").
QStringList keyColumns(const QString &detail)
{
    // For "Key (bh, mc)=(A1, x) already exists." the text between "Key (" (five characters) and
    // ")=" splits into bh and mc; any other DETAIL yields no columns.
    if (!detail.startsWith(QLatin1String("Key (")))
        return {};
    const qsizetype end = detail.indexOf(QLatin1String(")="));
    if (end < 0)
        return {};
    QStringList columns = detail.mid(5, end - 5).split(QLatin1Char(','));
    for (QString &column : columns)
        column = column.trimmed();
    return columns;
}

} // namespace

void PostgresResultFree::operator()(PGresult *result) const
{
    PQclear(result);
}

PostgresFailure failureOf(const PGresult *result)
{
    PostgresFailure failure;
    failure.sqlState = field(result, PG_DIAG_SQLSTATE);
    failure.message = field(result, PG_DIAG_MESSAGE_PRIMARY);
    // Without a primary message field, the result's whole error message stands in, trimmed.
    if (failure.message.isEmpty())
        failure.message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
    failure.table = field(result, PG_DIAG_TABLE_NAME);
    const QString column = field(result, PG_DIAG_COLUMN_NAME);
    // A column field, when sent, is the only column; otherwise the columns come from a key's
    // DETAIL.
    failure.columns = column.isEmpty() ? keyColumns(field(result, PG_DIAG_MESSAGE_DETAIL)) : QStringList{column};
    return failure;
}

PostgresValueKind postgresValueKind(unsigned typeOid)
{
    switch (typeOid) {
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
        return PostgresValueKind::Integer;
    case kFloat4:
    case kFloat8:
    case kNumeric:
        return PostgresValueKind::Real;
    case kBool:
        return PostgresValueKind::Boolean;
    case kBytea:
        return PostgresValueKind::Blob;
    default:
        // Every other type, citext and the text-stored dates among them, is handed over as text.
        return PostgresValueKind::Text;
    }
}

PostgresRowReader::PostgresRowReader(const PostgresResultShape &shape)
    : m_shape(shape), m_inferences(shape.columns.size())
{
    // Only flagged columns get an inference; the others keep their described type.
    for (size_t i = 0; i < shape.typedByValues.size(); ++i) {
        if (shape.typedByValues[i])
            m_inferences[i].emplace();
    }
}

qint64 PostgresRowReader::readRow(const PGresult *result, int row, RowReceiver &rows)
{
    const int count = int(m_shape.kinds.size());
    qint64 bytes = 0;
    rows.beginRow(count);
    for (int i = 0; i < count; ++i) {
        if (PQgetisnull(result, row, i)) {
            rows.null();
            continue;
        }
        const char *value = PQgetvalue(result, row, i);
        const int length = PQgetlength(result, row, i);
        std::optional<ColumnTypeInference> &inference = m_inferences[i];
        switch (m_shape.kinds[i]) {
        case PostgresValueKind::Integer: {
            qint64 number = 0;
            std::from_chars(value, value + length, number);
            rows.integer(number);
            bytes += 8;
            if (inference)
                inference->addInteger();
            break;
        }
        case PostgresValueKind::Boolean:
            // Booleans sent as text are "t" or "f", so only 't' becomes 1.
            rows.integer(value[0] == 't' ? 1 : 0);
            bytes += 8;
            if (inference)
                inference->addInteger();
            break;
        case PostgresValueKind::Real: {
            double number = 0;
            std::from_chars(value, value + length, number);
            rows.real(number);
            bytes += 8;
            if (inference)
                inference->addReal();
            break;
        }
        case PostgresValueKind::Blob:
            // Sent as text, bytea is hex: "\x0001ff".
            m_blob = QByteArray::fromHex(QByteArray::fromRawData(value + qMin(length, 2), length - qMin(length, 2)));
            rows.blob(m_blob);
            bytes += m_blob.size();
            if (inference)
                inference->addBlob();
            break;
        case PostgresValueKind::Text: {
            const QByteArrayView text(value, length);
            rows.text(text);
            bytes += length;
            if (inference)
                inference->addText(text);
            break;
        }
        }
    }
    return bytes;
}

QList<ColumnInfo> PostgresRowReader::columns() const
{
    // Overwrites type and size only where an inference exists, so the answer reflects the rows
    // read up to this call.
    QList<ColumnInfo> columns = m_shape.columns;
    for (size_t i = 0; i < m_inferences.size(); ++i) {
        if (m_inferences[i]) {
            const ColumnType type = m_inferences[i]->result();
            columns[i].type = type.type;
            columns[i].size = type.size;
        }
    }
    return columns;
}

} // namespace lm
