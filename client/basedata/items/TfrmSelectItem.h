#pragma once

#include "client/basedata/framework/TfrmComHelp.h"
#include "client/documents/form/ItemPicker.h"

#include <optional>

class QCheckBox;
class QMenu;

namespace lm::widgets {
class DbGrid;
}

namespace lm::client {

class TstDBTree;

// "选择货品": the item picker of the documents. Left the item categories, on top the search
// boxes, the check boxes "物料", "成品", "显示全部货品" and the commands, in the middle the
// items in use (the data module's picker dataset HpHelp), under them the current item's
// stock per warehouse. "选中退出" writes the item into the caller's current line
// (TargetFields from SourceFields, as every picker does); "添加到单据" and "全添到单据" write
// it into new lines and post them, and the picker stays open. Items are added and changed
// through the item edit window (not deleted here); "增加" and "修改" need the group's right to
// the item catalogue (menu object "mnuHp").
class TfrmSelectItem : public TfrmComHelp
{
    Q_OBJECT

public:
    explicit TfrmSelectItem(QWidget *parent = nullptr);

    QCheckBox *materialBox() const { return m_materials; }
    QCheckBox *productBox() const { return m_products; }
    QCheckBox *showAllBox() const { return m_showAll; }
    QPushButton *btnAddToBill, *btnAddAllToBill;
    TstDBTree *tree() const { return m_tree; }
    widgets::DbGrid *stockGrid() const { return m_stockGrid; }
    ClientDataSet *stockDataSet() const { return m_stock; }
    // The server's date when the picker was shown: stock counts up to it.
    QString serverDate() const { return m_serverDate; }

    void FormShow() override;
    void OpenData() override;
    void SetFilter() override;
    void dsAfterScroll() override;
    void LoadEditForm(const QString &mode) override;

    // "添加到单据": the current item into a line of its own, posted.
    void addToBill();
    // "全添到单据": every listed item, in order, each into a line of its own.
    void addAllToBill();
    // A click on the category tree: the items of that category and of its direct
    // sub-categories; the root lists every category.
    void showCategory(const QString &key);

private:
    void searchByCodeOrMnemonic();
    // After the list was loaded: captions, and the stock panel emptied when nothing is listed.
    void listed();
    void showAll();
    bool mayEditItems() const;
    void loadStock();

    TstDBTree *m_tree;
    ClientDataSet *m_categories;
    QCheckBox *m_materials;
    QCheckBox *m_products;
    QCheckBox *m_showAll;
    widgets::DbGrid *m_stockGrid;
    ClientDataSet *m_stock;
    QMenu *m_popup;
    std::optional<qint64> m_category;
    QString m_serverDate;
    bool m_addingAll = false;
};

// The item picker as the document form asks for it: the picker shown modally over the
// document, its check boxes and search box preset from the request (a search text lists the
// items whose code or mnemonic code begins with it). True when the user chose an item with
// "选中退出" (or a double click): the current line then holds its code in "aBH" and is left
// in edit mode for the form to post. Lines added with "添加到单据"/"全添到单据" are posted by
// the picker, also when it is cancelled afterwards. The form looks the item up from "aBH" as
// it does for a typed code.
bool selectItemsForLines(QWidget *parent, const DocumentItemPick &request);

// Installs selectItemsForLines as the document form's item picker.
void installItemPicker();

} // namespace lm::client
