#pragma once

#include <QString>
#include <QStringList>

namespace lm {

// `text` repeated `count` times; empty for count <= 0.
QString RepeatString(const QString &text, int count);

// The pieces of `text` between occurrences of `separator`, left to right, followed by the
// remainder when it is not empty: "a,b,,c," gives a, b, "", c. Empty text or an empty
// separator gives no pieces (an empty list).
QStringList SplitString(const QString &text, const QString &separator);

// "1".."9" -> "一".."九", "10" -> "十"; anything else -> "0".
QString DigitToChineseNumeral(const QString &digit);

} // namespace lm
