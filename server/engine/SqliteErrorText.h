#pragma once

#include <QString>

namespace lm {

// The message a user reads for a failure the engine reported: a Chinese text saying what went
// wrong, naming the column where the engine's message does, with the engine's own message after
// it for support to read, e.g.
//   UNIQUE constraint failed: ZH.BH        -> 字段值重复：ZH.BH（UNIQUE constraint failed: ZH.BH）
//   CHECK constraint failed: length(BH) <= 12 -> 字段 BH 超长，最多 12 个字符（CHECK constraint failed: ...）
// code is the engine's extended result code (SQLITE_CONSTRAINT_UNIQUE, SQLITE_BUSY...).
QString sqliteErrorText(int code, const QString &engineMessage);

// Whether a failure with this code came from the database file rather than from the statement:
// no permission, a read-only, unopenable or damaged file, an I/O error (SqlError::fileFault()).
bool isFileFault(int code);

} // namespace lm
