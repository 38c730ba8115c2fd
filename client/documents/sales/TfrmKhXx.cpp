/*
 * Shows one customer's contact and bank details in a modal dialog of six read-only label rows. The
 * constructor pairs each label with its field name in m_values. setCustomer runs one query and
 * fills every label from that list, and shown reads a label back by field name.
 * showCustomerInformation creates, fills and runs the dialog in one call.
 */
#include "client/documents/sales/TfrmKhXx.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/SalesDocuments.h"
#include "platform/dataset/ClientDataSet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

TfrmKhXx::TfrmKhXx(QWidget *parent)
    : widgets::Form(parent)
{
    setObjectName(QStringLiteral("frmKhXx"));
    setWindowTitle(QStringLiteral("客户资料"));
    auto *fields = new QFormLayout;
    const char *const captions[][2] = {{"客户全称：", "QC"}, {"地    址：", "DZ"}, {"电    话：", "DH"},
                                       {"纳 税 号：", "NSH"}, {"开户银行：", "KHYH"}, {"银行帐号：", "YHZH"}};
    for (const auto &[caption, field] : captions) {
        auto *value = new QLabel(this);
        value->setObjectName(QStringLiteral("lbl") + QLatin1String(field));
        value->setMinimumWidth(260);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        fields->addRow(QString::fromUtf8(caption), value);
        // Each label is kept with its field name (for example QC with lblQC), so setCustomer and
        // shown can find it without searching the widgets.
        m_values.append({QLatin1String(field), value});
    }
    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    on(btnClose, &QPushButton::clicked, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void TfrmKhXx::setCustomer(qint64 id)
{
    PooledDataSet customer(Data());
    customer->setCommandText(sql::customerDetails(id));
    customer->open();
    for (const auto &[field, label] : m_values)
        label->setText(customer->isEmpty() ? QString() : customer->fieldByName(field)->asString());
}

QString TfrmKhXx::shown(const QString &fieldName) const
{
    for (const auto &[field, label] : m_values)
        if (field == fieldName)
            return label->text();
    return QString();
}

void showCustomerInformation(QWidget *parent, qint64 id)
{
    // The dialog lives on the stack. exec blocks until it closes, and the dialog is destroyed when
    // the function returns.
    TfrmKhXx dialog(parent);
    dialog.setCustomer(id);
    dialog.exec();
}

} // namespace lm::client
