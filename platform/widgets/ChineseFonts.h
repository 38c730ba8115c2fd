#pragma once

#include <QString>

namespace lm::widgets {

// The forms name fonts a Linux desktop does not have ("宋体" above all). Maps them onto an
// installed CJK family and makes "宋体", 9 points, the application's font. Returns the family
// used, empty when no CJK font is installed.
QString installChineseFonts();

} // namespace lm::widgets
