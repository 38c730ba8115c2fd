#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace lm::widgets {

class DbGrid;

// How a DbGrid draws and edits its cells: a one-line editor holding the field's edit text, and
// on cells of button columns a button at the right end (an edit button, or an ellipsis "…")
// that reports the click to the grid. Windows that draw some cells themselves derive from it.
class DbGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit DbGridDelegate(DbGrid *grid);

    DbGrid *grid() const { return m_grid; }
    // Where the cell's button sits (an empty rectangle for a column without one).
    QRect buttonRect(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The cell editor now open, if any.
    QWidget *openEditor() const { return m_editor; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    void paintButton(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

private:
    DbGrid *m_grid;
    mutable QPointer<QWidget> m_editor;
};

} // namespace lm::widgets
