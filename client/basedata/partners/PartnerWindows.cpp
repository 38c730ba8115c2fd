/*
 * Maps three class names to factories that create the matching window under the given parent, so
 * code holding only a name can open it.
 */
#include "client/basedata/partners/PartnerWindows.h"

#include "client/basedata/partners/TfrmEemployee.h"
#include "client/basedata/partners/TfrmVendCust.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerPartnerWindows(widgets::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TfrmEemployee"), [](QWidget *parent) { return new TfrmEemployee(parent); });
    registry.add(QStringLiteral("TfrmVendCust"), [](QWidget *parent) { return new TfrmVendCust(parent); });
    registry.add(QStringLiteral("TfrmCust"), [](QWidget *parent) { return new TfrmCust(parent); });
}

} // namespace lm::client
