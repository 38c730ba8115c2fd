/*
 * Implements a condition-list filter for a grid's dataset. Conditions are kept as text lines
 * "link;field;operator;value;" in a process-wide store keyed by the dataset's owner and name, so
 * they survive between openings of the dialog. TKingFilter edits the list for one dataset and
 * writes it to the store on confirm. TKingFilterDialog::run installs an onFilterRecord hook that
 * reads the store under the same key on each record, and toggles Filtered to apply it. accepts
 * folds the lines left to right, comparing each value according to the field's kind.
 */
#include "client/basedata/framework/TKingFilterDialog.h"

#include "client/data/TData.h"
#include "platform/core/FloatFormat.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/DbGrid.h"
#include "platform/widgets/Guard.h"
#include "platform/widgets/Messages.h"
#include "platform/widgets/WaitCursor.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lm::client {

namespace kingfilter {

namespace {

// Static local: one store for the whole process, shared by every dialog and every filter hook.
QHash<QString, QStringList> &store()
{
    static QHash<QString, QStringList> conditions;
    return conditions;
}

bool isIntegerKind(FieldType type)
{
    return type == FieldType::Integer || type == FieldType::LargeInt || type == FieldType::AutoInc;
}

bool readBool(const QString &text)
{
    // Only the three listed texts read as false (trimmed, case-insensitive). Anything else,
    // including empty text, reads as true.
    const QString t = text.trimmed().toLower();
    return !(t == QLatin1String("false") || t == QLatin1String("0") || t == QStringLiteral("否"));
}

// The difference of the field's value and the value text: 0 equal, <0 less, >0 more.
// nullopt when the text cannot be read as the field's kind.
std::optional<double> difference(const Field &field, const QString &value)
{
    const FieldType type = field.dataType();
    bool ok = true;
    // For integers, a field value of 150 against the text "100" gives 50, so "greater" holds and
    // "less" does not.
    if (isIntegerKind(type)) {
        const qint64 v = value.trimmed().toLongLong(&ok);
        return ok ? std::optional<double>(double(field.asInteger() - v)) : std::nullopt;
    }
    // Booleans only distinguish equal (0) from different (1); operatorsFor offers just those two
    // operators for them.
    if (type == FieldType::Boolean)
        return field.asBoolean() == readBool(value) ? 0.0 : 1.0;
    if (type == FieldType::Float) {
        // Amounts compare as numbers, typed as they show ("1,500.00") or plain.
        const double v = withoutGroupSeparators(value.trimmed(), field.displayFormat()).toDouble(&ok);
        return ok ? std::optional<double>(field.asFloat() - v) : std::nullopt;
    }
    // For dates, the result is the number of days from the typed date to the field's date, so a
    // later field value is positive.
    if (type == FieldType::Date) {
        const QDate v = QDate::fromString(value.trimmed(), Qt::ISODate);
        if (!v.isValid())
            return std::nullopt;
        return double(v.daysTo(field.asDate()));
    }
    if (type == FieldType::DateTime) {
        QDateTime v = QDateTime::fromString(value.trimmed(), Qt::ISODate);
        if (!v.isValid())
            v = QDateTime(QDate::fromString(value.trimmed(), Qt::ISODate), QTime(0, 0));
        if (!v.isValid())
            return std::nullopt;
        return double(v.secsTo(field.asDateTime()));
    }
    // Other kinds compare the trimmed display text with the typed value under the locale's
    // ordering.
    return double(QString::localeAwareCompare(field.displayText().trimmed(), value));
}

bool lineAccepts(const ClientDataSet &dataSet, const QStringList &parts)
{
    const Field *field = dataSet.findField(parts.value(1));
    // A line on a field the dataset does not have filters nothing out.
    if (!field)
        return true;
    const int op = parts.value(2).toInt();
    const QString value = parts.value(3);
    const QString text = field->displayText();
    // Operators 6 to 11 test the display text directly, case-sensitive, without reading it as the
    // field's kind.
    switch (op) {
    case 6: return text.startsWith(value);
    case 7: return !text.startsWith(value);
    case 8: return text.endsWith(value);
    case 9: return !text.endsWith(value);
    case 10: return text.contains(value);
    case 11: return !text.contains(value);
    default: break;
    }
    const std::optional<double> d = difference(*field, value);
    // An unreadable value, such as "abc" for an integer field or a float that does not parse,
    // makes the line reject every row.
    if (!d)
        return false;
    switch (op) {
    case 0: return *d == 0;
    case 1: return *d != 0;
    case 2: return *d > 0;
    case 3: return *d >= 0;
    case 4: return *d < 0;
    case 5: return *d <= 0;
    default: return true;
    }
}

} // namespace

QStringList operatorTexts()
{
    return {QStringLiteral("等于"), QStringLiteral("不等于"), QStringLiteral("大于"), QStringLiteral("大于或等于"),
            QStringLiteral("小于"), QStringLiteral("小于或等于"), QStringLiteral("始于"), QStringLiteral("并非起始于"),
            QStringLiteral("止于"), QStringLiteral("并非结束于"), QStringLiteral("包含"), QStringLiteral("不包含")};
}

// The codes index operatorTexts. A Blob field gets none, which disables the operator box and makes
// conditionValid refuse.
QList<int> operatorsFor(FieldType type)
{
    switch (type) {
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Date:
    case FieldType::DateTime:
        return {0, 1, 2, 3, 4, 5};
    case FieldType::Boolean:
        return {0, 1};
    case FieldType::Blob:
        return {};
    default:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    }
}

QString storeName(const ClientDataSet &dataSet)
{
    // A dataset of the TData module is keyed "Data." plus its name. Any other dataset is keyed by
    // its parent's object name, which is empty when it has no parent.
    if (qobject_cast<const TData *>(dataSet.parent()))
        return QStringLiteral("Data.") + dataSet.name();
    const QString owner = dataSet.parent() ? dataSet.parent()->objectName() : QString();
    return owner + QLatin1Char('.') + dataSet.name();
}

QStringList conditions(const QString &name)
{
    return store().value(name);
}

void setConditions(const QString &name, const QStringList &lines)
{
    // An empty list removes the key, so conditions() returns an empty list afterwards.
    if (lines.isEmpty())
        store().remove(name);
    else
        store().insert(name, lines);
}

bool accepts(const ClientDataSet &dataSet, const QStringList &lines)
{
    // There is no precedence: lines fold left to right and the first line's link is ignored. For
    // example, A, then B with link 1, then C with link 0 gives (A || B) && C. An empty list
    // accepts every row.
    bool result = true;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList parts = lines.at(i).split(QLatin1Char(';'));
        if (i == 0)
            result = lineAccepts(dataSet, parts);
        else if (parts.value(0) == QLatin1String("1"))
            result = result || lineAccepts(dataSet, parts);
        else
            result = result && lineAccepts(dataSet, parts);
    }
    return result;
}

// Only integer and date kinds are checked here, and a date-time only needs its first ten
// characters to form an ISO date. Other kinds always pass.
bool valueFits(FieldType type, const QString &value)
{
    bool ok = true;
    if (isIntegerKind(type))
        value.trimmed().toLongLong(&ok);
    else if (type == FieldType::Date || type == FieldType::DateTime)
        ok = QDate::fromString(value.trimmed().left(10), Qt::ISODate).isValid();
    return ok;
}

} // namespace kingfilter

TKingFilter::TKingFilter(widgets::DbGrid &grid, ClientDataSet &dataSet, QWidget *parent, const QStringList &leftOut)
    : QDialog(parent), m_dataSet(dataSet)
{
    setObjectName(QStringLiteral("KingFilter"));
    setWindowTitle(QStringLiteral("万能过滤"));
    auto *conditionGroup = new QGroupBox(QStringLiteral("筛选条件(&T)"), this);
    m_list = new QListWidget(conditionGroup);
    m_list->setObjectName(QStringLiteral("lstConditions"));
    (new QVBoxLayout(conditionGroup))->addWidget(m_list);

    auto *editGroup = new QGroupBox(this);
    m_field = new QComboBox(editGroup);
    m_field->setObjectName(QStringLiteral("cbxField"));
    m_operator = new QComboBox(editGroup);
    m_operator->setObjectName(QStringLiteral("cbxOperator"));
    m_value = new QComboBox(editGroup);
    m_value->setObjectName(QStringLiteral("cbxValue"));
    m_value->setEditable(true);
    m_link = new QComboBox(editGroup);
    m_link->setObjectName(QStringLiteral("cbxLink"));
    m_link->addItems({QStringLiteral("并且"), QStringLiteral("或者")});
    auto *editLayout = new QGridLayout(editGroup);
    editLayout->addWidget(new QLabel(QStringLiteral("条件项目"), editGroup), 0, 0);
    editLayout->addWidget(m_field, 1, 0);
    editLayout->addWidget(new QLabel(QStringLiteral("条件符号"), editGroup), 0, 1);
    editLayout->addWidget(m_operator, 1, 1);
    editLayout->addWidget(new QLabel(QStringLiteral("条件值"), editGroup), 0, 2);
    editLayout->addWidget(m_value, 1, 2);
    editLayout->addWidget(m_link, 1, 3);

    auto *actionGroup = new QGroupBox(QStringLiteral("操作"), this);
    auto *actionLayout = new QVBoxLayout(actionGroup);
    const auto button = [&](const char *name, const QString &text, auto handler) {
        auto *b = new QPushButton(text, actionGroup);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        actionLayout->addWidget(b);
        connect(b, &QPushButton::clicked, this, widgets::guarded(handler));
    };
    button("btnAdd", QStringLiteral("添加条件"), [this] { addCondition(); });
    button("btnDelete", QStringLiteral("删除条件"), [this] { deleteCondition(); });
    button("btnOk", QStringLiteral("确    定"), [this] { confirm(); });
    button("btnCancel", QStringLiteral("取    消"), [this] { reject(); });
    button("btnClear", QStringLiteral("清除条件"), [this] { clearConditions(); });
    button("btnReplace", QStringLiteral("替换条件"), [this] { replaceCondition(); });

    auto *layout = new QGridLayout(this);
    layout->addWidget(conditionGroup, 0, 0);
    layout->addWidget(actionGroup, 0, 1, 2, 1);
    layout->addWidget(editGroup, 1, 0);

    // The field box lists the grid's columns by caption, skipping columns without a field and
    // names in leftOut (in any case). m_fieldNames holds the field name at the same index, and
    // every lookup goes through it.
    widgets::DataSetModel *model = grid.dataSetModel();
    for (int column = 0; column < model->columnCount(); ++column) {
        const Field *field = model->fieldAt(column);
        if (!field || leftOut.contains(field->fieldName(), Qt::CaseInsensitive))
            continue;
        m_field->addItem(model->headerData(column, Qt::Horizontal).toString());
        m_fieldNames.append(field->fieldName());
    }
    // Starts from the conditions an earlier dialog stored for this dataset.
    m_lines = kingfilter::conditions(kingfilter::storeName(dataSet));
    showLines();
    // Connected after the box is filled, so adding items triggers no update.
    connect(m_field, &QComboBox::currentIndexChanged, this, widgets::guarded([this] { fieldChanged(); }));
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            widgets::guarded([this] { loadCondition(m_list->currentRow()); }));
    if (m_field->count() > 0)
        m_field->setCurrentIndex(0);
    // Called directly because the index is already 0 after the first addItem, and setting it again
    // emits no change.
    fieldChanged();
}

void TKingFilter::fieldChanged()
{
    m_operator->clear();
    m_value->clear();
    // An index of -1 gives an empty name, which finds no field.
    const Field *field = m_dataSet.findField(m_fieldNames.value(m_field->currentIndex()));
    if (!field) {
        m_operator->setEnabled(false);
        return;
    }
    const QStringList texts = kingfilter::operatorTexts();
    for (int op : kingfilter::operatorsFor(field->dataType()))
        m_operator->addItem(texts.at(op), op);
    m_operator->setEnabled(m_operator->count() > 0);
    // Boolean fields offer True and False, both of which readBool reads correctly.
    if (field->dataType() == FieldType::Boolean)
        m_value->addItems({QStringLiteral("True"), QStringLiteral("False")});
    // The distinct texts of the field, collected for half a second at most.
    m_dataSet.setFiltered(false);
    const int row = m_dataSet.recNo();
    QSet<QString> seen;
    QElapsedTimer clock;
    clock.start();
    // Bound controls are kept from following the scan, and the old record number is restored
    // afterwards, but only when it is above 0.
    m_dataSet.disableControls();
    // The scan stops after about half a second, so a long list offers only the texts found by
    // then.
    for (int i = 0; i < m_dataSet.displayRowCount() && clock.elapsed() <= 499; ++i) {
        m_dataSet.readDisplayRow(i, [&] {
            const QString text = field->displayText();
            if (!text.isEmpty() && !seen.contains(text)) {
                seen.insert(text);
                m_value->addItem(text);
            }
        });
    }
    m_dataSet.enableControls();
    if (row > 0)
        m_dataSet.setRecNo(row);
    // The value starts empty even though the box holds the sampled texts.
    m_value->setCurrentText(QString());
}

QString TKingFilter::currentLine() const
{
    // Builds the line from the link index (0 means and, 1 means or), the field name, the operator
    // code taken from the item's data, the value and a trailing ';', e.g. "1;Qty;2;100;".
    return QString::number(m_link->currentIndex()) + QLatin1Char(';') + m_fieldNames.value(m_field->currentIndex())
           + QLatin1Char(';') + QString::number(m_operator->currentData().toInt()) + QLatin1Char(';')
           + m_value->currentText() + QLatin1Char(';');
}

QString TKingFilter::lineText(const QString &line, int row) const
{
    const QStringList parts = line.split(QLatin1Char(';'));
    const Field *field = m_dataSet.findField(parts.value(1));
    QStringList words;
    // The first line shows no link word, since accepts ignores its link.
    if (row > 0)
        words << (parts.value(0) == QLatin1String("1") ? QStringLiteral("或者") : QStringLiteral("并且"));
    words << (field ? field->displayLabel() : parts.value(1)) << kingfilter::operatorTexts().value(parts.value(2).toInt())
          << parts.value(3);
    return words.join(QLatin1Char(' ')) + QStringLiteral(" ;");
}

void TKingFilter::showLines()
{
    m_list->clear();
    for (int i = 0; i < m_lines.size(); ++i)
        m_list->addItem(lineText(m_lines.at(i), i));
}

bool TKingFilter::conditionValid()
{
    const Field *field = m_dataSet.findField(m_fieldNames.value(m_field->currentIndex()));
    if (!field || m_operator->count() == 0)
        return false;
    if (!kingfilter::valueFits(field->dataType(), m_value->currentText())) {
        widgets::showMessage(QStringLiteral("条件值“%1”不能作为%2的值，请重新输入！")
                                 .arg(m_value->currentText(), field->displayLabel()));
        return false;
    }
    return true;
}

void TKingFilter::addCondition()
{
    if (!conditionValid())
        return;
    m_lines.append(currentLine());
    showLines();
    // The line just added becomes the selected one.
    m_list->setCurrentRow(m_lines.size() - 1);
}

void TKingFilter::deleteCondition()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_lines.size())
        return;
    m_lines.removeAt(row);
    showLines();
    // After a delete the last line is selected, not the neighbour of the removed one.
    m_list->setCurrentRow(m_lines.size() - 1);
}

// The edited condition is checked before the selected line goes, so a refused value keeps it.
void TKingFilter::replaceCondition()
{
    if (!conditionValid())
        return;
    // The new line goes to the end of the list, not to the replaced line's place, and addCondition
    // checks the value again.
    deleteCondition();
    addCondition();
}

void TKingFilter::clearConditions()
{
    m_lines.clear();
    showLines();
}

void TKingFilter::loadCondition(int row)
{
    const QStringList parts = m_lines.value(row).split(QLatin1Char(';'));
    // Lines built by currentLine have five parts, the last one empty after the trailing ';'.
    if (parts.size() < 4)
        return;
    m_link->setCurrentIndex(parts.value(0).toInt());
    // An unknown field name falls back to the first field.
    m_field->setCurrentIndex(std::max(0, int(m_fieldNames.indexOf(parts.value(1)))));
    // Called directly to refill operators and values for the loaded field even when the index did
    // not change, and before the operator and value are set.
    fieldChanged();
    m_operator->setCurrentIndex(std::max(0, m_operator->findData(parts.value(2).toInt())));
    m_value->setCurrentText(parts.value(3));
}

void TKingFilter::confirm()
{
    // With an empty list, the edited condition can be added on confirm. If its value is refused,
    // the list stays empty and the dialog still closes.
    if (m_lines.isEmpty()
        && widgets::messageBox(QStringLiteral("是否将定义的条件添加至列表？"), QStringLiteral("万能过滤"),
                               widgets::MessageIcon::Question, widgets::MessageButton::Yes | widgets::MessageButton::No)
               == widgets::MessageButton::Yes)
        addCondition();
    // An empty list removes the stored conditions for this dataset.
    kingfilter::setConditions(kingfilter::storeName(m_dataSet), m_lines);
    accept();
}

void TKingFilterDialog::run(QWidget *parent, widgets::DbGrid &grid, ClientDataSet &dataSet)
{
    const QString name = kingfilter::storeName(dataSet);
    // The hook reads the store on every record test, so it always follows the last confirmed
    // conditions under this key.
    dataSet.events().onFilterRecord = [name](ClientDataSet &ds, bool &accept) {
        accept = kingfilter::accepts(ds, kingfilter::conditions(name));
    };
    const std::optional<QStringList> lines = ask(parent, grid, dataSet);
    // Testing every row of a long list takes a moment.
    widgets::WaitCursor wait;
    // Turning Filtered off first makes the dataset test every row again, even when it was already
    // filtered. A cancelled dialog or an empty list leaves the dataset unfiltered.
    dataSet.setFiltered(false);
    if (lines && !lines->isEmpty())
        dataSet.setFiltered(true);
}

std::optional<QStringList> TKingFilterDialog::ask(QWidget *parent, widgets::DbGrid &grid, ClientDataSet &dataSet,
                                                   const QStringList &leftOut)
{
    TKingFilter dialog(grid, dataSet, parent, leftOut);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // After an accept, the store holds the lines confirm wrote.
    return kingfilter::conditions(kingfilter::storeName(dataSet));
}

} // namespace lm::client
