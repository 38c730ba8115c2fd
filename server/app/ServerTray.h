#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace lm::server {

// The server's icon in the notification area, with its menu.
class ServerTray : public QObject
{
    Q_OBJECT
public:
    explicit ServerTray(QObject *parent = nullptr);
    ~ServerTray() override;

    // Shows the icon; false when the desktop has no notification area.
    bool show();

    QSystemTrayIcon *icon() const { return m_icon; }
    QMenu *menu() const { return m_menu; }

signals:
    void closeServerRequested();   // "关闭服务器"
    void windowRequested();        // the icon was clicked

private:
    QMenu *m_menu;
    QSystemTrayIcon *m_icon;
};

} // namespace lm::server
