#pragma once

#include "client/data/sql/Statement.h"
#include "client/reports/lists/TfrmComDczb.h"

#include <QDate>
#include <QList>

namespace lm::client {

// A list of the cash vouchers of one kind: its caption, shared header dataset, tables,
// document window, query and grid columns (field, title).
class CashVoucherList : public TfrmComDczb
{
    Q_OBJECT

public:
    struct Setup
    {
        QString caption;
        QString dataSet;
        QString headerTable;
        QString lineTable;
        QString lineDataSet;
        QString documentClass;
        QString documentObject;
        const sql::Statement<QDate, QDate, QString> *query;
        QList<GridColumn> columns;
    };

    CashVoucherList(const Setup &setup, QWidget *parent);

    void OpenDataSet() override;

private:
    const sql::Statement<QDate, QDate, QString> *m_query;
};

// "费用开支单总表": the expense vouchers (FYKZZB), opened in TfrmFykz.
class TfrmArapFykzWork : public CashVoucherList
{
    Q_OBJECT

public:
    explicit TfrmArapFykzWork(QWidget *parent = nullptr);
};

// "其它收入单总表": the other-income vouchers (QTSRZB), opened in TfrmQtsr.
class TfrmArapQtsrWork : public CashVoucherList
{
    Q_OBJECT

public:
    explicit TfrmArapQtsrWork(QWidget *parent = nullptr);
};

} // namespace lm::client
