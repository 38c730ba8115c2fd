#pragma once

#include <QByteArray>
#include <QString>

namespace lm {

// The client's text encoding on disk and in byte counts: GBK (code page 936), through ICU.
// One byte per ASCII character, two per Chinese character. A character GBK cannot hold is
// written as "?"; bytes that are not GBK read as U+FFFD.

QByteArray toGbk(const QString &text);
QString fromGbk(const QByteArray &bytes);

// The GBK bytes of one character; empty when GBK has no such character.
QByteArray gbkBytes(char32_t codePoint);

// Bytes of toGbk(text).
int gbkByteLength(const QString &text);

// The longest start of `text` that fits in `maxBytes` GBK bytes without splitting a
// character (a Chinese character that would straddle the limit is left out whole).
QString gbkLeft(const QString &text, int maxBytes);

// Width in a fixed-pitch layout: a Chinese character counts two cells, other characters
// one (the character's GBK byte count; wide characters outside GBK count two).
int displayCells(const QString &text);

// `text` followed by blanks up to `cells` display cells; longer text is returned whole.
QString padToCells(const QString &text, int cells);

// Exactly `cells` display cells: cut at a character boundary, then padded with blanks.
QString fitToCells(const QString &text, int cells);

} // namespace lm
