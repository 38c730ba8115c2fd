/*
 * Draws and edits DbGrid cells. In a column the grid gives a button, each cell is split into a
 * text part and a button at its right end, and buttonRect supplies that split to painting,
 * hit-testing and editor placement alike. A left click on the button makes the cell current, and
 * the grid's editButtonClicked is emitted later through the event queue. Editing uses a frameless
 * QLineEdit whose text is written as the field's EditRole value, and the editor that is open is
 * tracked for openEditor.
 */
#include "platform/widgets/DbGridDelegate.h"

#include "platform/widgets/DbGrid.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace lm::widgets {

namespace {

// The cell height plus 2, but never more than half the cell: a cell 20 pixels high and 30 wide
// gets min(22, 15) = 15.
int buttonWidth(const QStyleOptionViewItem &option)
{
    return std::min(option.rect.height() + 2, option.rect.width() / 2);
}

} // namespace

DbGridDelegate::DbGridDelegate(DbGrid *grid)
    : QStyledItemDelegate(grid), m_grid(grid)
{
}

QRect DbGridDelegate::buttonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (m_grid->columnButton(index.column()) == DbGrid::CellButton::None)
        return {};
    const int width = buttonWidth(option);
    // right() is the last pixel inside the cell, so the +1 makes the button end exactly at the
    // cell's edge: with right 99 and width 15 the button covers 85 to 99.
    return QRect(option.rect.right() - width + 1, option.rect.top(), width, option.rect.height());
}

void DbGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect button = buttonRect(option, index);
    if (button.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem text = option;
    // The text stops one pixel short of the button so that it is not drawn under it.
    text.rect.setRight(button.left() - 1);
    QStyledItemDelegate::paint(painter, text, index);
    paintButton(painter, option, index);
}

void DbGridDelegate::paintButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionButton button;
    button.rect = buttonRect(option, index);
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.text = m_grid->columnButton(index.column()) == DbGrid::CellButton::Ellipsis ? QStringLiteral("…")
                                                                                       : QStringLiteral("▾");
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

bool DbGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && buttonRect(option, index).contains(mouse->position().toPoint())) {
            m_grid->setCurrentIndex(index);
            // The click may open a window: it comes once the press has been handled.
            const int column = index.column();
            QMetaObject::invokeMethod(m_grid, [grid = m_grid, column] { emit grid->editButtonClicked(column); },
                                      Qt::QueuedConnection);
            // The click is consumed, so the base handling (such as a double click opening the
            // editor) does not run for it.
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

QWidget *DbGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    // m_editor is a QPointer, so it also becomes null if the editor is deleted by some other path.
    m_editor = editor;
    return editor;
}

void DbGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Only the tracked editor clears the pointer, because a newer editor may already have replaced
    // it.
    if (editor == m_editor)
        m_editor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

void DbGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // A cell opened by typing starts with the typed key; one opened otherwise with the
        // field's edit text.
        if (!line->isModified())
            line->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void DbGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, line->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void DbGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QRect rect = option.rect;
    const QRect button = buttonRect(option, index);
    // The editor ends before the button, which stays visible and clickable while the cell is being
    // edited.
    if (!button.isEmpty())
        rect.setRight(button.left() - 1);
    editor->setGeometry(rect);
}

} // namespace lm::widgets
