#pragma once

#include <QByteArray>

namespace lm::remote {

// A frame is a 4-byte big-endian length followed by that many bytes of payload.
inline constexpr int FrameHeaderBytes = 4;

QByteArray encodeFrame(const QByteArray &payload);
// The header of a frame whose payload of `size` bytes is sent in pieces.
QByteArray frameHeader(qint64 size);

// Cuts a byte stream into frames. The size announced by a header is checked before any of
// the payload is waited for, so a hostile header cannot make the reader hold a huge buffer.
class FrameReader
{
public:
    explicit FrameReader(qint64 maxFrameBytes);

    void append(const QByteArray &bytes);
    // Takes the next complete frame; false while more bytes are needed.
    // Throws ProtocolError when the next frame is larger than the limit.
    bool next(QByteArray &payload);
    // Bytes received but not yet taken as frames.
    qint64 pendingBytes() const { return m_buffer.size() - m_pos; }
    // The largest frame taken from now on.
    void setMaxFrameBytes(qint64 maxFrameBytes) { m_maxFrameBytes = maxFrameBytes; }

private:
    qint64 m_maxFrameBytes;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
};

} // namespace lm::remote
