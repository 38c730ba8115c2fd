/*
 * Registers a factory for each of the two cash-voucher lists under its class name, so the shell
 * can build either list with a given parent.
 */
#include "client/reports/lists/DocumentListWindows.h"

#include "client/reports/lists/CashVoucherLists.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

void registerDocumentListWindows(widgets::WindowRegistry &registry)
{
    registry.add(QStringLiteral("TfrmArapFykzWork"), [](QWidget *parent) { return new TfrmArapFykzWork(parent); });
    registry.add(QStringLiteral("TfrmArapQtsrWork"), [](QWidget *parent) { return new TfrmArapQtsrWork(parent); });
}

} // namespace lm::client
