/*
 * Provides a list window for cash vouchers whose tables, caption, query and grid columns all come
 * from one Setup bundle, with two windows that differ only in the Setup they pass. CashVoucherList
 * copies the Setup into the base list's fields at construction and keeps only the query callable.
 * Each time the list opens, it rebuilds the SQL from the current period and status filter before
 * the base class opens the dataset.
 */
#include "client/reports/lists/CashVoucherLists.h"

#include "client/data/TData.h"
#include "client/data/sql/DocumentLists.h"
#include "platform/dataset/ClientDataSet.h"

namespace lm::client {

// m_query is dereferenced on every open, so the pointer in setup.query must stay valid for the
// window's whole life; the two windows below point it at namespace-level sql functions.
CashVoucherList::CashVoucherList(const Setup &setup, QWidget *parent)
    : TfrmComDczb(parent)
    , m_query(setup.query)
{
    setWindowTitle(setup.caption);
    HeaderTable = setup.headerTable;
    LineTable = setup.lineTable;
    LineDataSet = setup.lineDataSet;
    DocumentClass = setup.documentClass;
    DocumentObject = setup.documentObject;
    // The grid binds to the source that Data() returns for setup.dataSet, so that name must match
    // a source Data() knows.
    setListSource(&Data().dataSource(setup.dataSet));
    setGridColumns(setup.columns);
}

void CashVoucherList::OpenDataSet()
{
    // Rebuilt on every open so that a changed period or StatusFilter is picked up. It must come
    // before the base call, which opens ListDataSet with whatever command text is set at that
    // moment.
    ListDataSet->setCommandText((*m_query)(periodFrom(), periodTo(), StatusFilter));
    TfrmComDczb::OpenDataSet();
}

// This window's columns end with uFlag; the window below has no such column.
TfrmArapFykzWork::TfrmArapFykzWork(QWidget *parent)
    : CashVoucherList({.caption = QStringLiteral("费用开支单总表"),
                       .dataSet = QStringLiteral("Fykzzb"),
                       .headerTable = QStringLiteral("FYKZZB"),
                       .lineTable = QStringLiteral("FYKZ"),
                       .lineDataSet = QStringLiteral("Fykz"),
                       .documentClass = QStringLiteral("TfrmFykz"),
                       .documentObject = QStringLiteral("mnuFykz"),
                       .query = &sql::expenseVoucherList,
                       .columns = {{QStringLiteral("DJBH"), QStringLiteral("单号"), 100},
                                   {QStringLiteral("RQ"), QStringLiteral("日期"), 80},
                                   {QStringLiteral("JSR"), QStringLiteral("经办人"), 60},
                                   {QStringLiteral("aSFKFSMC"), QStringLiteral("付款方式"), 70},
                                   {QStringLiteral("aZHMC"), QStringLiteral("付款来源"), 90},
                                   {QStringLiteral("PH"), QStringLiteral("票号"), 60},
                                   {QStringLiteral("JE"), QStringLiteral("总金额"), 80},
                                   {QStringLiteral("BZ"), QStringLiteral("备注"), 120},
                                   {QStringLiteral("uFlag"), QStringLiteral("是否审核"), 60}}},
                      parent)
{
    setObjectName(QStringLiteral("frmArapFykzWork"));
}

// Mirrors the window above except for its tables, query, the labels on aSFKFSMC and aZHMC, and the
// missing uFlag column.
TfrmArapQtsrWork::TfrmArapQtsrWork(QWidget *parent)
    : CashVoucherList({.caption = QStringLiteral("其它收入单总表"),
                       .dataSet = QStringLiteral("Qtsrzb"),
                       .headerTable = QStringLiteral("QTSRZB"),
                       .lineTable = QStringLiteral("QTSR"),
                       .lineDataSet = QStringLiteral("Qtsr"),
                       .documentClass = QStringLiteral("TfrmQtsr"),
                       .documentObject = QStringLiteral("mnuQtsr"),
                       .query = &sql::incomeVoucherList,
                       .columns = {{QStringLiteral("DJBH"), QStringLiteral("单号"), 100},
                                   {QStringLiteral("RQ"), QStringLiteral("日期"), 80},
                                   {QStringLiteral("JSR"), QStringLiteral("经办人"), 60},
                                   {QStringLiteral("aSFKFSMC"), QStringLiteral("收款方式"), 70},
                                   {QStringLiteral("aZHMC"), QStringLiteral("收款去向"), 90},
                                   {QStringLiteral("PH"), QStringLiteral("票号"), 60},
                                   {QStringLiteral("JE"), QStringLiteral("总金额"), 80},
                                   {QStringLiteral("BZ"), QStringLiteral("备注"), 120}}},
                      parent)
{
    setObjectName(QStringLiteral("frmArapQtsrWork"));
}

} // namespace lm::client
