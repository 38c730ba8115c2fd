/*
 * Draws and edits the cells of a document's line grid. Numeric fields whose names contain "je" are
 * painted as ledger columns, one character per fixed-width slot from the right, with coloured
 * rules between slots. The editor of the aBH item-code cell gets a completer built from m_items
 * when that dataset is active. Every other cell falls back to DbGridDelegate.
 */
#include "client/documents/form/DocumentGridDelegate.h"

#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"

#include <QCompleter>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QStandardItemModel>
#include <QTreeView>

namespace lm::client {

DocumentGridDelegate::DocumentGridDelegate(widgets::DbGrid *grid)
    : widgets::DbGridDelegate(grid)
{
}

bool DocumentGridDelegate::isAmount(const Field *field)
{
    // Matches case-insensitively anywhere in the name, so JE, YFJE and FKJE all count; a
    // non-numeric field with "je" in its name does not.
    return field && field->isNumeric() && field->fieldName().contains(QLatin1String("je"), Qt::CaseInsensitive);
}

bool DocumentGridDelegate::isItemCode(const QModelIndex &index) const
{
    const Field *field = grid()->dataSetModel()->fieldAt(index.column());
    return field && field->fieldName().compare(QLatin1String("aBH"), Qt::CaseInsensitive) == 0;
}

QString DocumentGridDelegate::ledgerText(double amount)
{
    // The decimal point is removed so that each character takes one slot, with the two decimals in
    // the two rightmost slots.
    return formatFloat(amount, QStringLiteral("0.00")).remove(u'.');
}

void DocumentGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!isAmount(grid()->dataSetModel()->fieldAt(index.column()))) {
        widgets::DbGridDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell = option;
    // The background and selection are drawn with the text cleared, so only the slotted characters
    // appear.
    initStyleOption(&cell, index);
    cell.text.clear();
    QStyle *style = option.widget ? option.widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, option.widget);

    const QVariant value = index.data(Qt::UserRole);
    const double amount = value.toDouble();
    // A null value leaves the slots empty, but the rules are still drawn.
    const QString text = value.isNull() ? QString() : ledgerText(amount);
    // A slot is one '8' wide plus 4 pixels; a 100-pixel cell with an 8-pixel '8' holds 100 / 12 =
    // 8 slots, and characters beyond them are not drawn.
    const int slot = option.fontMetrics.horizontalAdvance(u'8') + 4;
    const int slotCount = option.rect.width() / slot;
    painter->save();
    painter->setClipRect(option.rect);
    for (int i = 1; i <= slotCount; ++i) {
        const int left = option.rect.right() + 1 - i * slot;
        QColor line = Qt::lightGray;
        // Slot i is counted from the right and its rule is on its left edge. The red rule at slot
        // 2 separates the decimals from the units, and dark green at slots 5, 8, 11 and so on
        // marks every third integer digit.
        if (i == 2)
            line = Qt::red;
        else if (i >= 5 && (i - 5) % 3 == 0)
            line = Qt::darkGreen;
        painter->setPen(line);
        painter->drawLine(left, option.rect.top(), left, option.rect.bottom());
        if (i <= text.size()) {
            // Slot i shows the i-th character from the end of the text, in red for a negative
            // amount.
            painter->setPen(amount < 0 ? QColor(Qt::red) : option.palette.color(QPalette::Text));
            const QRect box(left + 3, option.rect.top(), slot - 3, option.rect.height());
            painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter, QString(text.at(text.size() - i)));
        }
    }
    painter->setPen(Qt::darkGreen);
    painter->drawLine(option.rect.right(), option.rect.top(), option.rect.right(), option.rect.bottom());
    painter->restore();
}

QWidget *DocumentGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    QWidget *editor = widgets::DbGridDelegate::createEditor(parent, option, index);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Any other cell, a non-line editor, or a missing or closed m_items keeps the plain editor.
    if (!line || !isItemCode(index) || !m_items || !m_items->isActive())
        return editor;
    // The list as it stands when the cell opens: code, name, model.
    auto *model = new QStandardItemModel(0, 3, line);
    model->setHorizontalHeaderLabels({QStringLiteral("货品编号"), QStringLiteral("货品名称"), QStringLiteral("货品规格")});
    const QStringList columns = {QStringLiteral("BH"), QStringLiteral("PM"), QStringLiteral("GG")};
    // The list is rebuilt from m_items each time the cell opens, one row per display row, with an
    // empty text for any missing column. The model belongs to the edit.
    for (int row = 0; row < m_items->displayRowCount(); ++row) {
        QList<QStandardItem *> items;
        m_items->readDisplayRow(row, [&] {
            for (const QString &column : columns) {
                const Field *field = m_items->findField(column);
                items.append(new QStandardItem(field ? field->asString() : QString()));
            }
        });
        model->appendRow(items);
    }
    auto *completer = new QCompleter(model, line);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Completion matches the typed code against the first column, case-insensitively, and the
    // completer takes ownership of the tree-view popup.
    completer->setCompletionColumn(0);
    auto *popup = new QTreeView;
    popup->setRootIsDecorated(false);
    popup->header()->setStretchLastSection(true);
    completer->setPopup(popup);
    popup->setMinimumWidth(360);
    line->setCompleter(completer);
    return editor;
}

} // namespace lm::client
