#pragma once

#include "client/basedata/framework/TfrmComJbzl.h"

namespace lm::client {

// The document-list layer over the list window: the grid the buttons follow (CurrentGrid,
// the main grid DBGrid1 once shown) and a hidden detail switch "明细资料(&I)" (Ctrl+I).
class TfrmComDczl : public TfrmComJbzl
{
    Q_OBJECT

public:
    explicit TfrmComDczl(QWidget *parent = nullptr);

    widgets::DbGrid *CurrentGrid = nullptr;
    QAction *aDetail;

    // After the dataset of a grid opened: the list's after-scroll step.
    virtual void dsAfterOpen(ClientDataSet &dataSet);
    virtual void aDetailExecute();
    void FormShow() override;
};

} // namespace lm::client
