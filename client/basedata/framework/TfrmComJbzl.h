#pragma once

#include "client/basedata/framework/DataSetView.h"
#include "client/basedata/framework/GuardedDelete.h"
#include "client/data/sql/Statement.h"
#include "platform/dataset/DataSetEvents.h"
#include "platform/widgets/Form.h"

#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QTabBar;
class QToolBar;
class QToolButton;
class QWidget;

namespace lm {
class ClientDataSet;
class DataSource;
class Field;
namespace widgets {
class DbGrid;
}
} // namespace lm

namespace lm::client {

class TfrmComEdit;
class TstDBTree;

// The list window of the catalogues and document lists: a grid over one dataset of the data
// module, a toolbar, a right-button menu, status tabs and an optional tree panel. A subclass
// configures it (caption, data source, table name, columns) and overrides a few operations.
// While shown it owns the dataset's hooks; on close it gives them back and then clears them,
// so a closed window is never called back, and gives the dataset back in the order and filter
// it had before.
//
// The caption decides the kind: one holding "资料" or "选择" is a catalogue (no status tabs,
// no banner, "删除" and "导出为SQL文本" shown, "打开" reads "编辑"); any other a document list
// with status tabs and sum footers under its amount ("JE") columns.
class TfrmComJbzl : public widgets::Form
{
    Q_OBJECT

public:
    explicit TfrmComJbzl(QWidget *parent = nullptr);
    ~TfrmComJbzl() override;

    ClientDataSet *ListDataSet = nullptr;
    QPointer<TfrmComEdit> EditForm;
    QString TableName;
    QString StatusFilter;
    bool SelectMode = false;
    bool Selected = false;
    QString PickedKey, PickedCode, PickedName, PickedDept;

    // Picker use: shows "选中退出" and renames "退出" to "取消退出".
    void SetSelectMode(bool on);
    // Picks the current row: Selected, GetSearchModalValue, close. A list that refuses some
    // rows checks them first.
    virtual void pick();

    widgets::DbGrid *grid() const { return m_grid; }
    TstDBTree *tree() const { return m_tree; }
    // The tree panel's dataset (provider "pItemType" unless SetTreeParam changes it), made on
    // first use and bound to the tree; closed when the window closes.
    ClientDataSet *treeDataSet();
    QWidget *treePanel() const { return m_treePanel; }
    QTabBar *statusTabs() const { return m_tabs; }
    QLabel *banner() const { return m_bannerLabel; }
    // The panel under the toolbar holding the banner; subclasses may add controls to its row.
    QWidget *bannerPanel() const { return m_bannerPanel; }
    QToolBar *toolBar() const { return m_toolbar; }
    QMenu *popupMenu() const { return m_popup; }
    // The toolbar's "导出" button (hide it through this action).
    QAction *exportAction() const { return m_exportAction; }
    // "导出为SQL文本" and "导出为Excel".
    void exportSqlText();
    void exportFile();
    // Whether the caption makes this a catalogue list.
    bool isCatalogue() const;

    // The virtual operations, in their slot order.
    virtual void SetTreeParam() {}
    virtual void FormClose();
    virtual void SetButton();
    virtual void LoadEditForm(const QString &mode);
    virtual void FormCreate();
    virtual void dsOnNewRecord(ClientDataSet &) {}
    virtual void dsAfterScroll(ClientDataSet &) {}
    virtual void sDataChange(Field *) {}
    virtual void OpenDataSet();
    virtual void FormShow();
    virtual void aPreviewExecute();
    virtual void aPrintExecute();
    virtual void aPrinterSetupExecute() {}
    virtual void aExitExecute();
    virtual void aNewExecute();
    virtual void aModifyExecute();
    virtual void aDelExecute();
    virtual void aTotalExecute() {}
    virtual void aRefreshExecute();
    virtual void aSearchExecute();
    virtual void aAllExecute();
    virtual void FormActivate() {}
    virtual void aSetColumnExecute() {}
    virtual void aSetSortExecute() {}
    virtual void FormResize() {}
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual void GetSearchModalValue() {}
    virtual void FilterByTreeNode(bool wholeTree) { Q_UNUSED(wholeTree) }
    // Statements that delete the current row's dependent rows in the same server transaction
    // as the row itself (before it); asked before the row is deleted.
    virtual QStringList StatementsDeletedWith() { return {}; }

    QAction *aNew, *aModify, *aDel, *aRefresh, *aSearch, *aAll, *aPrint, *aPreview, *aExit, *aTotal,
        *aSetColumn, *aSetSort, *aSelect, *aExportExcel, *aExportSql;

protected:
    // A window action: its key works while the window has the focus, also while it is hidden.
    QAction *action(const QString &name, const QString &text, const QKeySequence &key, std::function<void()> handler);
    // The grid's data source (set by the subclass before the window is shown).
    void setListSource(DataSource *source);
    DataSource *listSource() const;
    // The grid's columns in order: the field, its title (given to the field as its display
    // label, so that the edit window's messages name it alike) and a width in pixels (0: the
    // grid's own). Applied again whenever the grid is reset (the dataset opened).
    struct GridColumn
    {
        QString field;
        QString title;
        int width = 0;
    };
    void setGridColumns(const QList<GridColumn> &columns);
    // For a catalogue whose rows other tables use: the delete is a GuardedDelete with the
    // reference check `referenceCode` and `statement`, run with the row's ID.
    void setGuardedDelete(const QString &referenceCode, const sql::Statement<qint64> &statement);
    bool formKeyPress(QKeyEvent *event) override;
    void formShow() override;
    void formActivate() override { FormActivate(); }
    void formClose(int result) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    QAction *action(const QString &name, const QString &text, const QKeySequence &key, void (TfrmComJbzl::*slot)());
    void statusTabChanged(int index);
    void treeClicked();
    void deleteCurrent();
    void applyGridColumns();

    widgets::DbGrid *m_grid;
    TstDBTree *m_tree;
    QWidget *m_treePanel;
    QWidget *m_bannerPanel;
    QLabel *m_bannerLabel;
    QTabBar *m_tabs;
    QToolBar *m_toolbar;
    QToolButton *m_exportButton;
    QAction *m_exportAction;
    QMenu *m_exportMenu;
    QMenu *m_popup;
    DataSource *m_treeSource;
    ClientDataSet *m_treeDataSet = nullptr;
    DataSetEvents m_savedHooks;
    QList<GridColumn> m_gridColumns;
    GuardedDelete m_guardedDelete;
    DataSetView m_savedView;
    bool m_created = false;
    bool m_hooked = false;
};

// The thin list variant of the supplier and customer lists.
class TfrmComLbzl : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmComLbzl(QWidget *parent = nullptr);
};

} // namespace lm::client
