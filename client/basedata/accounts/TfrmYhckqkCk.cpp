/*
 * Shows one transfer read-only. The constructor builds a caption and a label for each kRows entry
 * and names each label "lbl" plus its column, so valueLabel can find it again. formShow reads the
 * row by ID through a pooled dataset, only on the first show, and fills each label from its
 * column. The close button rejects the dialog.
 */
#include "client/basedata/accounts/TfrmYhckqkCk.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/Accounts.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

namespace {

// The captions, in order, with the column each shows.
const std::pair<const char *, const char *> kRows[] = {
    {"日    期：", "RQ"},      {"经 办 人：", "JSR"}, {"转出帐户：", "aZCZHMC"}, {"转入帐户：", "aZRZHMC"},
    {"票    号：", "PH"},      {"金    额：", "JE"},  {"备    注：", "BZ"},
};

} // namespace

TfrmYhckqkCk::TfrmYhckqkCk(qint64 id, QWidget *parent)
    : widgets::Form(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , m_id(id)
    , m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("frmYhckqkCk"));
    setWindowTitle(QStringLiteral("银行存款/取款"));
    auto *rows = new QFormLayout;
    for (const auto &[caption, column] : kRows) {
        auto *value = new QLabel(this);
        // The name is the lookup key for valueLabel and formShow, e.g. "lblJE" for the amount.
        value->setObjectName(QStringLiteral("lbl") + QLatin1String(column));
        value->setMinimumWidth(220);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addRow(QString::fromUtf8(caption), value);
    }
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setDefault(true);
    on(m_close, &QPushButton::clicked, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addLayout(buttons);
}

QLabel *TfrmYhckqkCk::valueLabel(const QString &column) const
{
    return findChild<QLabel *>(QStringLiteral("lbl") + column);
}

void TfrmYhckqkCk::formShow()
{
    // m_read makes a later show keep the first values instead of reading the row again.
    if (m_read)
        return;
    m_read = true;
    PooledDataSet transfer(Data());
    transfer->setCommandText(sql::transferWithAccountNames(m_id));
    transfer->open();
    // If no row has this ID, every label stays empty; m_read is already set, so the read is not
    // retried.
    if (transfer->isEmpty())
        return;
    for (const auto &[caption, column] : kRows) {
        const Field *field = transfer->fieldByName(QLatin1String(column));
        // JE goes through formatFloat with "#,0.00", so 1234.5 shows as "1,234.50"; every other
        // column shows its string form.
        valueLabel(QLatin1String(column))
            ->setText(QLatin1String(column) == QLatin1String("JE")
                          ? formatFloat(field->asFloat(), QStringLiteral("#,0.00"))
                          : field->asString());
    }
}

} // namespace lm::client
