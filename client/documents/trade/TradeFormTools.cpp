/*
 * Helpers shared by the trade document forms. They cover the header-row test, toolbar command
 * creation, partner picking and checking, and the cash-part check run before a save.
 */
#include "client/documents/trade/TradeFormTools.h"

#include "client/documents/form/DocumentFormTools.h"
#include "client/documents/form/TfrmComDj.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbButtonEdit.h"
#include "platform/widgets/Messages.h"

#include <QAction>
#include <QKeySequence>
#include <QToolBar>

namespace lm::client {

bool headerHasRow(const ClientDataSet &header)
{
    // A row being inserted counts as a row even while the dataset still holds no stored rows.
    return !header.isEmpty() || header.isInserting();
}

QAction *formCommand(TfrmComDj *form, const char *name, const QString &text, const QKeySequence &key)
{
    // The form is the action's parent, so the action is deleted with the form.
    auto *action = new QAction(text, form);
    action->setObjectName(QLatin1String(name));
    action->setShortcut(key);
    // The shortcut works only while focus is inside this form, so the same key on two open forms
    // doesn't collide.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    form->addAction(action);
    form->ToolBar1->insertAction(form->aExit, action);
    return action;
}

void pickPartnerInto(QWidget *form, const widgets::DbButtonEdit *edit, const TradePartner &partner,
                     ClientDataSet &header)
{
    // If the field can't be modified or the pick is cancelled, the header is left untouched.
    if (!edit->fieldLink()->canModify())
        return;
    const auto picked = pickFromCatalogue(form, partner.catalogue);
    if (!picked)
        return;
    // Editing starts before the writes. The first value of the pick is the id and the second is
    // the name.
    ensureEditing(header);
    header.fieldByName(partner.idField)->setAsString(picked->first);
    header.fieldByName(partner.nameField)->setAsString(picked->second);
}

bool partnerChosen(const TradePartner &partner, ClientDataSet &header, widgets::DbButtonEdit *edit)
{
    if (!header.fieldByName(partner.nameField)->asString().isEmpty())
        return true;
    widgets::messageBox(partner.missing, QStringLiteral("提醒你"), widgets::MessageIcon::Information);
    edit->setFocus();
    return false;
}

QString partnerIdList(const TradePartner &partner, ClientDataSet &header)
{
    // An id of 42 gives "(42)".
    return u'(' + header.fieldByName(partner.idField)->asString() + u')';
}

bool cashPartReady(ClientDataSet &header, double cash, const QString &accountMissing)
{
    // Zero cash clears any set payment method or account and allows the save. A nonzero amount
    // needs both, and the payment method is checked first.
    if (cash == 0) {
        if (header.fieldByName(QStringLiteral("SFKFSID"))->asInteger() != 0
            || header.fieldByName(QStringLiteral("ZHID"))->asInteger() != 0) {
            ensureEditing(header);
            header.fieldByName(QStringLiteral("SFKFSID"))->setAsInteger(0);
            header.fieldByName(QStringLiteral("ZHID"))->setAsInteger(0);
        }
        return true;
    }
    if (header.fieldByName(QStringLiteral("SFKFSID"))->asInteger() == 0) {
        widgets::showMessage(QStringLiteral("结算方式不能为空！"));
        return false;
    }
    if (header.fieldByName(QStringLiteral("ZHID"))->asInteger() == 0) {
        widgets::showMessage(accountMissing);
        return false;
    }
    return true;
}

} // namespace lm::client
