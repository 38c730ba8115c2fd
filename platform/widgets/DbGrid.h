#pragma once

#include <QHash>
#include <QTableView>
#include <optional>

namespace lm {
class ClientDataSet;
class DataSource;
}

namespace lm::widgets {

class DataSetModel;
class DbGridDelegate;
class GridFooter;
class GridHeader;

// A data grid over a data source: one column per visible field, the current row following
// the dataset's cursor and the other way round, title clicks that sort with a sort mark, and
// an optional footer row with sums under chosen columns. Read-only unless made editable:
// then typing into a cell edits its field, columns may be read-only, and button columns
// show a button in their cells that reports its click.
class DbGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DbGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    ClientDataSet *dataSet() const;
    DataSetModel *dataSetModel() const { return m_model; }

    // ---- Editing
    // Editable: a cell is entered by typing, F2 or a double click, one cell is selected at a
    // time. Read-only (the default): whole rows are selected.
    void setEditable(bool editable);
    bool isEditable() const;
    void setColumnReadOnly(const QString &fieldName, bool readOnly = true);
    bool isColumnReadOnly(const QString &fieldName) const;
    enum class CellButton { None, Edit, Ellipsis };
    // A button in every cell of the field's column ("…" for Ellipsis), shown whether or not
    // the grid is editable; its click is reported by editButtonClicked.
    void setColumnButton(const QString &fieldName, CellButton button);
    CellButton columnButton(int column) const;
    // Writes the text of an open cell editor into its field and closes the editor.
    void commitEditor();
    // Closes an open cell editor without writing its text.
    void discardEditor();
    // The current cell's column, and moving the current cell within its row.
    int selectedColumn() const;
    void selectColumn(int column);
    DbGridDelegate *gridDelegate() const { return m_delegate; }
    void setGridDelegate(DbGridDelegate *delegate);

    // A click on a column title sorts by that column (on by default).
    void setSortOnTitleClick(bool on) { m_sortOnTitleClick = on; }
    bool sortOnTitleClick() const { return m_sortOnTitleClick; }
    // Sorts as a title click does: ascending by the column's field when the dataset has no
    // IndexFieldNames; otherwise descending through an index "i" + field name, created once.
    // Successive calls therefore alternate. The title shows the matching mark.
    void toggleSort(int column);

    // The sort mark a column's title shows: Qt::AscendingOrder, Qt::DescendingOrder, or
    // nothing when the rows are not ordered by that column alone.
    std::optional<Qt::SortOrder> sortMark(int column) const;
    GridHeader *gridHeader() const { return m_header; }

    // The footer row under the rows.
    void setFooterVisible(bool visible);
    bool isFooterVisible() const;
    void setFooterSum(const QString &fieldName, bool on = true);
    void setFooterText(const QString &fieldName, const QString &text);
    void clearFooter();
    QString footerText(const QString &fieldName) const;
    void setFooterColor(const QColor &color);
    GridFooter *footer() const { return m_footer; }

signals:
    // The button of a cell of this column was clicked (the cell is the current one).
    void editButtonClicked(int column);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void followDataSet(int row);
    void updateSortMark();
    void placeFooter();
    int footerHeight() const;

    DataSetModel *m_model;
    DbGridDelegate *m_delegate;
    QHash<QString, CellButton> m_buttons;   // upper-cased field name -> button
    GridHeader *m_header;
    GridFooter *m_footer;
    bool m_sortOnTitleClick = true;
    bool m_following = false;
    bool m_inGeometries = false;
};

} // namespace lm::widgets
