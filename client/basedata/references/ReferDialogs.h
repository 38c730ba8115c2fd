#pragma once

#include <QString>

class QWidget;

namespace lm {
class ClientDataSet;
}

// The openers of the reference dialogs (TReferBaseFrm.h) for the document windows. Each shows
// its dialog modally over `parent`; the dialog appends the picked lines to `lines` itself (the
// document window's line dataset), so the caller looks at no result.
//
//   purchase return:  ShowReferDialog(this, {}, "CGSHZB", "CGSH", "CGTH", *MxDataSet());
//   sales return:     ShowReferDialog(this, {}, "XSKDZB", "XSKD", "XSTH", *MxDataSet());
//   material return:  ShowReferDialog(this, {}, "LLZB", "LL", "TL", *MxDataSet());
//   purchase receipt: ShowOrderReferDialog(this, "引用采购订单", *MxDataSet(), "(" + GYSID + ")", supplier name);
//   sales issue:      ShowOrderReferDialog(this, "引用销售订单", *MxDataSet(), "(" + KHID + ")", customer name);
//   purchase payment: ShowSettlementDialog(this, "采购付款", "(" + GYSID + ")", supplier name, *MxDataSet());
//   sales receipt:    ShowSettlementDialog(this, "销售收款", "(" + KHID + ")", customer name, *MxDataSet());
namespace lm::client {

// TReferBaseFrm over a source header, source line and target line table.
void ShowReferDialog(QWidget *parent, const QString &mode, const QString &sourceHeaderTable,
                     const QString &sourceLineTable, const QString &targetLineTable, ClientDataSet &lines);

// TRef_DdFrm ("引用订单") in mode "引用采购订单" or "引用销售订单", listing the orders of the
// partners `partnerIds` ("(7)"; "(0)" every partner), whose names the partner box shows.
void ShowOrderReferDialog(QWidget *parent, const QString &mode, ClientDataSet &lines, const QString &partnerIds,
                          const QString &partnerName);

// TReferSkFkFrm in mode "采购付款" (receipts and returns of suppliers, into CGFK lines) or
// "销售收款" (issues and returns of customers, into XSSK lines).
void ShowSettlementDialog(QWidget *parent, const QString &mode, const QString &partnerIds, const QString &partnerName,
                          ClientDataSet &lines);

} // namespace lm::client
