#pragma once

#include "platform/remote/RowSetStream.h"
#include "server/engine/SqlEngine.h"

namespace lm::server {

// Writes the rows of a query into their wire form as the engine reads them: a large fetch
// then never exists as QString and QVariant values on the server.
class WireRowReceiver : public RowReceiver
{
public:
    void beginRow(int width) override { m_writer.beginRow(width); }
    void null() override { m_writer.appendNull(); }
    void integer(qint64 value) override { m_writer.appendInteger(value); }
    void real(double value) override { m_writer.appendDouble(value); }
    void text(QByteArrayView utf8) override { m_writer.appendUtf8(utf8); }
    void blob(QByteArrayView bytes) override { m_writer.appendBytes(bytes); }

    // The fetch packet of the rows received so far (RowSetWriter::finish()).
    QByteArray finish(const QList<ColumnInfo> &columns, qint64 cursor) { return m_writer.finish(columns, cursor); }

private:
    lm::remote::wire::RowSetWriter m_writer;
};

} // namespace lm::server
