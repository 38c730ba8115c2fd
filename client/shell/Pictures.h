#pragma once

#include <QColor>
#include <QPixmap>

namespace lm::shell {

// The client's pictures, drawn rather than shipped as files.
// 400 x 300: title and version, `footer` in the lower right corner (the splash's
// "正在启动……"; the about box has none).
QPixmap splashPicture(const QString &footer);
QPixmap addressPicture(const QSize &size);               // background of the server address dialog
QPixmap bannerPicture(const QSize &size, const QString &title);
QPixmap itemPicture(const QString &caption, const QColor &color, int size = 48);

} // namespace lm::shell
