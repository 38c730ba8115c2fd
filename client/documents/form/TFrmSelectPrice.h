#pragma once

#include "platform/widgets/Form.h"

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace lm::client {

// "价格录入": the price of a line, chosen from the item's prices or typed. The item's name and
// unit are shown; the price box starts with the line's price and lists "采购价：", "销售价：",
// "领用价：", "参考价格一：", "参考价格二：", "参考价格三：" with the item's JJ, JJJ, JQJ, F1, F2
// and F3; only the digits 0 to 9 can be typed. A chosen entry becomes its bare value when the
// box is left and on 确定(&O).
class TFrmSelectPrice : public widgets::Form
{
    Q_OBJECT

public:
    explicit TFrmSelectPrice(QWidget *parent = nullptr);

    // Reads the item by its code and starts with the line's price.
    void setItem(const QString &code, const QString &price);
    QString price() const;

    QComboBox *priceBox() const { return m_price; }
    QLabel *itemName() const { return m_name; }
    QLabel *itemUnit() const { return m_unit; }
    QPushButton *btnOk, *btnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeBareValue();

    QComboBox *m_price = nullptr;
    QLabel *m_name;
    QLabel *m_unit;
};

// Opens the dialog modally; the price text on 确定(&O), nothing on 取消(&C).
std::optional<QString> selectPrice(QWidget *parent, const QString &itemCode, const QString &price);

} // namespace lm::client
