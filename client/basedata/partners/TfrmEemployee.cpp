/*
 * Lists the staff of a set of departments and lets the user narrow that set with the department
 * tree at the left. m_departments holds the set: the constructor seeds it from the user's rights,
 * FilterByTreeNode replaces it on each node click, and OpenDataSet rebuilds the list query from it
 * before the base class opens the list. The tree itself is always filled from the whole visible
 * scope. In select mode, pick refuses staff flagged as having left and otherwise hands over to the
 * base class. StatementsDeletedWith adds the photo delete to a staff delete.
 */
#include "client/basedata/partners/TfrmEemployee.h"

#include "client/basedata/framework/TstDBTree.h"
#include "client/basedata/partners/StaffFields.h"
#include "client/basedata/partners/TfrmEmployeeEdit.h"
#include "client/data/AppContext.h"
#include "client/data/TData.h"
#include "client/data/sql/Partners.h"
#include "client/security/rights/DepartmentTree.h"
#include "client/security/rights/TGlobal.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/Messages.h"

#include <QAction>

namespace lm::client {

namespace {

// Name of the data module's staff dataset, which feeds the list grid.
const QString kStaffSet = QStringLiteral("Yg");

// Every department the user sees (all of them before the rights are read).
sql::DepartmentScope visibleDepartments()
{
    // rights() can return null; the null case falls back to a default-constructed scope instead of
    // dereferencing.
    const rights::TSystemFunctionRight *holder = rights::TGlobal::instance().rights();
    return holder ? holder->Scope : sql::DepartmentScope{};
}

} // namespace

// m_departments is seeded from the visible scope so the first OpenDataSet lists every staff member
// the user may see.
TfrmEemployee::TfrmEemployee(QWidget *parent)
    : TfrmComJbzl(parent), m_departments(visibleDepartments())
{
    setObjectName(QStringLiteral("frmEemployee"));
    setWindowTitle(QStringLiteral("员工资料"));
    TableName = QStringLiteral("YG");
    setListSource(&Data().dataSource(kStaffSet));
    QList<GridColumn> columns;
    // Grid columns in display order, each captioned by staffFieldLabel; aBMMC holds the
    // department's name rather than its ID.
    for (const char *field : {"BH", "S1", "XM", "aBMMC", "XB", "CSRQ", "MZ", "JG", "XL", "ZZMM", "SFZCODE", "ZW",
                              "MOVEPHONE", "LXDH", "S2", "ZZ", "BYRQ", "XUEXIAO", "ZUANYE", "JSZC", "QDRQ", "HTDQSJ",
                              "YBH", "SBH", "GJJ"}) {
        const QString name = QLatin1String(field);
        columns.append({name, staffFieldLabel(name)});
    }
    setGridColumns(columns);
}

// Builds the tree as a self-referencing table: ID is the key, ParentCode the parent key, and MC is
// shown and sorted on.
void TfrmEemployee::SetTreeParam()
{
    treePanel()->show();
    TstDBTree *departments = tree();
    departments->setKeyField(QStringLiteral("ID"));
    departments->setUpKeyField(QStringLiteral("ParentCode"));
    departments->setDisplayFields(QStringLiteral("MC"));
    departments->setSortField(QStringLiteral("MC"));
    ClientDataSet *rows = treeDataSet();
    // The dataset is closed before its provider and command change, so the new query only takes
    // effect on open(); expandAll runs afterwards, once the nodes exist.
    rows->close();
    rows->setProviderName(QStringLiteral("pBm"));
    // Reads the visible scope afresh rather than m_departments, so the tree keeps every visible
    // department even after a click has narrowed the list.
    rows->setCommandText(sql::departmentsInScope(visibleDepartments()));
    rows->open();
    departments->expandAll();
}

void TfrmEemployee::FormShow()
{
    // The picker caption and the hidden export action are set before the base FormShow. The window
    // is then resized to the application's child size, but only when both the width and the height
    // are positive.
    if (SelectMode) {
        setWindowTitle(QStringLiteral("请选择员工"));
        exportAction()->setVisible(false);
    }
    TfrmComJbzl::FormShow();
    const AppContext &context = appContext();
    if (context.ChildHeight > 0 && context.ChildWidth > 0)
        resize(context.ChildWidth, context.ChildHeight);
}

void TfrmEemployee::OpenDataSet()
{
    // The command text must be in place before the base class opens the dataset; otherwise the
    // list would run the previous department filter.
    ListDataSet->setCommandText(sql::staffList(m_departments));
    TfrmComJbzl::OpenDataSet();
}

void TfrmEemployee::LoadEditForm(const QString &mode)
{
    // EditForm has to be assigned before the base LoadEditForm, which opens and drives it.
    EditForm = new TfrmEmployeeEdit(this);
    TfrmComJbzl::LoadEditForm(mode);
}

void TfrmEemployee::GetSearchModalValue()
{
    PickedCode = ListDataSet->fieldByName(QStringLiteral("BH"))->asString();
    PickedKey = ListDataSet->fieldByName(QStringLiteral("XM"))->asString();
    PickedDept = ListDataSet->fieldByName(QStringLiteral("aBMMC"))->asString();
}

void TfrmEemployee::pick()
{
    // With no list or an empty list there is no row to pick, so nothing happens.
    if (!ListDataSet || ListDataSet->isEmpty())
        return;
    // A true LZ marks a staff member who has left; these are shown in the list but cannot be
    // picked.
    if (ListDataSet->fieldByName(QStringLiteral("LZ"))->asBoolean()) {
        widgets::messageBox(QStringLiteral("不能选择已经离职的员工!"), QStringLiteral("信息"), widgets::MessageIcon::Warning);
        return;
    }
    TfrmComJbzl::pick();
}

void TfrmEemployee::FilterByTreeNode(bool wholeTree)
{
    // A whole-tree request (the root) restores the full visible scope. Otherwise the department
    // tree is read from the data, and a parent cycle through the clicked node is reported by its
    // IDs. Example: departments 5 and 6 are each other's parent; clicking 5 shows "5、6" and lists
    // Y05 and Y06 once each.
    if (wholeTree) {
        m_departments = visibleDepartments();
    } else {
        const QString department = tree()->nodeKey(tree()->currentItem());
        const rights::DepartmentTree departments = rights::DepartmentTree::read(Data());
        const QStringList cycle = departments.cycleThrough(department);
        if (!cycle.isEmpty())
            widgets::showMessage(QStringLiteral("部门资料的上级部门构成循环（部门 ID：%1），这些部门的员工各列出一次。"
                                                "请在部门资料中改正它们的上级部门。")
                                     .arg(cycle.join(QStringLiteral("、"))));
        // Starts from an empty explicit scope and fills it with the IDs below the clicked node,
        // the node itself included. Example: clicking node 2 gives 2 and 3, so Y02 and Y03 are
        // listed.
        m_departments = {false, {}};
        for (const QString &id : departments.below(department).ids)
            m_departments.ids << id.toLongLong();
    }
    OpenDataSet();
}

QStringList TfrmEemployee::StatementsDeletedWith()
{
    // Uses the ID of the list's current row, the row being deleted.
    return {sql::deleteStaffPhotos(ListDataSet->fieldByName(QStringLiteral("ID"))->asInteger())};
}

} // namespace lm::client
