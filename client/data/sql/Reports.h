#pragma once

#include "client/data/sql/Statement.h"

#include <QDate>

// The statements of the cash and bank reports, the income and expense reports, and the
// drill-down from a report row to its document.
//
// "Audited" is the company's number of audit levels (CompanyInfo.fAuditNum): every report
// counts the documents whose uFlag has reached it, passed as `auditLevels`. Bank transfers
// have no audit state and always count.
namespace lm::client::sql {

// ---- Money movements: one row per movement of money (LX, ZHID, SFKFSID, RQ, ID, DJBH, JEA
// money in, JEB money out, JYJE document total), from the purchase, sales and cash documents
// and the bank transfers.

// "现金银行总帐": per money account its name, bank account number, opening balance (the
// account's QCJE and every movement before `from`), money in and out from `from` to `to`,
// and closing balance; an account whose four figures are all 0 is left out.
// Arguments: from, to, audit levels.
extern const Statement<QDate, QDate, int> cashLedger;
// "现金银行明细帐" of all accounts: every movement from `from` to `to` with the account and
// payment-method names, by account name, date and kind. Arguments: from, to, audit levels.
extern const Statement<QDate, QDate, int> cashJournal;
// The movements of one account from `from` to `to` by date and number, for the detail
// window (report dataset XjyhMx). Arguments: account, from, to, audit levels.
extern const Statement<qint64, QDate, QDate, int> moneyAccountDetail;
// The same movements in the same order with only what the running balance needs (LX, ID,
// JEA, JEB): the balances of a detail whose rows a filter thinned. Arguments: account, from,
// to, audit levels.
extern const Statement<qint64, QDate, QDate, int> moneyAccountDetailAmounts;
// The sum of money in less money out of one account up to and including a day (QCYE; null
// without movements). Arguments: account, day, audit levels.
extern const Statement<qint64, QDate, int> moneyAccountMovementsUpTo;
// Name, bank account number and opening amount of a money account.
extern const Statement<qint64> moneyAccountHeader;
// The ID of the money account with this name (any case); for the command-line reports.
extern const Statement<QString> moneyAccountByName;

// ---- Income and expense lines: one row per line of an audited expense voucher (JEA, the
// expense) or other-income voucher (JEB, the income), with LX, RQ, ZBID, DJBH, SRZCLBID.

// "费用开支及其它收入汇总表": per category its ID, code, name, expense JEA and income JEB, by
// code. Arguments: from, to, audit levels.
extern const Statement<QDate, QDate, int> incomeExpenseSummary;
// "费用开支及其它收入明细表": the lines with their category name, by date and number; category 0
// is every category. Arguments: category, from, to, audit levels.
extern const Statement<qint64, QDate, QDate, int> incomeExpenseLines;
// The lines of one category for the detail window (report dataset SzMx).
// Arguments: category, from, to, audit levels.
extern const Statement<qint64, QDate, QDate, int> incomeExpenseCategoryDetail;
// Every category name, by name: the choices of "收支类别：".
extern const Statement<> incomeExpenseCategoryNames;
// The ID of the category with this name (any case).
extern const Statement<QString> incomeExpenseCategoryByName;
// The ID of the category with this code (any case); for the command-line reports.
extern const Statement<QString> incomeExpenseCategoryByCode;
// Code and name of a category.
extern const Statement<qint64> incomeExpenseCategoryHeader;

// ---- Drill-down: one document header by ID, with the display columns its window shows, into
// the header dataset of the document's kind (each through that dataset's provider).
extern const Statement<qint64> salesIssueHeader;        // Xskdzb
extern const Statement<qint64> salesReturnHeader;       // Xsthzb
extern const Statement<qint64> salesReceiptHeader;      // Xsskzb
extern const Statement<qint64> purchaseReceiptHeader;   // Cgshzb
extern const Statement<qint64> purchaseReturnHeader;    // Cgthzb
extern const Statement<qint64> purchasePaymentHeader;   // Cgfkzb
extern const Statement<qint64> materialIssueHeader;     // Llzb
extern const Statement<qint64> materialReturnHeader;    // Tlzb
extern const Statement<qint64> productReceiptHeader;    // Cpjczb
extern const Statement<qint64> stockCountHeader;        // Kcpdzb
extern const Statement<qint64> warehouseTransferHeader; // Ckdbzb
extern const Statement<qint64> otherStockChangeHeader;  // Qtkcbdzb
extern const Statement<qint64> expenseVoucherHeader;    // Fykzzb
extern const Statement<qint64> incomeVoucherHeader;     // Qtsrzb

} // namespace lm::client::sql
