#pragma once

#include "client/reports/rpt/TfrmComMx.h"

namespace lm::client {

// "现金银行明细帐" of one money account: its movements in the period with the balance after
// each, the opening balance (the account's opening amount and every movement before the
// period) and the closing balance.
class TfrmBbXjyhMx : public TfrmComMx
{
    Q_OBJECT

public:
    TfrmBbXjyhMx(qint64 account, const QDate &from, const QDate &to, QWidget *parent = nullptr);

    void IniRecord() override;

protected:
    void showHeader() override;

private:
    reports::MoneyAccount m_account;
};

// "费用开支及其它收入明细表" of one income or expense category in the period.
class TfrmBbSzMx : public TfrmComMx
{
    Q_OBJECT

public:
    TfrmBbSzMx(qint64 category, const QDate &from, const QDate &to, QWidget *parent = nullptr);

protected:
    void showHeader() override;
};

} // namespace lm::client
