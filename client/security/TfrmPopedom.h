#pragma once

#include "platform/dataset/DataSetEvents.h"
#include "platform/widgets/Form.h"

class QAction;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace lm {
class ClientDataSet;
namespace widgets {
class DbGrid;
}
} // namespace lm

namespace lm::client {

// "权限分配": the user groups at the left; the function tree of the selected group in the
// middle, one checkbox per node; the item rights of the selected node at the right.
// "应用[&A]" replaces the group's grants with the checked nodes in one transaction; leaving a
// group with unapplied checks asks whether to save them first. The group
// commands add, modify and delete groups (a group with users is kept; deleting one also
// deletes its grants, in one transaction).
class TfrmPopedom : public widgets::Form
{
    Q_OBJECT

public:
    explicit TfrmPopedom(QWidget *parent = nullptr);
    ~TfrmPopedom() override;

    widgets::DbGrid *groupGrid() const { return m_groups; }
    QTreeWidget *functionTree() const { return m_functions; }
    QTreeWidget *itemTree() const { return m_items; }
    QPushButton *applyButton() const { return m_apply; }
    // The node of a function by its FuncNodeNo, or nullptr.
    QTreeWidgetItem *functionNode(const QString &nodeNo) const;
    // The FuncItems a node holds now.
    static QString nodeItems(const QTreeWidgetItem *node);

    QAction *aAdd, *aModify, *aDelete, *aExit;

protected:
    void formShow() override;
    bool formCloseQuery() override;
    void formClose(int result) override;
    bool formKeyPress(QKeyEvent *event) override;

private:
    ClientDataSet &groupSet() const;
    QString currentGroup() const;
    void groupChanged();
    void buildFunctionTree();
    void buildItemTree();
    void keepItemChoices();
    void nodeToggled(QTreeWidgetItem *node);
    void rememberChecks();
    void setDownwards(QTreeWidgetItem *node, bool checked);
    void nodeExpanded(QTreeWidgetItem *node);
    // Saves the checks ("应用[&A]"); false when the server refused them.
    bool apply();
    // Before another group's tree replaces unapplied checks, or the window closes: asks whether
    // to save them. False when the user cancels or the save fails (the group and window stay).
    bool settleUnapplied();
    void editGroup(const QString &mode);
    void deleteGroup();
    void setGroupButtons();

    widgets::DbGrid *m_groups;
    QTreeWidget *m_functions;
    QTreeWidget *m_items;
    QPushButton *m_apply;
    QPushButton *m_close;
    // The function node whose items the item tree shows.
    QTreeWidgetItem *m_itemNode = nullptr;
    DataSetEvents m_savedHooks;
    QString m_group;
    bool m_hooked = false;
    bool m_building = false;
};

} // namespace lm::client
