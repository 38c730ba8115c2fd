/*
 * Two detail report windows on TfrmComMx: one money account's movements and one income or expense
 * category's lines in a period. Each constructor builds the report request from the period, the
 * audit levels and its own ID, then registers the header labels and the totals with their fields.
 * showHeader fills the labels from a lookup of the account or category. For the account, IniRecord
 * then reads m_account, which only showHeader fills, to compute the opening balance, and writes
 * each row's balance and the closing balance.
 */
#include "client/reports/rpt/DetailReports.h"

#include "client/data/TData.h"
#include "platform/core/FloatFormat.h"

#include <QLabel>

namespace lm::client {

namespace {

// Period and audit levels shared by both reports; each constructor adds its own ID to the request
// built here.
reports::ReportRequest detailRequest(const QDate &from, const QDate &to)
{
    reports::ReportRequest request;
    request.from = from;
    request.to = to;
    request.auditLevels = Data().auditLevels();
    return request;
}

} // namespace

// The lambda runs at once, so the base class receives the complete request, ID included, while
// from, to and account are still in scope.
TfrmBbXjyhMx::TfrmBbXjyhMx(qint64 account, const QDate &from, const QDate &to, QWidget *parent)
    : TfrmComMx(reports::ReportKind::MoneyAccountDetail,
                [&] {
                    reports::ReportRequest request = detailRequest(from, to);
                    request.moneyAccount = account;
                    return request;
                }(),
                parent)
{
    setObjectName(QStringLiteral("frmBbXjyhMx"));
    addHeaderValue(QStringLiteral("帐户名称:"), QStringLiteral("lblZhmc"));
    addHeaderValue(QStringLiteral("银行帐号:"), QStringLiteral("lblYhzh"));
    addHeaderValue(QStringLiteral("期初结余:"), QStringLiteral("lblQcye"));
    addTotal(QStringLiteral("收入金额:"), QStringLiteral("lblSrje"), QStringLiteral("JEA"));
    addTotal(QStringLiteral("支出金额:"), QStringLiteral("lblZcje"), QStringLiteral("JEB"));
    addHeaderValue(QStringLiteral("期末结余:"), QStringLiteral("lblQmye"));
    // The balance is added up here, row by row: the server cannot filter on it.
    FieldsNotSearched = {QStringLiteral("JYJE")};
}

void TfrmBbXjyhMx::showHeader()
{
    // Kept in m_account for IniRecord, which takes the account's opening amount from it.
    m_account = reports::readMoneyAccount(Data(), reportRequest().moneyAccount);
    headerValue(QStringLiteral("lblZhmc"))->setText(m_account.name);
    headerValue(QStringLiteral("lblYhzh"))->setText(m_account.bankAccount);
}

void TfrmBbXjyhMx::IniRecord()
{
    // The base class's step runs first; the balances below are written over whatever rows
    // dataSet() then holds.
    TfrmComMx::IniRecord();
    const reports::ReportRequest &request = reportRequest();
    const double opening =
        reports::openingBalance(Data(), m_account, request.moneyAccount, request.from, request.auditLevels);
    // A filter shows some of the movements, the totals are theirs; each row's balance and the
    // header's opening and closing balances stay the account's.
    const double closing = isFiltered() ? reports::writeAccountBalances(Data(), *dataSet(), request, opening)
                                        : reports::writeRunningBalance(*dataSet(), opening);
    // Both balances use thousands separators and two decimals, the same format the amount columns
    // get.
    headerValue(QStringLiteral("lblQcye"))->setText(formatFloat(opening, QStringLiteral("#,0.00")));
    headerValue(QStringLiteral("lblQmye"))->setText(formatFloat(closing, QStringLiteral("#,0.00")));
}

TfrmBbSzMx::TfrmBbSzMx(qint64 category, const QDate &from, const QDate &to, QWidget *parent)
    : TfrmComMx(reports::ReportKind::CategoryDetail,
                [&] {
                    reports::ReportRequest request = detailRequest(from, to);
                    request.category = category;
                    return request;
                }(),
                parent)
{
    setObjectName(QStringLiteral("frmBbSzMx"));
    BillIdField = QStringLiteral("ZBID");
    addHeaderValue(QStringLiteral("编    号:"), QStringLiteral("lblBh"));
    addHeaderValue(QStringLiteral("收入支出类别名称:"), QStringLiteral("lblMc"));
    // Here JEB is income and JEA expense, the reverse of the money-account detail above, matching
    // this report's columns.
    addTotal(QStringLiteral("收入金额:"), QStringLiteral("lblSrje"), QStringLiteral("JEB"));
    addTotal(QStringLiteral("支出税额:"), QStringLiteral("lblZcje"), QStringLiteral("JEA"));
}

void TfrmBbSzMx::showHeader()
{
    const reports::Category category = reports::readCategory(Data(), reportRequest().category);
    headerValue(QStringLiteral("lblBh"))->setText(category.code);
    headerValue(QStringLiteral("lblMc"))->setText(category.name);
}

} // namespace lm::client
