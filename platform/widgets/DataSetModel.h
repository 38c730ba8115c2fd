#pragma once

#include "platform/dataset/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

namespace lm {
class ClientDataSet;
class Field;
}

namespace lm::widgets {

// The rows of a dataset as a table: one column per visible field (or per named field), its
// display label as the title and its display text in the cells. The rows are the dataset's
// display rows, so a row being inserted shows where it will go. It follows the dataset
// through its data source.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DataSetModel(QObject *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    ClientDataSet *dataSet() const;

    // The fields to show, in this order; empty: every visible field in field order.
    void setColumnFields(const QStringList &names);
    QStringList columnFields() const { return m_columnNames; }
    Field *fieldAt(int column) const;
    int columnOf(const QString &fieldName) const; // -1 when not shown
    // Editing in the cells (off by default): a cell takes typed text into its field through
    // Field::setText, the dataset entering Edit first (AutoEdit of the source). Cells of
    // read-only fields, of columns marked read-only and of a read-only dataset stay read-only.
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setColumnReadOnly(const QString &fieldName, bool readOnly);
    bool isColumnReadOnly(const QString &fieldName) const;
    // Whether the cell's field may be written now.
    bool canEdit(int column) const;
    // Reads the fields again (after a field was shown, hidden or relabelled).
    void reload();

    // The dataset's current row, and moving it. Moving may throw what moving a dataset throws
    // (lm::Abort from a BeforeScroll hook, lm::DataError from posting the row being left).
    int currentRow() const;
    void setCurrentRow(int row);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // DisplayRole: display text; EditRole: edit text; UserRole: the value;
    // TextAlignmentRole: the field's alignment.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // EditRole: the text typed into the cell. A value the field refuses is shown (as the
    // application shows errors) and leaves the field as it was.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // A view scrolled to the last row read asks for the dataset's next packet.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // The dataset's cursor moved to this row (-1: none).
    void currentRowChanged(int row);

private:
    void resetFromDataSet();
    QList<Field *> shownFields() const;
    void onRowInserted(int row);
    void onRowRemoved(int row);
    void onRowMoved(int from, int to);
    void onRowsAppended(int first, int last);
    void onRowChanged(int row);
    void onCurrentChanged();
    int dataSetRow(int row) const;

    QPointer<DataSource> m_source;
    QStringList m_columnNames;
    QStringList m_readOnlyColumns;   // upper-cased field names
    bool m_editable = false;
    QList<Field *> m_columns;
    int m_rowCount = 0;
    // The dataset tells of a change after making it, while views must be told before. Between
    // the two signals to the views, rows are read as they were numbered before the change.
    struct Pending
    {
        enum Kind { None, Inserted, Removed, Moved } kind = None;
        int from = -1;
        int to = -1;
    } m_pending;
};

} // namespace lm::widgets
