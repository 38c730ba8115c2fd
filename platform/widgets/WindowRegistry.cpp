/*
 * Keeps one process-wide table of window factories keyed by class name and creates windows from
 * it, naming each new window after its class.
 */
#include "platform/widgets/WindowRegistry.h"

#include <QWidget>

namespace lm::widgets {

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

void WindowRegistry::add(const QString &className, Factory factory)
{
    // A second factory registered under the same name replaces the first.
    m_factories.insert(className, std::move(factory));
}

void WindowRegistry::remove(const QString &className)
{
    m_factories.remove(className);
}

bool WindowRegistry::contains(const QString &className) const
{
    return m_factories.contains(className);
}

QWidget *WindowRegistry::create(const QString &className, QWidget *parent) const
{
    const auto it = m_factories.constFind(className);
    if (it == m_factories.constEnd())
        return nullptr;
    QWidget *window = (*it)(parent);
    // A name the factory set itself is kept; otherwise, for example, TSaleOrder becomes SaleOrder.
    if (window && window->objectName().isEmpty())
        window->setObjectName(windowName(className));
    return window;
}

QString WindowRegistry::windowName(const QString &className)
{
    return className.startsWith(QLatin1Char('T')) ? className.mid(1) : className;
}

} // namespace lm::widgets
