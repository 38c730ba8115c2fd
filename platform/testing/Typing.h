#pragma once

#include <QString>

class QLineEdit;

namespace lm::testing {

// Replaces the box's text by typing: ASCII as key clicks, other characters (Chinese) as the
// input method delivers them, key events carrying the text.
void typeInto(QLineEdit *box, const QString &text);

} // namespace lm::testing
