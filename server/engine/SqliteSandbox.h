#pragma once

#include <QByteArrayView>
#include <QString>

namespace lm {

// What the SQLite authorizer answers to one of its requests (an action with its arguments)
// while a client's statement compiles or runs: the rules of StatementOwner::Client.
struct SandboxAnswer
{
    enum Kind { Allow, Hide, Refuse };
    Kind kind = Allow;   // Hide: the column reads as NULL
    // When refused, the message naming what. For a hidden column, the refusal of a statement
    // that reads it and writes: the engine does not hide what such a statement returns (RETURNING)
    // or writes everywhere, and a check against the hidden value would quietly change nothing.
    QString refused;
};

SandboxAnswer judgeClientRequest(int action, const char *first, const char *second, const char *database);

// The refusal of a client statement that the authorizer would refuse late or under another
// name (VACUUM, ANALYZE), found by its first word; empty for any other statement.
QString refusedBeforeCompiling(QByteArrayView sql);

} // namespace lm
