/*
 * Maps each purchase window's class name to a factory that builds that window under the given
 * parent, so a report drill-down can open a receipt, return or payment by its name alone.
 */
#include "client/documents/purchase/PurchaseDocumentWindows.h"

#include "client/documents/purchase/PurchaseDocuments.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerPurchaseDocumentWindows(widgets::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TfrmPurIn"), [](QWidget *parent) { return new TfrmPurIn(parent); });
    registry.add(QStringLiteral("TfrmPurOut"), [](QWidget *parent) { return new TfrmPurOut(parent); });
    registry.add(QStringLiteral("TfrmCgfk"), [](QWidget *parent) { return new TfrmCgfk(parent); });
}

} // namespace lm::client
