#pragma once

#include "platform/remote/RemoteTypes.h"

#include <QByteArray>

namespace lm::remote {

// Offered by a data session that can write fetched rows straight into their wire form
// (RowSetStream.h) as it reads them, without building a RowSet first. The dispatcher serves
// a fetch and its further packets through it when the session has it.
class EncodedFetch
{
public:
    virtual ~EncodedFetch() = default;
    // The packet fetch() returns, encoded.
    virtual QByteArray fetchEncoded(const FetchRequest &request) = 0;
    // The packet fetchMore() returns, encoded.
    virtual QByteArray fetchMoreEncoded(qint64 cursor, int packetSize) = 0;
};

} // namespace lm::remote
