#pragma once

#include "client/basedata/framework/TTreeModelFrm.h"

namespace lm::client {

// "部门资料": departments (BM), keyed by the typed code ID.
class TDepartFrm : public TTreeModelFrm
{
    Q_OBJECT

public:
    explicit TDepartFrm(QWidget *parent = nullptr);

protected:
    void checkDuplicate(ClientDataSet &dataSet) override;
};

// "货品类别": item categories (Pub_ItemType), keyed by the typed code ItemType.
class TItemTypeFrm : public TTreeModelFrm
{
    Q_OBJECT

public:
    explicit TItemTypeFrm(QWidget *parent = nullptr);

protected:
    void checkDuplicate(ClientDataSet &dataSet) override;
};

// "选项基本资料": the code lists (Pub_Project). Groups sit at the first level under "全部",
// lists at the second; entries are added under a list and get the next free code.
class TPub_ProjectFrm : public TTreeModelFrm
{
    Q_OBJECT

public:
    explicit TPub_ProjectFrm(QWidget *parent = nullptr);

protected:
    bool newRowAllowed() override;
    void checkDuplicate(ClientDataSet &dataSet) override;
    void formShow() override;
};

} // namespace lm::client
