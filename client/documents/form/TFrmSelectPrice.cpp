/*
 * A modal dialog that reads an item by its code and lets the user take one of its six stored
 * prices or type digits as the line's price. setItem fills the labels and the editable combo box.
 * The line edit's event filter drops non-digit characters and strips a chosen entry's label on
 * focus loss, and 确定 strips it again before accepting, so price() holds only the value.
 * selectPrice wraps construction, setItem and exec into one call.
 */
#include "client/documents/form/TFrmSelectPrice.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Documents.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

namespace {

// The price labels and the item columns they show.
const char *const kPrices[][2] = {
    {"采购价：", "JJ"}, {"销售价：", "JJJ"}, {"领用价：", "JQJ"},
    {"参考价格一：", "F1"}, {"参考价格二：", "F2"}, {"参考价格三：", "F3"},
};

} // namespace

TFrmSelectPrice::TFrmSelectPrice(QWidget *parent)
    : widgets::Form(parent)
{
    setObjectName(QStringLiteral("FrmSelectPrice"));
    setWindowTitle(QStringLiteral("价格录入"));
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("lblPM"));
    m_unit = new QLabel(this);
    m_unit->setObjectName(QStringLiteral("lblDW"));
    m_price = new QComboBox(this);
    m_price->setObjectName(QStringLiteral("cbPrice"));
    // Editable so a price can be typed; NoInsert keeps typed text from being added to the list on
    // Enter.
    m_price->setEditable(true);
    m_price->setInsertPolicy(QComboBox::NoInsert);
    // The filter goes on the inner line edit, since typing and focus changes reach it rather than
    // the combo box.
    m_price->lineEdit()->installEventFilter(this);
    connect(m_price, &QComboBox::activated, this, [this] { takeBareValue(); });

    btnOk = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The label is stripped before accept(), so price() read after exec() holds only the value
    // even if the box never lost focus.
    on(btnOk, &QPushButton::clicked, [this] {
        takeBareValue();
        accept();
    });
    on(btnCancel, &QPushButton::clicked, [this] { reject(); });

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("货品名称："), m_name);
    fields->addRow(QStringLiteral("计量单位："), m_unit);
    fields->addRow(QStringLiteral("价格："), m_price);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

void TFrmSelectPrice::setItem(const QString &code, const QString &price)
{
    PooledDataSet item(Data());
    item->setCommandText(sql::itemByCode(code));
    item->open();
    // Cleared before the lookup result is checked, so an unknown code leaves the list empty.
    m_price->clear();
    if (!item->isEmpty()) {
        m_name->setText(item->fieldByName(QStringLiteral("PM"))->asString());
        m_unit->setText(item->fieldByName(QStringLiteral("DW"))->asString());
        for (const auto &[label, column] : kPrices)
            m_price->addItem(QString::fromUtf8(label) + formatGeneral(item->fieldByName(QLatin1String(column))->asFloat()));
    }
    // No entry is selected, so the edit text shows the line's own price rather than the first
    // listed price.
    m_price->setCurrentIndex(-1);
    m_price->setEditText(price);
}

QString TFrmSelectPrice::price() const
{
    return m_price->currentText();
}

// A listed entry "采购价：12.5" becomes "12.5".
void TFrmSelectPrice::takeBareValue()
{
    const QString text = m_price->currentText();
    // Label and value are split at the full-width colon; text without one, such as a typed price,
    // is left as it is.
    const qsizetype colon = text.indexOf(u'：');
    if (colon >= 0)
        m_price->setEditText(text.mid(colon + 1));
}

bool TFrmSelectPrice::eventFilter(QObject *watched, QEvent *event)
{
    if (m_price && watched == m_price->lineEdit()) {
        if (event->type() == QEvent::FocusOut)
            takeBareValue();
        if (event->type() == QEvent::KeyPress) {
            // A decimal point or minus sign is refused as well, since only 0 to 9 pass; keys whose
            // text is empty or unprintable, such as Backspace or the arrows, go through.
            const auto *key = static_cast<QKeyEvent *>(event);
            const QString text = key->text();
            // Only digits are typed; editing and moving keys keep working.
            if (!text.isEmpty() && text.at(0).isPrint() && !(text.at(0) >= u'0' && text.at(0) <= u'9'))
                return true;
        }
    }
    return widgets::Form::eventFilter(watched, event);
}

std::optional<QString> selectPrice(QWidget *parent, const QString &itemCode, const QString &price)
{
    // The dialog lives on the stack for one exec() call: 取消 or closing the window yields nullopt,
    // 确定 yields price().
    TFrmSelectPrice dialog(parent);
    dialog.setItem(itemCode, price);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.price();
}

} // namespace lm::client
