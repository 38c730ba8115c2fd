#pragma once

#include "platform/dataset/DataSetEvents.h"
#include "platform/dataset/Field.h"
#include "platform/remote/DataService.h"

#include <QCollator>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace lm {

class DataSource;

// A local, cached table whose rows come from a server provider (or are loaded directly for an
// in-memory table). It remembers inserts, changes and deletions in its change log until
// ApplyUpdates sends them back. Its name (objectName) is the dataset's name.
//
// Implicit rules, as windows rely on them:
//  - Moving, Append, Insert, ApplyUpdates and index changes first leave Edit/Insert: the row is
//    posted when a field was assigned since editing began, otherwise cancelled (so a new row
//    nobody typed into disappears when the user moves away).
//  - Edit on an empty dataset inserts.
//  - Assigning a field fires its change notification even when the value is equal.
//  - Post first asks the data sources to write their controls' pending text (updateData).
//  - A Before... hook throwing lm::Abort leaves the dataset as it was; the Abort reaches the
//    caller. Every other failure is an lm::DataError.
class ClientDataSet : public QObject
{
    Q_OBJECT

public:
    explicit ClientDataSet(QObject *parent = nullptr);
    ~ClientDataSet() override;

    QString name() const { return objectName(); }

    // ---- Connection and query
    void setDataService(remote::DataService *service) { m_service = service; }
    remote::DataService *dataService() const { return m_service; }
    void setModule(remote::Module module) { m_module = module; }
    remote::Module module() const { return m_module; }
    void setProviderName(const QString &provider) { m_provider = provider; }
    QString providerName() const { return m_provider; }
    // Replaces the provider's default query when not empty.
    void setCommandText(const QString &text) { m_commandText = text; }
    QString commandText() const { return m_commandText; }
    // Rows per packet (-1: every row at open, packet after packet). With packets, open reads
    // the first one and more come as the cursor moves past the last row read (next, moveBy,
    // setRecNo, a grid scrolling to its end); last, locate, lookup, sorting and filtering first
    // read every remaining packet, as fetchAll() does. recordCount() counts the rows read.
    void setPacketSize(int rows) { m_packetSize = rows; }
    int packetSize() const { return m_packetSize; }
    void setParam(const QString &name, const QVariant &value) { m_params.insert(name, value); }
    QVariant param(const QString &name) const { return m_params.value(name); }
    QVariantMap params() const { return m_params; }
    void setParams(const QVariantMap &params) { m_params = params; }

    // ---- Fields
    // Defines a persistent field (the dataset is closed first when open). Its settings and
    // hooks survive closing and reopening. A field of that name that is already defined is
    // returned unchanged.
    Field *addField(const FieldDef &def);
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int index) const;
    QList<Field *> fields() const;
    Field *findField(const QString &name) const;   // case-insensitive; nullptr when absent
    Field *fieldByName(const QString &name) const; // throws DataError when absent
    // Runs after the fields of every new result are made, before anything reads them: the
    // owner's formats and labels for fields the server describes. Not one of the window hooks,
    // so a window that clears the hook set keeps it.
    void setFieldSetup(std::function<void(ClientDataSet &)> setup) { m_fieldSetup = std::move(setup); }

    // ---- Opening and closing
    void open();                   // fetches the rows (the first packet) from the provider
    void close();                  // drops the rows and every change not applied; gives up
                                   // the rest of an unfinished fetch
    // Whether the server holds rows of the query not read yet.
    bool hasMoreRows() const { return m_cursor != 0; }
    // Reads the next packet; returns the number of rows it brought (0 when there are no more).
    int fetchMoreRows();
    // Reads every remaining packet. When the server has closed the fetch (idle, or too many
    // open), the query runs again and the rows already read are skipped.
    void fetchAll();
    bool isActive() const { return m_state != DataSetState::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Opens with these rows instead of fetching (in-memory tables); closes first when open.
    void loadRowSet(RowSet rows);
    // Opens empty with the defined fields (in-memory tables).
    void createDataSet();
    // Fetches again with the same query; refused while changes are pending. Keeps the row
    // number.
    void refresh();
    // Removes every row and every pending change; the dataset stays open.
    void emptyDataSet();
    // Runs the command text on the server; no rows come back. Returns the rows affected.
    qint64 execute();

    // ---- State
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    bool isInserting() const { return m_state == DataSetState::Insert; }
    bool isModified() const { return m_modified; } // a field was assigned since editing began
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;        // rows in view; a row being inserted does not count yet
    int recNo() const;              // 1-based; 0 when empty or inserting
    void setRecNo(int recNo);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // ---- Cursor
    void first();
    void last();
    void next() { moveBy(1); }
    void prior() { moveBy(-1); }
    int moveBy(int distance);       // returns the distance actually moved
    Bookmark bookmark() const;      // null when empty or inserting
    bool bookmarkValid(const Bookmark &bookmark) const;
    void gotoBookmark(const Bookmark &bookmark); // DataError when the row is gone
    // keyFields "A;B", keyValues one value or a QVariantList; searched from the first row.
    bool locate(const QString &keyFields, const QVariant &keyValues, LocateOptions options = {});
    // The result field(s) of the first matching row without moving (a QVariantList for
    // several result fields); null when no row matches.
    QVariant lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields);

    // ---- Editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    // Posts or cancels a row being edited, as moving away does.
    void checkBrowseMode();
    // Asks the data sources to write their controls' pending text into the fields.
    void updateRecord();

    // ---- Change log
    int changeCount() const { return m_changeCount; } // rows with pending changes
    UpdateStatus updateStatus() const;                // of the current row
    UpdateStatus updateStatus(const Bookmark &bookmark) const;
    // Sends every pending change in one change set. Returns the number of rows the server
    // refused. When the server commits, written rows take the values it re-read (values it
    // changed reach the client) and their changes leave the log; refused rows stay pending.
    // When it refuses the change set, every change stays pending. OnReconcileError is asked
    // about each refused row.
    int applyUpdates(int maxErrors);
    // The two halves of applyUpdates, for a caller that sends the change set inside a batch
    // with other steps (several datasets, or statements that must be written together with
    // the rows, in one transaction). pendingChanges() is the change set applyUpdates would
    // send (empty changes when nothing is pending); takeApplyResult() takes the server's
    // answer for it, as applyUpdates does, and returns the number of refused rows. In a batch
    // that was rolled back the answer is not committed: every change stays pending. Nothing
    // may change the dataset in between.
    remote::Delta pendingChanges(int maxErrors);
    int takeApplyResult(const remote::Delta &delta, const remote::ApplyResult &result);
    QList<ApplyError> lastApplyErrors() const { return m_lastApplyErrors; }
    // The current row takes these values of its data fields as the server holds them now
    // (written there by a statement, not through this dataset): no change is logged, no hook
    // runs, a pending change of the row keeps its own values. Not while editing.
    void setServerValues(const QStringList &fields, const Row &values);
    void cancelUpdates();                             // undoes every pending change
    void revertRecord();                              // undoes the current row's change
    void revertRecord(const Bookmark &bookmark);      // also brings back a deleted row
    void mergeChangeLog();                            // keeps the changes, forgets the log
    void setLogChanges(bool log) { m_logChanges = log; }
    bool logChanges() const { return m_logChanges; }

    // ---- Sort order
    // "A;B": ascending by these fields; clears IndexName.
    void setIndexFieldNames(const QString &names);
    QString indexFieldNames() const { return m_indexFieldNames; }
    // Defines (or redefines) a named index; select it with setIndexName.
    void addIndex(const QString &name, const QString &fields, IndexOptions options = {},
                  const QString &descFields = {});
    void deleteIndex(const QString &name);
    QList<IndexDef> indexDefs() const { return m_indexDefs; }
    bool hasIndex(const QString &name) const;
    // Selects a named index ("" for none); clears IndexFieldNames.
    void setIndexName(const QString &name);
    QString indexName() const { return m_indexName; }

    // ---- Filter
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }

    // ---- Hooks
    DataSetEvents &events() { return m_events; }
    const DataSetEvents &events() const { return m_events; }
    void setEvents(const DataSetEvents &events) { m_events = events; }
    // Computes the calculated fields of every row again (after OnCalcFields was replaced).
    void recalculate();

    // ---- Controls
    // While disabled, attached data sources hear nothing; enabling again refreshes them.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- Rows as a grid shows them: the rows in view plus a row being inserted.
    int displayRowCount() const;
    int currentDisplayRow() const;                  // -1 when there is none
    Bookmark displayRowBookmark(int row) const;     // null for the row being inserted
    int displayRowOf(const Bookmark &bookmark) const; // -1 when not in view
    // Runs `reader` with `row` as the active row, so that fields read that row's values
    // (OnGetText included). The state and the cursor stay as they are.
    void readDisplayRow(int row, const std::function<void()> &reader);

private:
    friend class Field;
    friend class DataSource;

    enum class RecordStatus : quint8 { Unmodified, Modified, Inserted, Deleted, Discarded };
    struct Record
    {
        Row values;
        Row original;              // the row as fetched, while it has a pending modify or delete
        quint32 changeSeq = 0;     // order of its first pending change
        RecordStatus status = RecordStatus::Unmodified;
    };
    struct SortKey
    {
        int slot;
        FieldType type;
        bool descending;
        bool caseInsensitive;
    };
    class StateScope;

    // Fields and rows
    QString label() const;
    void buildFields(const QList<ColumnInfo> &columns);
    void dropDynamicFields();
    void loadRows(QList<Row> &&rows, int serverColumns);
    void openWith(RowSet &&rows);
    remote::FetchRequest fetchRequest(int packetSize) const;
    remote::FetchPacket fetchFirst();
    void openPacket(remote::FetchPacket &&packet);
    bool readsEverything() const;
    remote::FetchPacket nextPacket(int packetSize);
    remote::FetchPacket fetchAgainAfter(qsizetype rowsRead, int packetSize);
    int appendPacket(remote::FetchPacket &&packet);
    void fetchUntil(qint64 rows);
    void releaseCursor();
    const QVariant &activeValue(int slot) const;
    QVariant originalValue(int slot) const;
    void setFieldValue(Field &field, const QVariant &stored);
    Row newRow() const;
    bool hasCalculations() const;
    void calculate(Row &row);

    // Checks
    void checkActive() const;
    void checkCanModify() const;
    void checkRequired() const;

    // View and cursor
    bool isLive(const Record &record) const;
    std::vector<SortKey> sortKeys() const;
    int compareRows(const std::vector<SortKey> &keys, const Row &a, const Row &b) const;
    void rebuildView(int keepRecord);
    int placeInView(int record, int naturalPosition);
    int findRow(const QString &keyFields, const QVariant &keyValues, LocateOptions options) const;
    int viewPosition(int record) const;
    int currentRecord() const;
    void setCursor(int position);
    // An append or insert: the checks and Before events first; then, with the new row's place
    // set, the row itself.
    void beginInsert();
    void finishInsert();
    // Back to Browse, dropping the edit buffer and the place of a row being inserted; the
    // callers tell the data sources afterwards.
    void leaveEditState();

    // Change log
    void commitEdit();
    void logDelete(int record);
    void revert(int record);
    void dropDiscarded();
    std::vector<int> pendingRecords() const;
    void mergeWritten(const remote::ApplyResult &result, const std::vector<int> &records);
    void reconcile(const remote::ApplyResult &result, const remote::Delta &delta,
                   const std::vector<int> &records);
    QStringList dataFieldNames() const;
    Row wireRow(const Row &row) const;
    // The data field of each server column (null where the dataset has none), for taking
    // several rows of one answer without looking the names up for each.
    std::vector<Field *> dataFieldsOf(const QStringList &columns) const;
    void takeServerRow(Row &target, const std::vector<Field *> &fields, const Row &values);

    // Notifications to data sources
    void notifyState();
    void notifyField(Field *field);
    void notifyRecord();
    void notifyScroll();
    void notifyDataSet();
    void notifyRowInserted(int row);
    void notifyRowRemoved(int row);
    void notifyRowMoved(int from, int to);
    void notifyRowsAppended(int first, int last);
    void notifyUpdateData();
    bool notifying() const;
    void attach(DataSource *source);
    void detach(DataSource *source);

    // Connection
    remote::DataService *m_service = nullptr;
    remote::Module m_module = remote::Module::Datas;
    QString m_provider;
    QString m_commandText;
    int m_packetSize = -1;
    QVariantMap m_params;
    qint64 m_cursor = 0;          // the server's handle on the rest of the rows; 0: all read
    qsizetype m_rowsRead = 0;     // rows of the current fetch read from the server
    Row m_lastRowRead;            // the last of them, as the server sent it

    std::vector<Field *> m_fields;                          // the fields in order
    std::function<void(ClientDataSet &)> m_fieldSetup;
    std::vector<std::unique_ptr<Field>> m_persistentFields; // defined ones, in definition order
    std::vector<std::unique_ptr<Field>> m_dynamicFields;    // made from the server's columns

    DataSetState m_state = DataSetState::Inactive;
    DataSetEvents m_events;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_logChanges = true;
    bool m_filtered = false;
    quint64 m_generation = 1;

    std::vector<Record> m_records;
    std::vector<int> m_order;     // natural order of the records (deleted ones included)
    std::vector<int> m_view;      // the rows in view, in index order
    int m_pos = -1;               // cursor: position in m_view
    bool m_bof = true;
    bool m_eof = true;
    Row m_buffer;                 // the row being edited or inserted
    int m_insertPos = -1;         // where a row being inserted shows in the view
    Row *m_calcRow = nullptr;     // the row OnCalcFields is computing
    const Row *m_readRow = nullptr; // a row being read by a grid or the filter

    int m_changeCount = 0;
    quint32 m_changeSeq = 0;
    QList<ApplyError> m_lastApplyErrors;

    QCollator m_textOrder;        // Chinese-aware: pinyin order for Chinese text
    QCollator m_textOrderNoCase;
    QString m_indexFieldNames;
    QString m_indexName;
    QList<IndexDef> m_indexDefs;

    int m_disableCount = 0;
    DataSetState m_stateWhenDisabled = DataSetState::Inactive;
    QList<DataSource *> m_sources;
};

} // namespace lm
