/*
 * Gathers every row of a query by asking for packets of unlimited size and appending each further
 * packet until the returned cursor is 0.
 */
#include "platform/remote/DataService.h"

namespace lm::remote {

RowSet fetchAll(DataService &service, FetchRequest request)
{
    request.packetSize = -1;
    FetchPacket packet = service.fetch(request);
    RowSet rows = std::move(packet.rows);
    while (packet.cursor != 0) {
        packet = service.fetchMore(packet.cursor, -1);
        rows.rows.append(std::move(packet.rows.rows));
    }
    return rows;
}

} // namespace lm::remote
