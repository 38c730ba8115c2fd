#pragma once

#include <QTableView>
#include <optional>

namespace lm {
class ClientDataSet;
class DataSource;
}

namespace lm::widgets {

class DataSetModel;
class GridFooter;
class GridHeader;

// A read-only data grid over a data source: one column per visible field, the current row
// following the dataset's cursor and the other way round, title clicks that sort with a sort
// mark, and an optional footer row with sums under chosen columns.
class DbGrid : public QTableView
{
    Q_OBJECT

public:
    explicit DbGrid(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const;
    ClientDataSet *dataSet() const;
    DataSetModel *dataSetModel() const { return m_model; }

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
    GridHeader *m_header;
    GridFooter *m_footer;
    bool m_sortOnTitleClick = true;
    bool m_following = false;
    bool m_inGeometries = false;
};

} // namespace lm::widgets
