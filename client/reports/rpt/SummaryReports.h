#pragma once

#include "client/reports/rpt/TFrmRptModal.h"

class QComboBox;

namespace lm::client {

// "现金银行总帐": per money account the opening balance, money in, money out and closing
// balance of the period. A double click opens the account's detail for the same period.
class TFrmRptXjyhHZ : public TFrmRptModal
{
    Q_OBJECT

public:
    explicit TFrmRptXjyhHZ(QWidget *parent = nullptr);

protected:
    void openRow() override;
};

// "现金银行明细帐": every movement of money in the period, by account. A double click opens
// the row's document.
class TFrmRptSzLsz : public TFrmRptModal
{
    Q_OBJECT

public:
    explicit TFrmRptSzLsz(QWidget *parent = nullptr);

protected:
    void openRow() override;
};

// "费用开支及其它收入汇总表": expense and other income per category. A double click opens the
// category's detail for the same period.
class TFrmRptSzHZ : public TFrmRptModal
{
    Q_OBJECT

public:
    explicit TFrmRptSzHZ(QWidget *parent = nullptr);

protected:
    void openRow() override;
};

// "费用开支及其它收入明细表": the expense and other-income lines of the period, of the category
// chosen in "收支类别：" ("所有": every category). A double click opens the line's document.
class TFrmRptSzMx : public TFrmRptModal
{
    Q_OBJECT

public:
    explicit TFrmRptSzMx(QWidget *parent = nullptr);

    QComboBox *categoryBox() const { return m_category; }

protected:
    void formShow() override;
    void addFilter(reports::ReportRequest &request) override;
    void openRow() override;

private:
    QComboBox *m_category;
};

} // namespace lm::client
