#pragma once

#include "platform/widgets/Form.h"

class QLabel;
class QPushButton;

namespace lm::client {

// "客户资料": a customer's full name, address, telephone, tax number, bank and bank account,
// read from the customer's row. 关闭 or Esc closes it.
class TfrmKhXx : public widgets::Form
{
    Q_OBJECT

public:
    explicit TfrmKhXx(QWidget *parent = nullptr);

    // Reads the customer with this ID (an unknown ID shows empty fields).
    void setCustomer(qint64 id);
    // The text shown beside a caption's field (QC, DZ, DH, NSH, KHYH, YHZH).
    QString shown(const QString &fieldName) const;

    QPushButton *btnClose;

private:
    QList<std::pair<QString, QLabel *>> m_values;
};

// Opens the dialog modally for the customer `id`.
void showCustomerInformation(QWidget *parent, qint64 id);

} // namespace lm::client
