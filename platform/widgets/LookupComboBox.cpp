/*
 * Sets up a combo box whose drop-down is a row-selecting, read-only table view, swaps its model
 * without losing the typed text, and widens the drop-down to fit every column before it opens.
 */
#include "platform/widgets/LookupComboBox.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

namespace lm::widgets {

LookupComboBox::LookupComboBox(QWidget *parent)
    : QComboBox(parent)
    , m_view(new QTableView)
{
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->verticalHeader()->hide();
    m_view->horizontalHeader()->setStretchLastSection(true);
    m_view->setShowGrid(false);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setView(m_view);
    // Enter on typed text leaves it in the edit without adding it as an item.
    setInsertPolicy(QComboBox::NoInsert);
}

void LookupComboBox::setLookupModel(QAbstractItemModel *model, int displayColumn)
{
    const QString typed = currentText();
    setModel(model);
    setModelColumn(displayColumn);
    // Choosing the model selects its first row; the text the user sees must not change by that.
    setCurrentIndex(-1);
    setEditText(typed);
}

void LookupComboBox::showPopup()
{
    m_view->resizeColumnsToContents();
    int width = 0;
    for (int c = 0; c < m_view->model()->columnCount(); ++c)
        width += m_view->columnWidth(c);
    // Example: columns of 80 and 120 pixels give 224, but a combo 300 pixels wide keeps the list
    // at 300.
    m_view->setMinimumWidth(qMax(width + 24, this->width()));
    QComboBox::showPopup();
}

} // namespace lm::widgets
