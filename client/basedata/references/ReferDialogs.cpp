/*
 * Opens the three kinds of reference dialog modally. Each opener builds the dialog on the stack,
 * gives it the caller mode, the tables or partner and a pointer to `lines`, then runs it; the
 * dialog appends the picked lines to `lines` itself before exec returns.
 */
#include "client/basedata/references/ReferDialogs.h"

#include "client/basedata/references/TReferBaseFrm.h"

namespace lm::client {

void ShowReferDialog(QWidget *parent, const QString &mode, const QString &sourceHeaderTable,
                     const QString &sourceLineTable, const QString &targetLineTable, ClientDataSet &lines)
{
    TReferBaseFrm dialog(parent);
    dialog.CallerMode = mode;
    dialog.SetSourceHeaderTable(sourceHeaderTable);
    dialog.SetSourceLineTable(sourceLineTable);
    dialog.SetTargetLineTable(targetLineTable);
    // The dialog keeps only this pointer; `lines` outlives it because the dialog is destroyed when
    // the opener returns.
    dialog.TargetLineDataSet = &lines;
    dialog.exec();
}

void ShowOrderReferDialog(QWidget *parent, const QString &mode, ClientDataSet &lines, const QString &partnerIds,
                          const QString &partnerName)
{
    TRef_DdFrm dialog(parent);
    dialog.CallerMode = mode;
    dialog.TargetLineDataSet = &lines;
    dialog.setPartner(partnerIds, partnerName);
    dialog.exec();
}

void ShowSettlementDialog(QWidget *parent, const QString &mode, const QString &partnerIds, const QString &partnerName,
                          ClientDataSet &lines)
{
    // Only the exact mode "采购付款" selects the purchase tables; any other mode gets the sales tables
    // XSKDZB, XSKD and XSSK.
    const bool payment = mode == QStringLiteral("采购付款");
    TReferSkFkFrm dialog(parent);
    dialog.CallerMode = mode;
    dialog.setPartner(partnerIds, partnerName);
    // The tables must be set before exec, because the first show builds its queries from them.
    dialog.SetSourceHeaderTable(payment ? QStringLiteral("CGSHZB") : QStringLiteral("XSKDZB"));
    dialog.SetSourceLineTable(payment ? QStringLiteral("CGSH") : QStringLiteral("XSKD"));
    dialog.SetTargetLineTable(payment ? QStringLiteral("CGFK") : QStringLiteral("XSSK"));
    dialog.TargetLineDataSet = &lines;
    dialog.exec();
}

} // namespace lm::client
