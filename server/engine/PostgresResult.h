#pragma once

#include "server/engine/ColumnTypes.h"
#include "server/engine/PostgresErrorText.h"
#include "server/engine/SqlEngine.h"

#include <memory>
#include <optional>
#include <vector>

struct pg_result;
typedef struct pg_result PGresult;

namespace lm {

struct PostgresResultFree
{
    void operator()(PGresult *result) const;
};
// A result of libpq, freed with it.
using PostgresResult = std::unique_ptr<PGresult, PostgresResultFree>;

// The failure a result reports, its names as the server gives them.
PostgresFailure failureOf(const PGresult *result);

// How the values of a result column (sent as text) become the values of a row.
enum class PostgresValueKind { Integer, Real, Boolean, Text, Blob };
PostgresValueKind postgresValueKind(unsigned typeOid);

// The result columns of a statement as the engine describes them, and how each is read.
struct PostgresResultShape
{
    QList<ColumnInfo> columns;
    std::vector<PostgresValueKind> kinds;
    std::vector<bool> typedByValues;   // per column: no table column behind it
};

// Hands the rows of a statement's results to a RowReceiver, typing the columns without a
// table column behind them by their values as the SQLite engine types expressions:
// integers (smallint, integer, bigint, boolean as 0/1), reals (double, numeric), text, blobs.
class PostgresRowReader
{
public:
    explicit PostgresRowReader(const PostgresResultShape &shape);

    // Hands over one row; the result is its size as a cursor counts it (the bytes of text and
    // blobs, 8 for a number).
    qint64 readRow(const PGresult *result, int row, RowReceiver &rows);
    // The columns, those typed by their values described by every row read so far.
    QList<ColumnInfo> columns() const;

private:
    const PostgresResultShape m_shape;
    std::vector<std::optional<ColumnTypeInference>> m_inferences;
    QByteArray m_blob;
};

} // namespace lm
