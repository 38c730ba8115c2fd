#pragma once

#include "server/engine/SqlEngine.h"

namespace lm {

// Builds the Rows of a RowSet from the values a query hands over: text as QString, blobs as
// QByteArray (an empty blob too is not null), integers as qint64, reals as double.
class RowSetBuilder : public RowReceiver
{
public:
    void beginRow(int width) override;
    void null() override;
    void integer(qint64 value) override;
    void real(double value) override;
    void text(QByteArrayView utf8) override;
    void blob(QByteArrayView bytes) override;

    QList<Row> takeRows() { m_row = nullptr; return std::move(m_rows); }

private:
    QList<Row> m_rows;
    Row *m_row = nullptr;   // the last of m_rows
};

} // namespace lm
