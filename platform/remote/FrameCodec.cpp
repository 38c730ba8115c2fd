#include "platform/remote/FrameCodec.h"

#include "platform/remote/Protocol.h"

#include <QtEndian>

namespace lm::remote {

QByteArray frameHeader(qint64 size)
{
    if (size > qint64(0xFFFFFFFFu))
        throw ProtocolError(QStringLiteral("消息过大，无法发送（%1 字节）").arg(size));
    QByteArray header(FrameHeaderBytes, Qt::Uninitialized);
    qToBigEndian(quint32(size), header.data());
    return header;
}

QByteArray encodeFrame(const QByteArray &payload)
{
    return frameHeader(payload.size()) + payload;
}

FrameReader::FrameReader(qint64 maxFrameBytes)
    : m_maxFrameBytes(maxFrameBytes)
{
}

void FrameReader::append(const QByteArray &bytes)
{
    // Drop what was already taken before growing, so the buffer holds at most one frame
    // plus what arrived after it.
    if (m_pos > 0 && (m_pos == m_buffer.size() || m_pos > 1024 * 1024)) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes);
}

bool FrameReader::next(QByteArray &payload)
{
    if (pendingBytes() < FrameHeaderBytes)
        return false;
    const qint64 size = qFromBigEndian<quint32>(m_buffer.constData() + m_pos);
    if (size > m_maxFrameBytes)
        throw ProtocolError(QStringLiteral("消息长度 %1 字节超过上限 %2 字节").arg(size).arg(m_maxFrameBytes));
    if (pendingBytes() < FrameHeaderBytes + size)
        return false;
    if (m_pos + FrameHeaderBytes + size == m_buffer.size()) {
        // The frame is all that is left (as a large reply is): handed over without a copy.
        payload = std::move(m_buffer);
        payload.remove(0, m_pos + FrameHeaderBytes);
        m_buffer = QByteArray();
        m_pos = 0;
        return true;
    }
    payload = m_buffer.mid(m_pos + FrameHeaderBytes, size);
    m_pos += FrameHeaderBytes + size;
    return true;
}

} // namespace lm::remote
