#pragma once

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
// checks before post.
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
    // Defaults of a new row after the base ones.
    virtual void newRowDefaults(ClientDataSet &) {}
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
