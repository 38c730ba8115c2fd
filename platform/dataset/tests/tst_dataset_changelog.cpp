// The change log: what it records, undoing it, and applying it through a session.
#include "SampleRows.h"

#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"

#include <QTest>

using namespace lm;
using remote::ChangeKind;

namespace {

// A dataset on a scripted session, with a tick field that never travels.
struct Fixture
{
    // ds is given the service's address below, and members are destroyed in reverse order, so ds
    // is destroyed before the service it uses.
    test::ScriptedService service;
    ClientDataSet ds;

    Fixture()
    {
        service.rows = test::voucherLines();
        ds.setObjectName(QStringLiteral("Fykz"));
        ds.setDataService(&service);
        ds.setProviderName(QStringLiteral("pFykz"));
        // flag is added before open(), so it sits beside the fetched columns. Because it is
        // InternalCalc, it is missing from the nine columns of a delta, and a tick on it logs no
        // change.
        FieldDef flag;
        flag.name = QStringLiteral("flag");
        flag.type = FieldType::Boolean;
        flag.kind = FieldKind::InternalCalc;
        ds.addField(flag);
        ds.open();
    }

    // The helpers locate the row by ID first. On failure, QVERIFY only returns from the helper, so
    // the calling test carries on.
    void setText(qint64 id, const char *field, const QString &text)
    {
        QVERIFY(ds.locate(QStringLiteral("ID"), id));
        ds.edit();
        // setAsString converts to the field's type, so "2.345" on DJ is stored as a float.
        ds.fieldByName(QString::fromLatin1(field))->setAsString(text);
        ds.post();
    }
    void remove(qint64 id)
    {
        QVERIFY(ds.locate(QStringLiteral("ID"), id));
        ds.deleteRecord();
    }
    // Fields this helper leaves unset, such as ZBID and HH, stay null in the inserted row.
    void add(qint64 id, const QString &name)
    {
        ds.append();
        ds.fieldByName("ID")->setAsInteger(id);
        ds.fieldByName("MC")->setAsString(name);
        ds.post();
    }
    // An ID with no row yields an empty string, which cancelUpdatesRestoresEverything relies on
    // for the dropped row 6.
    QString name(qint64 id)
    {
        return ds.lookup(QStringLiteral("ID"), id, QStringLiteral("MC")).toString();
    }
};

// Scripts a server answer that refuses the changes at the given indexes of delta.changes. With
// committed false nothing is written; with committed true it is the echo, with the refused rows
// blanked.
remote::ApplyResult refuse(const remote::Delta &delta, QList<int> changes, bool committed)
{
    remote::ApplyResult result = committed ? test::ScriptedService::echo(delta) : remote::ApplyResult();
    for (int change : changes) {
        remote::RefusedRow row;
        row.change = change;
        row.message = QStringLiteral("字段值重复：FYKZ.ID（UNIQUE constraint failed: FYKZ.ID）");
        // The current values start from the row as fetched, with MC (index 3) replaced to show
        // another user's edit. An insert has no old values, so its current values stay empty.
        row.currentValues = delta.changes.at(change).oldValues;
        if (!row.currentValues.isEmpty())
            row.currentValues[3] = QStringLiteral("别人改的");
        result.refused.append(row);
        if (committed)
            result.written[change] = Row();
    }
    return result;
}

} // namespace

class DataSetChangeLogTest : public QObject
{
    Q_OBJECT

private slots:
    void logFollowsEveryChange();
    void cancelUpdatesRestoresEverything();
    void revertSingleRows();
    void mergeChangeLogForgets();
    void unloggedChanges();
    void deltaCarriesTheChanges();
    void newRowsGoAfterChanges();
    void changesGoInRowOrder();
    void committedApplyTakesServerValues();
    void refusedChangeSetKeepsEverythingPending();
    void partlyCommittedKeepsRefusedRows();
    void reconcileActions_data();
    void reconcileActions();
    void refusedDeleteCanBeUndone();
    void dateTimeTravelsBackAsFetched();
    void applyNeedsNothingOrAProvider();
    void refreshRefusedWithPendingChanges();
};

// Nine edits collapse into four logged changes: modify 1, delete 2, insert 6 and delete 3. Row
// count: 5, then −2, +6, −3, +7 and −7, which leaves 4.
void DataSetChangeLogTest::logFollowsEveryChange()
{
    Fixture f;
    f.setText(1, "MC", QStringLiteral("改一"));
    f.setText(1, "BZ", QStringLiteral("再改")); // still one change for the row
    f.remove(2);
    f.add(6, QStringLiteral("新"));
    f.setText(3, "MC", QStringLiteral("改三"));
    f.remove(3);                           // modify then delete: one delete
    f.add(7, QStringLiteral("临时"));
    f.remove(7);                           // insert then delete: nothing
    f.setText(4, "MC", QStringLiteral("阿明")); // same value: nothing to send
    QCOMPARE(f.ds.changeCount(), 4);
    QCOMPARE(f.ds.recordCount(), 4);
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 1));
    QCOMPARE(f.ds.updateStatus(), UpdateStatus::Modified);
    // The old value is still the fetched one after two edits to the same row.
    QCOMPARE(f.ds.fieldByName("MC")->oldValue(), QVariant(QStringLiteral("张三")));
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 6));
    QCOMPARE(f.ds.updateStatus(), UpdateStatus::Inserted);
    QVERIFY(!f.ds.fieldByName("MC")->oldValue().isValid());
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 4));
    QCOMPARE(f.ds.updateStatus(), UpdateStatus::Unmodified);
    // A tick on a client-only field is no change either.
    f.ds.edit();
    f.ds.fieldByName("flag")->setAsBoolean(true);
    f.ds.post();
    QCOMPARE(f.ds.changeCount(), 4);
    // The tick is kept in the row even though nothing was logged.
    QVERIFY(f.ds.fieldByName("flag")->asBoolean());
}

void DataSetChangeLogTest::cancelUpdatesRestoresEverything()
{
    Fixture f;
    f.setText(1, "MC", QStringLiteral("改一"));
    f.remove(2);
    f.add(6, QStringLiteral("新"));
    // After deleting 2 and appending 6, the order is 1, 3, 4, 5, 6, so record 3 is ID 4.
    f.ds.setRecNo(3);
    f.ds.edit();
    f.ds.fieldByName("SL")->setAsFloat(99);
    f.ds.cancelUpdates(); // also drops the edit in progress
    QCOMPARE(f.ds.state(), DataSetState::Browse);
    // The insert of 6 is dropped and the deleted 2 is restored, which brings the count back to
    // five.
    QCOMPARE(f.ds.changeCount(), 0);
    QCOMPARE(f.ds.recordCount(), 5);
    QCOMPARE(f.name(1), QStringLiteral("张三"));
    QCOMPARE(f.name(2), QStringLiteral("李四"));
    QVERIFY(f.name(6).isEmpty());
    QList<qint64> order;
    for (f.ds.first(); !f.ds.eof(); f.ds.next())
        order.append(f.ds.fieldByName("ID")->asInteger());
    QCOMPARE(order, (QList<qint64>{1, 2, 3, 4, 5})); // a deleted row returns to its place
}

void DataSetChangeLogTest::revertSingleRows()
{
    Fixture f;
    f.setText(1, "MC", QStringLiteral("改一"));
    f.setText(3, "MC", QStringLiteral("改三"));
    f.remove(5);
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 3));
    // revertRecord undoes only the current row; the edit to row 1 and the delete of row 5 stay, so
    // two changes remain.
    f.ds.revertRecord();
    QCOMPARE(f.ds.fieldByName("MC")->asString(), QStringLiteral("王五"));
    QCOMPARE(f.ds.changeCount(), 2);
    QCOMPARE(f.name(1), QStringLiteral("改一"));
    f.add(6, QStringLiteral("新"));
    // After add, the cursor is on the new row. Reverting an insert removes it: 5 − 1 deleted + 1 −
    // 1 = 4 rows.
    f.ds.revertRecord(); // an inserted row goes away
    QCOMPARE(f.ds.recordCount(), 4);
    QCOMPARE(f.ds.changeCount(), 2);
}

void DataSetChangeLogTest::mergeChangeLogForgets()
{
    Fixture f;
    f.setText(1, "MC", QStringLiteral("改一"));
    f.remove(2);
    // The edits become the new base: oldValue turns into the edited value, and the deleted row is
    // gone for good, so cancelUpdates can no longer bring it back (4 rows).
    f.ds.mergeChangeLog();
    QCOMPARE(f.ds.changeCount(), 0);
    QCOMPARE(f.name(1), QStringLiteral("改一"));
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 1));
    QCOMPARE(f.ds.fieldByName("MC")->oldValue(), QVariant(QStringLiteral("改一")));
    f.ds.cancelUpdates();
    QCOMPARE(f.ds.recordCount(), 4);
    // With an empty log, applyUpdates returns 0 and never calls the service.
    QCOMPARE(f.ds.applyUpdates(0), 0);
    QVERIFY(f.service.deltas.isEmpty());
}

void DataSetChangeLogTest::unloggedChanges()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    ds.setLogChanges(false); // an in-memory table the client fills for itself
    // loadRowSet leaves the cursor on a row, so edit works here without a locate.
    ds.edit();
    ds.fieldByName("SL")->setAsFloat(5);
    ds.post();
    ds.append();
    ds.fieldByName("ID")->setAsInteger(6);
    ds.post();
    ds.first();
    ds.deleteRecord();
    // With logging off, the edits still change the rows (5 + 1 − 1 = 5), but nothing is pending,
    // so cancelUpdates has nothing to undo.
    QCOMPARE(ds.changeCount(), 0);
    QCOMPARE(ds.recordCount(), 5);
    ds.cancelUpdates();
    QCOMPARE(ds.recordCount(), 5);
}

// A row added before another row is changed still reaches the server after the change: a
// renumbering frees the key the new row takes.
void DataSetChangeLogTest::newRowsGoAfterChanges()
{
    Fixture f;
    f.add(6, QStringLiteral("新"));
    f.setText(1, "MC", QStringLiteral("改一"));
    f.remove(2);
    // The insert was made first, yet it is expected last in the one delta sent.
    QCOMPARE(f.ds.applyUpdates(0), 0);
    QList<ChangeKind> kinds;
    for (const remote::RowChange &change : f.service.deltas.first().changes)
        kinds.append(change.kind);
    QCOMPARE(kinds, (QList<ChangeKind>{ChangeKind::Delete, ChangeKind::Modify, ChangeKind::Insert}));
}

// Changes reach the server in the rows' order, not the order they were made: lines renumbered
// from the top after line 1 went (2 to 1, then 3 to 2) never take a number another line still
// holds, even when line 3 was edited before the renumbering.
void DataSetChangeLogTest::changesGoInRowOrder()
{
    Fixture f;
    f.setText(3, "MC", QStringLiteral("先改三"));
    f.remove(1);
    // Each remaining line's HH is lowered by one. Row 3 already had an MC edit, which merges into
    // the same change.
    for (qint64 id : {2, 3, 4, 5}) {
        QVERIFY(f.ds.locate(QStringLiteral("ID"), id));
        f.ds.edit();
        f.ds.fieldByName("HH")->setAsInteger(id - 1);
        f.ds.post();
    }
    QCOMPARE(f.ds.applyUpdates(0), 0);
    QList<std::pair<ChangeKind, qint64>> sent;
    for (const remote::RowChange &change : f.service.deltas.first().changes)
        sent.append({change.kind, (change.newValues.isEmpty() ? change.oldValues : change.newValues).at(0).toLongLong()});
    QCOMPARE(sent, (QList<std::pair<ChangeKind, qint64>>{{ChangeKind::Delete, 1}, {ChangeKind::Modify, 2},
                                                          {ChangeKind::Modify, 3}, {ChangeKind::Modify, 4},
                                                          {ChangeKind::Modify, 5}}));
}

void DataSetChangeLogTest::deltaCarriesTheChanges()
{
    Fixture f;
    f.ds.fieldByName("BZ")->setVisible(false); // hidden fields travel too
    f.remove(2);
    f.setText(1, "MC", QStringLiteral("改一"));
    f.add(6, QStringLiteral("新"));
    QCOMPARE(f.ds.applyUpdates(0), 0);
    QCOMPARE(f.service.deltas.size(), 1);
    const remote::Delta &delta = f.service.deltas.first();
    QCOMPARE(delta.provider, QStringLiteral("pFykz"));
    // The argument of applyUpdates travels as maxErrors; partlyCommittedKeepsRefusedRows checks
    // that −1 passes through too.
    QCOMPARE(delta.maxErrors, 0);
    QCOMPARE(delta.columns, (QStringList{"ID", "ZBID", "HH", "MC", "SL", "DJ", "NSL", "RQ", "BZ"}));
    QCOMPARE(delta.changes.size(), 3);

    const remote::RowChange &del = delta.changes.at(0); // deletes, changes, new rows
    QCOMPARE(del.kind, ChangeKind::Delete);
    // RQ travels as its fetched text, and the null BZ as an invalid QVariant.
    QCOMPARE(del.oldValues, (Row{qint64(2), qint64(1), qint64(2), QStringLiteral("李四"), 1.0, 100.0, 0.0,
                                 QStringLiteral("2024-03-02"), QVariant()}));
    QVERIFY(del.newValues.isEmpty());

    const remote::RowChange &mod = delta.changes.at(1);
    QCOMPARE(mod.kind, ChangeKind::Modify);
    QCOMPARE(mod.oldValues.at(3), QVariant(QStringLiteral("张三")));
    QCOMPARE(mod.newValues.at(3), QVariant(QStringLiteral("改一")));
    QCOMPARE(mod.changed, (QList<bool>{false, false, false, true, false, false, false, false, false}));

    const remote::RowChange &ins = delta.changes.at(2);
    QCOMPARE(ins.kind, ChangeKind::Insert);
    QCOMPARE(ins.newValues.size(), 9);
    QCOMPARE(ins.newValues.at(0), QVariant(qint64(6)));
    // HH was never set on the new row, so it travels as null.
    QVERIFY(!ins.newValues.at(2).isValid());
    QVERIFY(ins.oldValues.isEmpty());

    QCOMPARE(f.ds.changeCount(), 0);
    QCOMPARE(f.ds.applyUpdates(0), 0);
    QCOMPARE(f.service.deltas.size(), 1); // nothing left to send
}

void DataSetChangeLogTest::committedApplyTakesServerValues()
{
    Fixture f;
    // The index keeps the rows sorted by ID, so the new row with ID 0 sits first until the server
    // renumbers it.
    f.ds.setIndexFieldNames(QStringLiteral("ID"));
    f.add(0, QStringLiteral("新"));
    f.setText(1, "DJ", QStringLiteral("2.345"));
    f.service.onApply = [](const remote::Delta &delta) {
        remote::ApplyResult result = test::ScriptedService::echo(delta);
        result.written[1][0] = qint64(60);  // the database numbered the new row (sent after the change)
        result.written[0][5] = 2.35;        // and rounded the price
        return result;
    };
    QCOMPARE(f.ds.applyUpdates(0), 0);
    QCOMPARE(f.ds.changeCount(), 0);
    QCOMPARE(f.name(60), QStringLiteral("新"));
    QCOMPARE(f.ds.lookup(QStringLiteral("ID"), 1, QStringLiteral("DJ")), QVariant(2.35));
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 60));
    QCOMPARE(f.ds.recNo(), 6); // the index placed the renumbered row
    // DJ was never set on the inserted row, so its new base value stays null.
    QCOMPARE(f.ds.fieldByName("DJ")->oldValue(), QVariant()); // its old value is now what the server holds
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 1));
    // The written 2.35 becomes both the current and the old value of row 1.
    QCOMPARE(f.ds.fieldByName("DJ")->oldValue(), QVariant(2.35));
}

void DataSetChangeLogTest::refusedChangeSetKeepsEverythingPending()
{
    Fixture f;
    f.add(6, QStringLiteral("新"));
    f.setText(1, "MC", QStringLiteral("改一"));
    f.remove(2);
    QList<ReconcileError> asked;
    f.ds.events().onReconcileError = [&](ClientDataSet &, ReconcileError &e, ReconcileAction &) { asked.append(e); };
    // Refuses change index 1, the modify of row 1, and commits nothing. applyUpdates returns the
    // number of refused rows.
    f.service.onApply = [](const remote::Delta &delta) { return refuse(delta, {1}, false); };
    QCOMPARE(f.ds.applyUpdates(0), 1);
    QCOMPARE(f.ds.changeCount(), 3);
    QCOMPARE(f.ds.lastApplyErrors().size(), 1);
    QCOMPARE(f.ds.lastApplyErrors().first().message, QStringLiteral("字段值重复：FYKZ.ID（UNIQUE constraint failed: FYKZ.ID）"));
    QCOMPARE(f.ds.lastApplyErrors().first().kind, ChangeKind::Modify);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, ChangeKind::Modify);
    QCOMPARE(asked.first().oldValues.at(3), QVariant(QStringLiteral("张三")));
    QCOMPARE(asked.first().newValues.at(3), QVariant(QStringLiteral("改一")));
    QCOMPARE(asked.first().currentValues.at(3), QVariant(QStringLiteral("别人改的")));
    // The handler sees RQ as a QDate, not as the kept wire text.
    QCOMPARE(asked.first().oldValues.at(7), QVariant(QDate(2024, 3, 1)));
    QCOMPARE(f.name(1), QStringLiteral("改一"));

    // The retry sends the same three changes once, and then the log is empty.
    f.service.onApply = nullptr;
    QCOMPARE(f.ds.applyUpdates(0), 0);
    QCOMPARE(f.service.deltas.size(), 2);
    QCOMPARE(f.service.deltas.at(1).changes.size(), 3);
    QCOMPARE(f.ds.changeCount(), 0);
    // Once the retry commits, the delete of 2 and the insert of 6 both hold: 5 − 1 + 1 = 5.
    QCOMPARE(f.ds.recordCount(), 5);
}

void DataSetChangeLogTest::partlyCommittedKeepsRefusedRows()
{
    Fixture f;
    f.setText(1, "MC", QStringLiteral("改一"));
    f.setText(3, "MC", QStringLiteral("改三"));
    f.remove(2);
    // Index 2 is the row-3 edit, as the checks below show. The other two changes are committed and
    // leave the log.
    f.service.onApply = [](const remote::Delta &delta) { return refuse(delta, {2}, true); }; // the second change
    QCOMPARE(f.ds.applyUpdates(-1), 1);
    QCOMPARE(f.service.deltas.first().maxErrors, -1);
    QCOMPARE(f.ds.changeCount(), 1);
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 3));
    QCOMPARE(f.ds.updateStatus(), UpdateStatus::Modified);
    QVERIFY(f.ds.locate(QStringLiteral("ID"), 1));
    QCOMPARE(f.ds.updateStatus(), UpdateStatus::Unmodified);
    f.service.onApply = nullptr;
    QCOMPARE(f.ds.applyUpdates(0), 0);
    QCOMPARE(f.service.deltas.at(1).changes.size(), 1);
    QCOMPARE(f.service.deltas.at(1).changes.first().newValues.at(3), QVariant(QStringLiteral("改三")));
}

void DataSetChangeLogTest::reconcileActions_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("name");          // MC of row 1 afterwards
    QTest::addColumn<int>("changes");
    QTest::addColumn<QString>("sentOldName");   // MC sent as the old value on the retry ("" none)
    // Row 1 is refused with each action, and row 3 is always skipped. Skip and abort keep both
    // edits; cancel drops row 1's edit; refresh takes the server's MC and drops the edit; merge
    // keeps 改一 but sends 别人改的 as the old value; correct sends the handler's new value.
    QTest::newRow("skip") << int(ReconcileAction::Skip) << "改一" << 2 << "张三";
    QTest::newRow("abort") << int(ReconcileAction::Abort) << "改一" << 2 << "张三";
    QTest::newRow("cancel") << int(ReconcileAction::Cancel) << "张三" << 1 << "";
    QTest::newRow("refresh") << int(ReconcileAction::Refresh) << "别人改的" << 1 << "";
    QTest::newRow("merge") << int(ReconcileAction::Merge) << "改一" << 2 << "别人改的";
    QTest::newRow("correct") << int(ReconcileAction::Correct) << "更正" << 2 << "张三";
}

void DataSetChangeLogTest::reconcileActions()
{
    QFETCH(int, action);
    QFETCH(QString, name);
    QFETCH(int, changes);
    QFETCH(QString, sentOldName);
    Fixture f;
    f.setText(1, "MC", QStringLiteral("改一"));
    f.setText(3, "MC", QStringLiteral("改三"));
    int asked = 0;
    f.ds.events().onReconcileError = [&](ClientDataSet &, ReconcileError &e, ReconcileAction &a) {
        ++asked;
        if (e.oldValues.at(0) != QVariant(qint64(1)))
            return; // the other row is skipped
        if (ReconcileAction(action) == ReconcileAction::Correct)
            e.newValues[3] = QStringLiteral("更正");
        a = ReconcileAction(action);
    };
    // Both modifies are refused and nothing is committed, so the call returns 2 whatever the
    // action.
    f.service.onApply = [](const remote::Delta &delta) { return refuse(delta, {0, 1}, false); };
    QCOMPARE(f.ds.applyUpdates(0), 2);
    // Abort stops at the first refused row, so the handler runs only once.
    QCOMPARE(asked, ReconcileAction(action) == ReconcileAction::Abort ? 1 : 2);
    QCOMPARE(f.name(1), name);
    QCOMPARE(f.ds.changeCount(), changes);

    f.service.onApply = nullptr;
    f.ds.applyUpdates(0);
    // The retry is the last delta sent. After cancel or refresh it holds nothing for row 1.
    const remote::Delta &retry = f.service.deltas.last();
    const auto sentFor1 = std::find_if(retry.changes.begin(), retry.changes.end(),
                                       [](const remote::RowChange &c) { return c.oldValues.at(0) == QVariant(qint64(1)); });
    if (sentOldName.isEmpty()) {
        QVERIFY(sentFor1 == retry.changes.end());
    } else {
        QVERIFY(sentFor1 != retry.changes.end());
        QCOMPARE(sentFor1->oldValues.at(3), QVariant(sentOldName));
        QCOMPARE(sentFor1->newValues.at(3), QVariant(name));
    }
}

void DataSetChangeLogTest::refusedDeleteCanBeUndone()
{
    Fixture f;
    f.remove(2);
    f.service.onApply = [](const remote::Delta &delta) { return refuse(delta, {0}, false); };
    QCOMPARE(f.ds.applyUpdates(0), 1);
    // A refused delete stays pending, so the row stays hidden.
    QCOMPARE(f.ds.recordCount(), 4);
    // Each apply error carries its record, which revertRecord accepts in order to undo that row's
    // change.
    f.ds.revertRecord(f.ds.lastApplyErrors().first().record);
    QCOMPARE(f.ds.recordCount(), 5);
    QCOMPARE(f.ds.changeCount(), 0);
    QCOMPARE(f.name(2), QStringLiteral("李四"));
}

void DataSetChangeLogTest::dateTimeTravelsBackAsFetched()
{
    test::ScriptedService service;
    ColumnInfo id{QStringLiteral("ID"), FieldType::Integer};
    ColumnInfo at{QStringLiteral("RQ"), FieldType::DateTime};
    ColumnInfo ok{QStringLiteral("ZT"), FieldType::Boolean};
    service.rows.columns = {id, at, ok};
    // Row 1 has full date-time text and row 2 only a date; the ZT booleans arrive as 0/1 integers.
    service.rows.rows = {Row{qint64(1), QStringLiteral("2024-01-05 00:00:00"), qint64(1)},
                         Row{qint64(2), QStringLiteral("2024-01-06"), qint64(0)}};
    ClientDataSet ds;
    ds.setDataService(&service);
    ds.setProviderName(QStringLiteral("pAppLog"));
    ds.open();
    // The wire text is handed out as a QDateTime, and asString drops the time because it is
    // midnight.
    QCOMPARE(ds.fieldByName("RQ")->value(), QVariant(QDateTime(QDate(2024, 1, 5), QTime(0, 0))));
    QCOMPARE(ds.fieldByName("RQ")->asString(), QStringLiteral("2024-01-05"));
    QCOMPARE(ds.fieldByName("ZT")->value(), QVariant(true));
    ds.edit();
    ds.fieldByName("ZT")->setAsBoolean(false);
    ds.post();
    ds.next();
    ds.edit();
    ds.fieldByName("RQ")->setAsDateTime(QDateTime(QDate(2024, 1, 6), QTime(8, 30)));
    ds.post();
    ds.applyUpdates(0);
    const remote::Delta &delta = service.deltas.first();
    // Row 1's RQ was not touched, so both old and new values carry the exact fetched text, and ZT
    // goes back as 0/1.
    QCOMPARE(delta.changes.at(0).oldValues, (Row{qint64(1), QStringLiteral("2024-01-05 00:00:00"), qint64(1)}));
    QCOMPARE(delta.changes.at(0).newValues, (Row{qint64(1), QStringLiteral("2024-01-05 00:00:00"), qint64(0)}));
    QCOMPARE(delta.changes.at(1).oldValues.at(1), QVariant(QStringLiteral("2024-01-06")));
    // An assigned date-time is stored in the full wire form, while the old value keeps the
    // date-only text.
    QCOMPARE(delta.changes.at(1).newValues.at(1), QVariant(QStringLiteral("2024-01-06 08:30:00")));
}

void DataSetChangeLogTest::applyNeedsNothingOrAProvider()
{
    ClientDataSet ds;
    ds.loadRowSet(test::voucherLines());
    QCOMPARE(ds.applyUpdates(0), 0); // nothing pending: nothing to send
    ds.edit();
    ds.fieldByName("MC")->setAsString(QStringLiteral("改"));
    // No service or provider is set, so with a change pending applyUpdates throws. The open edit
    // is posted before the throw, so the change stays logged.
    QVERIFY_THROWS_EXCEPTION(DataError, ds.applyUpdates(0));
    QCOMPARE(ds.state(), DataSetState::Browse); // the edit was posted first
    QCOMPARE(ds.changeCount(), 1);
}

void DataSetChangeLogTest::refreshRefusedWithPendingChanges()
{
    Fixture f;
    f.setText(1, "MC", QStringLiteral("改一"));
    // refresh throws while changes are pending and leaves them in place.
    QVERIFY_THROWS_EXCEPTION(DataError, f.ds.refresh());
    QCOMPARE(f.name(1), QStringLiteral("改一"));
    f.ds.applyUpdates(0);
    // The server's row 1 is altered after the apply, so that the refresh has something new to
    // bring.
    f.service.rows.rows[0][3] = QStringLiteral("服务器上的");
    f.ds.setRecNo(4);
    Field *mc = f.ds.fieldByName("MC");
    f.ds.refresh();
    // The cursor position survives the refresh.
    QCOMPARE(f.ds.recNo(), 4);
    QCOMPARE(f.ds.fieldByName("MC"), mc); // same query, same fields
    QCOMPARE(f.name(1), QStringLiteral("服务器上的"));
}

QTEST_GUILESS_MAIN(DataSetChangeLogTest)
#include "tst_dataset_changelog.moc"
