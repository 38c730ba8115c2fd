#pragma once

namespace lm {

// Before the application object exists: Chinese (China) becomes the locale of dates for the
// system locale too (LC_TIME), which Qt's own views format dates with (the file dialog's
// "修改日期" column shows "2024/12/13 05:07", not "13 Dec"). The C library's character set stays
// the environment's even where no Chinese locale is installed.
void prepareChineseLocale();

// After the application object exists: makes Chinese (China) the process's default locale,
// so that dates and numbers in Qt's widgets read as a Chinese user expects, and installs Qt's
// Chinese translation (qtbase_zh_CN.qm from Qt's translations folder) for the texts of its
// standard dialogs, buttons and menus. Returns false when the translation file is missing
// (the texts then stay as Qt has them).
bool installChineseLocale();

} // namespace lm
