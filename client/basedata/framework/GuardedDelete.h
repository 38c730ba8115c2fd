#pragma once

#include "client/data/sql/Statement.h"

#include <QString>

namespace lm::client {

// The delete of a catalogue row that other tables use, as every window and picker that
// offers it runs it: the reference check `referenceCode` (CheckDataReferenced) first, then
// the user's confirmation, then `statement` with the row's ID, which deletes the row only
// while nothing uses it (check and delete in one statement on the server). A row used
// meanwhile stays, and the check says why.
struct GuardedDelete
{
    QString referenceCode;
    const sql::Statement<qint64> *statement = nullptr;

    explicit operator bool() const { return statement != nullptr; }
    // Asks and deletes. True when the row is no longer on the server (deleted now, or by
    // someone else before): the caller reads its list again.
    bool run(qint64 id) const;
};

} // namespace lm::client
