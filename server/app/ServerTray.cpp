/*
 * Puts the server's icon in the notification area with a small menu and turns its use into two
 * signals: closeServerRequested from the menu's close entry, windowRequested from a click or
 * double-click on the icon. The icon is drawn in code rather than loaded from a file. show must be
 * called for it to appear, and reports whether the desktop has a notification area at all.
 */
#include "server/app/ServerTray.h"

#include <QAction>
#include <QFont>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace lm::server {

namespace {

// A 32×32 green rounded square with 岚 in white bold at 22 pixels, its corners left transparent.
QIcon serverIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2e, 0x7d, 0x32));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font = painter.font();
    font.setPixelSize(22);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("岚"));
    return QIcon(pixmap);
}

} // namespace

ServerTray::ServerTray(QObject *parent)
    : QObject(parent)
    , m_menu(new QMenu)
    , m_icon(new QSystemTrayIcon(serverIcon(), this))
{
    m_menu->setObjectName(QStringLiteral("PopupMenu1"));
    // Kept in the menu as the product has them, but hidden: they have no function here.
    QAction *exportData = m_menu->addAction(QStringLiteral("数据导出"));
    exportData->setObjectName(QStringLiteral("actExport"));
    exportData->setVisible(false);
    QAction *importData = m_menu->addAction(QStringLiteral("数据导入"));
    importData->setObjectName(QStringLiteral("actImport"));
    importData->setVisible(false);
    QAction *closeServer = m_menu->addAction(QStringLiteral("关闭服务器"));
    closeServer->setObjectName(QStringLiteral("actCloseServer"));
    connect(closeServer, &QAction::triggered, this, &ServerTray::closeServerRequested);

    m_icon->setToolTip(QStringLiteral("岚木服务器"));
    m_icon->setContextMenu(m_menu);
    // A right-click opens the context menu instead; a middle click does nothing.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit windowRequested();
    });
}

// QMenu is a widget and cannot take this QObject as its parent, so it is deleted here; the icon, a
// child of this object, is deleted by Qt.
ServerTray::~ServerTray()
{
    delete m_menu;
}

// Without a notification area the icon stays hidden and nothing else changes; the caller decides
// what to do instead.
bool ServerTray::show()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    m_icon->show();
    return true;
}

} // namespace lm::server
