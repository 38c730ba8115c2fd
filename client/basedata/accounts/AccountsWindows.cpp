/*
 * Registers a factory for each of the four account windows under its class name, so the shell can
 * build any of them by that name with a given parent.
 */
#include "client/basedata/accounts/AccountsWindows.h"

#include "client/basedata/accounts/TfrmArapType.h"
#include "client/basedata/accounts/TfrmArapYhck.h"
#include "client/basedata/accounts/TfrmArapZcLb.h"
#include "client/basedata/accounts/TfrmArapZh.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerAccountsWindows(widgets::WindowRegistry &registry)
{
    // Each factory call builds a new window owned by the parent it is given.
    registry.add(QStringLiteral("TfrmArapZh"), [](QWidget *parent) { return new TfrmArapZh(parent); });
    registry.add(QStringLiteral("TfrmArapType"), [](QWidget *parent) { return new TfrmArapType(parent); });
    registry.add(QStringLiteral("TfrmArapZcLb"), [](QWidget *parent) { return new TfrmArapZcLb(parent); });
    registry.add(QStringLiteral("TfrmArapYhck"), [](QWidget *parent) { return new TfrmArapYhck(parent); });
}

} // namespace lm::client
