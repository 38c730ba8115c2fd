/*
 * Shows a checkable list of warehouses, customers or suppliers and returns the checked entries.
 * The constructor creates the fixed "all" entry as row 0; load() then runs the kind's query on the
 * shared temporary dataset and appends one "name(id)" entry per row, checking the IDs found in
 * `previous`. itemChanged() keeps "all" and the other entries mutually exclusive, and m_adjusting
 * mutes it while the code itself changes check states. confirm() reads the checked entries back
 * out of their texts, so the expected order is construct, load(), then exec().
 */
#include "client/basedata/framework/TMultiSelectFrm.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/sql/BaseData.h"
#include "platform/core/Errors.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/Guard.h"
#include "platform/widgets/Messages.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace lm::client {

namespace {

const QString kAll = QStringLiteral("所有(0)");

// "名称(12)" -> "12"; "名称(12)" -> "名称".
QString idOf(const QString &entry)
{
    // Takes the text between the last '(' and the final character, which must be ')'. For
    // "仓库A(12)", open is 3 and the size is 7, so mid(4, 2) gives "12"; a name that itself contains
    // parentheses still works because the last '(' is used.
    const int open = entry.lastIndexOf(QLatin1Char('('));
    return entry.mid(open + 1, entry.size() - open - 2);
}

QString nameOf(const QString &entry)
{
    return entry.left(entry.lastIndexOf(QLatin1Char('(')));
}

} // namespace

TMultiSelectFrm::TMultiSelectFrm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("MultiSelectFrm"));
    setWindowTitle(QStringLiteral("多选"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lstChoices"));
    // The "all" entry must stay at row 0: itemChanged() and confirm() treat row 0 as "all", and
    // load() only appends after it.
    auto *all = new QListWidgetItem(kAll, m_list);
    all->setFlags(all->flags() | Qt::ItemIsUserCheckable);
    all->setCheckState(Qt::Unchecked);
    // itemChanged is emitted for every check change, including those made by load() and by
    // itemChanged() itself, which is why m_adjusting exists.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) { itemChanged(item); });

    auto *ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *quit = new QPushButton(QStringLiteral("退出(&C)"), this);
    quit->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, widgets::guarded([this] { confirm(); }));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
}

void TMultiSelectFrm::load(const QString &kind, const QString &previous)
{
    const QString upper = kind.toUpper();
    QString select;
    if (upper == QLatin1String("STOCK")) {
        setWindowTitle(QStringLiteral("请选择仓库"));
        select = sql::warehouseChoices();
    } else if (upper == QLatin1String("CUST")) {
        setWindowTitle(QStringLiteral("请选择客户"));
        select = sql::customerChoices();
    } else if (upper == QLatin1String("GYS")) {
        setWindowTitle(QStringLiteral("请选择供应商"));
        select = sql::supplierChoices();
    } else {
        // An unknown kind throws before the list or the temporary dataset is touched.
        throw DataError(QStringLiteral("未知的选择类型：") + kind);
    }
    // The outer parentheses are optional: "(1, 3)" and "1,3" both give {"1", "3"}; an empty
    // `previous` checks nothing.
    QString inner = previous.trimmed();
    if (inner.startsWith(QLatin1Char('(')))
        inner = inner.mid(1);
    if (inner.endsWith(QLatin1Char(')')))
        inner.chop(1);
    QSet<QString> checked;
    for (const QString &id : inner.split(QLatin1Char(','), Qt::SkipEmptyParts))
        checked.insert(id.trimmed());

    // With m_adjusting set, the exclusion rule is not applied here, so `previous` "(0,2)" leaves
    // both "all" and ID 2 checked.
    m_adjusting = true;
    m_list->item(0)->setCheckState(checked.contains(QStringLiteral("0")) ? Qt::Checked : Qt::Unchecked);
    // The shared dataset is closed before its command text changes; field 0 of each row is the ID
    // and field 1 the name.
    ClientDataSet &tmp = Data().Tmp();
    tmp.close();
    tmp.setCommandText(select);
    tmp.open();
    for (tmp.first(); !tmp.eof(); tmp.next()) {
        const QString id = tmp.field(0)->asString();
        auto *item = new QListWidgetItem(tmp.field(1)->asString() + QLatin1Char('(') + id + QLatin1Char(')'), m_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(id) ? Qt::Checked : Qt::Unchecked);
    }
    m_adjusting = false;
}

void TMultiSelectFrm::itemChanged(QListWidgetItem *item)
{
    // Only checking an entry acts; unchecking one changes nothing else.
    if (m_adjusting || item->checkState() != Qt::Checked)
        return;
    m_adjusting = true;
    if (m_list->row(item) == 0) {
        for (int i = 1; i < m_list->count(); ++i)
            m_list->item(i)->setCheckState(Qt::Unchecked);
    } else {
        m_list->item(0)->setCheckState(Qt::Unchecked);
    }
    m_adjusting = false;
}

void TMultiSelectFrm::confirm()
{
    QStringList ids, names;
    // Entries are read in list order, so the IDs come out in the order the query returned them;
    // "所有(0)" gives the ID "0" through idOf.
    for (int i = 0; i < m_list->count(); ++i) {
        const QString entry = m_list->item(i)->text();
        if (m_list->item(i)->checkState() != Qt::Checked)
            continue;
        ids << idOf(entry);
        names << (i == 0 ? QStringLiteral("所有") : nameOf(entry));
    }
    // With nothing checked, the window title (such as "请选择仓库") is shown as the message and
    // m_selected stays false.
    if (ids.isEmpty()) {
        widgets::messageBox(windowTitle(), QStringLiteral("信息"), widgets::MessageIcon::Information);
        return;
    }
    m_ids = QLatin1Char('(') + ids.join(QLatin1Char(',')) + QLatin1Char(')');
    m_names = names.join(QLatin1Char(','));
    m_selected = true;
    accept();
}

} // namespace lm::client
