#include "client/reports/lists/TfrmComDczl.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DbGrid.h"

#include <QAction>

namespace lm::client {

TfrmComDczl::TfrmComDczl(QWidget *parent)
    : TfrmComJbzl(parent)
{
    setObjectName(QStringLiteral("frmComDczl"));
    aDetail = action(QStringLiteral("aDetail"), QStringLiteral("明细资料(&I)"), QKeySequence(Qt::CTRL | Qt::Key_I),
                     [this] { aDetailExecute(); });
    aDetail->setCheckable(true);
    aDetail->setChecked(true);
    aDetail->setVisible(false);
}

void TfrmComDczl::FormShow()
{
    // Set before the base FormShow runs, so anything that call sets off already sees the main grid
    // as current.
    CurrentGrid = grid();
    TfrmComJbzl::FormShow();
    if (ListDataSet && ListDataSet->isActive())
        dsAfterOpen(*ListDataSet);
}

void TfrmComDczl::dsAfterOpen(ClientDataSet &dataSet)
{
    dsAfterScroll(dataSet);
}

void TfrmComDczl::aDetailExecute()
{
    if (!aDetail->isChecked())
        grid()->setFocus();
    if (ListDataSet)
        dsAfterScroll(*ListDataSet);
}

} // namespace lm::client
