#pragma once

#include "client/data/sql/Statement.h"
#include "client/data/sql/Uses.h"

// The statements of the money-account, payment-method and income/expense-category catalogues
// and of the bank deposits and withdrawals between accounts. Typed text reaches them quoted.
namespace lm::client::sql {

// Where a money account is used: (table, column holding the account's ID). An account named
// in any of them cannot be deleted.
inline constexpr std::array kMoneyAccountUses{
    std::pair{"SFKFS", "ZHID"},   std::pair{"FYKZZB", "ZHID"},  std::pair{"QTSRZB", "ZHID"},
    std::pair{"CGSHZB", "ZHID"},  std::pair{"CGTHZB", "ZHID"},  std::pair{"CGFKZB", "ZHID"},
    std::pair{"XSKDZB", "ZHID"},  std::pair{"XSTHZB", "ZHID"},  std::pair{"XSSKZB", "ZHID"},
    std::pair{"YHCKQK", "ZCZHID"}, std::pair{"YHCKQK", "ZRZHID"},
};
// Where an income or expense category is used: the lines of the vouchers.
inline constexpr std::array kIncomeExpenseCategoryUses{
    std::pair{"FYKZ", "SRZCLBID"},
    std::pair{"QTSR", "SRZCLBID"},
};

// The money-account list (pZh), by name, with the class as text (aYHL).
extern const Statement<> moneyAccountList;
// The income/expense-category list (pSrzclb), by code, with the class as text (aSRL).
extern const Statement<> incomeExpenseCategoryList;

// Deletes the row with this ID only while nothing uses it, check and delete in one
// statement: no row affected means it stays (used, or already gone).
extern const Statement<qint64> deleteUnusedMoneyAccount;
extern const Statement<qint64> deleteUnusedIncomeExpenseCategory;

// Every staff name (XM), by code.
extern const Statement<> staffNamesByCode;
// The name (XM) of the staff member with this code (BH).
extern const Statement<QString> staffNameWithCode;

// One bank deposit or withdrawal with the names of both accounts (aZCZHMC, aZRZHMC), by ID.
extern const Statement<qint64> transferWithAccountNames;

} // namespace lm::client::sql
