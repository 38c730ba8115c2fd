/*
 * Three tree-shaped catalogue windows built on TTreeModelFrm: departments, item categories and the
 * project code lists. Each constructor passes a setUp description of its table, key and text
 * fields, labels and helper functions, then names the grid's columns and adds its detail boxes.
 * The department and category windows add a code box and a ZT check box, while the project window
 * has neither and supplies a nextKey function instead. Each window overrides checkDuplicate to
 * stop a post with a message and an Abort when another row already holds the same code or, for
 * projects, the same name. The project window also opens on the root node and allows new rows only
 * under a second-level node.
 */
#include "client/basedata/framework/TreeCatalogues.h"

#include "client/basedata/framework/TstDBTree.h"
#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/BaseData.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbCheckBox.h"
#include "platform/widgets/DbEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"

#include <QFormLayout>

namespace lm::client {

namespace {

// Adds a check box bound to the ZT field of the given source as an unlabelled detail row; the two
// windows whose tables carry ZT both use it.
void addStateBox(TTreeModelFrm &window, QFormLayout &layout, DataSource *source)
{
    auto *box = new widgets::DbCheckBox(QStringLiteral("非使用中"), &window);
    box->setObjectName(QStringLiteral("chkZT"));
    box->bind(source, QStringLiteral("ZT"));
    layout.addRow(QString(), box);
}

// Refuses the post when another row holds the typed code (rows whose key is the remembered
// key are the row itself).
void refuseTakenCode(TTreeModelFrm &window, const QString &select, const QString &message)
{
    // The first column of each selected row is taken as that row's key.
    PooledDataSet rows(Data());
    rows->setCommandText(select);
    rows->open();
    for (rows->first(); !rows->eof(); rows->next()) {
        // Any row with a different key counts as a clash; an empty result, or rows carrying only
        // the remembered key, let the post go on.
        if (rows->field(0)->asString() != window.rememberedKey()) {
            widgets::showMessage(message);
            // Focus moves to the code box only when the window has one, so the user can retype the
            // code.
            if (window.codeBox())
                window.codeBox()->fieldLink()->focusControl();
            throw Abort();
        }
    }
}

} // namespace

TDepartFrm::TDepartFrm(QWidget *parent)
    : TTreeModelFrm(parent)
{
    setObjectName(QStringLiteral("DepartFrm"));
    setUp({.caption = QStringLiteral("部门资料"),
           .provider = QStringLiteral("pBm"),
           .table = QStringLiteral("BM"),
           .keyField = QStringLiteral("ID"),
           .textField = QStringLiteral("MC"),
           .requiredFields = {QStringLiteral("ID"), QStringLiteral("MC")},
           .referenceCode = QStringLiteral("DEPT"),
           .deleteUnused = &sql::deleteUnusedDepartment,
           .typedKey = true,
           .parentFromNode = false,
           .labels = {{QStringLiteral("ID"), QStringLiteral("部门代码")}, {QStringLiteral("MC"), QStringLiteral("部门名称")}, {QStringLiteral("ParentName"), QStringLiteral("上级部门")}, {QStringLiteral("ZT"), QStringLiteral("非使用中")}},
           .pickerKind = QStringLiteral("Depart")});
    // The data module's department dataset has no command text of its own: the provider's.
    dataSet()->setCommandText(Data().dataSet(QStringLiteral("Bm")).commandText());
    // The grid columns are listed explicitly, so only these four fields appear, and in this order.
    grid()->dataSetModel()->setColumnFields(
        {QStringLiteral("ID"), QStringLiteral("MC"), QStringLiteral("ParentName"), QStringLiteral("ZT")});
    // The code, name, parent and state rows are added in this order, which is their order in the
    // detail layout.
    addCodeBox(QStringLiteral("部门代码"));
    addTextBox(QStringLiteral("部门名称"));
    addParentBox(QStringLiteral("上级部门"));
    addStateBox(*this, *detailLayout(), dataSource());
}

void TDepartFrm::checkDuplicate(ClientDataSet &dataSet)
{
    // The ID of the posting row, read as an integer, selects the departments that already use that
    // code.
    refuseTakenCode(*this, sql::departmentsWithCode(dataSet.fieldByName(QStringLiteral("ID"))->asInteger()),
                    QStringLiteral("已有同名类型代码，请重新设置部门代码"));
}

TItemTypeFrm::TItemTypeFrm(QWidget *parent)
    : TTreeModelFrm(parent)
{
    setObjectName(QStringLiteral("ItemTypeFrm"));
    setUp({.caption = QStringLiteral("货品类别"),
           .provider = QStringLiteral("pItemType"),
           .table = QStringLiteral("Pub_ItemType"),
           .keyField = QStringLiteral("ItemType"),
           .textField = QStringLiteral("TypeName"),
           .requiredFields = {QStringLiteral("ItemType"), QStringLiteral("TypeName")},
           .referenceCode = QStringLiteral("ItemType"),
           .deleteUnused = &sql::deleteUnusedItemType,
           .typedKey = true,
           .parentFromNode = true,
           .labels = {{QStringLiteral("ItemType"), QStringLiteral("类型代码")}, {QStringLiteral("TypeName"), QStringLiteral("类型名称")}, {QStringLiteral("ParentName"), QStringLiteral("上级类型")}, {QStringLiteral("ZT"), QStringLiteral("非使用中")}},
           .pickerKind = QStringLiteral("ItemType")});
    grid()->dataSetModel()->setColumnFields(
        {QStringLiteral("ItemType"), QStringLiteral("TypeName"), QStringLiteral("ParentName"), QStringLiteral("ZT")});
    addCodeBox(QStringLiteral("类型代码"));
    addTextBox(QStringLiteral("类型名称"));
    addParentBox(QStringLiteral("上级类型"));
    addStateBox(*this, *detailLayout(), dataSource());
}

void TItemTypeFrm::checkDuplicate(ClientDataSet &dataSet)
{
    // This is the same check as for departments, applied to the ItemType code.
    refuseTakenCode(*this, sql::itemTypesWithCode(dataSet.fieldByName(QStringLiteral("ItemType"))->asInteger()),
                    QStringLiteral("已有同名类型代码，请重新设置类型代码"));
}

TPub_ProjectFrm::TPub_ProjectFrm(QWidget *parent)
    : TTreeModelFrm(parent)
{
    setObjectName(QStringLiteral("Pub_ProjectFrm"));
    // Unlike the two windows above, the key is not among the required fields and a nextKey
    // function is given; only the name must be filled in.
    setUp({.caption = QStringLiteral("选项基本资料"),
           .provider = QStringLiteral("pPub_Project"),
           .table = QStringLiteral("Pub_Project"),
           .keyField = QStringLiteral("ItemType"),
           .textField = QStringLiteral("TypeName"),
           .requiredFields = {QStringLiteral("TypeName")},
           .referenceCode = {},
           .deleteUnused = &sql::deleteChildlessProjectEntry,
           .nextKey = &sql::nextProjectCode,
           .typedKey = false,
           .parentFromNode = true,
           .labels = {{QStringLiteral("ItemType"), QStringLiteral("代码")}, {QStringLiteral("TypeName"), QStringLiteral("名称")}, {QStringLiteral("ParentName"), QStringLiteral("上级")}},
           .pickerKind = QStringLiteral("pub_Project")});
    grid()->dataSetModel()->setColumnFields(
        {QStringLiteral("ItemType"), QStringLiteral("TypeName"), QStringLiteral("ParentName")});
    // There is no code box and no ZT box here: only the name and the parent are edited in the
    // detail area.
    addTextBox(QStringLiteral("名    称"));
    addParentBox(QStringLiteral("上    级"));
}

namespace {

int nodeLevel(const QTreeWidgetItem *node)
{
    // Counts the item's ancestors: a top-level item or null gives 0, and in the chain "全部" → group
    // → list the list gives 2.
    int level = 0;
    for (const QTreeWidgetItem *up = node ? node->parent() : nullptr; up; up = up->parent())
        ++level;
    return level;
}

} // namespace

void TPub_ProjectFrm::formShow()
{
    TTreeModelFrm::formShow();
    // Once the base class has shown the window, the tree's root node is made current.
    tree()->setCurrentItem(tree()->rootNode());
}

bool TPub_ProjectFrm::newRowAllowed()
{
    // Only an item with exactly two ancestors passes; the root (0), a group (1) or an entry under
    // a list (3) gets the message and blocks the new row.
    if (nodeLevel(tree()->currentItem()) == 2 && tree()->currentItem())
        return true;
    widgets::showMessage(QStringLiteral("请先在左边选择基本信息类别！"));
    return false;
}

void TPub_ProjectFrm::checkDuplicate(ClientDataSet &dataSet)
{
    PooledDataSet rows(Data());
    // Rows are looked up by name, because this window's code is not typed by the user.
    rows->setCommandText(sql::projectEntriesNamed(dataSet.fieldByName(QStringLiteral("TypeName"))->asString()));
    rows->open();
    // Each hit is compared with the posting row's own ItemType, not with a remembered key, so the
    // row being saved is not its own duplicate.
    const QString self = dataSet.fieldByName(QStringLiteral("ItemType"))->asString();
    for (rows->first(); !rows->eof(); rows->next()) {
        if (rows->field(0)->asString() != self) {
            widgets::showMessage(QStringLiteral("已有同名，请重新设置名称"));
            throw Abort();
        }
    }
}

} // namespace lm::client
