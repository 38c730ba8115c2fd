#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace lm::widgets {

// Windows are opened by class name ("T" + the window's name). The program registers a factory
// for every window class it links; the shell knows windows only by these names.
class WindowRegistry
{
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    static WindowRegistry &instance();

    void add(const QString &className, Factory factory);
    void remove(const QString &className);
    bool contains(const QString &className) const;
    // A new window of that class, or nullptr when no such class is registered.
    QWidget *create(const QString &className, QWidget *parent = nullptr) const;

    // The window's name: its class name without the leading "T".
    static QString windowName(const QString &className);

private:
    QHash<QString, Factory> m_factories;
};

} // namespace lm::widgets
