// States, implicit rules, hooks, calculated fields and field values of ClientDataSet.
#include "HookLog.h"
#include "SampleRows.h"

#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/testing/ErrorText.h"

#include <QSignalSpy>
#include <QTest>

using namespace lm;
using lm::testing::errorOf;

namespace {

// Loads the five sample voucher lines directly, with no data service involved.
void loadLines(ClientDataSet &ds)
{
    ds.loadRowSet(test::voucherLines());
}

// Defines the calculated float cJE before loading and computes it as DJ × SL × (1 + NSL / 100).
// For row 1 this is 2.5 × 10 × 1.17 = 29.25.
void addCalculatedAmount(ClientDataSet &ds)
{
    FieldDef def;
    def.name = QStringLiteral("cJE");
    def.type = FieldType::Float;
    def.kind = FieldKind::Calculated;
    def.displayLabel = QStringLiteral("金额");
    ds.addField(def);
    ds.events().onCalcFields = [](ClientDataSet &d) {
        d.fieldByName("cJE")->setAsFloat(d.fieldByName("DJ")->asFloat() * d.fieldByName("SL")->asFloat()
                                         * (d.fieldByName("NSL")->asFloat() / 100 + 1));
    };
}

} // namespace

class DataSetStatesTest : public QObject
{
    Q_OBJECT

private slots:
    void hookOrder_data();
    void hookOrder();
    void abortLeavesDataSetAsItWas_data();
    void abortLeavesDataSetAsItWas();
    void untouchedNewRowDisappearsOnScroll();
    void typedNewRowIsPostedOnScroll();
    void insertGoesBeforeCurrentRowAppendAtEnd();
    void editOnEmptyDataSetInserts();
    void assignmentOutsideEditIsRefused();
    void equalValueStillNotifies();
    void refusedOperations_data();
    void refusedOperations();
    void failingNewRecordHookAbandonsInsert();
    void updateDataRunsBeforePost();
    void closeDropsPendingChanges();
    void fetchFailureLeavesDataSetClosed();
    void openSendsQueryAndExecuteReturnsRowsAffected();
    void hookSetSavedRestoredCleared();
    void calculatedFieldsFollowEveryChange();
    void formulaAndInternalCalcFields();
    void calculatedFieldCannotBeAssigned();
    void fieldText_data();
    void fieldText();
    void fieldValueConversions();
    void definitionTypeWinsOverServerType();
    void fieldOrderAndLookup();
};

// ---- Hook order

void DataSetStatesTest::hookOrder_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");
    // Splits a space-separated list of hook names, dropping empty parts, to build the expected
    // order.
    auto list = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts); };
    QTest::newRow("open") << "open" << list("beforeOpen afterOpen afterScroll");
    QTest::newRow("close") << "close" << list("beforeClose afterClose");
    // The scroll hooks surround the new-row hooks: beforeScroll comes after beforeInsert, and
    // afterScroll comes after afterInsert.
    QTest::newRow("append") << "append" << list("beforeInsert beforeScroll onNewRecord afterInsert afterScroll");
    QTest::newRow("insert") << "insert" << list("beforeInsert beforeScroll onNewRecord afterInsert afterScroll");
    QTest::newRow("edit") << "edit" << list("beforeEdit afterEdit");
    QTest::newRow("post edited row") << "post" << list("beforePost afterPost");
    QTest::newRow("cancel edit") << "cancel edit" << list("beforeCancel afterCancel");
    // Cancelling a new row scrolls back to the row that was current, so the scroll hooks surround
    // afterCancel.
    QTest::newRow("cancel insert") << "cancel insert" << list("beforeCancel beforeScroll afterCancel afterScroll");
    QTest::newRow("delete") << "delete" << list("beforeDelete beforeScroll afterDelete afterScroll");
    // next posts the typed edit before it scrolls, so the post hooks come first.
    QTest::newRow("next posts a typed edit") << "next typed edit"
                                             << list("beforePost afterPost beforeScroll afterScroll");
    QTest::newRow("next cancels an untouched edit") << "next untouched edit"
                                                    << list("beforeCancel afterCancel beforeScroll afterScroll");
    // The untouched insert is cancelled with its own scroll back, and then next does its own
    // scroll.
    QTest::newRow("next drops an untouched insert")
        << "next untouched insert" << list("beforeCancel beforeScroll afterCancel afterScroll beforeScroll afterScroll");
    QTest::newRow("edit on empty inserts") << "edit empty"
                                           << list("beforeInsert beforeScroll onNewRecord afterInsert afterScroll");
    QTest::newRow("locate found") << "locate" << list("beforeScroll afterScroll");
    // A search that finds nothing fires no hooks at all.
    QTest::newRow("locate not found") << "locate missing" << QStringList();
    QTest::newRow("refresh") << "refresh" << list("beforeRefresh afterRefresh");
    // applyUpdates posts the pending edit before its own hooks run.
    QTest::newRow("apply posts the edit first") << "apply" << list("beforePost afterPost beforeApplyUpdates afterApplyUpdates");
}

void DataSetStatesTest::hookOrder()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);
    test::ScriptedService service;
    service.rows = test::voucherLines();
    ClientDataSet ds;
    ds.setDataService(&service);
    ds.setProviderName(QStringLiteral("pFykz"));
    QStringList log;
    test::recordHooks(ds, log);
    // Every operation except open needs an open dataset, and the setup below brings the dataset
    // into the state the operation starts from.
    if (operation != QLatin1String("open"))
        ds.open();
    if (operation == QLatin1String("post") || operation == QLatin1String("next typed edit")
        || operation == QLatin1String("apply")) {
        ds.edit();
        ds.fieldByName("MC")->setAsString(QStringLiteral("新名称"));
    } else if (operation.startsWith(QLatin1String("cancel edit")) || operation == QLatin1String("next untouched edit")) {
        ds.edit();
    } else if (operation == QLatin1String("cancel insert") || operation == QLatin1String("next untouched insert")) {
        ds.insert();
    } else if (operation == QLatin1String("edit empty")) {
        ds.emptyDataSet();
    }
    // The log is cleared after setup, so it holds only the hooks fired by the operation under
    // test.
    log.clear();

    if (operation == QLatin1String("open")) ds.open();
    else if (operation == QLatin1String("close")) ds.close();
    else if (operation == QLatin1String("append")) ds.append();
    else if (operation == QLatin1String("insert")) ds.insert();
    else if (operation == QLatin1String("edit") || operation == QLatin1String("edit empty")) ds.edit();
    else if (operation == QLatin1String("post")) ds.post();
    else if (operation.startsWith(QLatin1String("cancel"))) ds.cancel();
    else if (operation == QLatin1String("delete")) ds.deleteRecord();
    else if (operation.startsWith(QLatin1String("next"))) ds.next();
    else if (operation == QLatin1String("locate")) QVERIFY(ds.locate(QStringLiteral("ID"), 3));
    else if (operation == QLatin1String("locate missing")) QVERIFY(!ds.locate(QStringLiteral("ID"), 99));
    else if (operation == QLatin1String("refresh")) ds.refresh();
    else if (operation == QLatin1String("apply")) QCOMPARE(ds.applyUpdates(0), 0);
    QCOMPARE(log, expected);
}

// ---- Abort

void DataSetStatesTest::abortLeavesDataSetAsItWas_data()
{
    QTest::addColumn<QString>("hook");
    QTest::addColumn<QString>("operation");
    QTest::newRow("before insert") << "beforeInsert" << "insert";
    QTest::newRow("before insert (append)") << "beforeInsert" << "append";
    QTest::newRow("before edit") << "beforeEdit" << "edit";
    QTest::newRow("before post") << "beforePost" << "post";
    QTest::newRow("before post while scrolling") << "beforePost" << "next";
    QTest::newRow("before scroll") << "beforeScroll" << "next";
    QTest::newRow("before scroll on first") << "beforeScroll" << "first";
    QTest::newRow("before delete") << "beforeDelete" << "delete";
    QTest::newRow("before cancel") << "beforeCancel" << "cancel";
    QTest::newRow("before close") << "beforeClose" << "close";
}

void DataSetStatesTest::abortLeavesDataSetAsItWas()
{
    QFETCH(QString, hook);
    QFETCH(QString, operation);
    ClientDataSet ds;
    loadLines(ds);
    ds.setRecNo(3);
    // post, cancel and the post-on-scroll case need a typed edit first, so that the abort has
    // something to keep.
    const bool editFirst = operation == QLatin1String("post") || operation == QLatin1String("cancel")
        || (operation == QLatin1String("next") && hook == QLatin1String("beforePost"));
    if (editFirst) {
        ds.edit();
        ds.fieldByName("MC")->setAsString(QStringLiteral("改过"));
    }
    // These are captured after the setup edit, so in those cases the expected state is Edit and MC
    // holds the typed text.
    const DataSetState state = ds.state();
    const QString name = ds.fieldByName("MC")->asString();

    // The Abort thrown from a before-hook reaches the caller, which the catch below counts as the
    // operation stopping.
    auto abort = [](ClientDataSet &) { throw Abort(); };
    DataSetEvents &e = ds.events();
    if (hook == QLatin1String("beforeInsert")) e.beforeInsert = abort;
    if (hook == QLatin1String("beforeEdit")) e.beforeEdit = abort;
    if (hook == QLatin1String("beforePost")) e.beforePost = abort;
    if (hook == QLatin1String("beforeScroll")) e.beforeScroll = abort;
    if (hook == QLatin1String("beforeDelete")) e.beforeDelete = abort;
    if (hook == QLatin1String("beforeCancel")) e.beforeCancel = abort;
    if (hook == QLatin1String("beforeClose")) e.beforeClose = abort;

    bool aborted = false;
    try {
        if (operation == QLatin1String("insert")) ds.insert();
        else if (operation == QLatin1String("append")) ds.append();
        else if (operation == QLatin1String("edit")) ds.edit();
        else if (operation == QLatin1String("post")) ds.post();
        else if (operation == QLatin1String("next")) ds.next();
        else if (operation == QLatin1String("first")) ds.first();
        else if (operation == QLatin1String("delete")) ds.deleteRecord();
        else if (operation == QLatin1String("cancel")) ds.cancel();
        else if (operation == QLatin1String("close")) ds.close();
    } catch (const Abort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    // For example, an aborted post stays in Edit with its unposted text, and an aborted close
    // leaves the dataset open.
    QCOMPARE(ds.state(), state);
    QCOMPARE(ds.recordCount(), 5);
    QCOMPARE(ds.recNo(), 3);
    QCOMPARE(ds.fieldByName("MC")->asString(), name);
    // An aborted operation leaves no pending change behind.
    QCOMPARE(ds.changeCount(), 0);
}

// ---- Implicit rules

void DataSetStatesTest::untouchedNewRowDisappearsOnScroll()
{
    ClientDataSet ds;
    loadLines(ds);
    // Defaults from OnNewRecord are not typing.
    ds.events().onNewRecord = [](ClientDataSet &d) { d.fieldByName("SL")->setAsFloat(1); };
    ds.append();
    QCOMPARE(ds.state(), DataSetState::Insert);
    QCOMPARE(ds.fieldByName("SL")->asFloat(), 1.0);
    // Values set in onNewRecord do not mark the row as modified, and that is what lets a scroll
    // drop it.
    QVERIFY(!ds.isModified());
    ds.first();
    // Scrolling away from the untouched new row cancels it: the dataset returns to Browse with no
    // row added.
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ds.recordCount(), 5);
    QCOMPARE(ds.changeCount(), 0);
}

void DataSetStatesTest::typedNewRowIsPostedOnScroll()
{
    ClientDataSet ds;
    loadLines(ds);
    ds.append();
    ds.fieldByName("MC")->setAsString(QStringLiteral("新行"));
    // Scrolling posts the typed row, and prior then moves from the new sixth row to row 5.
    ds.prior();
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ds.recordCount(), 6);
    QCOMPARE(ds.changeCount(), 1);
    QCOMPARE(ds.recNo(), 5);
    ds.last();
    QCOMPARE(ds.fieldByName("MC")->asString(), QStringLiteral("新行"));
    QCOMPARE(ds.updateStatus(), UpdateStatus::Inserted);
}

void DataSetStatesTest::insertGoesBeforeCurrentRowAppendAtEnd()
{
    ClientDataSet ds;
    loadLines(ds);
    ds.setRecNo(3);
    ds.insert();
    // currentDisplayRow counts from 0. The new row takes the slot of row 3, which is display row
    // 2.
    QCOMPARE(ds.currentDisplayRow(), 2);
    ds.fieldByName("ID")->setAsInteger(30);
    ds.post();
    // After post the new row keeps recNo 3, and the former row 3 follows it.
    QCOMPARE(ds.recNo(), 3);
    ds.next();
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 3);

    ds.append();
    // append shows the new row after all six existing rows, at display row 6.
    QCOMPARE(ds.currentDisplayRow(), 6);
    ds.fieldByName("ID")->setAsInteger(60);
    ds.post();
    QCOMPARE(ds.recNo(), 7);
    // eof stays false on the last row, and only the next call past it sets eof.
    QVERIFY(ds.eof() == false);
    ds.next();
    QVERIFY(ds.eof());
    QCOMPARE(ds.fieldByName("ID")->asInteger(), 60);

    // Cancelling a new row returns to the row that was current.
    ds.setRecNo(2);
    ds.insert();
    ds.cancel();
    QCOMPARE(ds.recNo(), 2);
    // Cancelling removes the unposted row and restores the cursor; the count is 5 plus the two
    // posted rows.
    QCOMPARE(ds.recordCount(), 7);
}

void DataSetStatesTest::editOnEmptyDataSetInserts()
{
    ClientDataSet ds;
    loadLines(ds);
    ds.emptyDataSet();
    QVERIFY(ds.isEmpty());
    ds.edit();
    // edit on an empty dataset switches to Insert instead of failing.
    QCOMPARE(ds.state(), DataSetState::Insert);
}

void DataSetStatesTest::assignmentOutsideEditIsRefused()
{
    ClientDataSet ds;
    loadLines(ds);
    // Assigning a field needs Edit or Insert, and the assignment is refused with DataError in
    // Browse and after close.
    QVERIFY_THROWS_EXCEPTION(DataError, ds.fieldByName("MC")->setAsString(QStringLiteral("x")));
    ds.close();
    QVERIFY_THROWS_EXCEPTION(DataError, ds.fieldByName("MC")->setAsString(QStringLiteral("x")));
}

void DataSetStatesTest::equalValueStillNotifies()
{
    ClientDataSet ds;
    loadLines(ds);
    DataSource source;
    source.setDataSet(&ds);
    int changes = 0;
    ds.fieldByName("SL")->events().onChange = [&](Field &) { ++changes; };
    QList<Field *> hooked;
    source.events().onDataChange = [&](Field *f) { hooked.append(f); };
    ds.edit();
    // This drops any notices sent by edit itself, so only the assignment is counted.
    hooked.clear();
    QSignalSpy spy(&source, &DataSource::dataChanged);
    ds.fieldByName("SL")->setAsFloat(10); // equal to the stored value
    QCOMPARE(changes, 1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<Field *>(), ds.fieldByName("SL"));
    QCOMPARE(hooked, QList<Field *>{ds.fieldByName("SL")});
    // The row counts as modified even though the value did not change.
    QVERIFY(ds.isModified());
}

void DataSetStatesTest::refusedOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("edit a read-only dataset") << "readonly edit";
    QTest::newRow("insert into a read-only dataset") << "readonly insert";
    QTest::newRow("delete from a read-only dataset") << "readonly delete";
    QTest::newRow("assign a read-only field") << "readonly field";
    QTest::newRow("post without a required value") << "required";
    QTest::newRow("delete from an empty dataset") << "empty delete";
    QTest::newRow("validation refuses a value") << "validate";
}

void DataSetStatesTest::refusedOperations()
{
    QFETCH(QString, operation);
    ClientDataSet ds;
    loadLines(ds);
    try {
        // The read-only field case makes only HH read-only and leaves the dataset editable.
        if (operation.startsWith(QLatin1String("readonly")) && operation != QLatin1String("readonly field"))
            ds.setReadOnly(true);
        if (operation == QLatin1String("readonly edit")) ds.edit();
        if (operation == QLatin1String("readonly insert")) ds.insert();
        if (operation == QLatin1String("readonly delete")) ds.deleteRecord();
        if (operation == QLatin1String("readonly field")) {
            ds.fieldByName("HH")->setReadOnly(true);
            ds.edit();
            ds.fieldByName("HH")->setAsInteger(9);
        }
        if (operation == QLatin1String("required")) {
            ds.fieldByName("MC")->setRequired(true);
            ds.fieldByName("MC")->setDisplayLabel(QStringLiteral("名称"));
            ds.append();
            ds.fieldByName("SL")->setAsFloat(2);
            ds.post();
        }
        if (operation == QLatin1String("empty delete")) {
            ds.emptyDataSet();
            ds.deleteRecord();
        }
        if (operation == QLatin1String("validate")) {
            ds.fieldByName("SL")->events().onValidate = [](Field &, const QVariant &v) {
                if (v.toDouble() < 0)
                    throw DataError(QStringLiteral("数量不能为负"));
            };
            ds.edit();
            ds.fieldByName("SL")->setAsFloat(-1);
        }
        // Reached only if none of the operations above threw DataError.
        QFAIL("the operation was not refused");
    } catch (const DataError &e) {
        if (operation == QLatin1String("required")) {
            // The message uses the display label, not the field name.
            QCOMPARE(e.message(), QStringLiteral("'名称'字段必须有值"));
            QCOMPARE(ds.state(), DataSetState::Insert); // the user can complete the row
        }
        if (operation == QLatin1String("validate"))
            QCOMPARE(ds.fieldByName("SL")->asFloat(), 10.0);
    }
    // None of the refused operations leaves a pending change.
    QCOMPARE(ds.changeCount(), 0);
}

void DataSetStatesTest::failingNewRecordHookAbandonsInsert()
{
    ClientDataSet ds;
    loadLines(ds);
    DataSource source;
    source.setDataSet(&ds);
    QSignalSpy inserted(&source, &DataSource::rowInserted), removed(&source, &DataSource::rowRemoved);
    ds.events().onNewRecord = [](ClientDataSet &) { throw DataError(QStringLiteral("取不到单号")); };
    QVERIFY_THROWS_EXCEPTION(DataError, ds.append());
    QCOMPARE(ds.state(), DataSetState::Browse);
    QCOMPARE(ds.displayRowCount(), 5);
    // The row is shown and then taken away again, so controls hear one insertion and one removal,
    // and the dataset returns to Browse.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(removed.count(), 1);
}

void DataSetStatesTest::updateDataRunsBeforePost()
{
    ClientDataSet ds;
    loadLines(ds);
    DataSource source;
    source.setDataSet(&ds);
    // A bound control writes its pending text when asked.
    connect(&source, &DataSource::updateData, &ds, [&] { ds.fieldByName("BZ")->setAsString(QStringLiteral("控件文本")); });
    ds.edit();
    ds.post();
    QCOMPARE(ds.fieldByName("BZ")->asString(), QStringLiteral("控件文本"));
    // The control's write counts as a change even though nothing was typed through the field.
    QCOMPARE(ds.changeCount(), 1);

    // Moving away asks too, so text typed into a control counts as typing.
    ds.next();
    ds.edit();
    // next asks controls for their pending text too, so this otherwise untouched edit is posted
    // rather than cancelled.
    ds.next();
    ds.prior();
    QCOMPARE(ds.fieldByName("BZ")->asString(), QStringLiteral("控件文本"));
    QCOMPARE(ds.changeCount(), 2);
}

void DataSetStatesTest::closeDropsPendingChanges()
{
    test::ScriptedService service;
    service.rows = test::voucherLines();
    ClientDataSet ds;
    ds.setDataService(&service);
    ds.setProviderName(QStringLiteral("pFykz"));
    ds.open();
    ds.edit();
    ds.fieldByName("MC")->setAsString(QStringLiteral("改"));
    ds.post();
    ds.close();
    QVERIFY(!ds.isActive());
    QCOMPARE(ds.changeCount(), 0);
    ds.open();
    // Reopening fetches the server's rows again, so the edit dropped by close does not return.
    QCOMPARE(ds.fieldByName("MC")->asString(), QStringLiteral("张三"));
    QCOMPARE(ds.changeCount(), 0);
}

void DataSetStatesTest::fetchFailureLeavesDataSetClosed()
{
    test::ScriptedService service;
    service.fetchError = QStringLiteral("找不到表 FYKZ（no such table: FYKZ）");
    ClientDataSet ds;
    ds.setDataService(&service);
    ds.setProviderName(QStringLiteral("pFykz"));
    // The service's error text reaches the caller unchanged, and the dataset stays closed with no
    // fields.
    QCOMPARE(errorOf([&] { ds.open(); }), QStringLiteral("找不到表 FYKZ（no such table: FYKZ）"));
    QVERIFY(!ds.isActive());
    QCOMPARE(ds.fieldCount(), 0);

    ClientDataSet noProvider;
    // A dataset with no data service or provider set fails to open with DataError.
    QVERIFY_THROWS_EXCEPTION(DataError, noProvider.open());
}

void DataSetStatesTest::openSendsQueryAndExecuteReturnsRowsAffected()
{
    test::ScriptedService service;
    service.rows = test::voucherLines();
    service.packetRows = 2;
    service.rowsAffected = 3;
    ClientDataSet ds;
    ds.setDataService(&service);
    ds.setModule(remote::Module::DatasBb);
    ds.setProviderName(QStringLiteral("pCgth"));
    ds.setCommandText(QStringLiteral("select * from CGTH where ZBID = :zbid"));
    ds.setPacketSize(50);
    ds.setParam(QStringLiteral("zbid"), QStringLiteral("0"));
    ds.open();
    QCOMPARE(service.fetches.size(), 1);
    const remote::FetchRequest &request = service.fetches.first();
    QCOMPARE(request.module, remote::Module::DatasBb);
    QCOMPARE(request.provider, QStringLiteral("pCgth"));
    QCOMPARE(request.commandText, QStringLiteral("select * from CGTH where ZBID = :zbid"));
    QCOMPARE(request.params.value(QStringLiteral("zbid")), QVariant(QStringLiteral("0")));
    QCOMPARE(request.packetSize, 50);
    QVERIFY(service.fetchMores.isEmpty());
    // The server's packetRows limit of 2 wins over the 50 asked for.
    QCOMPARE(ds.recordCount(), 2); // the first packet, as large as the server sends
    QVERIFY(ds.hasMoreRows());

    ds.setCommandText(QStringLiteral("update CGTH set SL = 0 where ZBID = 5"));
    // execute sends a separate request, returns the service's rowsAffected, and does not refetch.
    QCOMPARE(ds.execute(), qint64(3));
    QCOMPARE(service.executes.size(), 1);
    QCOMPARE(service.executes.first().commandText, QStringLiteral("update CGTH set SL = 0 where ZBID = 5"));
    QCOMPARE(ds.recordCount(), 2); // executing leaves the rows alone
}

// ---- The hook set

void DataSetStatesTest::hookSetSavedRestoredCleared()
{
    ClientDataSet ds;
    loadLines(ds);
    QStringList log;
    ds.events().beforePost = [&](ClientDataSet &) { log.append(QStringLiteral("module")); };
    int fieldChanges = 0;
    ds.fieldByName("MC")->events().onChange = [&](Field &) { ++fieldChanges; };

    // events() returns a reference, so this copy keeps the dataset-level hooks as they stood.
    const DataSetEvents saved = ds.events();                   // a window takes the dataset over
    ds.events().beforePost = [&](ClientDataSet &) { log.append(QStringLiteral("window")); };
    ds.edit();
    ds.fieldByName("MC")->setAsString(QStringLiteral("a"));
    ds.post();
    // setEvents replaces the whole hook set with the saved copy.
    ds.setEvents(saved);                                       // and gives it back
    ds.edit();
    ds.fieldByName("MC")->setAsString(QStringLiteral("b"));
    ds.post();
    // Assigning an empty set removes every dataset hook, so the third post logs nothing.
    ds.events() = {};                                          // a list window clears on close
    ds.edit();
    ds.fieldByName("MC")->setAsString(QStringLiteral("c"));
    ds.post();
    QCOMPARE(log, (QStringList{QStringLiteral("window"), QStringLiteral("module")}));
    QCOMPARE(fieldChanges, 3); // field hooks are not part of the set
}

// ---- Calculated fields

void DataSetStatesTest::calculatedFieldsFollowEveryChange()
{
    ClientDataSet ds;
    addCalculatedAmount(ds);
    // The calculated field is defined before loading, so it is computed for each row as the rows
    // load.
    loadLines(ds);
    Field *amount = ds.fieldByName("cJE");
    QCOMPARE(amount->asFloat(), 29.25);      // 10 x 2.5 x 1.17
    ds.next();
    QCOMPARE(amount->asFloat(), 100.0);      // tax rate 0
    ds.first();
    ds.edit();
    ds.fieldByName("SL")->setAsFloat(4);
    // The value follows each assignment during an edit: 2.5 × 4 × 1.17 = 11.7.
    QCOMPARE(amount->asFloat(), 11.7);
    ds.cancel();
    // Cancelling restores the stored values, and with them the calculated amount.
    QCOMPARE(amount->asFloat(), 29.25);
    ds.append();
    ds.fieldByName("SL")->setAsFloat(2);
    ds.fieldByName("DJ")->setAsFloat(3);
    // The new row's NSL is null, which reads as 0, so 3 × 2 × 1 = 6.
    QCOMPARE(amount->asFloat(), 6.0);
    ds.post();
    QCOMPARE(amount->asFloat(), 6.0);
    // Every row keeps its own value, so a grid or a sort reads it without recomputing.
    double total = 0;
    for (int row = 0; row < ds.displayRowCount(); ++row)
        ds.readDisplayRow(row, [&] { total += amount->asFloat(); });
    // Reading each display row gives that row's stored amount, so summing the six rows needs no
    // recomputation.
    QCOMPARE(total, 29.25 + 100 + 6.78 + 5 + 24.57 + 6);
}

void DataSetStatesTest::formulaAndInternalCalcFields()
{
    ClientDataSet ds;
    FieldDef calc;
    calc.name = QStringLiteral("aWSJE");
    calc.type = FieldType::Float;
    calc.kind = FieldKind::Calculated;
    // A formula on the field itself replaces onCalcFields for that field.
    calc.formula = [](ClientDataSet &d) { return d.fieldByName("DJ")->asFloat() - d.fieldByName("SL")->asFloat(); };
    ds.addField(calc);
    // Looked up once per row and then kept, as an order number is.
    int lookups = 0;
    FieldDef cached;
    cached.name = QStringLiteral("cDDBH");
    cached.type = FieldType::String;
    cached.kind = FieldKind::InternalCalc;
    // The formula returns the kept value once one exists, so each row is looked up only once.
    cached.formula = [&lookups](ClientDataSet &d) {
        Field *self = d.fieldByName("cDDBH");
        if (!self->isNull())
            return self->value();
        ++lookups;
        return QVariant(QStringLiteral("DD%1").arg(d.fieldByName("ID")->asInteger()));
    };
    ds.addField(cached);
    loadLines(ds);
    ds.events() = {}; // formulas are on the fields: clearing the hook set keeps them
    // One lookup was made for each of the five loaded rows.
    QCOMPARE(lookups, 5);
    // The formula gives DJ − SL, which is 2.5 − 10 = −7.5.
    QCOMPARE(ds.fieldByName("aWSJE")->asFloat(), -7.5);
    ds.edit();
    ds.fieldByName("SL")->setAsFloat(2);
    // The formula is re-run on the assignment: 2.5 − 2 = 0.5.
    QCOMPARE(ds.fieldByName("aWSJE")->asFloat(), 0.5);
    ds.fieldByName("ID")->setAsInteger(77);
    ds.post();
    // The kept value is not recomputed after ID changes to 77, so it stays DD1 and no lookup is
    // added.
    QCOMPARE(ds.fieldByName("cDDBH")->asString(), QStringLiteral("DD1"));
    QCOMPARE(lookups, 5);
    // Windows may write internally calculated fields; they are never changes to send.
    ds.next();
    ds.edit();
    ds.fieldByName("cDDBH")->setAsString(QStringLiteral("手工"));
    ds.post();
    QCOMPARE(ds.fieldByName("cDDBH")->asString(), QStringLiteral("手工"));
    // Only the ID edit on row 1 counts as a change, and the manual write to cDDBH adds none.
    QCOMPARE(ds.changeCount(), 1);
}

void DataSetStatesTest::calculatedFieldCannotBeAssigned()
{
    ClientDataSet ds;
    addCalculatedAmount(ds);
    loadLines(ds);
    ds.edit();
    // Assigning a calculated field is refused even in Edit.
    QVERIFY_THROWS_EXCEPTION(DataError, ds.fieldByName("cJE")->setAsFloat(1));
    // OnCalcFields may not write data fields either.
    ds.cancel();
    ds.events().onCalcFields = [](ClientDataSet &d) { d.fieldByName("SL")->setAsFloat(1); };
    // A write to a data field from inside onCalcFields throws when the calculation runs.
    QVERIFY_THROWS_EXCEPTION(DataError, ds.recalculate());
}

// ---- Field values and texts

void DataSetStatesTest::fieldText_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("displayFormat");
    QTest::addColumn<QString>("displayText");
    QTest::addColumn<QString>("editText");
    // The edit text drops the grouping separators but keeps the format's decimals.
    QTest::newRow("money") << "DJ" << QVariant(1234.5) << "#,0.00" << "1,234.50" << "1234.50";
    QTest::newRow("money zero edits as 0.00") << "DJ" << QVariant(0.0) << "#,0.00" << "0.00" << "0.00";
    QTest::newRow("quantity") << "SL" << QVariant(1234.5678) << "#,0.###" << "1,234.568" << "1234.568";
    // With "#" before the point, a zero shows as empty text, both for display and for editing.
    QTest::newRow("open quantity zero") << "SL" << QVariant(0.0) << "#,#.###" << "" << "";
    QTest::newRow("tax rate") << "NSL" << QVariant(17.0) << "0.#" << "17" << "17";
    QTest::newRow("null") << "DJ" << QVariant() << "#,0.00" << "" << "";
    QTest::newRow("integer with format") << "ID" << QVariant(12345) << "#,0" << "12,345" << "12345";
    // Without a format, the inexact sum 0.1 + 0.2 still shows as 0.3.
    QTest::newRow("no format") << "DJ" << QVariant(0.1 + 0.2) << "" << "0.3" << "0.3";
    QTest::newRow("date") << "RQ" << QVariant(QDate(2024, 3, 5)) << "" << "2024-03-05" << "2024-03-05";
    // A date format applies to the edit text as well as the display text.
    QTest::newRow("date with format") << "RQ" << QVariant(QDate(2024, 3, 5)) << "yyyy年M月d日" << "2024年3月5日"
                                      << "2024年3月5日";
}

void DataSetStatesTest::fieldText()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, displayFormat);
    QFETCH(QString, displayText);
    QFETCH(QString, editText);
    ClientDataSet ds;
    loadLines(ds);
    Field *f = ds.fieldByName(field);
    f->setDisplayFormat(displayFormat);
    ds.edit();
    f->setValue(value);
    QCOMPARE(f->displayText(), displayText);
    QCOMPARE(f->text(), editText);
}

void DataSetStatesTest::fieldValueConversions()
{
    ClientDataSet ds;
    loadLines(ds);
    Field *sl = ds.fieldByName("SL"), *id = ds.fieldByName("ID"), *rq = ds.fieldByName("RQ"), *bz = ds.fieldByName("BZ");
    QCOMPARE(rq->value(), QVariant(QDate(2024, 3, 1)));
    QCOMPARE(rq->asString(), QStringLiteral("2024-03-01"));
    ds.next();
    QVERIFY(bz->isNull());
    QCOMPARE(bz->asString(), QString());
    QCOMPARE(bz->asFloat(), 0.0);

    ds.edit();
    // Text parsing accepts grouping separators.
    sl->setText(QStringLiteral("1,234.5"));
    QCOMPARE(sl->asFloat(), 1234.5);
    // Empty text makes a numeric field null.
    sl->setText(QString());
    QVERIFY(sl->isNull());
    id->setAsFloat(2.5);
    QCOMPARE(id->asInteger(), 2); // halves to even
    QCOMPARE(errorOf([&] { id->setText(QStringLiteral("abc")); }), QStringLiteral("'abc'不是有效的整数值"));
    // A date that does not exist is refused. Single-digit months and days are accepted.
    QVERIFY_THROWS_EXCEPTION(DataError, rq->setText(QStringLiteral("2023-02-29")));
    rq->setText(QStringLiteral("2024-2-9"));
    QCOMPARE(rq->asDate(), QDate(2024, 2, 9));
    bz->setText(QString());
    QVERIFY(!bz->isNull()); // empty text stays text

    // Coded columns show text through OnGetText; OnSetText replaces parsing.
    sl->events().onGetText = [](Field &f, QString &text, bool) { text = f.asFloat() == 0 ? QString() : f.asString(); };
    sl->setAsFloat(0);
    QCOMPARE(sl->displayText(), QString());
    // onSetText replaces parsing, so "4" stores 8.
    sl->events().onSetText = [](Field &f, const QString &text) { f.setAsFloat(text.toDouble() * 2); };
    sl->setText(QStringLiteral("4"));
    QCOMPARE(sl->asFloat(), 8.0);
    // oldValue stays the row's stored value from before the edit (1), not any of the values
    // assigned since.
    QCOMPARE(sl->oldValue(), QVariant(1.0));
}

void DataSetStatesTest::definitionTypeWinsOverServerType()
{
    ClientDataSet ds;
    FieldDef def;
    def.name = QStringLiteral("hh");
    def.type = FieldType::Float;
    def.displayLabel = QStringLiteral("行号");
    def.displayFormat = QStringLiteral("0.0");
    // The field is defined before any columns exist, so the dataset has only this one field.
    Field *hh = ds.addField(def);
    QCOMPARE(ds.fieldCount(), 1);
    loadLines(ds);
    // Names match without regard to case, so the defined "hh" takes the server's "HH" column.
    QCOMPARE(ds.fieldByName("HH"), hh); // the defined field serves the server's column
    QCOMPARE(hh->dataType(), FieldType::Float);
    QCOMPARE(hh->value().typeId(), int(QMetaType::Double));
    // The Float type and the 0.0 format apply, so row 1's value shows as "1.0".
    QCOMPARE(hh->displayText(), QStringLiteral("1.0"));
    QCOMPARE(ds.fieldByName("ID")->dataType(), FieldType::Integer);
    // Settings made on a defined field outlive closing; fields made from columns do not.
    hh->setDisplayLabel(QStringLiteral("序号"));
    ds.close();
    // Fields made from columns are removed on close, but the defined field stays, as the same
    // pointer.
    QVERIFY(!ds.findField("ID"));
    QCOMPARE(ds.findField("HH"), hh);
    loadLines(ds);
    QCOMPARE(hh->displayLabel(), QStringLiteral("序号"));
}

void DataSetStatesTest::fieldOrderAndLookup()
{
    ClientDataSet ds;
    FieldDef flag;
    flag.name = QStringLiteral("flag");
    flag.type = FieldType::Boolean;
    flag.kind = FieldKind::InternalCalc;
    ds.addField(flag);
    loadLines(ds);
    // The nine server columns come first, and the defined flag field comes last, at index 9.
    QCOMPARE(ds.fieldCount(), 10);
    QCOMPARE(ds.field(0)->fieldName(), QStringLiteral("ID"));
    QCOMPARE(ds.field(9)->fieldName(), QStringLiteral("flag"));
    // findField ignores case, and for an unknown name it returns null, while fieldByName throws
    // with the name in the message.
    QCOMPARE(ds.findField("mc")->index(), 3);
    QVERIFY(!ds.findField("nothing"));
    QVERIFY(errorOf([&] { ds.fieldByName("nothing"); }).contains(QStringLiteral("nothing")));
    // A field that exists is not defined twice and does not close the dataset.
    FieldDef again;
    again.name = QStringLiteral("MC");
    // addField for an existing name returns that field and leaves the dataset open.
    QCOMPARE(ds.addField(again), ds.fieldByName("MC"));
    QVERIFY(ds.isActive());
}

QTEST_GUILESS_MAIN(DataSetStatesTest)
#include "tst_dataset_states.moc"
