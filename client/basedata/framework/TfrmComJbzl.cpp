/*
 * Implements the list window. The constructor builds the actions, the toolbar, the banner, the
 * hidden tree panel, the grid, the status tabs and the right-button menu. The grid has no data
 * until a subclass calls setListSource. The first show (FormShow) takes the grid's dataset, saves
 * its hooks and view, installs this window's hooks, opens it and then builds the footers, because
 * the footers need the fields. Each command checks the enabled state that SetButton derives, and
 * FormClose undoes what FormShow set up, so setListSource must come before the window is first
 * shown.
 */
#include "client/basedata/framework/TfrmComJbzl.h"

#include "client/basedata/framework/ApplyChanges.h"
#include "client/basedata/framework/GridTools.h"
#include "client/basedata/framework/TfrmComEdit.h"
#include "client/basedata/framework/TstDBTree.h"
#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/BaseData.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/MdiTools.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace lm::client {

using widgets::MessageButton;
using widgets::MessageIcon;

TfrmComJbzl::TfrmComJbzl(QWidget *parent)
    : widgets::Form(parent)
{
    setObjectName(QStringLiteral("frmComJbzl"));
    setWindowTitle(QStringLiteral("登记表"));
    buildLayout();
}

TfrmComJbzl::~TfrmComJbzl() = default;

// The slot is wrapped in a lambda so both overloads share one builder; calling through a pointer
// to a virtual member dispatches virtually, so a subclass's override of, say, aNewExecute is what
// runs.
QAction *TfrmComJbzl::action(const QString &name, const QString &text, const QKeySequence &key,
                             void (TfrmComJbzl::*slot)())
{
    return action(name, text, key, [this, slot] { (this->*slot)(); });
}

QAction *TfrmComJbzl::action(const QString &name, const QString &text, const QKeySequence &key,
                             std::function<void()> handler)
{
    // The action belongs to this window and is added to it; with WidgetWithChildrenShortcut its
    // key fires only while the focus is inside this window, not in another child window.
    auto *act = new QAction(text, this);
    act->setObjectName(name);
    act->setShortcut(key);
    act->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(act);
    on(act, &QAction::triggered, [handler = std::move(handler)] { handler(); });
    // A hidden action is disabled and answers no shortcut, yet hidden commands still run from
    // their keys: while the action is hidden, this window shortcut carries its key (the command
    // itself decides whether it may run).
    auto *hiddenKey = new QShortcut(this);
    hiddenKey->setContext(Qt::WidgetWithChildrenShortcut);
    // follow copies the action's current key and enables the shortcut only while the action is
    // invisible, so the action and the shortcut never both claim the key; connected to changed, it
    // also follows later setShortcut or setVisible calls.
    const auto follow = [act, hiddenKey] {
        hiddenKey->setKey(act->shortcut());
        hiddenKey->setEnabled(!act->isVisible());
    };
    follow();
    connect(act, &QAction::changed, hiddenKey, follow);
    connect(hiddenKey, &QShortcut::activated, act, &QAction::trigger);
    return act;
}

void TfrmComJbzl::buildLayout()
{
    aModify = action(QStringLiteral("aModify"), QStringLiteral("打开(&M)"), {}, &TfrmComJbzl::aModifyExecute);
    aNew = action(QStringLiteral("aNew"), QStringLiteral("增加(&A)"), Qt::Key_Insert, &TfrmComJbzl::aNewExecute);
    aDel = action(QStringLiteral("aDel"), QStringLiteral("删除(&D)"), QKeySequence(Qt::CTRL | Qt::Key_Delete),
                  &TfrmComJbzl::aDelExecute);
    aRefresh = action(QStringLiteral("aRefresh"), QStringLiteral("刷新(&R)"), Qt::Key_F5, &TfrmComJbzl::aRefreshExecute);
    aSearch = action(QStringLiteral("aSearch"), QStringLiteral("查找"), Qt::Key_F3, &TfrmComJbzl::aSearchExecute);
    aAll = action(QStringLiteral("aAll"), QStringLiteral("过滤"), QKeySequence(Qt::CTRL | Qt::Key_A),
                  &TfrmComJbzl::aAllExecute);
    aPrint = action(QStringLiteral("aPrint"), QStringLiteral("打印(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P),
                    &TfrmComJbzl::aPrintExecute);
    aPreview = action(QStringLiteral("aPreview"), QStringLiteral("预览"), {}, &TfrmComJbzl::aPreviewExecute);
    aExit = action(QStringLiteral("aExit"), QStringLiteral("退出"), {}, &TfrmComJbzl::aExitExecute);
    aTotal = action(QStringLiteral("aTotal"), QStringLiteral("统计(&T)"), Qt::Key_F6, &TfrmComJbzl::aTotalExecute);
    aSetColumn = action(QStringLiteral("aSetColumn"), QStringLiteral("栏目布局(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O),
                        &TfrmComJbzl::aSetColumnExecute);
    aSetSort = action(QStringLiteral("aSetSort"), QStringLiteral("数据排序(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S),
                      &TfrmComJbzl::aSetSortExecute);
    aSelect = action(QStringLiteral("aSelect"), QStringLiteral("选中"), {}, &TfrmComJbzl::pick);
    aExportExcel = action(QStringLiteral("aExportExcel"), QStringLiteral("导出为Excel"), {}, &TfrmComJbzl::exportFile);
    aExportSql = action(QStringLiteral("aExportSql"), QStringLiteral("导出为SQL文本"), {}, &TfrmComJbzl::exportSqlText);
    // FormShow reveals aDel and aExportSql again for a catalogue, and SetSelectMode reveals
    // aSelect; the others stay hidden but still answer their keys.
    for (QAction *hidden : {aDel, aRefresh, aTotal, aSetColumn, aSetSort, aSelect, aPreview})
        hidden->setVisible(false);
    aExportSql->setVisible(false);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_toolbar->addAction(aModify);
    m_toolbar->addAction(aNew);
    m_toolbar->addAction(aDel);
    m_toolbar->addSeparator();
    m_toolbar->addAction(aSearch);
    m_toolbar->addAction(aAll);
    m_toolbar->addAction(aPrint);
    m_toolbar->addAction(aTotal);
    m_toolbar->addSeparator();
    m_exportMenu = new QMenu(this);
    m_exportMenu->addAction(aExportExcel);
    m_exportMenu->addAction(aExportSql);
    m_exportButton = new QToolButton(this);
    m_exportButton->setObjectName(QStringLiteral("btnExport"));
    m_exportButton->setText(QStringLiteral("导出"));
    m_exportButton->setMenu(m_exportMenu);
    m_exportButton->setPopupMode(QToolButton::InstantPopup);
    m_exportAction = m_toolbar->addWidget(m_exportButton);
    m_toolbar->addSeparator();
    m_toolbar->addAction(aSelect);
    m_toolbar->addAction(aExit);

    m_bannerPanel = new QWidget(this);
    m_bannerPanel->setObjectName(QStringLiteral("pnlBanner"));
    auto *bannerLayout = new QHBoxLayout(m_bannerPanel);
    m_bannerLabel = new QLabel(m_bannerPanel);
    m_bannerLabel->setObjectName(QStringLiteral("lblBanner"));
    m_bannerLabel->setStyleSheet(QStringLiteral("color: purple; font-weight: bold; font-size: 14pt;"));
    bannerLayout->addWidget(m_bannerLabel);
    bannerLayout->addStretch();

    // The panel stays hidden until a subclass shows it; the tree keys its nodes by ItemType, links
    // each to its parent through ParentCode and shows and sorts by TypeName.
    m_treePanel = new QWidget(this);
    m_treePanel->setObjectName(QStringLiteral("pnlTree"));
    m_treePanel->setFixedWidth(177);
    auto *treeLayout = new QVBoxLayout(m_treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new TstDBTree(m_treePanel);
    m_tree->setObjectName(QStringLiteral("stDBTree1"));
    m_tree->setKeyField(QStringLiteral("ItemType"));
    m_tree->setUpKeyField(QStringLiteral("ParentCode"));
    m_tree->setDisplayFields(QStringLiteral("TypeName"));
    m_tree->setSortField(QStringLiteral("TypeName"));
    treeLayout->addWidget(m_tree);
    m_treePanel->hide();
    m_treeSource = new DataSource(this);
    on(m_tree, &TstDBTree::nodeClicked, [this] { treeClicked(); });

    m_grid = new widgets::DbGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->setFooterVisible(false);
    // In select mode a double click picks the row and closes; otherwise it opens the edit form in
    // mode "M", but only while SetButton leaves aModify enabled (rows present and no lock set in
    // its data).
    on(m_grid, &QAbstractItemView::doubleClicked, [this] {
        if (SelectMode)
            pick();
        else if (aModify->isEnabled())
            LoadEditForm(QStringLiteral("M"));
    });

    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("TabStatus"));
    m_tabs->setShape(QTabBar::RoundedSouth);
    // The tab order is what statusTabChanged relies on: index 0 all, 1 draft, 2 audited.
    for (const char *tab : {"全部", "草稿", "审核"})
        m_tabs->addTab(QString::fromUtf8(tab));
    on(m_tabs, &QTabBar::currentChanged, [this](int index) { statusTabChanged(index); });

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    for (QAction *act : {aNew, aModify, aDel, aTotal, aRefresh, aSetColumn, aSetSort, aSearch, aAll})
        m_popup->addAction(act);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // An item view reports the requested position in its viewport's coordinates, so it is mapped
    // from the viewport.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });

    // The tree sits left of the grid, and only the grid stretches; the tabs stay at the bottom
    // under the body.
    auto *body = new QHBoxLayout;
    body->addWidget(m_treePanel);
    body->addWidget(m_grid, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_bannerPanel);
    layout->addLayout(body, 1);
    layout->addWidget(m_tabs);
}

// Made once; later calls return the same dataset, already bound to the tree through m_treeSource.
ClientDataSet *TfrmComJbzl::treeDataSet()
{
    if (!m_treeDataSet) {
        m_treeDataSet = new ClientDataSet(this);
        m_treeDataSet->setObjectName(QStringLiteral("cdsTree"));
        m_treeDataSet->setDataService(&Data().service());
        m_treeDataSet->setProviderName(QStringLiteral("pItemType"));
        m_treeDataSet->setPacketSize(-1);
        m_treeSource->setDataSet(m_treeDataSet);
        m_tree->setDataSource(m_treeSource);
    }
    return m_treeDataSet;
}

void TfrmComJbzl::setListSource(DataSource *source)
{
    m_grid->setDataSource(source);
}

DataSource *TfrmComJbzl::listSource() const
{
    return m_grid->dataSource();
}

bool TfrmComJbzl::isCatalogue() const
{
    const QString caption = windowTitle();
    return caption.contains(QStringLiteral("资料")) || caption.contains(QStringLiteral("选择"));
}

// Only the texts and aSelect's visibility change here; the double click reads SelectMode to choose
// between picking and editing.
void TfrmComJbzl::SetSelectMode(bool on)
{
    SelectMode = on;
    aSelect->setVisible(on);
    aSelect->setText(on ? QStringLiteral("选中退出") : QStringLiteral("选中"));
    aExit->setText(on ? QStringLiteral("取消退出") : QStringLiteral("退出"));
}

// Selected is set first and GetSearchModalValue fills the Picked fields from the current row
// before accept ends the modal run with an accepted result.
void TfrmComJbzl::pick()
{
    Selected = true;
    GetSearchModalValue();
    accept();
}

// In a document list every field whose name holds "JE" gets a footer sum, and the first field
// column is labelled "合计". For example, the columns BH, MC and JE give a sum under JE and "合计"
// under BH. The window is then sized to two thirds of the child area: a width of 1000 gives 1000 -
// 333 = 667.
void TfrmComJbzl::FormCreate()
{
    widgets::WaitCursor wait;
    m_grid->clearFooter();
    m_grid->setFooterVisible(false);
    widgets::DataSetModel *model = m_grid->dataSetModel();
    if (!isCatalogue()) {
        QString first;
        for (int column = 0; column < model->columnCount(); ++column) {
            const Field *field = model->fieldAt(column);
            if (!field)
                continue;
            if (first.isEmpty())
                first = field->fieldName();
            if (field->fieldName().contains(QStringLiteral("JE"))) {
                m_grid->setFooterVisible(true);
                m_grid->setFooterColor(QColor(0xE7, 0xEF, 0xEF));
                m_grid->setFooterSum(field->fieldName());
            }
        }
        if (m_grid->isFooterVisible() && !first.isEmpty())
            m_grid->setFooterText(first, QStringLiteral("合计"));
    }
    const AppContext &context = appContext();
    if (context.ChildHeight > 0 && context.ChildWidth > 0)
        resize(context.ChildWidth - context.ChildWidth / 3, context.ChildHeight - context.ChildHeight / 3);
}

// m_created makes FormShow run only on the first show, so showing the window again neither hooks
// the dataset twice nor reopens it.
void TfrmComJbzl::formShow()
{
    if (!m_created) {
        m_created = true;
        FormShow();
        widgets::mdi::centreInArea(this);
    }
}

// The old caption goes into the banner before a tool tip may replace it as the caption. The
// dataset comes from the grid's data source, so without setListSource the window shows an error
// and installs no hooks.
void TfrmComJbzl::FormShow()
{
    widgets::WaitCursor wait;
    if (isCatalogue()) {
        m_tabs->hide();
        m_bannerPanel->hide();
        if (TableName.isEmpty())
            widgets::showMessage(QStringLiteral("没有指定数据表的名称,数据不能导出为文本文件！"));
        aExportSql->setVisible(true);
        aDel->setVisible(true);
        aModify->setText(QStringLiteral("编辑"));
    }
    SetTreeParam();
    m_bannerLabel->setText(windowTitle());
    ListDataSet = m_grid->dataSet();
    if (!ListDataSet) {
        widgets::messageBox(QStringLiteral("没有设置数据集！"), QStringLiteral("出错提示"), MessageIcon::Error);
        return;
    }
    // The previous hooks and the order and filter are saved before this window's hooks go in;
    // m_hooked records that there is something for FormClose to give back.
    SaveDataSetEvents(*ListDataSet, m_savedHooks);
    m_savedView = DataSetView::of(*ListDataSet);
    m_hooked = true;
    ListDataSet->events().onNewRecord = [this](ClientDataSet &ds) { dsOnNewRecord(ds); };
    ListDataSet->events().afterScroll = [this](ClientDataSet &ds) { dsAfterScroll(ds); };
    listSource()->events().onDataChange = [this](Field *field) { sDataChange(field); };
    // The footers need the fields, which the dataset has once it is open.
    OpenDataSet();
    FormCreate();
    if (!toolTip().isEmpty())
        setWindowTitle(toolTip());
}

void TfrmComJbzl::OpenDataSet()
{
    widgets::WaitCursor wait;
    // Closing first makes the open read the list anew even when it is already open, for example
    // after the status tab changed.
    ListDataSet->close();
    ListDataSet->open();
    SetButton();
}

// An action's data works as a lock: any nonzero int keeps it disabled, while an unset data
// converts to 0. Modify and delete also need an open, non-empty dataset, and the preview follows
// the print.
void TfrmComJbzl::SetButton()
{
    const bool hasRows = ListDataSet && ListDataSet->isActive() && !ListDataSet->isEmpty();
    aPrint->setEnabled(aPrint->data().toInt() == 0);
    aPreview->setEnabled(aPrint->isEnabled());
    aNew->setEnabled(aNew->data().toInt() == 0);
    aModify->setEnabled(aModify->data().toInt() == 0 && hasRows);
    aDel->setEnabled(aDel->data().toInt() == 0 && hasRows);
    aTotal->setEnabled(aTotal->data().toInt() == 0);
}

// The edit form runs modally with the given mode and is then deleted, so the QPointer becomes
// null: a subclass must set EditForm again before each call, or nothing happens.
void TfrmComJbzl::LoadEditForm(const QString &mode)
{
    if (!EditForm)
        return;
    EditForm->EditMode = mode;
    EditForm->exec();
    delete EditForm.data();
    SetButton();
}

void TfrmComJbzl::aNewExecute()
{
    if (!aNew->isEnabled())
        return;
    // The tool tip "A" on aNew chooses mode "A"; any other tool tip gives "I".
    LoadEditForm(aNew->toolTip() == QLatin1String("A") ? QStringLiteral("A") : QStringLiteral("I"));
}

void TfrmComJbzl::aModifyExecute()
{
    if (aModify->isEnabled())
        LoadEditForm(QStringLiteral("M"));
}

void TfrmComJbzl::aDelExecute()
{
    if (!ListDataSet || !aDel->isEnabled())
        return;
    deleteCurrent();
}

// An empty list only shows a message. With a guarded delete the row's ID is handed over, and the
// list is read again only when the delete reports success.
void TfrmComJbzl::deleteCurrent()
{
    if (ListDataSet->isEmpty()) {
        widgets::messageBox(QStringLiteral("请选择左边网格内一条记录！"), QStringLiteral("资料删除"), MessageIcon::Error);
        return;
    }
    // The list is read again after a guarded delete, so that a row someone else deleted
    // meanwhile goes too.
    if (m_guardedDelete) {
        if (m_guardedDelete.run(ListDataSet->fieldByName(QStringLiteral("ID"))->asInteger()))
            ListDataSet->refresh();
        SetButton();
        return;
    }
    // "No" is the default button, so Enter alone does not delete.
    if (widgets::messageBox(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"), MessageIcon::Question,
                            MessageButton::Yes | MessageButton::No, MessageButton::No)
        != MessageButton::Yes)
        return;
    // The dependent statements are asked for while the row is still current, and its bookmark is
    // kept so that revertRecord can put it back.
    const QStringList dependents = StatementsDeletedWith();
    const Bookmark row = ListDataSet->bookmark();
    ListDataSet->deleteRecord();
    // A refused delete is shown and the row comes back where it was.
    bool deleted = false;
    // The error is passed on after the revert, so the caller still sees it; a delete that returns
    // false without an error is reverted as well.
    try {
        deleted = applyPendingWith(*ListDataSet, dependents, 0);
    } catch (const DataError &) {
        ListDataSet->revertRecord(row);
        throw;
    }
    if (!deleted)
        ListDataSet->revertRecord(row);
    SetButton();
}

void TfrmComJbzl::setGuardedDelete(const QString &referenceCode, const sql::Statement<qint64> &statement)
{
    // Only the statement's address is kept, so the statement must outlive the window.
    m_guardedDelete = {referenceCode, &statement};
}

void TfrmComJbzl::setGridColumns(const QList<GridColumn> &columns)
{
    m_gridColumns = columns;
    QStringList fields;
    for (const GridColumn &column : columns)
        fields.append(column.field);
    widgets::DataSetModel *model = m_grid->dataSetModel();
    // UniqueConnection keeps repeated calls from connecting twice; applyGridColumns then runs
    // after every model reset, for example when the dataset opens.
    connect(model, &QAbstractItemModel::modelReset, this, &TfrmComJbzl::applyGridColumns, Qt::UniqueConnection);
    model->setColumnFields(fields);
}

void TfrmComJbzl::applyGridColumns()
{
    widgets::DataSetModel *model = m_grid->dataSetModel();
    for (const GridColumn &column : std::as_const(m_gridColumns)) {
        // A listed field that the model lacks is skipped.
        const int index = model->columnOf(column.field);
        if (index < 0)
            continue;
        model->fieldAt(index)->setDisplayLabel(column.title);
        if (column.width > 0)
            m_grid->setColumnWidth(index, column.width);
    }
    // The header is told of the new labels so it repaints them; an empty model is skipped because
    // the range 0 to -1 would be invalid.
    if (model->columnCount() > 0)
        emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
}

void TfrmComJbzl::aRefreshExecute()
{
    if (ListDataSet && ListDataSet->isActive()) {
        widgets::WaitCursor wait;
        ListDataSet->refresh();
        SetButton();
    }
}

void TfrmComJbzl::aSearchExecute()
{
    if (ListDataSet)
        findInGrid(this, *m_grid);
}

void TfrmComJbzl::aAllExecute()
{
    if (ListDataSet)
        filterGrid(this, *m_grid);
}

void TfrmComJbzl::aPreviewExecute()
{
    aPrintExecute();
}

void TfrmComJbzl::aPrintExecute()
{
    printGrid(this, *m_grid, windowTitle());
}

void TfrmComJbzl::exportFile()
{
    exportGrid(this, *m_grid, windowTitle());
}

// This check is narrower than isCatalogue: a caption holding only "选择" is refused.
void TfrmComJbzl::exportSqlText()
{
    if (!windowTitle().contains(QStringLiteral("资料"))) {
        widgets::showMessage(QStringLiteral("只有基础资料才能导出为文本文件！"));
        return;
    }
    exportTableAsSql(this, *m_grid, TableName, windowTitle());
}

void TfrmComJbzl::aExitExecute()
{
    close();
}

void TfrmComJbzl::statusTabChanged(int index)
{
    if (!ListDataSet)
        return;
    // For example, index 1 gives the draft condition, built with the data module's audit levels
    // and kept in StatusFilter before the list is read again.
    const sql::AuditFilter filter = index == 1 ? sql::AuditFilter::Draft
                                    : index == 2 ? sql::AuditFilter::Audited
                                                 : sql::AuditFilter::All;
    StatusFilter = sql::auditStateCondition(filter, Data().auditLevels());
    OpenDataSet();
}

// The single root of a tree stands for the whole tree (true); any other node filters only when it
// has a key (false), so a root among several with an empty key does nothing.
void TfrmComJbzl::treeClicked()
{
    QTreeWidgetItem *node = m_tree->currentItem();
    if (!node)
        return;
    if (!node->parent() && m_tree->topLevelItemCount() == 1)
        FilterByTreeNode(true);
    else if (!m_tree->nodeKey(node).isEmpty())
        FilterByTreeNode(false);
}

bool TfrmComJbzl::formKeyPress(QKeyEvent *event)
{
    if (FormKeyDown(event))
        return true;
    return widgets::Form::formKeyPress(event);
}

// Ctrl+F and Escape need exactly these modifiers, and Enter opens the row only when the grid has
// the focus; anything else returns false so that Form handles it.
bool TfrmComJbzl::FormKeyDown(QKeyEvent *event)
{
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_F) {
        aSearch->trigger();
        return true;
    }
    if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Escape) {
        aExit->trigger();
        return true;
    }
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && focusWidget() == m_grid) {
        aModify->trigger();
        return true;
    }
    return false;
}

void TfrmComJbzl::resizeEvent(QResizeEvent *event)
{
    widgets::Form::resizeEvent(event);
    FormResize();
}

void TfrmComJbzl::formClose(int result)
{
    Q_UNUSED(result)
    FormClose();
}

// m_hooked keeps a second close from giving the hooks back twice; clearing ListDataSet afterwards
// makes the tabs, refresh and delete do nothing on a closed window.
void TfrmComJbzl::FormClose()
{
    if (ListDataSet && m_hooked) {
        RestoreDataSetEvents(*ListDataSet, m_savedHooks);
        ClearDataSetEvents(*ListDataSet);
        m_hooked = false;
    }
    if (DataSource *source = listSource())
        source->events().onDataChange = nullptr;
    if (ListDataSet) {
        ListDataSet->close();
        // A sort or filter set here would make the next window on it read every row at open.
        m_savedView.restoreTo(*ListDataSet);
    }
    ListDataSet = nullptr;
    if (m_treeDataSet)
        m_treeDataSet->close();
}

// Only the object name differs from the base list window.
TfrmComLbzl::TfrmComLbzl(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName(QStringLiteral("frmComLbzl"));
}

} // namespace lm::client
