#pragma once

// How the cash-voucher tests work a voucher window as the clerk does.

#include "client/documents/cash/CashVouchers.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"

#include <QAction>
#include <QComboBox>
#include <QTest>

namespace lm::testing {

// Chooses an entry of a drop-down as the user does, which writes its key into the field.
inline void choose(QComboBox *box, const QString &text)
{
    const int index = box->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    box->setCurrentIndex(index);
    emit box->activated(index);
}

inline void setCell(client::CashVoucherForm *form, const QString &fieldName, const QString &text)
{
    lm::widgets::DataSetModel *model = form->DBGrid1->dataSetModel();
    const int row = std::max(model->currentRow(), 0);
    QVERIFY(model->setData(model->index(row, model->columnOf(fieldName)), text, Qt::EditRole));
}

// A line typed as the clerk types it: a new line unless the blank one is waiting, its
// category code and its amount.
inline void typeLine(client::CashVoucherForm *form, const QString &code, const QString &amount)
{
    if (!form->MxDataSet()->isInserting() || form->MxDataSet()->isModified())
        form->aInsert->trigger();
    setCell(form, QStringLiteral("aBH"), code);
    setCell(form, QStringLiteral("JE"), amount);
}

} // namespace lm::testing
