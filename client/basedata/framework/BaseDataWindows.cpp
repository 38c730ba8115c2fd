/*
 * Maps three window class names to factories. Each factory creates a new window under the parent
 * the registry passes in.
 */
#include "client/basedata/framework/BaseDataWindows.h"

#include "client/basedata/framework/TreeCatalogues.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerBaseDataWindows(widgets::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TDepartFrm"), [](QWidget *parent) { return new TDepartFrm(parent); });
    registry.add(QStringLiteral("TItemTypeFrm"), [](QWidget *parent) { return new TItemTypeFrm(parent); });
    registry.add(QStringLiteral("TPub_ProjectFrm"), [](QWidget *parent) { return new TPub_ProjectFrm(parent); });
}

} // namespace lm::client
