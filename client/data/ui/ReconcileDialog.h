#pragma once

#include "platform/dataset/ClientDataSet.h"

class QWidget;

namespace lm::client {

class TData;

// The reconcile dialog for a row the server refused: the server's message, the kind of
// change, and per field the value written here, the value on the server now and the value
// as fetched. The user chooses what becomes of the row: skip (keep it pending), cancel (undo
// the local change), correct (keep it with the values edited in the dialog), refresh (take
// the server's row), merge (keep the change against the server's row) or abort (keep it and
// ask about no further row). Closing the dialog aborts.
//
// Object names: the dialog "ReconcileErrorForm"; the message "ErrorMessage"; the values
// "UpdateData" (columns field, written, on the server, as fetched; the written values are
// editable); the choices "rbSkip", "rbCancel", "rbCorrect", "rbRefresh", "rbMerge"; the
// buttons "OKBtn" and "CancelBtn" (abort).
ReconcileAction askReconcileAction(QWidget *parent, const ClientDataSet &dataSet, lm::ReconcileError &error);

// OnReconcileError of the datasets whose refused rows the user settles in the dialog.
void ReconcileError(ClientDataSet &dataSet, lm::ReconcileError &error, ReconcileAction &action);

// OnReconcileError of every other dataset: shows the server's message for the first refused
// row of an apply; the rows stay pending so that the user can correct them and save again.
void ReportRefusedRow(ClientDataSet &dataSet, lm::ReconcileError &error, ReconcileAction &action);

// The message shown for a refused row.
QString refusedRowMessage(const QString &serverMessage);

// Gives every dataset of the module its refusal handling: the dialog for Ck, Yg, Xsdd,
// Xskdzb, CompanyInfo and Yg_Pict, the message for all others. Windows that take over a
// dataset's hooks keep OnReconcileError, or report ClientDataSet::lastApplyErrors()
// themselves through showApplyErrors().
void installRefusalHandling(TData &data);

// Shows the message of the first refused row of the dataset's last apply, if any; true when
// there was one.
bool showApplyErrors(const ClientDataSet &dataSet);

} // namespace lm::client
