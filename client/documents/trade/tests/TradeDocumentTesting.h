#pragma once

// What the purchase and sales document tests share: a logged-in shell session over a real
// server with the document windows registered and the base data inserted, and the steps both
// take on a document form (a grid cell typed, a partner chosen, an audit confirmed).
#include "ShellFixture.h"

#include "client/data/AppContext.h"
#include "client/data/BusinessFunctions.h"
#include "client/data/TData.h"
#include "client/documents/form/TfrmComDj.h"
#include "client/reports/rpt/SummaryReports.h"
#include "client/security/rights/TGlobal.h"
#include "platform/core/Clock.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WindowRegistry.h"

#include <QAction>
#include <QTest>

#include <initializer_list>

namespace lm::client::testing {

// Types `text` into the current line's cell of `fieldName` (the first line when none is current).
inline void setCell(TfrmComDj *form, const QString &fieldName, const QString &text)
{
    widgets::DataSetModel *model = form->DBGrid1->dataSetModel();
    const int row = std::max(model->currentRow(), 0);
    QVERIFY(model->setData(model->index(row, model->columnOf(fieldName)), text, Qt::EditRole));
}

// The partner as the picker leaves it: key 1 and `name`.
inline void choosePartner(TfrmComDj *form, const char *idField, const char *nameField, const QString &name)
{
    ClientDataSet &header = *form->ZbDataSet();
    if (!header.isEditing())
        header.edit();
    header.fieldByName(QLatin1String(idField))->setAsInteger(1);
    header.fieldByName(QLatin1String(nameField))->setAsString(name);
}

// The lines' display texts of `fields`, a line's cells joined by spaces, lines by ";".
inline QString lineTexts(ClientDataSet &lines, const QStringList &fields)
{
    QStringList rows;
    for (lines.first(); !lines.eof(); lines.next()) {
        QStringList cells;
        for (const QString &name : fields)
            cells << lines.fieldByName(name)->displayText();
        rows << cells.join(u' ');
    }
    return rows.join(u';');
}

// Totals "现金银行明细帐" for today in `report`; the last row of the kind (LX) `kind`, -1 when none.
inline int cashReportRow(TFrmRptSzLsz &report, const QString &kind)
{
    report.show();
    report.dateFrom()->setValue(Clock::today());
    report.dateTo()->setValue(Clock::today());
    report.aTotal->trigger();
    widgets::DbGrid *grid = report.grid();
    const int column = grid->dataSetModel()->columnOf(QStringLiteral("LX"));
    int row = -1;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->model()->index(r, column).data().toString() == kind)
            row = r;
    return row;
}

// The rows of a payment's or receipt's amount rules: 结算金额 `settle`, then the field `left`
// left with `typed` in it; `expected` is FKJE ZK ZKJE after. `paidRow` names the row leaving FKJE.
inline void addSettlementAmountRows(const char *paidRow)
{
    QTest::addColumn<QString>("settle");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("rate 98.5") << "1000" << "ZK" << "98.5" << "985 98.5 15";
    QTest::newRow(paidRow) << "1000" << "FKJE" << "990" << "990 99 10";
    QTest::newRow("discount 30") << "1000" << "ZKJE" << "30" << "970 97 30";
    QTest::newRow("settlement at 100%") << "250" << "YFJE" << "250" << "250 100 0";
}

// The session the document tests run in and the steps they share.
class TradeDocumentSession : public ShellFixture
{
public:
    // Logs in with warehouse 1 as the default, registers the windows, inserts `rows` and turns
    // on one-step audit; the users' rights are built from the menus.
    TradeDocumentSession(void (*registerWindows)(widgets::WindowRegistry &), std::initializer_list<const char *> rows)
    {
        markFirstRunDone();
        logIn();
        appContext().DefaultWarehouseId = 1;
        registerWindows(widgets::WindowRegistry::instance());
        for (const char *sql : rows)
            exec(QString::fromUtf8(sql));
        exec(QStringLiteral("update CompanyInfo set fAuditNum = 1"));
        rights::TGlobal::instance().createRights(Data());
    }

    // Stock on hand of item `item` in warehouse 1 today.
    static double stock(int item)
    {
        return StockOnHand(QString::number(item), Clock::today().toString(Qt::ISODate), QStringLiteral("1"), Data().Tmp());
    }
    // One row of addSettlementAmountRows() on a new payment or receipt form.
    template <typename Form>
    void checkSettlementAmountRule()
    {
        QFETCH(QString, settle);
        QFETCH(QString, left);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        Form form;
        form.FEditMode = QStringLiteral("A");
        form.show();
        ClientDataSet &header = *form.ZbDataSet();
        header.fieldByName(QStringLiteral("YFJE"))->setAsString(settle);
        header.fieldByName(left)->setAsString(typed);
        form.amountLeft(left);
        QCOMPARE(QStringLiteral("%1 %2 %3").arg(header.fieldByName(QStringLiteral("FKJE"))->asFloat())
                     .arg(header.fieldByName(QStringLiteral("ZK"))->asFloat())
                     .arg(header.fieldByName(QStringLiteral("ZKJE"))->asFloat()),
                 expected);
        messages.answer(widgets::MessageButton::No);
        form.close();
    }
    // Audits the form's document, confirming the question.
    void audit(TfrmComDj *form)
    {
        messages.answer(widgets::MessageButton::Yes);
        form->aAudit->trigger();
    }
};

} // namespace lm::client::testing
