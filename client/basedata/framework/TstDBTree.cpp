/*
 * Mirrors an open dataset as a hierarchy: each row becomes a node that its key field names and
 * that hangs under the node its parent-key field names. Nodes are owned by m_storage, listed in
 * m_nodes sorted by key for binary search, and reached from their tree items through m_byItem.
 * Rows whose parent key names no node are kept in m_orphans and shown under the root. The tree is
 * built in one pass when the source's dataset becomes active and is cleared when it closes. In
 * between, changes arrive through the beforePost/afterPost and beforeDelete/afterDelete pairs:
 * each "before" call records in m_marked the node its "after" call consumes, so each pair must run
 * in that order around its dataset operation.
 */
#include "client/basedata/framework/TstDBTree.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/Guard.h"

#include <algorithm>

namespace lm::client {

// Holds one row behind one tree item: key and parent key as text, the formatted sort field, the
// row's bookmark, a caller-set value, and the item itself, which the tree widget owns.
struct TstDBTree::Node
{
    QString key;
    QString parentKey;
    QString sortKey;
    Bookmark row;
    QVariant data;
    QTreeWidgetItem *item = nullptr;
};

namespace {

bool sameKey(const QString &a, const QString &b)
{
    // Keys are matched without case, so "a01" finds the node "A01".
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString sortKeyOf(const Field *field)
{
    // A missing or null sort field gives an empty sort key.
    if (!field || field->isNull())
        return QString();
    switch (field->dataType()) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        // Numbers are right-aligned to width 10 so that text order follows numeric order: 42 gives
        // "        42", which sorts before "       100".
        return QStringLiteral("%1").arg(field->asInteger(), 10);
    case FieldType::Float:
        // "%8.2f" gives two decimals in eight characters, so 3.5 becomes "    3.50".
        return QString::asprintf("%8.2f", field->asFloat());
    case FieldType::Date:
    case FieldType::DateTime:
        // Dates become yyyyMMdd, whose text order is date order.
        return field->asDate().toString(QStringLiteral("yyyyMMdd"));
    default:
        return field->asString();
    }
}

// Whether `item` lies below `ancestor`.
bool isBelow(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor)
{
    // The walk starts at the item's parent, so an item is not below itself.
    for (const QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}

} // namespace

TstDBTree::TstDBTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        // In mutex mode, opening a node closes its open siblings, except while expandAll runs,
        // which would otherwise leave only one node open per level.
        if (m_options.testFlag(stMutexExpand) && !m_expandingAll)
            collapseSiblings(item);
    });
    // The root item has no node, so clicking it emits an empty key.
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { emit nodeClicked(nodeKey(item)); });
}

TstDBTree::~TstDBTree() = default;

void TstDBTree::expandAll()
{
    m_expandingAll = true;
    QTreeWidget::expandAll();
    m_expandingAll = false;
}

void TstDBTree::setDataSource(DataSource *source)
{
    // Every connection from the old source to this tree is dropped before the new source is wired.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    // Clearing here lets the followDataSet call below build afresh from the new source.
    clearTree();
    if (m_source) {
        connect(m_source, &DataSource::stateChanged, this, widgets::guarded([this] { followDataSet(); }));
        connect(m_source, &DataSource::dataSetChanged, this, widgets::guarded([this] { followDataSet(); }));
    }
    followDataSet();
}

ClientDataSet *TstDBTree::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void TstDBTree::followDataSet()
{
    const ClientDataSet *rows = dataSet();
    const bool open = rows && rows->isActive();
    // The tree is built only on the change from closed to open and cleared only on the change
    // back. Other state changes while open do not rebuild, so edits reach the tree through the
    // post and delete hooks.
    if (open && !m_built)
        rebuild();
    else if (!open && m_built)
        clearTree();
}

void TstDBTree::clearTree()
{
    // clear() deletes the items first; the nodes dropped after it only pointed at them.
    clear();
    m_root = nullptr;
    m_byItem.clear();
    m_nodes.clear();
    m_orphans.clear();
    m_storage.clear();
    m_marked = nullptr;
    // With m_built false, the next followDataSet on an open dataset builds the tree again.
    m_built = false;
}

QStringList TstDBTree::displayFieldNames() const
{
    QStringList names;
    // "Code, Name" gives Code and Name; blank entries are skipped, and an empty result falls back
    // to the key field.
    for (const QString &name : m_displayFields.split(u',', Qt::SkipEmptyParts))
        if (!name.trimmed().isEmpty())
            names.append(name.trimmed());
    if (names.isEmpty())
        names.append(m_keyField);
    return names;
}

void TstDBTree::rebuild()
{
    clearTree();
    // This is set before the checks, so a dataset lacking a needed field leaves an empty tree.
    // That tree is not retried on every state change, only after the dataset closes and reopens or
    // the source changes.
    m_built = true;
    ClientDataSet *rows = dataSet();
    if (!rows || !rows->isActive() || !rows->findField(m_keyField) || !rows->findField(m_upKeyField))
        return;
    for (const QString &name : displayFieldNames())
        if (!rows->findField(name))
            return;

    // The tree shows every row of the result, so the rows not read yet are read first.
    if (!widgets::guard([rows] { rows->fetchAll(); }))
        return;
    // Painting is held off while every row is added and moved.
    setUpdatesEnabled(false);
    if (m_options.testFlag(stRootNode))
        m_root = new QTreeWidgetItem(this, {QStringLiteral("全部")});
    for (int row = 0; row < rows->displayRowCount(); ++row) {
        const Bookmark bookmark = rows->displayRowBookmark(row);
        if (bookmark.isNull())
            continue; // a row being inserted gets its node when it is posted
        Node *node = makeNode();
        node->row = bookmark;
        // The callback runs while the dataset shows that row, so the field reads in readNode see
        // it.
        rows->readDisplayRow(row, [&] { readNode(*node); });
        m_nodes.push_back(node);
    }
    // attach finds parents by binary search, so the list must be sorted before any node is placed.
    sortNodeList();
    for (auto it = m_nodes.rbegin(); it != m_nodes.rend(); ++it)
        attach(**it);
    // Everything starts collapsed, so the expansion that orderAllChildren restores is empty here.
    collapseAll();
    orderAllChildren();
    setUpdatesEnabled(true);
}

TstDBTree::Node *TstDBTree::makeNode()
{
    m_storage.push_back(std::make_unique<Node>());
    Node *node = m_storage.back().get();
    // The item is created as a top-level item of this tree, and attach later moves it under its
    // parent. The node is not yet in m_nodes; the caller adds it.
    node->item = new QTreeWidgetItem(this);
    m_byItem.insert(node->item, node);
    return node;
}

// Reads the row the dataset is looking at into the node.
void TstDBTree::readNode(Node &node)
{
    const ClientDataSet *rows = dataSet();
    node.key = rows->fieldByName(m_keyField)->asString();
    node.parentKey = rows->fieldByName(m_upKeyField)->asString();
    node.sortKey = sortKeyOf(m_sortField.isEmpty() ? nullptr : rows->findField(m_sortField));
    QStringList texts;
    for (const QString &name : displayFieldNames())
        texts.append(rows->fieldByName(name)->asString());
    // The texts of the display fields are joined with single spaces into column 0, for example "01
    // Sales".
    node.item->setText(0, texts.join(u' '));
}

void TstDBTree::sortNodeList()
{
    // The sort is stable, so equal keys keep row order and findNode returns the earliest of them.
    std::stable_sort(m_nodes.begin(), m_nodes.end(), [](const Node *a, const Node *b) {
        return a->key.compare(b->key, Qt::CaseInsensitive) < 0;
    });
}

std::vector<TstDBTree::Node *>::const_iterator TstDBTree::lowerBound(const QString &key) const
{
    // This relies on m_nodes being sorted by the same case-insensitive order.
    return std::lower_bound(m_nodes.cbegin(), m_nodes.cend(), key, [](const Node *node, const QString &wanted) {
        return node->key.compare(wanted, Qt::CaseInsensitive) < 0;
    });
}

QTreeWidgetItem *TstDBTree::findNode(const QString &key) const
{
    const auto found = lowerBound(key);
    // lower_bound gives the first key not below the wanted one; it counts as a hit only if that
    // key is equal when case is ignored.
    return found != m_nodes.cend() && sameKey((*found)->key, key) ? (*found)->item : nullptr;
}

QTreeWidgetItem *TstDBTree::topParent() const
{
    // This is null when there is no root item, in which case parentless nodes go to the top level.
    return m_root;
}

// Puts the node as the last child of the node its parent key names; under the root when
// the key is empty, names no node (an orphan) or names the node itself or a descendant.
void TstDBTree::attach(Node &node)
{
    QTreeWidgetItem *parent = topParent();
    // The orphan mark is cleared first, so a node whose parent now exists stops being an orphan.
    removeOrphan(node);
    if (!node.parentKey.isEmpty()) {
        // Refusing the node itself or any of its descendants keeps the tree free of cycles. With A
        // under B and B's parent key naming A, B goes under the root instead.
        QTreeWidgetItem *named = findNode(node.parentKey);
        if (!named)
            addOrphan(node);
        else if (named != node.item && !isBelow(named, node.item))
            parent = named;
    }
    // The item is taken out of wherever it sits, as a child or at the top level, before it is
    // added again.
    if (QTreeWidgetItem *old = node.item->parent())
        old->takeChild(old->indexOfChild(node.item));
    else if (const int top = indexOfTopLevelItem(node.item); top >= 0)
        takeTopLevelItem(top);
    if (parent)
        parent->addChild(node.item);
    else
        addTopLevelItem(node.item);
}

void TstDBTree::addOrphan(Node &node)
{
    // The node is listed once, however often it is attached without a parent.
    if (std::find(m_orphans.begin(), m_orphans.end(), &node) == m_orphans.end())
        m_orphans.push_back(&node);
}

void TstDBTree::removeOrphan(Node &node)
{
    m_orphans.erase(std::remove(m_orphans.begin(), m_orphans.end(), &node), m_orphans.end());
}

void TstDBTree::orderChildren(QTreeWidgetItem *parent)
{
    // For null, the top-level items are gathered instead, so one routine orders every level.
    QList<QTreeWidgetItem *> children = parent ? parent->takeChildren() : QList<QTreeWidgetItem *>();
    if (!parent)
        while (topLevelItemCount() > 0)
            children.append(takeTopLevelItem(0));
    std::stable_sort(children.begin(), children.end(), [this](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
        // The root stays first among the top-level items.
        if (a == m_root || b == m_root)
            return a == m_root && b != m_root;
        // Siblings are ordered by key with case, so "A" < "B" < "a"; the sort key plays no part
        // here.
        return nodeKey(a).compare(nodeKey(b), Qt::CaseSensitive) < 0;
    });
    if (parent)
        parent->addChildren(children);
    else
        addTopLevelItems(children);
    // Each child is recursed into once it is back in place, so every level of the subtree is
    // ordered.
    for (QTreeWidgetItem *child : std::as_const(children))
        orderChildren(child);
}

void TstDBTree::orderAllChildren()
{
    // Taking items out and back collapses them; keep what the user had open.
    QList<QTreeWidgetItem *> expanded;
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        if ((*it)->isExpanded())
            expanded.append(*it);
    orderChildren(nullptr);
    for (QTreeWidgetItem *item : std::as_const(expanded))
        item->setExpanded(true);
}

void TstDBTree::collapseSiblings(QTreeWidgetItem *item)
{
    // The siblings are the parent's children, or the top-level items when the item has no parent.
    QTreeWidgetItem *parent = item->parent();
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *sibling = parent ? parent->child(i) : topLevelItem(i);
        if (sibling != item && sibling->isExpanded())
            collapseItem(sibling);
    }
}

TstDBTree::Node *TstDBTree::nodeOf(const QTreeWidgetItem *item) const
{
    // Items with no node, such as the root, give null.
    return m_byItem.value(item, nullptr);
}

TstDBTree::Node *TstDBTree::currentRowNode() const
{
    const ClientDataSet *rows = dataSet();
    // The dataset must be attached. A row is matched by bookmark first, and the key lookup is the
    // fallback when the bookmark is null or belongs to no node.
    const Bookmark current = rows->bookmark();
    if (!current.isNull())
        for (const auto &node : m_storage)
            if (node->row == current)
                return node.get();
    return nodeOf(findNode(rows->fieldByName(m_keyField)->asString()));
}

QString TstDBTree::nodeKey(const QTreeWidgetItem *node) const
{
    const Node *found = nodeOf(node);
    return found ? found->key : QString();
}

QString TstDBTree::nodeParentKey(const QTreeWidgetItem *node) const
{
    const Node *found = nodeOf(node);
    return found ? found->parentKey : QString();
}

QString TstDBTree::nodeSortKey(const QTreeWidgetItem *node) const
{
    const Node *found = nodeOf(node);
    return found ? found->sortKey : QString();
}

void TstDBTree::setNodeData(QTreeWidgetItem *node, const QVariant &data)
{
    // Items without a node ignore the value, and a stored value lasts until the tree is cleared.
    if (Node *found = nodeOf(node))
        found->data = data;
}

QVariant TstDBTree::nodeData(const QTreeWidgetItem *node) const
{
    const Node *found = nodeOf(node);
    return found ? found->data : QVariant();
}

QList<QTreeWidgetItem *> TstDBTree::orphans() const
{
    QList<QTreeWidgetItem *> items;
    // Lists the items of nodes whose parent key named no node when they were attached.
    for (const Node *node : m_orphans)
        items.append(node->item);
    return items;
}

QString TstDBTree::selectedKey() const
{
    return nodeKey(currentItem());
}

void TstDBTree::beforePost()
{
    ClientDataSet *rows = dataSet();
    m_marked = nullptr;
    if (!m_built || !rows || !rows->findField(m_keyField))
        return;
    // Only an edit reuses a node; in insert state m_marked stays null and afterPost creates a
    // node.
    if (rows->state() == DataSetState::Edit) {
        Node *selected = nodeOf(currentItem());
        // The selected node wins when its bookmark is the row being edited. Otherwise the node
        // matching the key field's current value is taken, and failing that the selected one.
        if (selected && selected->row == rows->bookmark())
            m_marked = selected;
        else if (Node *byKey = nodeOf(findNode(rows->fieldByName(m_keyField)->asString())))
            m_marked = byKey;
        else
            m_marked = selected;
    }
    // Kept so that afterPost can tell whether the key it sees is the one that was posted.
    m_postedKey = rows->fieldByName(m_keyField)->asString();
}

void TstDBTree::afterPost()
{
    ClientDataSet *rows = dataSet();
    // The mark is taken and cleared at once, so at most one afterPost uses it.
    Node *marked = std::exchange(m_marked, nullptr);
    if (!m_built || !rows || !rows->findField(m_keyField) || !rows->findField(m_upKeyField))
        return;
    // A key that differs from the one recorded in beforePost leaves the tree unchanged.
    if (rows->fieldByName(m_keyField)->asString() != m_postedKey)
        return;
    for (const QString &name : displayFieldNames())
        if (!rows->findField(name))
            return;

    Node *node = marked;
    if (!node) {
        node = makeNode();
        m_nodes.push_back(node);
    }
    readNode(*node);
    // The bookmark is refreshed from the dataset after the post.
    node->row = rows->bookmark();
    // The list is resorted because a node may have been appended or an edited key may have
    // changed.
    sortNodeList();
    attach(*node);
    // Waiting orphans are collected only for a newly added node.
    if (!marked) {
        // Rows that were waiting for this key come under it.
        const std::vector<Node *> waiting = m_orphans;
        // The loop walks a copy because attach removes entries from m_orphans.
        for (Node *orphan : waiting)
            if (sameKey(orphan->parentKey, node->key))
                attach(*orphan);
    }
    orderAllChildren();
}

void TstDBTree::beforeDelete()
{
    m_marked = nullptr;
    // The node is looked up before the delete, while the dataset still shows the row.
    if (m_built && dataSet() && dataSet()->findField(m_keyField))
        m_marked = currentRowNode();
}

void TstDBTree::afterDelete()
{
    Node *node = std::exchange(m_marked, nullptr);
    if (!node)
        return;
    // Children of the deleted node move to the root, or to the top level when there is none, and
    // become orphans because their parent key now names no node.
    QTreeWidgetItem *parent = topParent();
    for (QTreeWidgetItem *child : node->item->takeChildren()) {
        if (parent)
            parent->addChild(child);
        else
            addTopLevelItem(child);
        if (Node *orphan = nodeOf(child))
            addOrphan(*orphan);
    }
    removeOrphan(*node);
    // The node leaves the sorted list, the item map and the tree before its storage is freed,
    // since node is used until the last step.
    m_nodes.erase(std::remove(m_nodes.begin(), m_nodes.end(), node), m_nodes.end());
    m_byItem.remove(node->item);
    delete node->item;
    // Erasing the owning pointer frees the node.
    m_storage.erase(std::find_if(m_storage.begin(), m_storage.end(),
                                 [node](const std::unique_ptr<Node> &stored) { return stored.get() == node; }));
    // The moved children are reordered among their new siblings.
    orderAllChildren();
}

} // namespace lm::client
