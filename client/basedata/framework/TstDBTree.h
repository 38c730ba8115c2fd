#pragma once

#include "platform/dataset/DataSetTypes.h"
#include "platform/dataset/DataSource.h"

#include <QHash>
#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace lm {
class ClientDataSet;
}

namespace lm::client {

// Shows a code tree stored flat (each row names itself in KeyField and its parent in
// UpKeyField) as a tree, read-only. It builds itself when the dataset opens and empties when
// it closes; it follows edits only through the four synchronisation calls, which the owner
// makes from its dataset hooks. It neither follows the dataset's cursor nor moves it: a click
// tells the owner the node's key.
//
// Siblings are ordered by key compared as plain text (so 1, 10, 2). A row whose parent key
// names no row shows under the root and is kept as an orphan until a row with that key is
// added. A row is never put under itself or one of its descendants: such a row shows under
// the root, so a cycle in the data cannot hang the tree.
class TstDBTree : public QTreeWidget
{
    Q_OBJECT

public:
    enum Option { stRootNode = 0x1, stMutexExpand = 0x2 };
    Q_DECLARE_FLAGS(Options, Option)

    explicit TstDBTree(QWidget *parent = nullptr);
    ~TstDBTree() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    ClientDataSet *dataSet() const;

    void setKeyField(const QString &name) { m_keyField = name; }
    QString keyField() const { return m_keyField; }
    void setUpKeyField(const QString &name) { m_upKeyField = name; }
    QString upKeyField() const { return m_upKeyField; }
    // Fields shown as the node's text, separated by ","; empty: the key field.
    void setDisplayFields(const QString &names) { m_displayFields = names; }
    QString displayFields() const { return m_displayFields; }
    // Kept in every node as its sort key; siblings are ordered by key all the same.
    void setSortField(const QString &name) { m_sortField = name; }
    QString sortField() const { return m_sortField; }
    // stRootNode: a root node "全部" above everything. stMutexExpand: expanding a node closes
    // its open siblings. Both are on by default.
    void setOptions(Options options) { m_options = options; }
    Options options() const { return m_options; }

    // Opens every node. The one-open-branch rule (stMutexExpand) is for the nodes the user
    // opens, so it leaves these open.
    void expandAll();

    // Builds the tree from the dataset's rows (also done when the dataset opens). The tree
    // stays empty when the dataset is closed or lacks the key, the parent-key or a display
    // field.
    void rebuild();

    // The key of a node; empty for the root and for anything that is no row's node.
    QString nodeKey(const QTreeWidgetItem *node) const;
    QString nodeParentKey(const QTreeWidgetItem *node) const;
    QString nodeSortKey(const QTreeWidgetItem *node) const;
    // The owner's own value kept with a row's node.
    void setNodeData(QTreeWidgetItem *node, const QVariant &data);
    QVariant nodeData(const QTreeWidgetItem *node) const;
    QTreeWidgetItem *rootNode() const { return m_root; }
    // The node of a key (any case); nullptr when there is none.
    QTreeWidgetItem *findNode(const QString &key) const;
    // The nodes whose parent key names no row.
    QList<QTreeWidgetItem *> orphans() const;
    QString selectedKey() const;

    // Edit synchronisation, from the owner's BeforePost, AfterPost, BeforeDelete and
    // AfterDelete hooks.
    void beforePost();
    void afterPost();
    void beforeDelete();
    void afterDelete();

signals:
    // The user clicked a node: its key (empty for the root).
    void nodeClicked(const QString &key);

private:
    struct Node;

    void followDataSet();
    void clearTree();
    Node *makeNode();
    void readNode(Node &node);
    void attach(Node &node);
    void addOrphan(Node &node);
    void removeOrphan(Node &node);
    void sortNodeList();
    std::vector<Node *>::const_iterator lowerBound(const QString &key) const;
    Node *nodeOf(const QTreeWidgetItem *item) const;
    Node *currentRowNode() const;
    QTreeWidgetItem *topParent() const;
    QStringList displayFieldNames() const;
    void orderChildren(QTreeWidgetItem *parent);
    void orderAllChildren();
    void collapseSiblings(QTreeWidgetItem *item);

    QPointer<DataSource> m_source;
    QString m_keyField;
    QString m_upKeyField;
    QString m_displayFields;
    QString m_sortField;
    Options m_options = Options(stRootNode) | stMutexExpand;

    bool m_built = false;
    QTreeWidgetItem *m_root = nullptr;
    std::vector<std::unique_ptr<Node>> m_storage;
    std::vector<Node *> m_nodes;    // ordered by key, without regard to case
    std::vector<Node *> m_orphans;
    QHash<const QTreeWidgetItem *, Node *> m_byItem;
    Node *m_marked = nullptr;
    QString m_postedKey;
    bool m_expandingAll = false;
};

} // namespace lm::client

Q_DECLARE_OPERATORS_FOR_FLAGS(lm::client::TstDBTree::Options)
