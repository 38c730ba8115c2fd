#pragma once

#include <QColor>
#include <QPixmap>

namespace lm::shell {

// The client's pictures, drawn rather than shipped as files.
QPixmap splashPicture();                                 // 400 x 300, start-up and about box
QPixmap addressPicture(const QSize &size);               // background of the server address dialog
QPixmap bannerPicture(const QSize &size, const QString &title);
QPixmap itemPicture(const QString &caption, const QColor &color, int size = 48);

} // namespace lm::shell
