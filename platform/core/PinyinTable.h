#pragma once

namespace lm {

// Pinyin initials of the second-level GB2312 characters, code (first - 0xD8) * 94 +
// (second - 0xA1), 32 rows of 94 (see scripts/generate-pinyin-table.sh).
inline constexpr int kSecondLevelCount = 32 * 94;
extern const char kSecondLevelInitials[kSecondLevelCount + 1];

} // namespace lm
