#pragma once

#include "platform/dataset/DataSetTypes.h"

#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>

namespace lm {

class ClientDataSet;
class Field;

// The window-side hooks of a data source. Windows assign and clear them; they are not part of
// the dataset's hook set. Like dataset hooks they run inside the dataset operation that caused
// them, so an exception reaches that operation's caller.
struct DataSourceEvents
{
    std::function<void(Field *field)> onDataChange; // field, or nullptr for the whole row
    std::function<void()> onStateChange;
    std::function<void()> onUpdateData;
};

// Binds controls and grids to a dataset and tells them what changed. Controls connect to the
// signals (their slots must not throw); windows use the hooks in events().
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    void setDataSet(ClientDataSet *dataSet);
    ClientDataSet *dataSet() const;

    // A disabled source tells its controls nothing and reports the dataset as inactive.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    // Typing into a bound control starts editing (see edit()).
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }
    bool autoEdit() const { return m_autoEdit; }

    // The dataset's state as the controls should see it.
    DataSetState state() const;
    // What a control calls before it writes a field: with AutoEdit a browsing dataset goes into
    // Edit. Returns whether the dataset is editing afterwards.
    bool edit();

    DataSourceEvents &events() { return m_events; }

    // For an updateData slot whose control cannot write its pending text (slots must not
    // throw): once every control has been asked, the post or move that asked fails with this
    // error. The first refusal wins.
    void refuseUpdate(std::exception_ptr error);

signals:
    void stateChanged();
    // A field of the current row changed, or (nullptr) the current row as a whole: a scroll,
    // a post, a cancel, new rows.
    void dataChanged(lm::Field *field);
    // The cursor moved to another row.
    void scrolled();
    // A post is about to happen: controls write their pending text into their fields.
    void updateData();
    // The rows changed wholesale (open, close, sort, filter, refresh, apply): re-read all.
    void dataSetChanged();
    // Single rows as the dataset's display rows number them (a row being inserted included).
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowMoved(int from, int to);
    void rowChanged(int row);
    // Rows read from the server in a later packet, now display rows first to last.
    void rowsAppended(int first, int last);

private:
    friend class ClientDataSet;
    void stateNotification();
    void fieldNotification(Field *field, int row);
    void recordNotification(int row);
    void scrollNotification();
    void dataSetNotification();
    void rowInsertedNotification(int row);
    void rowRemovedNotification(int row);
    void rowMovedNotification(int from, int to);
    void rowsAppendedNotification(int first, int last);
    void updateDataNotification();
    void dataSetDestroyed();
    void dataChangeHook(Field *field);

    QPointer<ClientDataSet> m_dataSet;
    bool m_enabled = true;
    bool m_autoEdit = true;
    DataSourceEvents m_events;
    std::exception_ptr m_refusal;
};

} // namespace lm
