#pragma once

#include <QString>

namespace lm {

// Mnemonic code of a name: the upper-case pinyin initial of every GB2312 Chinese character,
// ASCII characters kept as they are, cut to 5 characters ("新世纪12" -> "XSJ12").
// First-level characters (B0A1-D7F9) take their letter from the pinyin-ordered ranges,
// second-level ones (D8A1-F7FE) from a fixed table; every other character - GBK extension
// characters, symbols, characters GBK cannot hold - gives "V".
QString PinyinInitials(const QString &text);

// The letter for one GB2312 code (first byte x 256 + second byte); 'V' outside the tables.
char pinyinInitialOfCode(int code);

} // namespace lm
