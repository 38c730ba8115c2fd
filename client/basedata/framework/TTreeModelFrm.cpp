/*
 * Maintains a table of tree-shaped codes: a TstDBTree on the left and, on the right, a grid page
 * and a detail page, all sharing one DataSource over one dataset. setUp() must run before the
 * add*Box calls and before the first show, because the editors bind to its key and text fields. A
 * post runs beforePost (required fields, duplicates, parent cycles, each ending in Abort on
 * failure), then afterPost, which sends the change to the server and takes the row back for
 * correction when it is refused. m_rememberedKey carries the row's key from before an edit into
 * the cycle check and survives keepForCorrection.
 */
#include "client/basedata/framework/TTreeModelFrm.h"

#include "client/basedata/framework/ApplyChanges.h"
#include "client/basedata/framework/GridTools.h"
#include "client/basedata/framework/TSearchModalFrm.h"
#include "client/basedata/framework/TstDBTree.h"
#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/BaseData.h"
#include "client/data/ui/DataUiFunctions.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QFormLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lm::client {

using widgets::MessageButton;
using widgets::MessageIcon;

namespace {

// A ParentCode that is empty or "0" marks a top-level row; both cycle checks stop there.
const QString kParentCode = QStringLiteral("ParentCode");
const QString kParentName = QStringLiteral("ParentName");

} // namespace

TTreeModelFrm::TTreeModelFrm(QWidget *parent)
    : widgets::Form(parent)
{
    m_dataSet = new ClientDataSet(this);
    m_dataSet->setObjectName(QStringLiteral("cdsTree"));
    m_dataSet->setDataService(&Data().service());
    m_dataSet->setPacketSize(-1);
    m_source = new DataSource(this);
    m_source->setDataSet(m_dataSet);
    buildLayout();
}

TTreeModelFrm::~TTreeModelFrm() = default;

// Each action is added to the form, so its shortcut works even though it is triggered through a
// member-function pointer rather than from the toolbar.
QAction *TTreeModelFrm::action(const char *name, const QString &text, const QKeySequence &key,
                               void (TTreeModelFrm::*slot)())
{
    auto *act = new QAction(text, this);
    act->setObjectName(QString::fromLatin1(name));
    act->setShortcut(key);
    // The shortcut applies only while focus is inside this form, so several open forms do not
    // compete for the same keys.
    act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(act);
    on(act, &QAction::triggered, [this, slot] { (this->*slot)(); });
    return act;
}

void TTreeModelFrm::buildLayout()
{
    aEdit = action("aEdit", QStringLiteral("编辑"), {}, &TTreeModelFrm::editRow);
    aNew = action("aNew", QStringLiteral("增加"), QKeySequence(Qt::CTRL | Qt::Key_N), &TTreeModelFrm::newRow);
    aSave = action("aSave", QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S), &TTreeModelFrm::saveRows);
    aCancel = action("aCancel", QStringLiteral("取消"), {}, &TTreeModelFrm::cancelRow);
    aDel = action("aDel", QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_D), &TTreeModelFrm::deleteRow);
    aSearch = new QAction(QStringLiteral("查找"), this);
    aSearch->setObjectName(QStringLiteral("aSearch"));
    // Search and filter have no shortcut and are not added to the form; they are reached only
    // through the toolbar.
    on(aSearch, &QAction::triggered, [this] { findInGrid(this, *m_grid); });
    aFilter = new QAction(QStringLiteral("过滤"), this);
    aFilter->setObjectName(QStringLiteral("aFilter"));
    on(aFilter, &QAction::triggered, [this] { filterGrid(this, *m_grid); });
    aPrint = new QAction(QStringLiteral("打印"), this);
    aPrint->setObjectName(QStringLiteral("aPrint"));
    aPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    aPrint->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aPrint);
    on(aPrint, &QAction::triggered, [this] { printGrid(this, *m_grid, windowTitle()); });
    aExportExcel = new QAction(QStringLiteral("导出为Excel"), this);
    aExportExcel->setObjectName(QStringLiteral("aExportExcel"));
    on(aExportExcel, &QAction::triggered, [this] { exportGrid(this, *m_grid, windowTitle()); });
    aExportSql = new QAction(QStringLiteral("导出为SQL文本"), this);
    aExportSql->setObjectName(QStringLiteral("aExportSql"));
    aExportSql->setVisible(false);
    on(aExportSql, &QAction::triggered, [this] { exportTableAsSql(this, *m_grid, m_setup.table, windowTitle()); });
    aReturn = action("aReturn", QStringLiteral("返回"), {}, &TTreeModelFrm::returnClose);
    aPriorRow = new QAction(QStringLiteral("上一行"), this);
    aPriorRow->setObjectName(QStringLiteral("aPriorRow"));
    aPriorRow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    aPriorRow->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(aPriorRow);
    on(aPriorRow, &QAction::triggered, [this] {
        // Moving to the prior row only in browse state keeps the shortcut from leaving an edit in
        // progress.
        if (m_dataSet->state() == DataSetState::Browse)
            m_dataSet->prior();
    });

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (QAction *act : {aEdit, aNew, aSave, aCancel, aDel, aSearch, aFilter, aPrint})
        m_toolbar->addAction(act);
    auto *exportMenu = new QMenu(this);
    exportMenu->addAction(aExportExcel);
    exportMenu->addAction(aExportSql);
    auto *exportButton = new QToolButton(this);
    exportButton->setObjectName(QStringLiteral("btnExport"));
    exportButton->setText(QStringLiteral("数据导出"));
    exportButton->setMenu(exportMenu);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    m_toolbar->addWidget(exportButton);
    m_toolbar->addAction(aReturn);
    // The export button is a widget rather than an action, so it follows aExportExcel, which
    // updateButtons() enables and disables.
    connect(aExportExcel, &QAction::changed, exportButton, [exportButton, this] {
        exportButton->setEnabled(aExportExcel->isEnabled());
    });

    m_tree = new TstDBTree(this);
    m_tree->setObjectName(QStringLiteral("stDBTree1"));
    m_tree->setUpKeyField(kParentCode);
    m_tree->setOptions(TstDBTree::Options(TstDBTree::stRootNode) | TstDBTree::stMutexExpand);
    on(m_tree, &TstDBTree::nodeClicked, [this] { nodeClicked(); });

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_grid = new widgets::DbGrid(m_pages);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setDataSource(m_source);
    on(m_grid, &QAbstractItemView::doubleClicked, [this] { editRow(); });
    m_pages->addTab(m_grid, QStringLiteral("列表"));
    auto *detail = new QWidget(m_pages);
    detail->setObjectName(QStringLiteral("TabDetail"));
    m_detailLayout = new QFormLayout(detail);
    m_pages->addTab(detail, QStringLiteral("详细资料"));

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_tree);
    splitter->addWidget(m_pages);
    splitter->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolbar);
    layout->addWidget(splitter, 1);

    // Every dataset state change (edit, insert, post, cancel) resets the buttons through
    // updateButtons().
    connect(m_source, &DataSource::stateChanged, this, [this] { updateButtons(); });
    DataSetEvents &hooks = m_dataSet->events();
    hooks.onNewRecord = [this](ClientDataSet &ds) { onNewRecord(ds); };
    // A new row has no earlier key, while beforeEdit records the key before the user can change
    // it, so checkParentCycle also catches a parent equal to the old key.
    hooks.afterInsert = [this](ClientDataSet &) { m_rememberedKey.clear(); };
    hooks.beforeEdit = [this](ClientDataSet &ds) { m_rememberedKey = keyOf(ds); };
    hooks.beforePost = [this](ClientDataSet &ds) { beforePost(ds); };
    hooks.afterPost = [this](ClientDataSet &ds) { afterPost(ds); };
}

void TTreeModelFrm::setUp(const Setup &setup)
{
    m_setup = setup;
    setWindowTitle(setup.caption);
    m_dataSet->setProviderName(setup.provider);
    m_tree->setKeyField(setup.keyField);
    m_tree->setDisplayFields(setup.textField);
    m_tree->setSortField(setup.textField);
    m_tree->setDataSource(m_source);
    // The parent's name is shown and set here; the server keeps only the parent's code.
    m_dataSet->setFieldSetup([labels = setup.labels](ClientDataSet &ds) {
        // Labels for fields the dataset does not have are skipped.
        for (const auto &[name, label] : labels)
            if (Field *field = ds.findField(name))
                field->setDisplayLabel(label);
        if (Field *name = ds.findField(kParentName))
            name->setReadOnly(false);
    });
}

void TTreeModelFrm::addCodeBox(const QString &label)
{
    m_codeBox = new widgets::DbEdit(this);
    m_codeBox->setObjectName(QStringLiteral("edtCode"));
    // The code box stays disabled until newRow() enables it for a typed key; updateButtons()
    // disables it again when editing ends.
    m_codeBox->bind(m_source, m_setup.keyField);
    m_codeBox->setEnabled(false);
    m_detailLayout->addRow(label, m_codeBox);
}

void TTreeModelFrm::addTextBox(const QString &label)
{
    m_textBox = new widgets::DbEdit(this);
    m_textBox->setObjectName(QStringLiteral("edtName"));
    m_textBox->bind(m_source, m_setup.textField);
    m_detailLayout->addRow(label, m_textBox);
}

void TTreeModelFrm::addParentBox(const QString &label)
{
    m_parentBox = new widgets::DbButtonEdit(this);
    m_parentBox->setObjectName(QStringLiteral("edtParent"));
    m_parentBox->bind(m_source, kParentName);
    // The parent name cannot be typed; it changes only through the picker button and
    // setParentRow().
    m_parentBox->fieldLink()->setReadOnly(true);
    on(m_parentBox, &widgets::DbButtonEdit::buttonClicked, [this] { pickParent(); });
    m_detailLayout->addRow(label, m_parentBox);
}

QString TTreeModelFrm::keyOf(const ClientDataSet &dataSet) const
{
    const Field *key = dataSet.findField(m_setup.keyField);
    return key ? key->asString() : QString();
}

void TTreeModelFrm::formShow()
{
    // Everything below runs only on the first show.
    if (m_shown)
        return;
    m_shown = true;
    m_grid->setFooterVisible(false);
    m_synchronise = true;
    m_pages->setCurrentIndex(0);
    const AppContext &context = appContext();
    // The window takes two thirds of the child area: 900×600 gives 600×400.
    if (context.ChildHeight > 0 && context.ChildWidth > 0)
        resize(context.ChildWidth - context.ChildWidth / 3, context.ChildHeight - context.ChildHeight / 3);
    if (!m_dataSet->isActive())
        m_dataSet->open();
    m_tree->expandAll();
    // The node of the dataset's current row is selected, and m_lastNode remembers it for
    // nodeClicked().
    if (QTreeWidgetItem *node = m_tree->findNode(keyOf(*m_dataSet)))
        m_tree->setCurrentItem(node);
    m_lastNode = m_tree->currentItem();
    updateButtons();
    reportStoredCycles();
}

// Rows whose parents lead back to themselves are shown under "全部" by the tree; the user is
// told which they are so that they can give them a proper parent.
void TTreeModelFrm::reportStoredCycles()
{
    // The parent map holds only the rows in view, so a walk ends at any parent outside it.
    QHash<QString, QString> parentOf;
    for (int row = 0; row < m_dataSet->displayRowCount(); ++row)
        m_dataSet->readDisplayRow(row, [&] { parentOf.insert(keyOf(*m_dataSet), m_dataSet->fieldByName(kParentCode)->asString()); });
    QStringList looping;
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        // visited ends walks that enter a loop not passing through the starting row. With A→B, B→A
        // and C→A, A and B are reported, while the walk from C stops when it sees A again and C is
        // not reported.
        QSet<QString> visited{it.key()};
        QString code = it.value();
        while (!code.isEmpty() && code != QLatin1String("0") && parentOf.contains(code)) {
            if (code == it.key()) {
                looping.append(it.key());
                break;
            }
            if (visited.contains(code))
                break;
            visited.insert(code);
            code = parentOf.value(code);
        }
    }
    if (looping.isEmpty())
        return;
    looping.sort();
    widgets::messageBox(QStringLiteral("以下资料的上级互相引用，已显示在“全部”下，请重新设置上级：") + looping.join(QStringLiteral("，")),
                        windowTitle(), MessageIcon::Warning);
}

void TTreeModelFrm::updateButtons()
{
    const bool editing = m_dataSet->isEditing();
    aSave->setEnabled(editing);
    aCancel->setEnabled(editing);
    for (QAction *act : {aNew, aDel, aPrint, aEdit, aSearch, aFilter, aExportExcel})
        act->setEnabled(!editing);
    // Whenever no edit is open the code box is disabled, so a key can only be typed while a new
    // row is being entered.
    if (!editing && m_codeBox)
        m_codeBox->setEnabled(false);
}

void TTreeModelFrm::nodeClicked()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (m_dataSet->isEditing()) {
        // While a row is being edited, a click on another node is undone, so the dataset's current
        // row does not move.
        if (node != m_lastNode) {
            widgets::showMessage(QStringLiteral("数据处于编辑状态，不能移动节点！"));
            m_tree->setCurrentItem(m_lastNode);
        }
        return;
    }
    m_lastNode = node;
    const QString key = m_tree->nodeKey(node);
    // The root node has an empty key and does not move the dataset.
    if (!key.isEmpty())
        m_dataSet->locate(m_setup.keyField, key);
}

void TTreeModelFrm::editRow()
{
    m_pages->setCurrentIndex(1);
}

void TTreeModelFrm::newRow()
{
    if (!newRowAllowed())
        return;
    m_pages->setCurrentIndex(1);
    // append() fires the onNewRecord hook, which fills in the defaults below.
    m_dataSet->append();
    if (m_codeBox && m_setup.typedKey) {
        m_codeBox->setEnabled(true);
        m_codeBox->setFocus();
    } else if (m_textBox) {
        m_textBox->setFocus();
    }
}

void TTreeModelFrm::onNewRecord(ClientDataSet &dataSet)
{
    if (Field *zt = dataSet.findField(QStringLiteral("ZT")))
        zt->setAsBoolean(false);
    QTreeWidgetItem *node = m_tree->currentItem();
    const QString key = m_tree->nodeKey(node);
    // The parent is taken from the selected node only when the setup asks for it and the node is
    // not the root; otherwise the row starts without one.
    if (m_setup.parentFromNode && node && !key.isEmpty()) {
        dataSet.fieldByName(kParentCode)->setAsString(key);
        dataSet.fieldByName(kParentName)->setAsString(node->text(0));
    }
    // When the setup numbers keys, its query's single value becomes the new row's key.
    if (m_setup.nextKey)
        dataSet.fieldByName(m_setup.keyField)->setAsInteger(nextKey());
}

qint64 TTreeModelFrm::nextKey() const
{
    return QueryScalar(Data(), (*m_setup.nextKey)()).toLongLong();
}

void TTreeModelFrm::checkRequired(ClientDataSet &dataSet)
{
    for (const QString &name : m_setup.requiredFields) {
        Field *field = dataSet.fieldByName(name);
        // A value that is blank after trimming counts as empty; only the first empty field is
        // reported.
        if (!field->asString().trimmed().isEmpty())
            continue;
        widgets::showMessage(QStringLiteral("字段 [%1] 不能为空！").arg(field->displayLabel()));
        // The code box is focused only when the key field is the empty one; any other empty field
        // focuses the text box.
        if (name == m_setup.keyField && m_codeBox)
            m_codeBox->fieldLink()->focusControl();
        else if (m_textBox)
            m_textBox->fieldLink()->focusControl();
        // Abort ends beforePost here, so the duplicate and cycle checks do not run.
        throw Abort();
    }
}

// A row may not be put under itself or one of its own descendants. The ancestors are walked
// over every row on the server, not over the rows a filter leaves in view.
void TTreeModelFrm::checkParentCycle(ClientDataSet &dataSet)
{
    const QString self = keyOf(dataSet);
    QString code = dataSet.fieldByName(kParentCode)->asString();
    // A top-level parent can never form a cycle.
    if (code.isEmpty() || code == QLatin1String("0"))
        return;
    QHash<QString, QString> parentOf;
    {
        // The block releases the pooled dataset as soon as the parent codes have been read.
        PooledDataSet rows(Data());
        rows->setCommandText(sql::treeParents(m_setup.table, m_setup.keyField));
        rows->open();
        for (rows->first(); !rows->eof(); rows->next())
            parentOf.insert(rows->field(0)->asString(), rows->field(1)->asString());
    }
    QSet<QString> visited;
    // The walk goes up from the chosen parent. Editing row 5 with parent 7, where 7's parent is 5,
    // reaches 5 and is refused. If the key was changed from 5 to 9, the remembered 5 still
    // matches. visited stops loops already stored that do not reach this row.
    while (!code.isEmpty() && code != QLatin1String("0") && !visited.contains(code)) {
        if (code == self || (!m_rememberedKey.isEmpty() && code == m_rememberedKey)) {
            widgets::showMessage(QStringLiteral("上级不能是本身或其下级，请重新选择上级！"));
            if (m_parentBox)
                m_parentBox->fieldLink()->focusControl();
            throw Abort();
        }
        visited.insert(code);
        code = parentOf.value(code);
    }
}

void TTreeModelFrm::beforePost(ClientDataSet &dataSet)
{
    checkRequired(dataSet);
    checkDuplicate(dataSet);
    checkParentCycle(dataSet);
    // The tree's own pre-post step runs only after every check has passed.
    m_tree->beforePost();
}

void TTreeModelFrm::afterPost(ClientDataSet &dataSet)
{
    // The key is read before sending because sending with fresh keys may replace it.
    const QString posted = keyOf(dataSet);
    // A refused send puts the row back into editing, and Abort then leaves it there.
    if (dataSet.changeCount() > 0 && !sendChanges(dataSet)) {
        keepForCorrection(dataSet);
        throw Abort();
    }
    if (keyOf(dataSet) == posted) {
        m_tree->afterPost();
        return;
    }
    // Saved under a fresh key: the tree is built again, with the row current.
    m_tree->rebuild();
    if (QTreeWidgetItem *node = m_tree->findNode(keyOf(dataSet)))
        m_tree->setCurrentItem(node);
    m_lastNode = m_tree->currentItem();
}

bool TTreeModelFrm::sendChanges(ClientDataSet &dataSet)
{
    // Without a key query the rows go as they are; with one, each new row is given a fresh key
    // from nextKey() while it is sent.
    if (!m_setup.nextKey)
        return applyPending(dataSet, -1);
    return applyPendingWithFreshKeys(dataSet, -1, m_setup.keyField, [this] { return nextKey(); });
}

// The server refused the row: it goes back into editing with what the user typed, so that
// it can be corrected and saved again (its refused change is taken back meanwhile). A key the
// window numbers is not typed: a new row takes a fresh one.
void TTreeModelFrm::keepForCorrection(ClientDataSet &dataSet)
{
    // The status is read before revertRecord(), which would otherwise hide whether the row was
    // new.
    const bool inserted = dataSet.updateStatus() == UpdateStatus::Inserted;
    QList<QPair<Field *, QVariant>> typed;
    for (Field *field : dataSet.fields())
        if (field->kind() == FieldKind::Data && !field->isReadOnly()
            && !(m_setup.nextKey && inserted && field->fieldName() == m_setup.keyField))
            typed.append({field, field->value()});
    // Both append() and edit() fire hooks that overwrite m_rememberedKey, so it is restored after
    // them.
    const QString remembered = m_rememberedKey;
    dataSet.revertRecord();
    if (inserted)
        dataSet.append();
    else
        dataSet.edit();
    for (const auto &[field, value] : typed)
        field->setValue(value);
    m_rememberedKey = remembered;
    if (m_codeBox && inserted && m_setup.typedKey) {
        m_codeBox->setEnabled(true);
        m_codeBox->fieldLink()->focusControl();
    }
}

void TTreeModelFrm::saveRows()
{
    // Posting runs the beforePost/afterPost checks and send; anything still pending afterwards is
    // sent here, and a failure drops every unsent change and rebuilds the tree from what remains.
    if (m_dataSet->isEditing())
        m_dataSet->post();
    if (!sendChanges(*m_dataSet)) {
        m_dataSet->cancelUpdates();
        m_tree->rebuild();
    }
    updateButtons();
}

void TTreeModelFrm::cancelRow()
{
    m_dataSet->cancel();
    // Changes posted but not yet sent are dropped as well, and the tree is rebuilt to match.
    if (m_dataSet->changeCount() > 0) {
        m_dataSet->cancelUpdates();
        m_tree->rebuild();
    }
    updateButtons();
}

// Children and uses are checked on the server before the question, and once more by the
// delete itself, which removes the row only while it has neither: a child or a use another
// client saved meanwhile keeps the row, and the window says which.
void TTreeModelFrm::deleteRow()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    const QString key = m_tree->nodeKey(node);
    // Nothing happens for the root node or when no node is selected.
    if (!node || key.isEmpty())
        return;
    // Children already shown in the tree are refused without asking the server.
    if (node->childCount() > 0) {
        refuseForChildren();
        return;
    }
    // The row must be found in the dataset before deletion goes on.
    if (refusedForChildren(key) || !m_dataSet->locate(m_setup.keyField, key))
        return;
    if (!m_setup.referenceCode.isEmpty() && CheckDataReferenced(Data(), m_setup.referenceCode, key))
        return;
    if (widgets::messageBox(QStringLiteral("确定要删除吗?"), QStringLiteral("资料删除"), MessageIcon::Question,
                            MessageButton::Yes | MessageButton::No)
        != MessageButton::Yes)
        return;
    // The delete affects no row when the row has gained a child or a use, or when it was already
    // gone; the checks below tell these apart.
    qint64 deleted = 0;
    {
        PooledDataSet command(Data());
        command->setCommandText((*m_setup.deleteUnused)(key.toLongLong()));
        deleted = command->execute();
    }
    if (deleted == 0
        && (refusedForChildren(key)
            || (!m_setup.referenceCode.isEmpty() && CheckDataReferenced(Data(), m_setup.referenceCode, key))))
        return;
    // Gone from the server (or gone before, deleted by another client): the row leaves the
    // window without anything more to send.
    m_rememberedKey = key;
    m_tree->beforeDelete();
    m_dataSet->deleteRecord();
    // Merging the change log keeps the local delete out of pending changes, so saveRows() and
    // formCloseQuery() have nothing left to send for it.
    m_dataSet->mergeChangeLog();
    m_tree->afterDelete();
    m_lastNode = m_tree->currentItem();
}

void TTreeModelFrm::refuseForChildren() const
{
    widgets::messageBox(QStringLiteral("存在子节点，不能删除！"), QStringLiteral("删除出错"), MessageIcon::Error);
}

bool TTreeModelFrm::refusedForChildren(const QString &key) const
{
    if (QueryScalar(Data(), sql::treeChildCount(m_setup.table, m_setup.keyField, key.toLongLong())).toLongLong() == 0)
        return false;
    refuseForChildren();
    return true;
}

void TTreeModelFrm::setParentRow(const QString &key, const QString &text)
{
    if (!m_dataSet->isEditing())
        m_dataSet->edit();
    Field *parent = m_dataSet->fieldByName(kParentCode);
    // Choosing the root in the picker stores 0, which makes the row top-level.
    if (key.isEmpty())
        parent->setAsInteger(0);
    else
        parent->setAsString(key);
    m_dataSet->fieldByName(kParentName)->setAsString(text);
}

void TTreeModelFrm::pickParent()
{
    QString key, text;
    // A cancelled picker leaves the row untouched and does not start an edit.
    if (TSearchModalFrm::pick(this, m_setup.pickerKind, key, text))
        setParentRow(key, text);
}

bool TTreeModelFrm::formKeyPress(QKeyEvent *event)
{
    // Only a plain Escape closes the window; Escape with modifiers goes to the base form.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        returnClose();
        return true;
    }
    return widgets::Form::formKeyPress(event);
}

void TTreeModelFrm::returnClose()
{
    close();
}

bool TTreeModelFrm::formCloseQuery()
{
    // The question is asked only while an edit is open or changes are still unsent; answering Yes
    // saves them first.
    if (m_dataSet->isEditing() || m_dataSet->changeCount() > 0) {
        if (widgets::messageBox(QStringLiteral("确定要退出吗?"), QStringLiteral("退出"), MessageIcon::Question,
                                MessageButton::Yes | MessageButton::No)
            != MessageButton::Yes)
            return false;
        try {
            saveRows();
        } catch (const Abort &) {
            return false;
        }
        // The window stays open if anything is still pending after the save.
        if (m_dataSet->isEditing() || m_dataSet->changeCount() > 0)
            return false;
    }
    m_dataSet->close();
    return true;
}

} // namespace lm::client
