/*
 * Builds the documents' item picker on the TfrmComHelp base: a category tree on the left, the
 * HpHelp item list in the middle and a per-warehouse stock grid under it, each list backed by its
 * own dataset. Every way of listing (OpenData, the code/mnemonic search, a category click,
 * show-all) reopens the picker dataset and then calls listed(). Row changes reach dsAfterScroll,
 * which reloads the stock unless addAllToBill is walking the list. The add-to-bill commands write
 * into TargetDataSet through the base's writeChoiceToTarget; selectItemsForLines sets the target
 * and presets, then runs the picker modally.
 */
#include "client/basedata/items/TfrmSelectItem.h"

#include "client/basedata/framework/TstDBTree.h"
#include "client/basedata/items/ItemFields.h"
#include "client/basedata/items/TfrmItemEdit.h"
#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Items.h"
#include "client/data/sql/Rights.h"
#include "client/security/rights/TGlobal.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/remote/DataService.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

namespace {

ClientDataSet *ownDataSet(QObject *owner, const char *name, const char *provider)
{
    // The dataset is owned by the given QObject, so it goes with the form, and it fetches through
    // the shared data service by provider name.
    auto *dataSet = new ClientDataSet(owner);
    dataSet->setObjectName(QString::fromLatin1(name));
    dataSet->setDataService(&Data().service());
    dataSet->setProviderName(QString::fromLatin1(provider));
    dataSet->setPacketSize(-1);
    return dataSet;
}

} // namespace

TfrmSelectItem::TfrmSelectItem(QWidget *parent)
    : TfrmComHelp(parent)
{
    setObjectName(QStringLiteral("frmSelectItem"));
    setWindowTitle(QStringLiteral("选择货品"));
    setPickerSource(&Data().dataSource(QStringLiteral("HpHelp")));
    // These are the item grid's columns, left to right.
    grid()->dataSetModel()->setColumnFields({QStringLiteral("BH"), QStringLiteral("S1"), QStringLiteral("PM"),
                                             QStringLiteral("GG"), QStringLiteral("DW"), QStringLiteral("aHPLBMC"),
                                             QStringLiteral("SX"), QStringLiteral("XX")});
    grid()->setFooterVisible(false);

    // Top: the two search boxes, the check boxes and the commands.
    codeLabel()->setText(QStringLiteral("编号/助记码"));
    codeFilter()->setToolTip(QStringLiteral("%H.BH"));
    nameLabel()->setText(QStringLiteral("品  名 "));
    nameFilter()->setToolTip(QStringLiteral("%H.PM"));
    btnFind->setText(QStringLiteral("查找货品"));
    const auto checkBox = [this](const char *name, const char *text) {
        auto *box = new QCheckBox(QString::fromUtf8(text), this);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_materials = checkBox("chkMaterial", "物料");
    m_products = checkBox("chkProduct", "成品");
    m_showAll = checkBox("chkShowAll", "显示全部货品");
    // The boxes go in just before btnFind: with btnFind at index 4 they land at 4, 5 and 6, and
    // btnFind moves to 7.
    int at = filterRow()->indexOf(btnFind);
    for (QCheckBox *box : {m_materials, m_products, m_showAll})
        filterRow()->insertWidget(at++, box);
    const auto button = [this](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        // Each command button is appended at the row's end, after btnFind and the check boxes.
        filterRow()->addWidget(b);
        return b;
    };
    btnAddToBill = button("btnAddToBill", "添加到单据");
    btnAddAllToBill = button("btnAddAllToBill", "全添到单据");

    // Left: the item categories.
    m_categories = ownDataSet(this, "cdsItemType", "pItemType");
    auto *categorySource = new DataSource(this);
    categorySource->setDataSet(m_categories);
    auto *treePanel = new QWidget(this);
    treePanel->setObjectName(QStringLiteral("pnlItemType"));
    treePanel->setFixedWidth(177);
    auto *treeLayout = new QVBoxLayout(treePanel);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->addWidget(new QLabel(QStringLiteral("货品类别"), treePanel));
    m_tree = new TstDBTree(treePanel);
    m_tree->setObjectName(QStringLiteral("stDBTree1"));
    // Tree nodes come from cdsItemType: ItemType is a node's key, ParentCode its parent's key, and
    // TypeName both its text and its sort order.
    m_tree->setKeyField(QStringLiteral("ItemType"));
    m_tree->setUpKeyField(QStringLiteral("ParentCode"));
    m_tree->setDisplayFields(QStringLiteral("TypeName"));
    m_tree->setSortField(QStringLiteral("TypeName"));
    m_tree->setDataSource(categorySource);
    treeLayout->addWidget(m_tree);
    bodyRow()->insertWidget(0, treePanel);

    // Under the items: the current item's stock per warehouse.
    m_stock = ownDataSet(this, "cdsStock", "pTmp");
    auto *stockSource = new DataSource(this);
    stockSource->setDataSet(m_stock);
    m_stockGrid = new widgets::DbGrid(this);
    m_stockGrid->setObjectName(QStringLiteral("grdStock"));
    m_stockGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Whole-row selection with no editing: the stock list is for viewing only.
    m_stockGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stockGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_stockGrid->setFooterVisible(false);
    m_stockGrid->setDataSource(stockSource);
    m_stockGrid->dataSetModel()->setColumnFields({QStringLiteral("mc"), QStringLiteral("qty")});
    m_stockGrid->setFixedHeight(110);
    gridColumn()->addWidget(new QLabel(QStringLiteral("库存列表："), this));
    gridColumn()->addWidget(m_stockGrid);

    m_popup = new QMenu(this);
    QAction *addAction = m_popup->addAction(QStringLiteral("添加到单据"));
    addAction->setObjectName(QStringLiteral("mnuAddToBill"));
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { m_popup->popup(grid()->viewport()->mapToGlobal(at)); });

    on(addAction, &QAction::triggered, [this] { addToBill(); });
    on(btnAddToBill, &QPushButton::clicked, [this] { addToBill(); });
    on(btnAddAllToBill, &QPushButton::clicked, [this] { addAllToBill(); });
    on(codeFilter(), &QLineEdit::textEdited, [this] { searchByCodeOrMnemonic(); });
    on(m_tree, &TstDBTree::nodeClicked, [this](const QString &key) { showCategory(key); });
    // Checking show-all clears every filter; unchecking it does nothing.
    on(m_showAll, &QCheckBox::toggled, [this](bool on) {
        if (on)
            showAll();
    });
    // Checking materials or products unchecks show-all. showAll() in turn unchecks these two, and
    // their toggled(false) leaves show-all alone, so the handlers never loop.
    for (QCheckBox *box : {m_materials, m_products})
        on(box, &QCheckBox::toggled, [this](bool on) {
            if (on)
                m_showAll->setChecked(false);
        });
    resize(800, 540);
}

void TfrmSelectItem::FormShow()
{
    // The date is captured once per showing; every stock query until the next showing counts up to
    // it.
    m_serverDate = Data().serverDate();
    const bool editable = mayEditItems();
    btnNew->setEnabled(editable);
    btnModify->setEnabled(editable);
    // The categories are closed and reopened so categories added since the last showing appear.
    m_categories->close();
    m_categories->open();
    m_tree->expandAll();
    // The base's picker dataset is the grid's own dataset, the one every listing reopens.
    PickerDataSet = grid()->dataSet();
    // A caller's search text lists what it begins with, as if it had been typed.
    if (codeFilter()->text().isEmpty())
        OpenDataSet();
    else
        searchByCodeOrMnemonic();
    TfrmComHelp::FormShow();
}

bool TfrmSelectItem::mayEditItems() const
{
    const AppContext &context = appContext();
    // A system user may always edit; anyone else needs at least one rights row for the group on
    // mnuHp.
    if (context.isSysUser())
        return true;
    PooledDataSet grants(Data());
    grants->setCommandText(sql::objectRights(context.GroupName, QStringLiteral("mnuHp")));
    grants->open();
    return !grants->isEmpty();
}

void TfrmSelectItem::OpenData()
{
    PickerDataSet->close();
    PickerDataSet->setCommandText(
        sql::itemChoices({FilterText, m_category, m_materials->isChecked(), m_products->isChecked()}));
    PickerDataSet->open();
    listed();
}

void TfrmSelectItem::searchByCodeOrMnemonic()
{
    PickerDataSet->close();
    // Only the code box text is used; the category, the check boxes and the name box do not apply.
    PickerDataSet->setCommandText(sql::itemsByCodeOrMnemonic(codeFilter()->text()));
    PickerDataSet->open();
    listed();
}

void TfrmSelectItem::listed()
{
    // This runs after every reopen of the list.
    prepareItemFields(*PickerDataSet);
    grid()->dataSetModel()->reload();
    // A list without rows has no current item to show the stock of.
    if (PickerDataSet->isEmpty())
        loadStock();
}

void TfrmSelectItem::SetFilter()
{
    // "查找货品" searches every category.
    m_category.reset();
    TfrmComHelp::SetFilter();
}

void TfrmSelectItem::showCategory(const QString &key)
{
    // A tree click drops the text search so the list shows just the category; an empty key, the
    // root, clears the category.
    FilterText.clear();
    if (key.isEmpty())
        m_category.reset();
    else
        m_category = key.toLongLong();
    OpenDataSet();
}

void TfrmSelectItem::showAll()
{
    codeFilter()->clear();
    nameFilter()->clear();
    m_materials->setChecked(false);
    m_products->setChecked(false);
    FilterText.clear();
    m_category.reset();
    OpenDataSet();
}

void TfrmSelectItem::dsAfterScroll()
{
    if (!m_addingAll)
        loadStock();
}

void TfrmSelectItem::loadStock()
{
    // The stock dataset is closed first, so the stock grid empties even when no item is current
    // below.
    m_stock->close();
    if (!PickerDataSet || !PickerDataSet->isActive() || PickerDataSet->isEmpty())
        return;
    const rights::TSystemFunctionRight *holder = rights::TGlobal::instance().rights();
    // The query is scoped by the current user's rights when a rights holder exists, otherwise by a
    // default scope.
    m_stock->setCommandText(sql::itemStockByWarehouse(holder ? holder->Scope : sql::DepartmentScope{},
                                                      PickerDataSet->fieldByName(QStringLiteral("ID"))->asInteger(),
                                                      m_serverDate));
    m_stock->open();
    // The captions are set after opening, once the fields exist.
    m_stock->fieldByName(QStringLiteral("mc"))->setDisplayLabel(QStringLiteral("仓库名称"));
    m_stock->fieldByName(QStringLiteral("qty"))->setDisplayLabel(QStringLiteral("数量"));
    m_stockGrid->dataSetModel()->reload();
}

void TfrmSelectItem::LoadEditForm(const QString &mode)
{
    EditWindow = new TfrmItemEdit(this);
    TfrmComHelp::LoadEditForm(mode);
    // The stock panel is reloaded once the base has handled the edit window, so it reflects the
    // current item afterwards.
    loadStock();
}

void TfrmSelectItem::addToBill()
{
    // Nothing happens unless the OK button is enabled and both datasets exist.
    if (!btnOk->isEnabled() || !TargetDataSet || !PickerDataSet)
        return;
    // A line already being inserted is reused instead of appending a second one.
    if (!TargetDataSet->isInserting())
        TargetDataSet->append();
    // The line is posted only when writing the choice succeeded; otherwise it stays open for
    // insert.
    if (writeChoiceToTarget())
        TargetDataSet->post();
}

void TfrmSelectItem::addAllToBill()
{
    if (!btnOk->isEnabled() || !TargetDataSet || !PickerDataSet)
        return;
    ClientDataSet &items = *PickerDataSet;
    // finish restores the position, screen updates and the scroll flag, both after the loop and
    // before an exception is rethrown.
    const Bookmark here = items.bookmark();
    items.disableControls();
    m_addingAll = true;
    const auto finish = [&] {
        m_addingAll = false;
        // The list returns to the remembered row only if that row still exists.
        if (items.bookmarkValid(here))
            items.gotoBookmark(here);
        items.enableControls();
    };
    try {
        // Each step scrolls the list, and addToBill writes the row then current into a line of its
        // own.
        for (items.first(); !items.eof(); items.next())
            addToBill();
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

bool selectItemsForLines(QWidget *parent, const DocumentItemPick &request)
{
    // A local picker, destroyed when the call returns.
    TfrmSelectItem picker(parent);
    picker.TargetDataSet = request.lines;
    // The base copies BH of the chosen item into aBH of the line.
    picker.TargetFields = QStringLiteral("aBH");
    picker.SourceFields = QStringLiteral("BH");
    picker.materialBox()->setChecked(request.materials);
    picker.productBox()->setChecked(request.products);
    // The search text is set before exec, so FormShow runs the code/mnemonic search instead of the
    // plain listing.
    picker.codeFilter()->setText(request.searchText);
    return picker.exec() == QDialog::Accepted;
}

void installItemPicker()
{
    // From here on the document form calls selectItemsForLines when it needs an item.
    setItemPicker(&selectItemsForLines);
}

} // namespace lm::client
