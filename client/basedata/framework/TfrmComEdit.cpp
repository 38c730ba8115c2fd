/*
 * Builds and runs the catalogue edit dialog: a tab page of fields beside a column of buttons, over
 * the dataset behind RzDBEdit_ID's data source. On first show it opens that dataset, starts a new
 * row in modes "A" and "I", and points the dataset's hooks at the window's virtual ds* handlers,
 * keeping the old hooks in m_savedHooks until FormClose (also reached from the destructor) puts
 * them back. A save runs SaveRecord, then IsDuplicate for a new row, then post (dsBeforePost
 * normalises numbers, checks required fields and may give an ID), then saveChanges, which sends
 * the pending changes with the StepsSavedWith steps and retries once when a new ID clashes.
 * Stepping to another row first passes through ConfirmPendingChanges.
 */
#include "client/basedata/framework/TfrmComEdit.h"

#include "client/basedata/framework/ApplyChanges.h"
#include "client/data/DataHandlers.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/BaseData.h"
#include "client/data/ui/ReconcileDialog.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbLookupCombo.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/RequiredFieldCheck.h"
#include "platform/widgets/WaitCursor.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lm::client {

using widgets::MessageButton;
using widgets::MessageIcon;

TfrmComEdit::TfrmComEdit(QWidget *parent)
    : widgets::Form(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmComEdit"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *basic = new QWidget(PageControl1);
    basic->setObjectName(QStringLiteral("TabSheet1"));
    m_basicLayout = new QFormLayout(basic);
    PageControl1->addTab(basic, QStringLiteral("基本信息"));
    RzDBEdit_ID = new widgets::DbEdit(basic);
    RzDBEdit_ID->setObjectName(QStringLiteral("RzDBEdit_ID"));

    const auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // With auto-default off, Enter presses only btnOk_New (made the default below), not
        // whichever button has focus.
        b->setAutoDefault(false);
        return b;
    };
    btnPrior = button("btnPrior", QStringLiteral("前一(&B)"));
    btnNext = button("btnNext", QStringLiteral("后一(&N)"));
    btnInsert_New = button("btnInsert_New", QStringLiteral("新增(&A)"));
    btnOk_New = button("btnOk_New", QStringLiteral("确定(&O)"));
    btnCancel_New = button("btnCancel_New", QStringLiteral("取消(&C)"));
    btnOk_New->setDefault(true);
    // Shown again by FormShow only in the adding modes "A" and "I".
    btnInsert_New->hide();
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnPrior, btnNext, btnInsert_New, btnOk_New, btnCancel_New})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);

    on(btnPrior, &QPushButton::clicked, [this] { stepPrior(); });
    on(btnNext, &QPushButton::clicked, [this] { stepNext(); });
    on(btnInsert_New, &QPushButton::clicked, [this] { btnInsert_NewClick(); });
    on(btnOk_New, &QPushButton::clicked, [this] { btnOk_NewClick(); });
    on(btnCancel_New, &QPushButton::clicked, [this] { btnCancel_NewClick(); });
}

// The qualified call runs this class's FormClose; by now any subclass part of the object is
// already destroyed.
TfrmComEdit::~TfrmComEdit()
{
    // Destroyed without being closed, the window still gives the dataset its hooks back.
    if (m_hooked)
        TfrmComEdit::FormClose();
}

// The control is moved onto the "基本信息" page. Each new control is chained in the tab order after
// the one added before it, e.g. adding code, then name, then remark gives code → name → remark.
void TfrmComEdit::addField(const QString &label, QWidget *control)
{
    control->setParent(m_basicLayout->parentWidget());
    m_basicLayout->addRow(label, control);
    if (m_lastField)
        QWidget::setTabOrder(m_lastField, control);
    m_lastField = control;
}

// FormShow throws when this is null or has no dataset, so a subclass must bind RzDBEdit_ID before
// the base FormShow runs.
DataSource *TfrmComEdit::editSource() const
{
    return RzDBEdit_ID->fieldLink()->dataSource();
}

void TfrmComEdit::setTextDuplicateRule(const QString &label, const QString &table, const QString &column,
                                       const QString &text)
{
    // IsDuplicate splits the rule at the first '|', so a label that contains '|' would cut the
    // select short.
    DuplicateRule = label + QLatin1Char('|') + sql::catalogueValueRows(table, column, text);
}

void TfrmComEdit::formShow()
{
    // FormShow runs once, on the first show only; running it again would append another ';' to
    // RequiredFields and save the hooks a second time.
    if (!m_shown) {
        m_shown = true;
        // Runs after the subclass constructor has added its controls, so those controls are
        // already in the focus chain.
        keepButtonsLast();
        FormShow();
    }
}

// Tab and Enter go through every data-entry control before the buttons, whatever order the
// subclass made its controls in (a control added to the window joins the end of the chain).
void TfrmComEdit::keepButtonsLast()
{
    // The chain's last stop: setTabOrder ignores a widget without focus (a field's label).
    QWidget *last = this;
    // Walks the whole focus chain from the window back round to itself; the last widget that takes
    // focus becomes the point the buttons are chained after.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            last = w;
    for (QPushButton *button : {btnPrior, btnNext, btnInsert_New, btnOk_New, btnCancel_New}) {
        // When a button is already the last focusable widget, it is not chained after itself.
        if (button != last)
            setTabOrder(last, button);
        last = button;
    }
}

void TfrmComEdit::FormShow()
{
    widgets::WaitCursor wait;
    DataSource *source = editSource();
    if (!source || !source->dataSet())
        throw DataError(QStringLiteral("没有设置数据集！"));
    ClientDataSet &ds = *source->dataSet();
    if (!ds.isActive())
        ds.open();
    EditDataSet = &ds;
    // A fresh snapshot of empty values, one per field, until captureOldValues fills it.
    OldValues = QVector<QVariant>(ds.fieldCount());
    if (!RequiredFields.isEmpty())
        RequiredFields = RequiredFields.toUpper() + QLatin1Char(';');

    const bool adding = EditMode == QLatin1String("A") || EditMode == QLatin1String("I");
    const QString suffix = adding ? QStringLiteral("基础资料增加") : QStringLiteral("基础资料修改");
    // Title rules: an override wins; a designed title such as "部门" becomes "部门基础资料增加"; an empty
    // title, or one equal to the object name, is replaced by the suffix alone.
    if (!CaptionOverride.isEmpty())
        setWindowTitle(CaptionOverride);
    else if (!windowTitle().isEmpty() && windowTitle() != objectName())
        setWindowTitle(windowTitle() + suffix);
    else
        setWindowTitle(suffix);
    if (adding) {
        btnInsert_New->show();
        // The new row starts before the window's hooks are installed, so dsOnNewRecord and
        // captureOldValues are called by hand further down.
        EditMode == QLatin1String("A") ? ds.append() : ds.insert();
    }

    // The dataset's own hooks are saved before they are overwritten; m_hooked tells FormClose and
    // the destructor that there is something to restore.
    SaveDataSetEvents(ds, m_savedHooks);
    m_hooked = true;
    DataSetEvents &hooks = ds.events();
    hooks.onNewRecord = [this](ClientDataSet &d) { dsOnNewRecord(d); };
    hooks.afterInsert = [this](ClientDataSet &d) { dsAfterInsert(d); };
    hooks.beforeEdit = [this](ClientDataSet &d) { dsBeforeEdit(d); };
    hooks.beforePost = [this](ClientDataSet &d) { dsBeforePost(d); };
    hooks.afterPost = [this](ClientDataSet &d) { dsAfterPost(d); };
    hooks.beforeScroll = [this](ClientDataSet &d) { dsBeforeScroll(d); };
    hooks.afterScroll = [this](ClientDataSet &d) { dsAfterScroll(d); };
    hooks.afterApplyUpdates = [this](ClientDataSet &d) { dsAfterApplyUpdates(d); };
    // Cleared again in FormClose.
    source->events().onDataChange = [this](Field *field) { sDataChange(field); };
    if (adding) {
        dsOnNewRecord(ds);
        captureOldValues(ds);
    }
    // Focus goes to the ID box only when the user can type in it.
    if (RzDBEdit_ID->isVisible() && RzDBEdit_ID->isEnabled())
        RzDBEdit_ID->setFocus();
    PageControl1->setCurrentIndex(0);
}

// Snapshots every field value by index. The snapshot is taken after an insert and before an edit,
// so OldValue gives the values as they were when the change began.
void TfrmComEdit::captureOldValues(ClientDataSet &dataSet)
{
    OldValues = QVector<QVariant>(dataSet.fieldCount());
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        OldValues[i] = dataSet.field(i)->value();
}

void TfrmComEdit::dsAfterInsert(ClientDataSet &dataSet)
{
    captureOldValues(dataSet);
}

void TfrmComEdit::dsBeforeEdit(ClientDataSet &dataSet)
{
    captureOldValues(dataSet);
}

QVariant TfrmComEdit::OldValue(const QString &fieldName) const
{
    // Gives a null QVariant when no dataset is bound, when the field is unknown, or when its index
    // lies past the snapshot.
    if (!EditDataSet)
        return {};
    const Field *field = EditDataSet->findField(fieldName);
    return field && field->index() < OldValues.size() ? OldValues.at(field->index()) : QVariant();
}

void TfrmComEdit::dsOnNewRecord(ClientDataSet &)
{
    // No window names a table for new IDs here; subclasses give their defaults.
}

// Numeric fields are skipped when they are AutoInc, not data fields, or read-only. A null becomes
// 0. A formatted value is stored as it is shown with its commas removed, e.g. shown as "1,234.57"
// it is stored as 1234.57; blank display text stores 0.
void TfrmComEdit::normaliseNumbers(ClientDataSet &dataSet)
{
    for (Field *field : dataSet.fields()) {
        if (!field->isNumeric() || field->dataType() == FieldType::AutoInc || field->kind() != FieldKind::Data
            || field->isReadOnly())
            continue;
        if (field->isNull()) {
            field->setAsFloat(0);
        } else if (!field->displayFormat().isEmpty()) {
            // Rounded to the decimals the user sees.
            const QString shown = field->displayText().remove(QLatin1Char(',')).trimmed();
            field->setAsString(shown.isEmpty() ? QStringLiteral("0") : shown);
        }
    }
}

void TfrmComEdit::dsBeforePost(ClientDataSet &dataSet)
{
    // Numbers are normalised first, so the required check sees the 0 that a null number became.
    normaliseNumbers(dataSet);
    widgets::checkRequiredFields(this, &dataSet, RequiredFields, widgets::editWindowRequiredKinds());
    // The ID is given only while inserting. The table passed on is the provider name without its
    // first character.
    if (AutoIdOnInsert && dataSet.isInserting())
        dataSet.fieldByName(QStringLiteral("ID"))->setAsInteger(
            nextFreeId(Data(), dataSet, dataSet.providerName().mid(1)));
}

bool TfrmComEdit::IsDuplicate()
{
    // The subclass gets a chance to rebuild DuplicateRule from the row's current values before the
    // rule is read.
    SetDuplicateValue();
    const int bar = DuplicateRule.indexOf(QLatin1Char('|'));
    // No '|' means there is no rule, so nothing is a duplicate.
    if (bar < 0)
        return false;
    const QString label = DuplicateRule.left(bar);
    PooledDataSet pooled(Data());
    pooled->setCommandText(DuplicateRule.mid(bar + 1));
    pooled->open();
    // Any row returned by the select counts as a match.
    if (pooled->isEmpty())
        return false;
    widgets::showMessage(label + QStringLiteral("不能重复，请重新输入！"));
    return true;
}

bool TfrmComEdit::saveChanges()
{
    // With nothing pending, the save succeeds without a call to the server.
    if (EditDataSet->changeCount() == 0)
        return true;
    if (!IsValidRecord())
        return false;
    const QList<remote::BatchStep> steps = StepsSavedWith();
    // A new ID that another client took meanwhile is taken again, for rows saved on their own.
    if (AutoIdOnInsert && steps.isEmpty()) {
        // Read before the apply, so errors are shown here only when no reconcile hook has reported
        // them already.
        const bool hookReports = bool(EditDataSet->events().onReconcileError);
        // Succeeds only when the call returns 0 and left no apply errors.
        if (applyUpdatesWithFreshIds(Data(), *EditDataSet, 0, EditDataSet->providerName().mid(1)) == 0
            && EditDataSet->lastApplyErrors().isEmpty())
            return true;
        if (!hookReports)
            showApplyErrors(*EditDataSet);
        return false;
    }
    // So too, once, for a new row saved with steps: the steps are built again for its new ID
    // (and take fresh IDs of their own).
    if (AutoIdOnInsert && isNewRow()) {
        bool keyClash = false;
        if (applyPendingWith(*EditDataSet, steps, 0, &keyClash))
            return true;
        if (!keyClash)
            return false;
        takeFreshId();
        return applyPendingWith(*EditDataSet, StepsSavedWith(), 0);
    }
    return applyPendingWith(*EditDataSet, steps, 0);
}

void TfrmComEdit::takeFreshId()
{
    // No edit of the user's: the window's hooks stay out of it.
    ClientDataSet &ds = *EditDataSet;
    // With the hooks off, dsBeforeEdit does not overwrite OldValues and dsBeforePost does not
    // normalise or check again. They are restored on the exception path too.
    const DataSetEvents hooks = ds.events();
    ds.setEvents({});
    try {
        ds.edit();
        ds.fieldByName(QStringLiteral("ID"))->setAsInteger(nextFreeId(Data(), ds, ds.providerName().mid(1)));
        ds.post();
    } catch (...) {
        ds.setEvents(hooks);
        throw;
    }
    ds.setEvents(hooks);
}

QList<remote::BatchStep> TfrmComEdit::StepsSavedWith()
{
    return executeSteps(StatementsSavedWith());
}

void TfrmComEdit::SaveRecord(const QString &flag)
{
    ClientDataSet &ds = *EditDataSet;
    // The rule reads what the controls hold.
    if (ds.isEditing())
        ds.updateRecord();
    // Only a new row is checked for duplicates. A refusal leaves the row in edit and the window
    // open.
    if (isNewRow() && IsDuplicate())
        return;
    {
        widgets::WaitCursor wait;
        if (ds.isEditing())
            ds.post();
        // When the save fails the window stays open with the changes pending.
        if (!saveChanges())
            return;
        MyAfterApplyUpdates();
        // For "1", a new row starts through the window's hooks, so dsOnNewRecord runs on its own.
        if (flag == QLatin1String("1")) {
            EditMode == QLatin1String("A") ? ds.append() : ds.insert();
            PageControl1->setCurrentIndex(0);
            if (RzDBEdit_ID->isVisible() && RzDBEdit_ID->isEnabled())
                RzDBEdit_ID->setFocus();
        }
    }
    // The dialog closes only after the wait cursor's scope has ended. A flag other than "0" or "1"
    // saves and leaves the window as it is.
    if (flag == QLatin1String("0"))
        accept();
}

void TfrmComEdit::btnInsert_NewClick()
{
    SaveRecord(QStringLiteral("1"));
}

void TfrmComEdit::btnOk_NewClick()
{
    SaveRecord(QStringLiteral("0"));
}

void TfrmComEdit::btnCancel_NewClick()
{
    if (EditDataSet) {
        if (EditDataSet->isEditing())
            EditDataSet->cancel();
        // Drops every pending change, including rows posted earlier and not yet sent, before the
        // dialog is rejected.
        if (EditDataSet->changeCount() > 0)
            EditDataSet->cancelUpdates();
    }
    reject();
}

bool TfrmComEdit::isNewRow() const
{
    // Inserted means posted locally but not yet applied on the server.
    return EditDataSet->updateStatus() == UpdateStatus::Inserted;
}

bool TfrmComEdit::ConfirmPendingChanges()
{
    ClientDataSet &ds = *EditDataSet;
    // Stepping away saves too: a new row is checked as the save commands check it.
    if (ds.isEditing())
        ds.updateRecord();
    if (isNewRow() && IsDuplicate())
        return false;
    if (ds.isEditing())
        ds.post();
    // With no pending changes the step goes ahead without asking.
    if (ds.changeCount() == 0)
        return true;
    switch (widgets::messageBox(QStringLiteral("是否保存对当前资料的修改?"), QStringLiteral("资料保存"),
                                MessageIcon::Question, MessageButton::Yes | MessageButton::No | MessageButton::Cancel)) {
    case MessageButton::Yes:
        if (!saveChanges())
            return false;
        MyAfterApplyUpdates();
        return true;
    case MessageButton::No:
        // "No" throws away every pending change, not only the current row's.
        ds.cancelUpdates();
        return true;
    default:
        // Cancel, or closing the box, stops the step; the posted row stays pending.
        return false;
    }
}

void TfrmComEdit::stepPrior()
{
    if (!ConfirmPendingChanges())
        return;
    EditDataSet->prior();
    // Prior is disabled at the first row; Next is enabled again because a row now lies after this
    // one.
    btnPrior->setEnabled(!EditDataSet->bof());
    btnNext->setEnabled(true);
}

void TfrmComEdit::stepNext()
{
    if (!ConfirmPendingChanges())
        return;
    EditDataSet->next();
    btnPrior->setEnabled(true);
    btnNext->setEnabled(!EditDataSet->eof());
}

bool TfrmComEdit::formKeyPress(QKeyEvent *event)
{
    if (FormKeyDown(event))
        return true;
    return widgets::Form::formKeyPress(event);
}

bool TfrmComEdit::FormKeyDown(QKeyEvent *event)
{
    // The keypad flag is masked off, so keypad keys count as plain ones.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Goes through the button's click, so an overridden btnCancel_NewClick still runs.
        btnCancel_New->click();
        return true;
    }
    if ((event->key() == Qt::Key_F4 && mods == Qt::NoModifier)
        || (event->key() == Qt::Key_Down && mods == Qt::AltModifier)) {
        // F4 and Alt+Down open the list of a focused combo box; on any other control the key goes
        // on.
        if (auto *combo = qobject_cast<QComboBox *>(focusWidget())) {
            combo->showPopup();
            return true;
        }
    }
    if (mods == Qt::ControlModifier) {
        if (event->key() == Qt::Key_PageUp)
            btnPrior->click();
        else if (event->key() == Qt::Key_PageDown)
            btnNext->click();
        // Every other Ctrl key stops here.
        return event->key() != Qt::Key_Control;
    }
    // Any other key goes to the base Form's handling.
    return false;
}

void TfrmComEdit::formClose(int result)
{
    Q_UNUSED(result)
    FormClose();
}

void TfrmComEdit::FormClose()
{
    // Hooks are restored at most once; clearing m_hooked keeps the destructor from restoring them
    // again.
    if (EditDataSet && m_hooked) {
        RestoreDataSetEvents(*EditDataSet, m_savedHooks);
        m_hooked = false;
    }
    if (DataSource *source = editSource())
        source->events().onDataChange = nullptr;
}

} // namespace lm::client
