/*
 * Binds each of four class-name strings in the registry to a factory that constructs the matching
 * security window under the parent it is handed.
 */
#include "client/security/SecurityWindows.h"

#include "client/security/TfrmLog.h"
#include "client/security/TfrmPopedom.h"
#include "client/security/TfrmSysPassword.h"
#include "client/security/TfrmSysUser.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerSecurityWindows(widgets::WindowRegistry &registry)
{
    // Each key is spelled exactly as its window's class name, so renaming a class needs the string
    // changed too.
    registry.add(QStringLiteral("TfrmSysUser"), [](QWidget *parent) { return new TfrmSysUser(parent); });
    registry.add(QStringLiteral("TfrmSysPassword"), [](QWidget *parent) { return new TfrmSysPassword(parent); });
    registry.add(QStringLiteral("TfrmPopedom"), [](QWidget *parent) { return new TfrmPopedom(parent); });
    registry.add(QStringLiteral("TfrmLog"), [](QWidget *parent) { return new TfrmLog(parent); });
}

} // namespace lm::client
