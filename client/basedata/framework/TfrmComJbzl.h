#pragma once

#include "platform/dataset/DataSetEvents.h"
#include "platform/widgets/Form.h"

#include <QPointer>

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
// so a closed window is never called back.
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
    // Picks the current row: Selected, GetSearchModalValue, close.
    void pick();

    widgets::DbGrid *grid() const { return m_grid; }
    TstDBTree *tree() const { return m_tree; }
    // The tree panel's dataset (provider "pItemType" unless SetTreeParam changes it), made on
    // first use and bound to the tree; closed when the window closes.
    ClientDataSet *treeDataSet();
    QWidget *treePanel() const { return m_treePanel; }
    QTabBar *statusTabs() const { return m_tabs; }
    QLabel *banner() const { return m_bannerLabel; }
    QMenu *popupMenu() const { return m_popup; }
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

    QAction *aNew, *aModify, *aDel, *aRefresh, *aSearch, *aAll, *aPrint, *aPreview, *aExit, *aTotal,
        *aSetColumn, *aSetSort, *aSelect, *aExportExcel, *aExportSql;

protected:
    // The grid's data source (set by the subclass before the window is shown).
    void setListSource(DataSource *source);
    DataSource *listSource() const;
    bool formKeyPress(QKeyEvent *event) override;
    void formShow() override;
    void formActivate() override { FormActivate(); }
    void formClose(int result) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildLayout();
    void centreInMdiArea();
    QAction *action(const QString &name, const QString &text, const QKeySequence &key, void (TfrmComJbzl::*slot)());
    void statusTabChanged(int index);
    void treeClicked();
    void deleteCurrent();

    widgets::DbGrid *m_grid;
    TstDBTree *m_tree;
    QWidget *m_treePanel;
    QWidget *m_bannerPanel;
    QLabel *m_bannerLabel;
    QTabBar *m_tabs;
    QToolBar *m_toolbar;
    QToolButton *m_exportButton;
    QMenu *m_exportMenu;
    QMenu *m_popup;
    DataSource *m_treeSource;
    ClientDataSet *m_treeDataSet = nullptr;
    DataSetEvents m_savedHooks;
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
