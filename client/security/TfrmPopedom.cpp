/*
 * Edits which function nodes and items each user group is granted. formShow hooks the shared group
 * dataset's scroll events: leaving a row first calls settleUnapplied, and an Abort thrown there
 * keeps the row; arriving at a row calls groupChanged, which rebuilds the function tree from the
 * server. Selecting a checked function node fills the item tree from that node's FuncItems string,
 * and keepItemChoices writes the item checks back into the node. m_building mutes the itemChanged
 * handlers while code sets checks, so only user changes enable the apply button. That enabled
 * state is the "unsaved" flag, and apply replaces every grant of the group in one batch.
 */
#include "client/security/TfrmPopedom.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Security.h"
#include "client/data/ui/DataUiFunctions.h"
#include "client/security/FieldLabels.h"
#include "client/security/TfrmUserGroupEdit.h"
#include "platform/core/Clock.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace lm::client {

namespace {

// Both the grid's data source and groupSet() use this shared dataset, so scrolling the grid moves
// the same cursor that the scroll hooks watch.
const QString kGroupSet = QStringLiteral("AppUserGroup");

// WasChecked: the check state last seen, so that other changes of a node (its font when it
// is selected) are not taken for a toggle.
enum Role { NodeNo = Qt::UserRole, ObjectType, ObjectName, FuncItems, ItemNo, WasChecked };

// Every node of the tree in tree order (parents before their children).
QList<QTreeWidgetItem *> allNodes(QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> nodes;
    // QTreeWidgetItemIterator walks depth-first in pre-order, which puts every parent before its
    // children; the returned list is a snapshot of pointers taken before the caller acts.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        nodes.append(*it);
    return nodes;
}

// Moves every node whose parent key names another node under the first such node, as its
// last child; the others stay at the top.
void nest(QTreeWidget *tree, const QList<QPair<QTreeWidgetItem *, QString>> &parents, int keyRole)
{
    // Entries are handled in row order. Children already moved under a node travel with it, so row
    // order does not change the final shape. Example: C (parent "b") is moved under B first, then
    // B (parent "a") is moved under A, carrying C.
    for (const auto &[node, parentKey] : parents) {
        if (parentKey.isEmpty())
            continue;
        for (QTreeWidgetItem *other : allNodes(tree)) {
            if (other != node && other->data(0, keyRole).toString().compare(parentKey, Qt::CaseInsensitive) == 0) {
                // A QTreeWidgetItem has one parent, so the node is first detached from wherever it
                // sits, under a parent or at the top, before addChild takes it.
                QTreeWidgetItem *taken = node->parent() ? node->parent()->takeChild(node->parent()->indexOfChild(node))
                                                        : tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
                other->addChild(taken);
                // Only the first match in tree order is used, so a duplicate key attaches the node
                // to the earliest node carrying it.
                break;
            }
        }
    }
}

bool isChecked(const QTreeWidgetItem *node)
{
    return node->checkState(0) == Qt::Checked;
}

// Every item of an object type, joined by "," in row order.
QString allItemsOf(const QString &objectType)
{
    QStringList items;
    PooledDataSet list(Data());
    // Used when a leaf node is checked as a whole: every item of its object type is granted.
    list->setCommandText(sql::functionItemsOfType(objectType));
    list->open();
    for (list->first(); !list->eof(); list->next())
        items.append(list->fieldByName(QStringLiteral("FuncItemNo"))->asString());
    // Example: item rows "01" and "02" give "01,02"; no rows give an empty string, which means no
    // items.
    return items.join(QLatin1Char(','));
}

remote::BatchStep executeStep(const QString &statement)
{
    // Each statement of a batch is wrapped the same way, as an Execute step for module Datas.
    remote::BatchStep step;
    step.kind = remote::BatchStep::Execute;
    step.execute = {remote::Module::Datas, QStringLiteral("pTmp"), statement};
    return step;
}

// Runs the statements in one transaction; a refusal is shown with the server's text.
bool runInOneTransaction(const QList<remote::BatchStep> &steps)
{
    // The whole list goes to the server in one call.
    const remote::BatchResult result = Data().service().batch(steps);
    if (!result.committed)
        widgets::messageBox(result.error, QStringLiteral("权限分配"), widgets::MessageIcon::Error);
    // The result is returned so callers can leave the apply button enabled on failure, which keeps
    // the changes pending.
    return result.committed;
}

} // namespace

TfrmPopedom::TfrmPopedom(QWidget *parent)
    : widgets::Form(parent)
    , m_groups(new widgets::DbGrid)
    , m_functions(new QTreeWidget)
    , m_items(new QTreeWidget)
    , m_apply(new QPushButton(QStringLiteral("应用[&A]")))
    , m_close(new QPushButton(QStringLiteral("关闭")))
{
    setObjectName(QStringLiteral("frmPopedom"));
    setWindowTitle(QStringLiteral("权限分配"));
    resize(760, 480);

    // The WidgetWithChildrenShortcut context makes the keys fire only while focus is inside this
    // form; each action is added to the form so its shortcut is live even without a menu.
    auto makeAction = [this](const QString &name, const QString &text, const QKeySequence &key, auto handler) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
        on(action, &QAction::triggered, handler);
        return action;
    };
    // "A" and "M" are the edit modes handed to the group dialog's EditMode.
    aAdd = makeAction(QStringLiteral("aAdd"), QStringLiteral("增加(&A)"), Qt::Key_Insert, [this] { editGroup(QStringLiteral("A")); });
    aModify = makeAction(QStringLiteral("aModify"), QStringLiteral("修改(&M)"), {}, [this] { editGroup(QStringLiteral("M")); });
    aDelete = makeAction(QStringLiteral("aDelete"), QStringLiteral("删除(&D)"), Qt::CTRL | Qt::Key_Delete, [this] { deleteGroup(); });
    aExit = makeAction(QStringLiteral("aExit"), QStringLiteral("返回(&X)"), Qt::Key_Escape, [this] { close(); });

    auto *menuBar = new QMenuBar;
    QMenu *file = menuBar->addMenu(QStringLiteral("文件(&F)"));
    file->addAction(aExit);
    QMenu *edit = menuBar->addMenu(QStringLiteral("编辑(&E)"));
    edit->addActions({aAdd, aModify, aDelete});
    auto *toolBar = new QToolBar;
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const QList<QPair<QAction *, QString>> toolCaptions = {
        {aAdd, QStringLiteral("增加用户组 ")}, {aModify, QStringLiteral("修改用户组  ")},
        {aDelete, QStringLiteral("删除用户组")}, {aExit, QStringLiteral(" 返回 ")}};
    for (const auto &[action, caption] : toolCaptions) {
        toolBar->addAction(action);
        // Tool buttons are named "tb" plus the action name, e.g. "tbaAdd". Their captions are set
        // on the button only, so the menu keeps the action's own text.
        toolBar->widgetForAction(action)->setObjectName(QStringLiteral("tb") + action->objectName());
        qobject_cast<QToolButton *>(toolBar->widgetForAction(action))->setText(caption);
    }

    m_groups->setObjectName(QStringLiteral("grdGroups"));
    m_groups->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_groups->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_groups->setDataSource(&Data().dataSource(kGroupSet));
    // The grid shows only the gName and mc fields of the shared group set, in that order.
    m_groups->dataSetModel()->setColumnFields({QStringLiteral("gName"), QStringLiteral("mc")});
    m_groups->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_groups->addActions({aAdd, aModify, aDelete, aExit});

    m_functions->setObjectName(QStringLiteral("tvFunctions"));
    m_functions->setHeaderHidden(true);
    m_items->setObjectName(QStringLiteral("tvItems"));
    m_items->setHeaderHidden(true);
    m_apply->setObjectName(QStringLiteral("btnApply"));
    m_close->setObjectName(QStringLiteral("btnClose"));
    // Apply starts disabled; only a user change enables it, and settleUnapplied reads that state
    // as "unsaved".
    m_apply->setEnabled(false);

    auto *split = new QSplitter;
    split->addWidget(m_groups);
    split->addWidget(m_functions);
    split->addWidget(m_items);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // The new current node is underlined and blue and the previous one is restored. These font
    // changes also emit itemChanged, which the WasChecked test below filters out.
    on(m_functions, &QTreeWidget::currentItemChanged, [this](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
        for (QTreeWidgetItem *node : {previous, current}) {
            if (!node)
                continue;
            QFont font = node->font(0);
            font.setUnderline(node == current);
            node->setFont(0, font);
            node->setForeground(0, node == current ? QBrush(Qt::blue) : QBrush(Qt::black));
        }
        // The item tree always follows the current node.
        buildItemTree();
    });
    on(m_functions, &QTreeWidget::itemChanged, [this](QTreeWidgetItem *node, int) {
        // itemChanged also fires for font and colour changes. Comparing with the remembered
        // WasChecked passes only real check toggles, and m_building skips checks set by code.
        if (!m_building && isChecked(node) != node->data(0, WasChecked).toBool())
            nodeToggled(node);
    });
    // A changed item choice can be saved at once.
    on(m_items, &QTreeWidget::itemChanged, [this](QTreeWidgetItem *, int) {
        if (!m_building)
            m_apply->setEnabled(true);
    });
    // Expanding a node collapses its siblings.
    on(m_functions, &QTreeWidget::itemExpanded, [this](QTreeWidgetItem *node) { nodeExpanded(node); });
    on(m_apply, &QPushButton::clicked, [this] { apply(); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
}

TfrmPopedom::~TfrmPopedom()
{
    // If the form is destroyed without formClose, the shared group set gets its own hooks back, so
    // it is not left calling into this form.
    if (m_hooked)
        RestoreDataSetEvents(groupSet(), m_savedHooks);
}

ClientDataSet &TfrmPopedom::groupSet() const
{
    // The Data() dataset of the same name that the grid shows.
    return Data().dataSet(kGroupSet);
}

QString TfrmPopedom::currentGroup() const
{
    const ClientDataSet &groups = groupSet();
    // Empty when the set is closed or has no rows; callers treat the empty string as "no group".
    return groups.isActive() && !groups.isEmpty() ? groups.fieldByName(QStringLiteral("gName"))->asString() : QString();
}

void TfrmPopedom::formShow()
{
    widgets::WaitCursor wait;
    ClientDataSet &groups = groupSet();
    // Hooks are installed once. m_hooked keeps a second show from saving this form's own hooks as
    // the ones to restore.
    if (!m_hooked) {
        SaveDataSetEvents(groups, m_savedHooks);
        m_hooked = true;
        groups.events().beforeScroll = [this](ClientDataSet &) {
            // Throwing Abort from beforeScroll cancels the scroll, so the grid stays on the group
            // whose checks were neither saved nor dropped.
            if (!settleUnapplied())
                throw Abort();
        };
        groups.events().afterScroll = [this](ClientDataSet &) { groupChanged(); };
    }
    // Close and open re-read the groups from the server on every show.
    groups.close();
    groups.open();
    setFieldLabels(groups, {{QStringLiteral("gName"), QStringLiteral("用户组")}, {QStringLiteral("mc"), QStringLiteral("所属部门")}});
    // The header signal makes the grid pick up the new labels for columns 0 and 1.
    emit m_groups->dataSetModel()->headerDataChanged(Qt::Horizontal, 0, 1);
    setGroupButtons();
    // Builds the tree of whichever row the reopened set starts on.
    groupChanged();
}

bool TfrmPopedom::formCloseQuery()
{
    // Returning false keeps the window open.
    return settleUnapplied();
}

void TfrmPopedom::formClose(int)
{
    if (m_hooked) {
        // Hooks are restored before the set closes, so closing does not run this form's scroll
        // handlers.
        RestoreDataSetEvents(groupSet(), m_savedHooks);
        m_hooked = false;
    }
    groupSet().close();
}

void TfrmPopedom::groupChanged()
{
    // Skips the rebuild when the group is unchanged and a tree already exists. The count test
    // forces the first build, including when both names are empty.
    if (currentGroup() == m_group && m_functions->topLevelItemCount() > 0)
        return;
    widgets::WaitCursor wait;
    m_group = currentGroup();
    buildFunctionTree();
}

QTreeWidgetItem *TfrmPopedom::functionNode(const QString &nodeNo) const
{
    // Linear search in tree order; the match is exact and case-sensitive, and the first hit is
    // returned.
    for (QTreeWidgetItem *node : allNodes(m_functions)) {
        if (node->data(0, NodeNo).toString() == nodeNo)
            return node;
    }
    return nullptr;
}

QString TfrmPopedom::nodeItems(const QTreeWidgetItem *node)
{
    return node->data(0, FuncItems).toString();
}

void TfrmPopedom::buildFunctionTree()
{
    // Raised so that setting check states while creating nodes does not run nodeToggled.
    m_building = true;
    // The item tree goes first and m_itemNode is reset, because clearing the function tree deletes
    // the node it points to.
    m_items->clear();
    m_itemNode = nullptr;
    m_functions->clear();
    QList<QPair<QTreeWidgetItem *, QString>> parents;
    {
        PooledDataSet rows(Data());
        rows->setCommandText(sql::functionTreeOfGroup(m_group));
        rows->open();
        for (rows->first(); !rows->eof(); rows->next()) {
            const auto text = [&](const char *column) { return rows->fieldByName(QLatin1String(column))->asString(); };
            auto *node = new QTreeWidgetItem(m_functions, QStringList{text("FuncNodeName")});
            node->setData(0, NodeNo, text("FuncNodeNo"));
            node->setData(0, ObjectType, text("ObjectType"));
            node->setData(0, ObjectName, text("ObjectName"));
            node->setData(0, FuncItems, text("FuncItems"));
            // A node is checked when its row carries this group's number (compared
            // case-insensitively); with no group, nothing is checked.
            const bool granted = !m_group.isEmpty() && text("UserGroupNo").compare(m_group, Qt::CaseInsensitive) == 0;
            node->setCheckState(0, granted ? Qt::Checked : Qt::Unchecked);
            parents.append({node, text("PrevNodeNo")});
        }
    }
    // Nesting runs after all rows are read, so a parent listed after its child is still found.
    nest(m_functions, parents, NodeNo);
    // Sets the baseline against which later toggles are detected.
    rememberChecks();
    m_building = false;
    // A freshly built tree matches the server, so there is nothing to apply.
    m_apply->setEnabled(false);
}

void TfrmPopedom::buildItemTree()
{
    m_items->clear();
    m_itemNode = nullptr;
    QTreeWidgetItem *node = m_functions->currentItem();
    // For an unchecked or absent node the item tree stays empty and m_itemNode null, so
    // keepItemChoices writes nothing.
    if (!node || !isChecked(node))
        return;
    m_itemNode = node;
    // Built from the node's items; only the user's changes count as changes.
    const QStringList held = nodeItems(node).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Saved and restored rather than cleared, because setDownwards calls this while nodeToggled
    // holds m_building true.
    const bool building = m_building;
    m_building = true;
    QList<QPair<QTreeWidgetItem *, QString>> parents;
    PooledDataSet rows(Data());
    rows->setCommandText(sql::functionItemsOfType(node->data(0, ObjectType).toString()));
    rows->open();
    for (rows->first(); !rows->eof(); rows->next()) {
        const auto text = [&](const char *column) { return rows->fieldByName(QLatin1String(column))->asString(); };
        // Each item is shown as "name: description".
        auto *item = new QTreeWidgetItem(m_items, QStringList{QStringLiteral("%1: %2").arg(text("FuncItemName"), text("FuncItemDesc"))});
        item->setData(0, ItemNo, text("FuncItemNo"));
        // SkipEmptyParts makes an empty FuncItems hold no items instead of one empty item.
        item->setCheckState(0, held.contains(text("FuncItemNo")) ? Qt::Checked : Qt::Unchecked);
        parents.append({item, text("PrevItemNo")});
    }
    nest(m_items, parents, ItemNo);
    m_items->expandAll();
    m_building = building;
}

void TfrmPopedom::keepItemChoices()
{
    QTreeWidgetItem *node = m_itemNode;
    // Nothing is written for an unchecked node or a node without an object type.
    if (!node || !isChecked(node) || node->data(0, ObjectType).toString().isEmpty())
        return;
    QStringList items;
    for (QTreeWidgetItem *item : allNodes(m_items)) {
        if (isChecked(item))
            items.append(item->data(0, ItemNo).toString());
    }
    // Checked items in tree order, e.g. items 01 and 03 checked give "01,03"; none checked gives
    // an empty string.
    node->setData(0, FuncItems, items.join(QLatin1Char(',')));
}

void TfrmPopedom::setDownwards(QTreeWidgetItem *node, bool checked)
{
    node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    // Only a leaf with an object type carries items: checking it grants all of them, unchecking
    // clears them.
    if (node->childCount() == 0 && !node->data(0, ObjectType).toString().isEmpty()) {
        node->setData(0, FuncItems, checked ? allItemsOf(node->data(0, ObjectType).toString()) : QString());
        // The shown item tree is rebuilt so it matches the new FuncItems.
        if (node == m_functions->currentItem())
            buildItemTree();
    }
    for (int i = 0; i < node->childCount(); ++i)
        setDownwards(node->child(i), checked);
}

void TfrmPopedom::nodeToggled(QTreeWidgetItem *node)
{
    widgets::WaitCursor wait;
    // Raised so the checks set below do not re-enter nodeToggled through itemChanged.
    m_building = true;
    const bool checked = isChecked(node);
    setDownwards(node, checked);
    // Walks up the ancestors. Checking marks each unchecked ancestor and stops at the first
    // checked one. Unchecking clears a parent only when none of its other children is checked.
    // Example: A has children B and C with C checked; unchecking B leaves A checked, while
    // unchecking C when B is unchecked clears A and moves on to A's parent.
    for (QTreeWidgetItem *child = node, *parent = node->parent(); parent; child = parent, parent = parent->parent()) {
        if (checked) {
            if (isChecked(parent))
                break;
            parent->setCheckState(0, Qt::Checked);
        } else {
            bool siblingChecked = false;
            for (int i = 0; i < parent->childCount(); ++i)
                siblingChecked = siblingChecked || (parent->child(i) != child && isChecked(parent->child(i)));
            if (siblingChecked || !isChecked(parent))
                break;
            parent->setCheckState(0, Qt::Unchecked);
        }
    }
    // The new state becomes the baseline for the next toggle.
    rememberChecks();
    m_building = false;
    m_apply->setEnabled(true);
}

void TfrmPopedom::rememberChecks()
{
    for (QTreeWidgetItem *node : allNodes(m_functions))
        node->setData(0, WasChecked, isChecked(node));
}

void TfrmPopedom::nodeExpanded(QTreeWidgetItem *node)
{
    // The item choices are kept before siblings collapse, so open edits are not lost.
    keepItemChoices();
    QTreeWidgetItem *parent = node->parent();
    const int count = parent ? parent->childCount() : m_functions->topLevelItemCount();
    // Only one branch per level stays open.
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *sibling = parent ? parent->child(i) : m_functions->topLevelItem(i);
        if (sibling != node)
            sibling->setExpanded(false);
    }
}

bool TfrmPopedom::formKeyPress(QKeyEvent *event)
{
    QTreeWidgetItem *node = m_functions->currentItem();
    // Y or N on the focused function tree sets the current node's check; the resulting itemChanged
    // runs nodeToggled as a click would, and returning true consumes the key.
    if (node && m_functions->hasFocus() && (event->key() == Qt::Key_Y || event->key() == Qt::Key_N)) {
        node->setCheckState(0, event->key() == Qt::Key_Y ? Qt::Checked : Qt::Unchecked);
        return true;
    }
    return widgets::Form::formKeyPress(event);
}

bool TfrmPopedom::apply()
{
    const QString group = currentGroup();
    // With no group there is nothing to save, so true lets the caller go on.
    if (group.isEmpty())
        return true;
    // The item tree's choices must reach FuncItems before the nodes are read.
    keepItemChoices();
    // The first step deletes all of the group's grants; one insert follows per checked node with a
    // non-empty ObjectName, stamped with today's date. Checked nodes without an object name get no
    // row.
    QList<remote::BatchStep> steps{executeStep(sql::deleteGroupGrants(group))};
    const QDate today = Clock::today();
    for (QTreeWidgetItem *node : allNodes(m_functions)) {
        const QString object = node->data(0, ObjectName).toString();
        if (isChecked(node) && !object.isEmpty())
            steps.append(executeStep(sql::insertGroupGrant(group, node->data(0, NodeNo).toString(), object, nodeItems(node), today)));
    }
    widgets::WaitCursor wait;
    if (!runInOneTransaction(steps))
        return false;
    m_apply->setEnabled(false);
    return true;
}

bool TfrmPopedom::settleUnapplied()
{
    // A disabled apply button means nothing is unsaved.
    if (!m_apply->isEnabled())
        return true;
    switch (widgets::messageBox(QStringLiteral("用户组“%1”的权限已修改，是否保存？").arg(m_group), QStringLiteral("权限分配"),
                                widgets::MessageIcon::Question,
                                widgets::MessageButton::Yes | widgets::MessageButton::No | widgets::MessageButton::Cancel)) {
    case widgets::MessageButton::Yes:
        return apply();
    case widgets::MessageButton::No:
        // "No" drops the pending changes by clearing the unsaved flag.
        m_apply->setEnabled(false);
        return true;
    default:
        // Cancel, or closing the box, returns false, so the caller stays put.
        return false;
    }
}

void TfrmPopedom::editGroup(const QString &mode)
{
    // Modify with no current group does nothing.
    if (mode == QLatin1String("M") && currentGroup().isEmpty())
        return;
    // Adding or renaming a group shows another tree.
    if (!settleUnapplied())
        return;
    {
        // The dialog lives in its own scope and is gone before the buttons and tree are refreshed.
        TfrmUserGroupEdit dialog(this);
        dialog.EditMode = mode;
        dialog.exec();
    }
    // The dialog may have added or renamed a group, so the buttons and tree are refreshed.
    setGroupButtons();
    groupChanged();
}

void TfrmPopedom::deleteGroup()
{
    const QString group = currentGroup();
    // When this reports the group as in use, nothing is deleted.
    if (CheckDataReferenced(Data(), QStringLiteral("YHZ"), group))
        return;
    if (group.isEmpty())
        return;
    // The default button is No.
    if (widgets::messageBox(QStringLiteral("确定要删除此用户组别吗?"), QStringLiteral("资料删除"), widgets::MessageIcon::Question,
                            widgets::MessageButton::Yes | widgets::MessageButton::No, widgets::MessageButton::No)
        != widgets::MessageButton::Yes)
        return;
    // The group row and its grants are deleted in one batch; on refusal the list stays as it was.
    if (!runInOneTransaction({executeStep(sql::deleteUserGroup(group)), executeStep(sql::deleteGroupGrants(group))}))
        return;
    ClientDataSet &groups = groupSet();
    // The set is reopened so the deleted row leaves the grid.
    groups.close();
    groups.open();
    setGroupButtons();
    groupChanged();
}

void TfrmPopedom::setGroupButtons()
{
    // Add stays enabled; only modify and delete need a current row.
    const bool hasRows = groupSet().isActive() && !groupSet().isEmpty();
    aModify->setEnabled(hasRows);
    aDelete->setEnabled(hasRows);
}

} // namespace lm::client
