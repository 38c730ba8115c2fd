/*
 * Defines the account and category statements. Each Statement pairs a name and options (a
 * provider, or Use::Execute for the deletes) with a lambda that builds the SQL from typed
 * arguments, followed by the argument sets listed for it. Numbers enter through QString::number
 * and text through SqlText::quote.
 */
#include "client/data/sql/Accounts.h"

#include "client/data/SqlText.h"

namespace lm::client::sql {

const Statement<> moneyAccountList{
    {.name = "帐户资料列表", .provider = "pZh"},
    [] {
        // aYHL turns any nonzero YHL into the bank text and zero into the cash text.
        return QStringLiteral("select ZH.*, CASE WHEN ZH.YHL <> 0 THEN '银行存款类' ELSE '现金类' END as aYHL "
                              "from ZH order by ZH.MC");
    }};

const Statement<> incomeExpenseCategoryList{
    {.name = "收入支出类别资料列表", .provider = "pSrzclb"},
    [] {
        return QStringLiteral("select SRZCLB.*, CASE WHEN SRZCLB.SRL <> 0 THEN '收入类' ELSE '支出类' END as aSRL "
                              "from SRZCLB order by SRZCLB.BH");
    }};

const Statement<qint64> deleteUnusedMoneyAccount{
    {.name = "删除未使用的帐户", .use = Use::Execute},
    [](qint64 id) {
        // For ID 5 the text starts "delete from ZH where ID = 5", and unusedCondition appends the
        // conditions built from kMoneyAccountUses.
        return QStringLiteral("delete from ZH where ID = ") + QString::number(id) + unusedCondition(kMoneyAccountUses, id);
    },
    {9999}};

const Statement<qint64> deleteUnusedIncomeExpenseCategory{
    {.name = "删除未使用的收支类别", .use = Use::Execute},
    [](qint64 id) {
        return QStringLiteral("delete from SRZCLB where ID = ") + QString::number(id)
               + unusedCondition(kIncomeExpenseCategoryUses, id);
    },
    {9999}};

const Statement<> staffNamesByCode{
    {.name = "员工姓名：按编号"},
    [] { return QStringLiteral("select XM from YG order by BH"); }};

const Statement<QString> staffNameWithCode{
    {.name = "员工姓名：按编号查找"},
    [](const QString &code) { return QStringLiteral("select XM from YG where BH = ") + SqlText::quote(code); },
    {QStringLiteral("001"), QStringLiteral("x' or '1'='1")}};

const Statement<qint64> transferWithAccountNames{
    {.name = "银行存款/取款"},
    [](qint64 id) {
        // The left joins keep the transfer row when an account ID matches no account; that name
        // column is then null.
        return QStringLiteral("select Z.*, ZC.MC as aZCZHMC, ZR.MC as aZRZHMC from YHCKQK Z "
                              "left join ZH ZC on Z.ZCZHID = ZC.ID left join ZH ZR on Z.ZRZHID = ZR.ID "
                              "where Z.ID = ")
               + QString::number(id);
    },
    {1, 0}};

} // namespace lm::client::sql
