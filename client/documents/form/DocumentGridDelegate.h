#pragma once

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbGridDelegate.h"

#include <QPointer>

namespace lm {
class ClientDataSet;
}

namespace lm::client {

// The cells of a document's line grid. Amount cells (a field whose name holds "je", any case)
// are drawn as a ledger: the amount with two decimals and without its point, one character per
// slot from the right, negative amounts in red, a red line before the cents, green lines at
// the thousands and at the right edge; a cell narrower than the amount shows its rightmost
// characters. The item-code cell (aBH) offers the item list as the user types: choosing an
// entry writes its code.
class DocumentGridDelegate : public widgets::DbGridDelegate
{
    Q_OBJECT

public:
    explicit DocumentGridDelegate(widgets::DbGrid *grid);

    // The items the code cell offers (columns BH, PM, GG).
    void setItemList(ClientDataSet *items) { m_items = items; }

    // The characters of an amount as its slots show them, rightmost last.
    static QString ledgerText(double amount);
    // Whether the field's cells are drawn as a ledger amount.
    static bool isAmount(const Field *field);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    bool isItemCode(const QModelIndex &index) const;

    QPointer<ClientDataSet> m_items;
};

} // namespace lm::client
