/*
 * Maps three window class names to factories that create the sales issue, return and receipt forms
 * under a given parent, so the registry can open each one by name.
 */
#include "client/documents/sales/SalesDocumentWindows.h"

#include "client/documents/sales/SalesDocuments.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerSalesDocumentWindows(widgets::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TfrmSalOunt"), [](QWidget *parent) { return new TfrmSalOunt(parent); });
    registry.add(QStringLiteral("TfrmSalIn"), [](QWidget *parent) { return new TfrmSalIn(parent); });
    registry.add(QStringLiteral("TfrmXssk"), [](QWidget *parent) { return new TfrmXssk(parent); });
}

} // namespace lm::client
