#pragma once

#include "client/basedata/framework/TfrmComEdit.h"

class QPushButton;

namespace lm::widgets {
class DbButtonEdit;
class DbComboBox;
class DbEdit;
} // namespace lm::widgets

namespace lm::client {

// The item edit window, opened by the item picker on the item dataset it lists (HpHelp),
// so the picker shows what is saved: "A" adds an item, "M" edits the current one. Code, name
// and category are required; a new item's code and name must be new, whichever command saves
// it. A new item is in use, a material and a product. The mnemonic code follows the name's
// pinyin initials while it is empty; the purchase price fills the sales and retail prices
// that are still 0. After a save the item's stock is summed over the warehouses, and with an
// opening quantity its retail price becomes the opening unit cost.
class TfrmItemEdit : public TfrmComEdit
{
    Q_OBJECT

public:
    explicit TfrmItemEdit(QWidget *parent = nullptr);
    ~TfrmItemEdit() override;

    widgets::DbButtonEdit *categoryBox() const { return m_category; }
    widgets::DbComboBox *unitBox() const { return m_unit; }
    QPushButton *btnNewCategory, *btnNewUnit;

    void FormShow() override;
    void FormClose() override;
    void dsOnNewRecord(ClientDataSet &dataSet) override;
    void sDataChange(Field *field) override;
    void MyAfterApplyUpdates() override;
    void SetDuplicateValue() override;
    bool IsDuplicate() override;
    // The lowest stock is not above the highest.
    bool IsValidRecord() override;

    // The category's find button: the category tree picker.
    void pickCategory();
    // "新增计量单位": the code lists, then the units again.
    void addUnit();

private:
    widgets::DbEdit *edit(const char *name, const char *field);
    void fillUnits();
    void focusMoved(QWidget *from, QWidget *to);
    void fillMnemonic();
    void followPurchasePrice();
    ClientDataSet &editing();

    widgets::DbEdit *m_name;
    widgets::DbEdit *m_mnemonic;
    widgets::DbEdit *m_purchasePrice;
    widgets::DbButtonEdit *m_category;
    widgets::DbComboBox *m_unit;
    QMetaObject::Connection m_focusWatch;
};

} // namespace lm::client
