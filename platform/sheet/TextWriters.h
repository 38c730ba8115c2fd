#pragma once

#include <QByteArray>

namespace lm::sheet {

struct GridTable;

// The text formats of the grid export, titles first, then every row.
QByteArray csvText(const GridTable &table);   // UTF-8 with byte-order mark, CR LF, quoted as needed
QByteArray tabText(const GridTable &table);   // UTF-8 with byte-order mark, tab-separated, CR LF
QByteArray htmlText(const GridTable &table);  // a UTF-8 page holding one table
QByteArray rtfText(const GridTable &table);   // an RTF table, text outside ASCII as \uN?

} // namespace lm::sheet
