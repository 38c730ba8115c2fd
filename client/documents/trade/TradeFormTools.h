#pragma once

#include <QString>

class QAction;
class QKeySequence;
class QWidget;

namespace lm {
class ClientDataSet;
namespace widgets {
class DbButtonEdit;
}
} // namespace lm

namespace lm::client {

class TfrmComDj;

// The trading partner of a header: the catalogue it is picked from, its key and name fields,
// and the reminder 选择单据 gives while there is none.
struct TradePartner
{
    QString catalogue;   // TfrmVendCust, TfrmCust
    QString idField;     // GYSID, KHID
    QString nameField;   // aGYSMC, aKHMC
    QString missing;     // 请先录入供应商资料。
};

// Whether the header has a row to work on: a stored one or one being inserted.
bool headerHasRow(const ClientDataSet &header);

// A command on the form's toolbar (before 退出) with its shortcut.
QAction *formCommand(TfrmComDj *form, const char *name, const QString &text, const QKeySequence &key);

// The partner picked from its catalogue into the header (key and name), when `edit` may change.
void pickPartnerInto(QWidget *form, const widgets::DbButtonEdit *edit, const TradePartner &partner,
                     ClientDataSet &header);
// Without a partner on the header says so and goes to `edit`; true when there is one.
bool partnerChosen(const TradePartner &partner, ClientDataSet &header, widgets::DbButtonEdit *edit);
// The header partner's key as the list "(key)" the refer dialogs take.
QString partnerIdList(const TradePartner &partner, ClientDataSet &header);

// The cash part of a goods document on saving: without a cash amount 结算方式 SFKFSID and the
// account ZHID are cleared; with one both are required (`accountMissing` names the account).
// False when the save must stop.
bool cashPartReady(ClientDataSet &header, double cash, const QString &accountMissing);

} // namespace lm::client
