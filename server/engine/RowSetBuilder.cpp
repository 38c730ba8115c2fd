/*
 * Appends each value handed over to the row that beginRow last added, so beginRow must come before
 * a row's values; takeRows clears that row.
 */
#include "server/engine/RowSetBuilder.h"

namespace lm {

void RowSetBuilder::beginRow(int width)
{
    m_row = &m_rows.emplaceBack();
    m_row->reserve(width);
}

void RowSetBuilder::null()
{
    m_row->append(QVariant());
}

void RowSetBuilder::integer(qint64 value)
{
    m_row->append(QVariant(value));
}

void RowSetBuilder::real(double value)
{
    m_row->append(QVariant(value));
}

void RowSetBuilder::text(QByteArrayView utf8)
{
    m_row->append(QVariant(QString::fromUtf8(utf8)));
}

void RowSetBuilder::blob(QByteArrayView bytes)
{
    // An empty view becomes a non-null empty QByteArray, so an empty blob stays distinct from
    // NULL.
    m_row->append(QVariant(bytes.isEmpty() ? QByteArray("", 0) : bytes.toByteArray()));
}

} // namespace lm
