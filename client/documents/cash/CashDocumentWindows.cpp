/*
 * Adds the two cash voucher windows to the window registry, each made by a factory that constructs
 * it under the given parent.
 */
#include "client/documents/cash/CashDocumentWindows.h"

#include "client/documents/cash/CashVouchers.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerCashDocumentWindows(widgets::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TfrmFykz"), [](QWidget *parent) { return new TfrmFykz(parent); });
    registry.add(QStringLiteral("TfrmQtsr"), [](QWidget *parent) { return new TfrmQtsr(parent); });
}

} // namespace lm::client
