#pragma once

#include <QString>

namespace lm {
class SqlConnection;
}

namespace lm::bench {

// What the generated ledger holds. The same shape and seed give the same rows.
struct LedgerShape
{
    int lines = 1000000;   // expense and other-income voucher lines
    int firstYear = 2021;
    int years = 4;         // dated over these whole years
    quint32 seed = 1;
};

// Fills an account set made from the template (the server's own schema) with a ledger:
// money accounts, payment methods and income and expense categories; expense vouchers (four
// in five) and other-income vouchers of one to eight lines, nine in ten audited at the first
// level, the rest drafts; and a bank transfer for every forty vouchers. One transaction.
// Returns the number of vouchers written. Fatal when a month would need more than 9,999
// numbers of one kind (give more years).
int generateLedger(SqlConnection &db, const LedgerShape &shape);

} // namespace lm::bench
