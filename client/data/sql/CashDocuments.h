#pragma once

#include "client/data/sql/Statement.h"

// The statements of the cash vouchers (expense TfrmFykz, other income TfrmQtsr): their lines
// and the category a typed code names. The staff lookup of the handler field is
// staffNameWithCode (Accounts.h).
namespace lm::client::sql {

// The lines of a voucher with their category's code (aBH) and name (aMC), by line number.
// Argument: the header's ID.
extern const Statement<qint64> expenseVoucherLines;
extern const Statement<qint64> incomeVoucherLines;

// The income or expense category with this code (ID, BH, MC, SRL, BZ).
extern const Statement<QString> categoryWithCode;

} // namespace lm::client::sql
