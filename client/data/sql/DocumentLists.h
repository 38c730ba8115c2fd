#pragma once

#include "client/data/sql/Statement.h"

#include <QDate>

// The statements of the document lists: the headers of one document type over a period and an
// audit state; and, for the document writes (client/documents/form), a document's lines to
// delete and its stored audit state.
namespace lm::client::sql {

// The expense vouchers (FYKZZB) and other-income vouchers (QTSRZB) with the names of their
// payment method (aSFKFSMC) and money account (aZHMC), by number. Arguments: the first and
// last day (both invalid: every date) and the status tab's auditStateCondition (BaseData.h).
extern const Statement<QDate, QDate, QString> expenseVoucherList;
extern const Statement<QDate, QDate, QString> incomeVoucherList;

// Every line of a document. Arguments: line table, header ID.
extern const Statement<QString, qint64> documentLinesDelete;
// The audit state (uFlag) of a document; no row when it is gone. Arguments: header table,
// header ID.
extern const Statement<QString, qint64> documentAuditState;

} // namespace lm::client::sql
