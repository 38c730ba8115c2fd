/*
 * Registers the six inventory document forms with a WindowRegistry, each under its class name as a
 * string, with a factory that builds a new form on the given parent.
 */
#include "client/documents/inventory/InventoryDocumentWindows.h"

#include "client/documents/inventory/StockDocuments.h"
#include "platform/widgets/WindowRegistry.h"

namespace lm::client {

namespace {

// The key is the literal string given, so it must match the name callers look up; each factory
// call makes a new window.
template <typename Form>
void add(widgets::WindowRegistry &registry, const char *className)
{
    registry.add(QLatin1String(className), [](QWidget *parent) { return new Form(parent); });
}

} // namespace

void registerInventoryDocumentWindows(widgets::WindowRegistry &registry)
{
    add<TfrmStockLl>(registry, "TfrmStockLl");
    add<TfrmStockTl>(registry, "TfrmStockTl");
    add<TfrmProductIn>(registry, "TfrmProductIn");
    add<TFrmpd>(registry, "TFrmpd");
    add<TfrmStockdb>(registry, "TfrmStockdb");
    add<TfrmQtkcbd>(registry, "TfrmQtkcbd");
}

} // namespace lm::client
