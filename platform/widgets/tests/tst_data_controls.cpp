// Data-aware controls over a dataset: what they show, what typing and choosing write, when
// input is refused, and the required-field check by control kind.
#include "platform/core/Clock.h"
#include "platform/core/DataTypes.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/testing/FakeDesktop.h"
#include "platform/testing/ScriptedMessages.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbComboBox.h"
#include "platform/widgets/DbDateEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/DbMemo.h"
#include "platform/widgets/DbRadioGroup.h"
#include "platform/widgets/DbText.h"
#include "platform/widgets/Guard.h"
#include "platform/widgets/RequiredFieldCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QToolButton>
#include <QTest>
#include <QVBoxLayout>

using namespace lm;
using namespace lm::widgets;

namespace {

// Builds one column description; the size is only set for the string columns, and BH's 6 is what
// later limits typing in its button edit to six characters.
ColumnInfo column(const char *name, FieldType type, int size = 0)
{
    ColumnInfo info;
    info.name = QString::fromLatin1(name);
    info.type = type;
    info.size = size;
    return info;
}

// Three staff rows with one column per control kind: row 1 has every field entered, row 2 has
// false, zero and null values, and row 3 has nothing but its ID, a BMID of 0 and empty strings,
// which the required-field tests rely on.
RowSet staff()
{
    RowSet set;
    set.columns = {column("ID", FieldType::Integer),   column("BH", FieldType::String, 6),
                   column("MC", FieldType::String, 20), column("JE", FieldType::Float),
                   column("SL", FieldType::Integer),   column("RQ", FieldType::Date),
                   column("ZT", FieldType::Boolean),   column("QY", FieldType::String, 2),
                   column("XB", FieldType::String, 2), column("YHL", FieldType::Boolean),
                   column("BMID", FieldType::Integer), column("BZ", FieldType::Memo)};
    // Each Row lists its values in the order of the columns above, twelve per row.
    set.rows = {
        Row{qint64(1), QStringLiteral("001"), QStringLiteral("张三"), 1234.5, qint64(3), QStringLiteral("2024-03-05"),
            true, QStringLiteral("是"), QStringLiteral("男"), true, qint64(2), QStringLiteral("备注一")},
        Row{qint64(2), QStringLiteral("002"), QStringLiteral("李四"), 0.25, qint64(0), QVariant(), false,
            QStringLiteral("否"), QStringLiteral("女"), false, qint64(1), QVariant()},
        Row{qint64(3), QString(), QString(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
            QVariant(), qint64(0), QString()},
    };
    return set;
}

// The lookup list for BMID, keyed by ID 1 to 3: row 1's BMID 2 finds the second entry, row 2's 1
// the first, and row 3's 0 finds none, so the lookup shows nothing there.
RowSet departments()
{
    RowSet set;
    set.columns = {column("ID", FieldType::Integer), column("BH", FieldType::String, 4),
                   column("MC", FieldType::String, 20)};
    set.rows = {Row{qint64(1), QStringLiteral("01"), QStringLiteral("财务部")},
                Row{qint64(2), QStringLiteral("02"), QStringLiteral("销售部")},
                Row{qint64(3), QStringLiteral("03"), QStringLiteral("仓库")}};
    return set;
}

// A window with one control of every kind, each named after its field.
struct Window : QWidget
{
    // ds and its source feed every control; bm and bmSource are only the lookup list. They are
    // declared ahead of the control pointers so they are constructed before the add() initializers
    // below run.
    ClientDataSet ds;
    DataSource source;
    ClientDataSet bm;
    DataSource bmSource;

    // Controls are created by the member initializers in this order, which is also their creation
    // order for the focus chain and for dataControls(); RQ, MC and JE each get a second control
    // with its own object name.
    DbButtonEdit *bh = add(new DbButtonEdit, "BH");
    DbEdit *mc = add(new DbEdit, "MC");
    DbEdit *je = add(new DbEdit, "JE");
    DbEdit *sl = add(new DbEdit, "SL");
    DbEdit *rqText = add(new DbEdit, "RQ", QStringLiteral("RQText"));
    DbDateEdit *rq = add(new DbDateEdit, "RQ");
    DbCheckBox *zt = add(new DbCheckBox, "ZT");
    DbCheckBox *qy = add(new DbCheckBox, "QY");
    DbComboBox *xb = add(new DbComboBox, "XB");
    DbRadioGroup *yhl = add(new DbRadioGroup, "YHL");
    DbLookupCombo *bmid = add(new DbLookupCombo, "BMID");
    DbMemo *bz = add(new DbMemo, "BZ");
    DbText *mcText = add(new DbText, "MC", QStringLiteral("MCText"));
    DbText *jeText = add(new DbText, "JE", QStringLiteral("JEText"));

    // With loadList false the department list stays closed, so lookupWritesKeyAndShowsText can
    // open it after the lookup is already bound.
    explicit Window(bool loadList = true)
    {
        setLayout(new QVBoxLayout);
        // The controls already exist as direct children when the body runs, so they go into the
        // layout in creation order.
        for (QWidget *control : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            layout()->addWidget(control);
        ds.setObjectName(QStringLiteral("Yg"));
        ds.loadRowSet(staff());
        // With this format JE's 1234.5 shows as "1,234.50" while the edit is not focused.
        ds.fieldByName(QStringLiteral("JE"))->setDisplayFormat(QStringLiteral("#,0.00"));
        source.setDataSet(&ds);
        bmSource.setDataSet(&bm);
        if (loadList)
            bm.loadRowSet(departments());
        // QY is a string column, so the check box is told which two texts stand for checked and
        // unchecked; any other value, such as row 3's null, shows partly checked.
        qy->setValueChecked(QStringLiteral("是"));
        qy->setValueUnchecked(QStringLiteral("否"));
        xb->addItems({QStringLiteral("男"), QStringLiteral("女")});
        // Captions first, then the values each button writes; row 1's true YHL selects item 0, row
        // 2's false selects item 1.
        yhl->setItems({QStringLiteral("是"), QStringLiteral("否")}, {QStringLiteral("True"), QStringLiteral("False")});
        // The lookup writes the list's ID into BMID and shows the first list field, as the
        // expected texts in showsTheCurrentRow confirm.
        bmid->setListSource(&bmSource, QStringLiteral("ID"), QStringLiteral("MC;BH"));
        // Every control is given the source only after its field name, items, values and list are
        // set.
        for (FieldLink *link : dataControls(this))
            link->setDataSource(&source);
    }

    // Parents the control to the window and binds it to a field; the object name is the field name
    // unless another is given, so that two controls on one field can be told apart by control().
    template<typename Control>
    Control *add(Control *control, const char *field, const QString &name = {})
    {
        control->setParent(this);
        control->setObjectName(name.isEmpty() ? QString::fromLatin1(field) : name);
        control->fieldLink()->setDataField(QString::fromLatin1(field));
        return control;
    }

    // Searches recursively by object name; returns null when no such child exists.
    QWidget *control(const QString &name) const { return findChild<QWidget *>(name); }

    Field *field(const char *name) const { return ds.fieldByName(QString::fromLatin1(name)); }

    // Tests that type, click or move the focus need an active window; the wait returns false on
    // timeout, which the callers' QVERIFY turns into a failure.
    bool showActive()
    {
        show();
        return QTest::qWaitForWindowActive(this);
    }
};

// What a control shows, as one text for every kind.
QString shown(QWidget *control)
{
    // The first matching cast wins; "?" is returned for any other kind so that a comparison with
    // an expected text fails visibly.
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    if (auto *date = qobject_cast<DateEdit *>(control))
        return date->isNull() ? QString() : date->text();
    if (auto *combo = qobject_cast<QComboBox *>(control))
        return combo->currentText();
    if (auto *check = qobject_cast<QCheckBox *>(control))
        return QStringList{QStringLiteral("unchecked"), QStringLiteral("partial"), QStringLiteral("checked")}
            .at(check->checkState());
    if (auto *radio = qobject_cast<DbRadioGroup *>(control))
        return radio->itemIndex() < 0 ? QString() : radio->button(radio->itemIndex())->text();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    return QStringLiteral("?");
}

// Clicks a check box or radio button on its indicator, where a user would.
void click(QAbstractButton *button)
{
    // The point is 8 pixels in from the left edge at half the height, rather than the centre of
    // the whole widget.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Focuses the control and selects its current text so the keys replace it; a combo's text is only
// selected when it is editable and so has a line edit.
void typeInto(QWidget *control, const QString &keys)
{
    control->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        edit->selectAll();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        memo->selectAll();
    if (auto *combo = qobject_cast<QComboBox *>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    QTest::keyClicks(control, keys);
}

} // namespace

class DataControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void showsTheCurrentRow_data();
    void showsTheCurrentRow();
    void followsFieldChanges();
    void editTextWhileFocused();
    void typedTextIsWrittenOnPost_data();
    void typedTextIsWrittenOnPost();
    void leavingWritesPendingText();
    void cancelShowsTheFieldAgain();
    void inputIsRefused_data();
    void inputIsRefused();
    void autoEditOffWaitsForEdit();
    void numberFieldsTakeNumberKeys_data();
    void numberFieldsTakeNumberKeys();
    void textWidthLimitsInput();
    void valueThatCannotBeWritten_data();
    void valueThatCannotBeWritten();
    void emptyDateIsNull();
    void tabLeavesTheDate_data();
    void tabLeavesTheDate();
    void comboListFilledOnDropDown_data();
    void comboListFilledOnDropDown();
    void lookupWritesKeyAndShowsText();
    void checkBoxWritesAtOnce();
    void radioGroupWritesValue();
    void buttonEditReportsClicks();
    void requiredCheckByKind_data();
    void requiredCheckByKind();
    void requiredCheckOrderAndNames();
    void destroyedWhileFocused_data();
    void destroyedWhileFocused();
};

// Each row names a control by object name and gives what it shows on rows 1, 2 and 3.
void DataControlsTest::showsTheCurrentRow_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("rows"); // what it shows on rows 1, 2, 3

    auto row = [](const char *name, const char *control, QStringList rows) {
        QTest::newRow(name) << QString::fromLatin1(control) << rows;
    };
    row("edit text", "MC", {QStringLiteral("张三"), QStringLiteral("李四"), QString()});
    // 1234.5 through "#,0.00" gives "1,234.50"; 0.25 gives "0.25"; a null shows nothing.
    row("edit number, display format", "JE", {QStringLiteral("1,234.50"), QStringLiteral("0.25"), QString()});
    row("edit integer", "SL", {QStringLiteral("3"), QStringLiteral("0"), QString()});
    row("button edit", "BH", {QStringLiteral("001"), QStringLiteral("002"), QString()});
    row("date edit", "RQ", {QStringLiteral("2024-03-05"), QString(), QString()});
    // Row 3's null Boolean shows partly checked, as does QY's null text.
    row("check box, boolean", "ZT", {QStringLiteral("checked"), QStringLiteral("unchecked"), QStringLiteral("partial")});
    row("check box, texts", "QY", {QStringLiteral("checked"), QStringLiteral("unchecked"), QStringLiteral("partial")});
    row("combo box", "XB", {QStringLiteral("男"), QStringLiteral("女"), QString()});
    row("radio group", "YHL", {QStringLiteral("是"), QStringLiteral("否"), QString()});
    // BMID 2 shows the second department, 1 the first, and 0 matches no list row.
    row("lookup combo", "BMID", {QStringLiteral("销售部"), QStringLiteral("财务部"), QString()});
    row("memo", "BZ", {QStringLiteral("备注一"), QString(), QString()});
    row("text", "MCText", {QStringLiteral("张三"), QStringLiteral("李四"), QString()});
    row("text, display format", "JEText", {QStringLiteral("1,234.50"), QStringLiteral("0.25"), QString()});
}

void DataControlsTest::showsTheCurrentRow()
{
    QFETCH(QString, control);
    QFETCH(QStringList, rows);
    Window w;
    // Ends back on row 1, so moving back to a row already shown must refresh the control too.
    for (int recNo : {1, 2, 3, 1}) {
        w.ds.setRecNo(recNo);
        QCOMPARE(shown(w.control(control)), rows.at(recNo - 1));
    }
    // A closed dataset or a disabled source shows nothing.
    w.source.setEnabled(false);
    // Check boxes show unchecked when the source is off; every other kind shows an empty text.
    QCOMPARE(shown(w.control(control)), control == QLatin1String("ZT") || control == QLatin1String("QY")
                                            ? QStringLiteral("unchecked")
                                            : QString());
}

// Values written through the fields in code, not through the controls, reach each control bound to
// them, including the label and the lookup, where key 3 finds the third department.
void DataControlsTest::followsFieldChanges()
{
    Window w;
    w.ds.edit();
    w.field("MC")->setAsString(QStringLiteral("王五"));
    w.field("BMID")->setAsInteger(3);
    w.field("RQ")->setAsDate(QDate(2024, 12, 31));
    QCOMPARE(w.mc->text(), QStringLiteral("王五"));
    QCOMPARE(w.mcText->text(), QStringLiteral("王五"));
    QCOMPARE(w.bmid->currentText(), QStringLiteral("仓库"));
    QCOMPARE(w.rq->value(), QDate(2024, 12, 31));
}

// Focus alone switches JE between its edit text "1234.50" and its formatted "1,234.50" and does
// not start editing.
void DataControlsTest::editTextWhileFocused()
{
    Window w;
    QVERIFY(w.showActive());
    w.je->setFocus();
    QCOMPARE(w.je->text(), QStringLiteral("1234.50"));
    w.mc->setFocus();
    QCOMPARE(w.je->text(), QStringLiteral("1,234.50"));
    QCOMPARE(w.ds.state(), DataSetState::Browse);
}

// Each row types into one control, then checks the stored field value as text and what the control
// shows once the focus has left it.
void DataControlsTest::typedTextIsWrittenOnPost_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");  // the field's value as text after the post
    QTest::addColumn<QString>("showing"); // what the control shows afterwards

    QTest::newRow("text") << "MC" << "Wang" << "Wang" << "Wang";
    // Stored as 99.5 but shown as "99.50" through JE's display format once the edit is left.
    QTest::newRow("number") << "JE" << "99.5" << "99.5" << "99.50";
    QTest::newRow("integer") << "SL" << "42" << "42" << "42";
    // The text edit on RQ parses "2024-6-1" into a date, which reads back zero-padded.
    QTest::newRow("date as text") << "RQText" << "2024-6-1" << "2024-06-01" << "2024-06-01";
    QTest::newRow("memo") << "BZ" << "abc" << "abc" << "abc";
    // "x" is not one of the combo's items, yet an editable combo stores it as typed.
    QTest::newRow("editable combo") << "XB" << "x" << "x" << "x";
}

void DataControlsTest::typedTextIsWrittenOnPost()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, showing);
    Window w;
    // Editability is set before showing, so the typed keys go to the combo's line edit.
    w.xb->setEditable(true);
    QVERIFY(w.showActive());
    QWidget *target = w.control(control);
    typeInto(target, typed);
    // Typing started editing and kept every character typed.
    QCOMPARE(w.ds.state(), DataSetState::Edit);
    QCOMPARE(shown(target), typed);
    // The post asks the control for its pending text while the focus is still in it.
    w.ds.post();
    // RQText is bound to RQ; every other row's object name is its field name.
    Field *field = w.ds.fieldByName(control == QLatin1String("RQText") ? QStringLiteral("RQ") : control);
    QCOMPARE(field->asString(), stored);
    // One record was changed, with the typed value in it.
    QCOMPARE(w.ds.changeCount(), 1);
    // Moving the focus away lets the control switch to its display form, for example "99.50".
    w.zt->setFocus();
    QCOMPARE(shown(target), showing);
}

void DataControlsTest::leavingWritesPendingText()
{
    Window w;
    QVERIFY(w.showActive());
    // Counts dataChanged from the source to show that typing only signals once, when the dataset
    // goes into Edit.
    QSignalSpy changes(&w.source, &DataSource::dataChanged);
    typeInto(w.je, QStringLiteral("12"));
    QCOMPARE(w.field("JE")->asFloat(), 1234.5); // still pending while typing
    QCOMPARE(changes.count(), 1);               // going into Edit
    // Leaving JE writes 12, and the edit then shows it formatted as "12.00".
    w.sl->setFocus();
    QCOMPARE(w.field("JE")->asFloat(), 12.0);
    QCOMPARE(w.je->text(), QStringLiteral("12.00"));
    QCOMPARE(w.ds.state(), DataSetState::Edit); // leaving writes the field, it does not post
}

// Typing starts editing and clicking ZT on row 1 writes false at once; cancel must throw both
// away, put back the stored texts and leave no change counted.
void DataControlsTest::cancelShowsTheFieldAgain()
{
    Window w;
    QVERIFY(w.showActive());
    typeInto(w.mc, QStringLiteral("Wang"));
    click(w.zt);
    QCOMPARE(w.field("ZT")->asBoolean(), false);
    w.ds.cancel();
    QCOMPARE(w.ds.state(), DataSetState::Browse);
    QCOMPARE(w.mc->text(), QStringLiteral("张三"));
    QCOMPARE(w.zt->checkState(), Qt::Checked);
    QCOMPARE(w.ds.changeCount(), 0);
    // Nothing is pending any more: a later post writes nothing from the control.
    w.ds.edit();
    w.ds.post();
    QCOMPARE(w.field("MC")->asString(), QStringLiteral("张三"));
}

// Five ways to refuse input; each is applied in turn to the same three controls: MC, ZT and BMID.
void DataControlsTest::inputIsRefused_data()
{
    QTest::addColumn<QString>("condition");
    for (const char *condition : {"dataset read-only", "field read-only", "control read-only", "source disabled",
                                  "calculated field"})
        QTest::newRow(condition) << QString::fromLatin1(condition);
}

void DataControlsTest::inputIsRefused()
{
    QFETCH(QString, condition);
    Window w;
    QVERIFY(w.showActive());
    if (condition == QLatin1String("dataset read-only")) {
        w.ds.setReadOnly(true);
    } else if (condition == QLatin1String("field read-only")) {
        w.field("MC")->setReadOnly(true);
        w.field("ZT")->setReadOnly(true);
        w.field("BMID")->setReadOnly(true);
    } else if (condition == QLatin1String("control read-only")) {
        w.mc->fieldLink()->setReadOnly(true);
        w.zt->fieldLink()->setReadOnly(true);
        w.bmid->fieldLink()->setReadOnly(true);
    } else if (condition == QLatin1String("source disabled")) {
        w.source.setEnabled(false);
    } else {
        // A calculated string field whose value is MC's; the three controls are then rebound to
        // it.
        FieldDef calculated;
        calculated.name = QStringLiteral("cMC");
        calculated.type = FieldType::String;
        calculated.kind = FieldKind::Calculated;
        calculated.formula = [](ClientDataSet &ds) { return ds.fieldByName(QStringLiteral("MC"))->value(); };
        w.ds.addField(calculated); // closes the dataset
        // The dataset is closed by addField, so the rows are loaded again before rebinding.
        w.ds.loadRowSet(staff());
        w.mc->fieldLink()->setDataField(QStringLiteral("cMC"));
        w.zt->fieldLink()->setDataField(QStringLiteral("cMC"));
        w.bmid->fieldLink()->setDataField(QStringLiteral("cMC"));
    }
    // Nothing changes whatever the user does, and no message appears.
    testing::ScriptedMessages messages;
    const QString mc = w.mc->text();
    const Qt::CheckState zt = w.zt->checkState();
    const QString bmid = w.bmid->currentText();
    typeInto(w.mc, QStringLiteral("xy"));
    click(w.zt);
    w.bmid->setFocus();
    // Key_Down on the lookup would otherwise choose the next list row and write its key.
    QTest::keyClick(w.bmid, Qt::Key_Down);
    QCOMPARE(w.mc->text(), mc);
    QCOMPARE(w.zt->checkState(), zt);
    QCOMPARE(w.bmid->currentText(), bmid);
    // The list was opened on row 1 and stays there, so the refused key did not move it either.
    QCOMPARE(w.bm.recNo(), 1); // the list's cursor stays
    QVERIFY(!w.ds.isEditing());
    QCOMPARE(w.ds.changeCount(), 0);
    QVERIFY(messages.shown().isEmpty());
}

// With auto-edit off, typing and clicking while browsing are dropped and the controls keep showing
// the stored values.
void DataControlsTest::autoEditOffWaitsForEdit()
{
    Window w;
    w.source.setAutoEdit(false);
    QVERIFY(w.showActive());
    typeInto(w.mc, QStringLiteral("xy"));
    click(w.zt);
    QCOMPARE(w.mc->text(), QStringLiteral("张三"));
    QCOMPARE(w.zt->checkState(), Qt::Checked);
    QCOMPARE(w.ds.state(), DataSetState::Browse);
    // Once the window starts editing, the same input is taken.
    w.ds.edit();
    typeInto(w.mc, QStringLiteral("xy"));
    click(w.zt);
    w.ds.post();
    QCOMPARE(w.field("MC")->asString(), QStringLiteral("xy"));
    QCOMPARE(w.field("ZT")->asBoolean(), false);
}

// Each row gives the keys typed, the text that stays in the control and how many keys were refused
// with a beep.
void DataControlsTest::numberFieldsTakeNumberKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken");
    QTest::addColumn<int>("beeps");

    // 'a' and '.' are refused in an integer field, 2 beeps, leaving "125-".
    QTest::newRow("integer") << "SL" << "1a2.5-" << "125-" << 2;
    // 'a', ',' and 'x' are refused in a float field, 3 beeps; digits, '.', 'e' and '+' are kept.
    QTest::newRow("float") << "JE" << "1a2.5e+,x" << "12.5e+" << 3;
    QTest::newRow("text takes anything") << "MC" << "1a.,x" << "1a.,x" << 0;
}

void DataControlsTest::numberFieldsTakeNumberKeys()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    QFETCH(int, beeps);
    Window w;
    QVERIFY(w.showActive());
    // Created after the window is shown; beeps() counts those heard during the typing below.
    testing::FakeDesktop desktop;
    typeInto(w.control(control), typed);
    QCOMPARE(shown(w.control(control)), taken);
    QCOMPARE(desktop.beeps(), beeps);
}

void DataControlsTest::textWidthLimitsInput()
{
    Window w;
    QVERIFY(w.showActive());
    QCOMPARE(w.bh->maxLength(), 6);
    // The seventh key is dropped because BH's column size of 6 sets the edit's maxLength.
    typeInto(w.bh, QStringLiteral("1234567"));
    QCOMPARE(w.bh->text(), QStringLiteral("123456"));
}

void DataControlsTest::valueThatCannotBeWritten_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("corrected");
    QTest::addColumn<QString>("stored");

    // Both bad texts pass the key filter, so they only fail when written to the field; each row
    // then types a correction and gives the stored text expected.
    QTest::newRow("date") << "RQText" << "2024-13-45" << "'2024-13-45'不是有效的日期" << "2024-6-1" << "2024-06-01";
    QTest::newRow("number") << "JE" << "1e+" << "'1e+'不是有效的数值" << "12.5" << "12.5";
}

void DataControlsTest::valueThatCannotBeWritten()
{
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, corrected);
    QFETCH(QString, stored);
    Window w;
    QVERIFY(w.showActive());
    testing::ScriptedMessages messages;
    QWidget *target = w.control(control);
    const QString field = control == QLatin1String("RQText") ? QStringLiteral("RQ") : control;
    // Kept to show that the failed write leaves the field as it was.
    const QVariant before = w.ds.fieldByName(field)->value();

    // Leaving the control shows the field's own message; the text stays for correcting.
    typeInto(target, typed);
    // Moving the focus away tries to write the pending text, which fails with the field's message.
    w.mc->setFocus(Qt::OtherFocusReason);
    QCOMPARE(messages.texts(), QStringList{message});
    // QTRY waits for the focus to come back to the control, which the test does not expect to
    // happen in the same call.
    QTRY_COMPARE(QApplication::focusWidget(), target);
    QCOMPARE(shown(target), typed);
    QCOMPARE(w.ds.fieldByName(field)->value(), before);

    // Posting (from a shortcut) while the bad text is pending: the post fails with the same
    // message and the control keeps the focus.
    messages.clear();
    // The post is expected to throw, which guard reports by returning false, the same way as from
    // a shortcut.
    QVERIFY(!guard([&] { w.ds.post(); }));
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(w.ds.state(), DataSetState::Edit);
    QCOMPARE(QApplication::focusWidget(), target);
    QCOMPARE(shown(target), typed);

    // Corrected, the same post goes through.
    typeInto(target, corrected);
    w.ds.post();
    QCOMPARE(w.ds.state(), DataSetState::Browse);
    QCOMPARE(w.ds.fieldByName(field)->asString(), stored);
}

void DataControlsTest::emptyDateIsNull()
{
    // Fixes the current date at 2024-05-20 so that stepping an empty date below has a known start.
    FixedClock clock(QDateTime(QDate(2024, 5, 20), QTime(9, 0)));
    Window w;
    QVERIFY(w.showActive());
    w.rq->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.rq);
    // Selects the text inside the date edit's own line edit so that Delete clears the whole date.
    w.rq->findChild<QLineEdit *>()->selectAll();
    QTest::keyClick(w.rq, Qt::Key_Delete);
    QVERIFY(w.rq->isNull());
    QCOMPARE(w.ds.state(), DataSetState::Edit);
    w.ds.post();
    QVERIFY(w.field("RQ")->isNull());
    QCOMPARE(shown(w.rq), QString());

    // Stepping an empty date starts from today.
    w.ds.setRecNo(2);
    QVERIFY(w.rq->isNull());
    w.rq->setFocus();
    // Key_Up on an empty date gives today from the fixed clock, 2024-05-20, rather than stepping a
    // null.
    QTest::keyClick(w.rq, Qt::Key_Up);
    QCOMPARE(w.rq->value(), QDate(2024, 5, 20));
    w.ds.post();
    QCOMPARE(w.field("RQ")->asDate(), QDate(2024, 5, 20));
    QCOMPARE(w.field("RQ")->asString(), QStringLiteral("2024-05-20"));
}

// Tab leaves a date edit from any of its parts, as from any other field.
void DataControlsTest::tabLeavesTheDate_data()
{
    // Tab should reach ZT, the next control in creation order, and Shift+Tab RQText, the one
    // before the date edit.
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<QString>("next");
    QTest::newRow("Tab") << false << "ZT";
    QTest::newRow("Shift+Tab") << true << "RQText";
}

void DataControlsTest::tabLeavesTheDate()
{
    QFETCH(bool, backwards);
    QFETCH(QString, next);
    Window w;
    QVERIFY(w.showActive());
    w.rq->setFocus();
    // Starts in the month section, which has sections on both sides, so Tab could otherwise stay
    // inside the date.
    w.rq->setCurrentSection(QDateTimeEdit::MonthSection);
    QTest::keyClick(w.rq, backwards ? Qt::Key_Backtab : Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(QApplication::focusWidget(), w.control(next));
}

void DataControlsTest::comboListFilledOnDropDown_data()
{
    QTest::addColumn<bool>("editable");
    QTest::newRow("fixed list") << false;
    // Filling changes an editable combo's text, which is still no input of the user's.
    QTest::newRow("editable") << true;
}

// The dropDown handler refills the list in another order with a third item; the current value must
// still be found in it without the fill counting as input.
void DataControlsTest::comboListFilledOnDropDown()
{
    QFETCH(bool, editable);
    Window w;
    w.xb->setEditable(editable);
    QVERIFY(w.showActive());
    connect(w.xb, &DbComboBox::dropDown, w.xb, [&] {
        w.xb->clear();
        w.xb->addItems({QStringLiteral("女"), QStringLiteral("男"), QStringLiteral("未知")});
    });
    w.xb->showPopup();
    QCOMPARE(w.xb->count(), 3);
    // Row 1's value is found again at its new index 1.
    QCOMPARE(w.xb->currentText(), QStringLiteral("男"));
    QCOMPARE(w.ds.state(), DataSetState::Browse);
    w.xb->hidePopup();
    w.xb->setFocus();
    // Key_Down moves from index 1 to the third item, which is written to XB.
    QTest::keyClick(w.xb, Qt::Key_Down);
    QCOMPARE(w.field("XB")->asString(), QStringLiteral("未知"));
    // A value outside the list shows as no entry.
    w.ds.setRecNo(3);
    QCOMPARE(w.xb->currentIndex(), -1);
}

void DataControlsTest::lookupWritesKeyAndShowsText()
{
    // The department list is closed, so the lookup has nothing to show the key with yet.
    Window w(false);
    QVERIFY(w.showActive());
    QCOMPARE(w.bmid->currentText(), QString());
    // The list opening after the combo was bound shows the text of the key.
    w.bm.loadRowSet(departments());
    QCOMPARE(w.bmid->currentText(), QStringLiteral("销售部"));
    QCOMPARE(w.bmid->keyValue(), QVariant(qint64(2)));

    QVariant listRowWhenWritten;
    // Records the list's ID at the moment BMID is written.
    w.field("BMID")->events().onChange = [&](Field &) { listRowWhenWritten = w.bm.fieldByName(QStringLiteral("ID"))->value(); };
    w.bmid->setFocus();
    // Key_Down moves from key 2 to the next list row, key 3.
    QTest::keyClick(w.bmid, Qt::Key_Down);
    QCOMPARE(w.bmid->currentText(), QStringLiteral("仓库"));
    QCOMPARE(w.field("BMID")->asInteger(), 3);
    // The recorded ID is 3, so the list's cursor was already on the new row when BMID was written.
    QCOMPARE(listRowWhenWritten, QVariant(qint64(3))); // the list moved first
    QCOMPARE(w.ds.state(), DataSetState::Edit);
    w.ds.post();
    QCOMPARE(w.field("BMID")->asInteger(), 3);
    QCOMPARE(w.bmid->currentText(), QStringLiteral("仓库"));

    // The list in another order still shows the row of the key.
    w.bm.setIndexFieldNames(QStringLiteral("BH"));
    w.bm.addIndex(QStringLiteral("iBH"), QStringLiteral("BH"), IndexOption::Descending);
    w.bm.setIndexName(QStringLiteral("iBH"));
    QCOMPARE(w.bmid->currentText(), QStringLiteral("仓库"));
    QCOMPARE(w.bmid->currentIndex(), 0);
}

void DataControlsTest::checkBoxWritesAtOnce()
{
    Window w;
    QVERIFY(w.showActive());
    // A click writes the field at once and starts editing: row 1's true becomes false, and a
    // second click makes it true again.
    click(w.zt);
    QCOMPARE(w.ds.state(), DataSetState::Edit);
    QCOMPARE(w.field("ZT")->value(), QVariant(false));
    click(w.zt);
    QCOMPARE(w.field("ZT")->value(), QVariant(true));
    w.ds.post();

    // A null shows partly checked and the first click checks it; text fields take the values.
    w.ds.setRecNo(3);
    click(w.zt);
    QCOMPARE(w.field("ZT")->value(), QVariant(true));
    click(w.qy);
    QCOMPARE(w.field("QY")->asString(), QStringLiteral("是"));
    click(w.qy);
    QCOMPARE(w.field("QY")->asString(), QStringLiteral("否"));
    QCOMPARE(w.qy->checkState(), Qt::Unchecked);
}

void DataControlsTest::radioGroupWritesValue()
{
    Window w;
    QVERIFY(w.showActive());
    // Button 1's value "False" is written to the Boolean field at once, and cancel goes back to
    // row 1's true at index 0.
    click(w.yhl->button(1));
    QCOMPARE(w.field("YHL")->value(), QVariant(false));
    QCOMPARE(w.yhl->itemIndex(), 1);
    w.ds.cancel();
    QCOMPARE(w.yhl->itemIndex(), 0);
    // With the dataset read-only the click is refused and both the group and the field keep their
    // values.
    w.ds.setReadOnly(true);
    click(w.yhl->button(1));
    QCOMPARE(w.yhl->itemIndex(), 0);
    QCOMPARE(w.field("YHL")->value(), QVariant(true));
}

void DataControlsTest::buttonEditReportsClicks()
{
    Window w;
    QVERIFY(w.showActive());
    QSignalSpy clicks(w.bh, &DbButtonEdit::buttonClicked);
    // Typing "9" leaves text pending in the edit; the button click must neither take the focus nor
    // write it.
    typeInto(w.bh, QStringLiteral("9"));
    QTest::mouseClick(w.bh->button(), Qt::LeftButton);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(QApplication::focusWidget(), w.bh);
    QVERIFY(w.bh->fieldLink()->isModified()); // the typed text is still the edit's
    QCOMPARE(w.bh->fieldLink()->kind(), DataControlKind::ButtonEdit);
}

// Each case says whether a kind is in the edit-window required kinds and whether it is in the
// document-header kinds; every case gives two test rows, one per set.
void DataControlsTest::requiredCheckByKind_data()
{
    QTest::addColumn<bool>("documentHeader");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("checked");

    struct Case
    {
        const char *field;
        const char *kind;
        bool inEditWindow;
        bool inDocumentHeader;
    };
    // For example the date edit is checked in an edit window but not in a document header, while
    // the check box is checked only in a document header.
    const Case cases[] = {
        {"MC", "edit", true, true},          {"BH", "button edit", true, true},
        {"RQ", "date edit", true, false},    {"BMID", "lookup combo", true, true},
        {"ZT", "check box", false, true},    {"XB", "combo box", false, true},
        {"BZ", "memo", false, false},        {"YHL", "radio group", false, false},
    };
    for (const Case &c : cases) {
        QTest::addRow("edit window, %s", c.kind) << false << QString::fromLatin1(c.field) << c.inEditWindow;
        QTest::addRow("document header, %s", c.kind) << true << QString::fromLatin1(c.field) << c.inDocumentHeader;
    }
}

void DataControlsTest::requiredCheckByKind()
{
    QFETCH(bool, documentHeader);
    QFETCH(QString, field);
    QFETCH(bool, checked);
    // The kinds checked come from the set that the row names.
    const DataControlKinds kinds = documentHeader ? documentHeaderRequiredKinds() : editWindowRequiredKinds();

    // One control of each kind, each bound to a field not entered on row 3; the date's text
    // edit is left out so that only the date edit shows RQ.
    Window w;
    delete w.rqText;
    QVERIFY(w.showActive());
    // Row 3 leaves every tested field not entered.
    w.ds.setRecNo(3);
    // The message names the field by this display label, not by its field name.
    w.field(qPrintable(field))->setDisplayLabel(QStringLiteral("标签"));
    testing::ScriptedMessages messages;
    bool abandoned = false;
    try {
        // The list is given in lower case with a trailing ";", which still matches the field; an
        // empty required field ends the check by throwing Abort.
        checkRequiredFields(&w, &w.ds, field.toLower() + QStringLiteral(";"), kinds, QStringLiteral("录入错误"));
    } catch (const Abort &) {
        abandoned = true;
    }
    QCOMPARE(abandoned, checked);
    if (!checked) {
        QVERIFY(messages.shown().isEmpty());
        return;
    }
    QCOMPARE(messages.last().text, QStringLiteral("'标签'未录入, 请继续录入!"));
    QCOMPARE(messages.last().title, QStringLiteral("录入错误"));
    QCOMPARE(messages.last().icon, MessageIcon::Warning);
    QWidget *control = w.control(field);
    // The focus may land in a child of the control, such as a combo's line edit, so either counts.
    QVERIFY(control->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == control);
}

// Two pages whose controls are created out of page order, plus a control on a second dataset, to
// show which control is reported first and which fields count.
void DataControlsTest::requiredCheckOrderAndNames()
{
    // Controls on two tab pages, the second page's control created first.
    QWidget window;
    auto *tabs = new QTabWidget(&window);
    auto *first = new QWidget;
    auto *second = new QWidget;
    auto *bh = new DbEdit(second);
    auto *mc = new DbEdit(first);
    auto *sl = new DbEdit(first);
    tabs->addTab(first, QStringLiteral("基本信息"));
    tabs->addTab(second, QStringLiteral("其他"));
    ClientDataSet ds;
    ds.loadRowSet(staff());
    DataSource source;
    source.setDataSet(&ds);
    bh->bind(&source, QStringLiteral("BH"));
    mc->bind(&source, QStringLiteral("MC"));
    sl->bind(&source, QStringLiteral("SL"));
    ClientDataSet other;
    other.loadRowSet(staff());
    // The other dataset sits on its empty row 3, so its MC would fail if fields of another dataset
    // were checked.
    other.setRecNo(3);
    DataSource otherSource;
    otherSource.setDataSet(&other);
    auto *otherMc = new DbEdit(first);
    otherMc->bind(&otherSource, QStringLiteral("MC"));
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // dataControls() lists the links in creation order, not page or tab order, and includes the
    // one on the other dataset.
    QCOMPARE(dataControls(&window), (QList<FieldLink *>{bh->fieldLink(), mc->fieldLink(), sl->fieldLink(),
                                                        otherMc->fieldLink()}));
    const DataControlKinds kinds = editWindowRequiredKinds();
    // Row 2: SL is 0. Fields of another dataset and names that merely end a listed one do not count.
    ds.setRecNo(2);
    QCOMPARE(firstNotEntered(&window, &ds, QStringLiteral("BH;MC"), kinds), nullptr);
    // Neither "XSL" nor "SLX" is SL, so nothing is reported.
    QCOMPARE(firstNotEntered(&window, &ds, QStringLiteral("XSL;SLX"), kinds), nullptr);
    // Lower case and a space after ";" still match; BH holds "002" on row 2 but SL holds 0, so SL
    // is reported.
    QCOMPARE(firstNotEntered(&window, &ds, QStringLiteral("bh; sl"), kinds), sl->fieldLink());
    // Row 3: nothing entered; the first in creation order is reported, and its page comes forward.
    ds.setRecNo(3);
    testing::ScriptedMessages messages;
    // MC is listed first but BH's control was created first, so BH is reported; it is on page 1,
    // which is brought forward and focused.
    QVERIFY_THROWS_EXCEPTION(Abort, checkRequiredFields(&window, &ds, QStringLiteral("MC;BH"), kinds));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("'BH'未录入, 请继续录入!")});
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), bh);
}

// A control deleted while it has the focus (as a dialog's controls deleted right after exec(),
// before the window system has moved the focus away) loses the focus while it is being
// destroyed, when it can show nothing anymore.
void DataControlsTest::destroyedWhileFocused_data()
{
    QTest::addColumn<QString>("control");
    for (const char *control : {"XB", "BMID", "MC", "RQ", "BZ"})
        QTest::newRow(control) << QString::fromLatin1(control);
}

void DataControlsTest::destroyedWhileFocused()
{
    QFETCH(QString, control);
    Window w;
    QVERIFY(w.showActive());
    w.control(control)->setFocus();
    QVERIFY(w.control(control)->hasFocus());
    // The test passes if deleting the focused control goes through without a crash; the window's
    // pointer to it is not used again.
    delete w.control(control);
}

// Creates the application object the widgets need and runs every private slot.
QTEST_MAIN(DataControlsTest)
#include "tst_data_controls.moc"
