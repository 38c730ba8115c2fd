#pragma once

#include "platform/core/Errors.h"
#include "platform/remote/RemoteTypes.h"

namespace lm::remote {

// What a dataset and the client's data layer ask of a session: rows, changes, statements,
// module methods, and the login that allows them. The server's session implements it; the
// client's socket proxy implements it by sending each call over the wire. Every failure is
// thrown as lm::DataError carrying the server's message (ConnectionError when the link broke).
class DataService
{
public:
    virtual ~DataService() = default;

    // Runs the query and returns its first packet (request.packetSize rows; -1: as many as
    // the server allows).
    virtual FetchPacket fetch(const FetchRequest &request) = 0;
    // The next packet of an unfinished fetch; a closed or unknown cursor is a DataError.
    virtual FetchPacket fetchMore(qint64 cursor, int packetSize) = 0;
    // Gives up the rest of an unfinished fetch. An unknown cursor is ignored.
    virtual void closeCursor(qint64 cursor) = 0;

    virtual ApplyResult apply(const Delta &delta) = 0;
    virtual qint64 execute(const ExecuteRequest &request) = 0;
    virtual BatchResult batch(const QList<BatchStep> &steps) = 0;
    // Module methods: SetFilter, GetAccounts, ConnectAct, GetServerDate, GetServerDateTime,
    // NextBillNo.
    virtual QVariant call(Module module, const QString &method, const QVariantList &args) = 0;

    // After ConnectAct: checks the user code and password against the chosen account set.
    virtual LoginResult login(const QString &userCode, const QString &password) = 0;
};

// Every row of a query: the first packet and all the rest, each as large as the server allows.
RowSet fetchAll(DataService &service, FetchRequest request);

} // namespace lm::remote
