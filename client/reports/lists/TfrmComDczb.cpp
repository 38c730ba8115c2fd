/*
 * Extends the dated list with document actions. It adds a view command just before the delete,
 * sends Enter in the grid to modify or to view, builds the modal document window by class name
 * from the registry, and deletes a whole document. SetButton ties the view command to the current
 * grid and to an open, non-empty dataset, and both LoadEditForm and aDelExecute call it
 * afterwards. The delete checks the table names, the Delete right and the audit flag before
 * asking, then passes header and lines to deleteDocument.
 */
#include "client/reports/lists/TfrmComDczb.h"

#include "client/data/AppContext.h"
#include "client/data/TData.h"
#include "client/data/ui/DataUiFunctions.h"
#include "client/documents/form/DocumentTransactions.h"
#include "client/documents/form/TfrmComDj.h"
#include "client/security/rights/TGlobal.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QToolBar>

namespace lm::client {

using widgets::MessageButton;
using widgets::MessageIcon;

TfrmComDczb::TfrmComDczb(QWidget *parent)
    : TfrmComDcrq(parent)
{
    setObjectName(QStringLiteral("frmComDczb"));
    aView = action(QStringLiteral("aView"), QStringLiteral("查看(&V)"), {}, [this] { aViewExecute(); });
    // Inserted before aDel, so in both the toolbar and the popup menu it sits just ahead of the
    // delete.
    toolBar()->insertAction(aDel, aView);
    popupMenu()->insertAction(aDel, aView);
}

void TfrmComDczb::FormShow()
{
    TfrmComDcrq::FormShow();
    const AppContext &context = appContext();
    // Shrinks the window to seven eighths of the recorded child size, using integer division: an
    // 800 by 600 child gives 800 − 100 = 700 by 600 − 75 = 525. If either size is zero or less,
    // the window keeps its own size.
    if (context.ChildHeight > 0 && context.ChildWidth > 0)
        resize(context.ChildWidth - context.ChildWidth / 8, context.ChildHeight - context.ChildHeight / 8);
}

void TfrmComDczb::SetButton()
{
    TfrmComDcrq::SetButton();
    // A nonzero value in aView's data keeps it disabled. So do another grid being current and a
    // closed or empty list.
    aView->setEnabled(CurrentGrid == grid() && aView->data().toInt() == 0 && ListDataSet && ListDataSet->isActive()
                      && !ListDataSet->isEmpty());
}

void TfrmComDczb::aViewExecute()
{
    // Guards direct calls: the view mode opens only while SetButton has left the command enabled.
    if (aView->isEnabled())
        LoadEditForm(QStringLiteral("V"));
}

bool TfrmComDczb::FormKeyDown(QKeyEvent *event)
{
    // Enter in the grid opens the document, or views it when it may not be opened.
    if (event->modifiers() == Qt::NoModifier && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && QApplication::focusWidget() == grid()) {
        // Modify is used when it may be; otherwise view is used, and view does nothing while it is
        // disabled itself.
        if (aModify->isEnabled())
            aModify->trigger();
        else
            aView->trigger();
        // The key is consumed so that the base classes do not also act on it.
        return true;
    }
    return TfrmComDcrq::FormKeyDown(event);
}

void TfrmComDczb::LoadEditForm(const QString &mode)
{
    // The registry builds the window named by DocumentClass with this list as its parent. If it
    // builds nothing, or something that is not a TfrmComDj, the case ends in the not-available
    // message.
    QWidget *window = widgets::WindowRegistry::instance().create(DocumentClass, this);
    DocumentForm = qobject_cast<TfrmComDj *>(window);
    if (!DocumentForm) {
        delete window;
        ShowNotYetAvailable();
        return;
    }
    // The mode is set before exec so that the window opens in it: "A"/"I" to add, "M" to change,
    // "V" to view.
    DocumentForm->FEditMode = mode;
    DocumentForm->exec();
    // exec has returned once the window is closed. DocumentForm is a QPointer, so it clears itself
    // when the window is deleted here.
    delete DocumentForm.data();
    // Buttons and the after-scroll step are refreshed because the list's current row may now be
    // different.
    SetButton();
    if (ListDataSet)
        dsAfterScroll(*ListDataSet);
}

bool TfrmComDczb::mayDelete() const
{
    rights::TGlobal &global = rights::TGlobal::instance();
    // Uses the shared rights holder, creating it from the data module when none exists yet. It
    // then loads the rights of this group and user on DocumentObject on every call, so a rights
    // change takes effect without reopening the list.
    rights::TSystemFunctionRight &holder = global.rights() ? *global.rights() : global.createRights(Data());
    const AppContext &context = appContext();
    holder.LoadObjectRights(context.GroupName, context.UserCode, DocumentObject);
    return holder.Delete;
}

void TfrmComDczb::aDelExecute()
{
    // A closed or empty list has nothing to delete; the method returns without a message.
    if (!ListDataSet || !ListDataSet->isActive() || ListDataSet->isEmpty())
        return;
    // Both table names are required because header and lines are removed together.
    if (HeaderTable.isEmpty()) {
        widgets::showMessage(QStringLiteral("没有设置主表表名，不能删除！"));
        return;
    }
    if (LineTable.isEmpty()) {
        widgets::showMessage(QStringLiteral("没有设置明细表表名，不能删除！"));
        return;
    }
    if (!mayDelete()) {
        widgets::showMessage(QStringLiteral("您没有删除此单据的权限！"));
        return;
    }
    const QString audited = QStringLiteral("本单据已经审核,不能删除。请反审后再删除单据");
    // Any uFlag above zero means at least one audit level has passed. A partly audited document is
    // therefore refused here, before the question.
    if (ListDataSet->fieldByName(QStringLiteral("uFlag"))->asInteger() > 0) {
        widgets::showMessage(audited);
        return;
    }
    if (widgets::messageBox(QStringLiteral("确实要删除吗？"), QStringLiteral("确认"), MessageIcon::Information,
                            MessageButton::Yes | MessageButton::No)
        != MessageButton::Yes)
        return;
    // The current header row and the lines dataset named by LineDataSet go to the server in one
    // call. The server can still refuse on audit when the stored flag has changed since the list
    // was loaded.
    const DocumentWrite outcome = deleteDocument(
        Data().service(), {*ListDataSet, Data().dataSet(LineDataSet), HeaderTable, LineTable});
    if (outcome.refused == DocumentWrite::Refused::Audited)
        widgets::showMessage(audited);
    else if (!outcome.done())
        widgets::messageBox(QStringLiteral("删除单据失败！\n") + outcome.message, QStringLiteral("确认"), MessageIcon::Error);
    // Runs after any outcome once the question was answered, so the buttons match what the list
    // now holds.
    SetButton();
}

} // namespace lm::client
