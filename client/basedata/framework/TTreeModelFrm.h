#pragma once

#include "client/data/sql/Statement.h"
#include "platform/widgets/Form.h"

#include <QPointer>

class QAction;
class QFormLayout;
class QTabWidget;
class QToolBar;
class QTreeWidgetItem;

namespace lm {
class ClientDataSet;
class DataSource;
namespace widgets {
class DbButtonEdit;
class DbEdit;
class DbGrid;
} // namespace widgets
} // namespace lm

namespace lm::client {

class TstDBTree;

// A catalogue stored flat as a tree (each row names its parent): the tree on the left, a grid
// page "列表" and a page "详细资料" on the right where the row is edited in place. The window
// owns its dataset; each post is sent to the server at once and the tree follows it. A
// subclass names the provider, the key, text and parent fields, its detail controls, and its
// checks before post. The checks that span rows (a parent that would make a cycle, children
// and uses of a row to delete) look at the rows on the server, which other clients change
// while the window is open.
class TTreeModelFrm : public widgets::Form
{
    Q_OBJECT

public:
    explicit TTreeModelFrm(QWidget *parent = nullptr);
    ~TTreeModelFrm() override;

    ClientDataSet *dataSet() const { return m_dataSet; }
    DataSource *dataSource() const { return m_source; }
    TstDBTree *tree() const { return m_tree; }
    widgets::DbGrid *grid() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }
    widgets::DbEdit *codeBox() const { return m_codeBox; }
    widgets::DbButtonEdit *parentBox() const { return m_parentBox; }
    QString rememberedKey() const { return m_rememberedKey; }

    QAction *aEdit, *aNew, *aSave, *aCancel, *aDel, *aSearch, *aFilter, *aPrint, *aExportExcel, *aExportSql,
        *aReturn, *aPriorRow;

    // The toolbar commands.
    void editRow();
    void newRow();
    void saveRows();
    void cancelRow();
    void deleteRow();
    void returnClose();
    // Makes the row of this key the parent of the row being edited (the parent picker's
    // choice; the root's empty key: no parent). A row cannot be its own ancestor.
    void setParentRow(const QString &key, const QString &text);

protected:
    struct Setup
    {
        QString caption;
        QString provider;
        QString table;
        QString keyField;
        QString textField;
        // Required fields in the order they are checked; labels for the message.
        QStringList requiredFields;
        // The code of the delete-reference check; empty: none.
        QString referenceCode;
        // Deletes the row with this key only while it has no children and nothing uses it,
        // in one statement on the server.
        const sql::Statement<qint64> *deleteUnused = nullptr;
        // For keys the window numbers (no typed code): the next free key. A new row takes it,
        // and takes the next one again when another client saved a row under it meanwhile.
        const sql::Statement<> *nextKey = nullptr;
        // The code is typed by the user (else the subclass assigns it).
        bool typedKey = true;
        // New rows take the selected node as their parent.
        bool parentFromNode = true;
        // Display labels of the fields (the grid's titles).
        QList<QPair<QString, QString>> labels;
        // The tree picker's kind for the parent box ("Depart", "ItemType", "pub_Project").
        QString pickerKind;
    };
    // Called by the subclass's constructor, after which it adds its detail controls.
    void setUp(const Setup &setup);
    QFormLayout *detailLayout() const { return m_detailLayout; }
    // The detail controls every tree catalogue has: the typed code box (when typedKey), the
    // text box and the parent box with its find button. The subclass gives their labels.
    void addCodeBox(const QString &label);
    void addTextBox(const QString &label);
    void addParentBox(const QString &label);

    // Whether a new row may start now (the code lists need a list selected).
    virtual bool newRowAllowed() { return true; }
    // Refuses the post (message, focus, lm::Abort) when the code or name is taken.
    virtual void checkDuplicate(ClientDataSet &dataSet) = 0;

    void formShow() override;
    bool formKeyPress(QKeyEvent *event) override;
    bool formCloseQuery() override;

private:
    void buildLayout();
    QAction *action(const char *name, const QString &text, const QKeySequence &key, void (TTreeModelFrm::*slot)());
    void updateButtons();
    void nodeClicked();
    void onNewRecord(ClientDataSet &dataSet);
    void beforePost(ClientDataSet &dataSet);
    void afterPost(ClientDataSet &dataSet);
    void checkRequired(ClientDataSet &dataSet);
    void checkParentCycle(ClientDataSet &dataSet);
    bool sendChanges(ClientDataSet &dataSet);
    qint64 nextKey() const;
    // Says "存在子节点，不能删除！" (refuseForChildren) and is true when the row of this key has
    // children on the server.
    bool refusedForChildren(const QString &key) const;
    void refuseForChildren() const;
    void reportStoredCycles();
    void keepForCorrection(ClientDataSet &dataSet);
    void pickParent();
    QString keyOf(const ClientDataSet &dataSet) const;

    Setup m_setup;
    ClientDataSet *m_dataSet;
    DataSource *m_source;
    TstDBTree *m_tree;
    widgets::DbGrid *m_grid;
    QTabWidget *m_pages;
    QFormLayout *m_detailLayout;
    QToolBar *m_toolbar;
    widgets::DbEdit *m_codeBox = nullptr;
    widgets::DbEdit *m_textBox = nullptr;
    widgets::DbButtonEdit *m_parentBox = nullptr;
    QTreeWidgetItem *m_lastNode = nullptr;
    QString m_rememberedKey;
    bool m_synchronise = false;
    bool m_shown = false;
};

} // namespace lm::client
