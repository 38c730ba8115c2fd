#include "platform/widgets/DbLookupCombo.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DataSetModel.h"
#include "platform/widgets/Guard.h"

namespace lm::widgets {

DbLookupCombo::DbLookupCombo(QWidget *parent, DataControlKind kind)
    : LookupComboBox(parent), m_link(new FieldLink(this, kind)), m_model(new DataSetModel(this))
{
    m_link->setReader([this](Field *field) { setCurrentIndex(field ? rowOfKey(field) : -1); });
    m_link->setWriter([this](Field &field) { field.setValue(keyAt(currentIndex())); });
    connect(this, &QComboBox::activated, this, &DbLookupCombo::choose);
    m_link->refresh();
}

void DbLookupCombo::bind(DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

void DbLookupCombo::setListSource(DataSource *list, const QString &keyField, const QString &listFields)
{
    m_keyField = keyField;
    m_model->setDataSource(list);
    m_model->setColumnFields(listFields.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    setLookupModel(m_model, 0);
    // The list changing under the combo (opened, refreshed, sorted) must not change what it
    // shows. Connected after the combo's own handlers, which select the first row of a new list.
    disconnect(m_model, nullptr, m_link, nullptr);
    connect(m_model, &QAbstractItemModel::modelReset, m_link, &FieldLink::reset);
    connect(m_model, &QAbstractItemModel::layoutChanged, m_link, &FieldLink::reset);
    connect(m_model, &QAbstractItemModel::rowsInserted, m_link, &FieldLink::reset);
    connect(m_model, &QAbstractItemModel::rowsRemoved, m_link, &FieldLink::reset);
    connect(m_model, &QAbstractItemModel::dataChanged, m_link, &FieldLink::reset);
    m_link->reset();
}

DataSource *DbLookupCombo::listSource() const
{
    return m_model->dataSource();
}

QVariant DbLookupCombo::keyValue() const
{
    return keyAt(currentIndex());
}

QVariant DbLookupCombo::keyAt(int row) const
{
    ClientDataSet *list = m_model->dataSet();
    Field *key = list && list->isActive() ? list->findField(m_keyField) : nullptr;
    if (!key || row < 0 || row >= m_model->rowCount())
        return {};
    QVariant value;
    list->readDisplayRow(row, [&] { value = key->value(); });
    return value;
}

int DbLookupCombo::rowOfKey(const Field *dataField) const
{
    if (dataField->isNull())
        return -1;
    // Compared as text, so that an integer key matches a link column of another numeric type.
    const QString wanted = dataField->asString();
    ClientDataSet *list = m_model->dataSet();
    Field *key = list && list->isActive() ? list->findField(m_keyField) : nullptr;
    for (int row = 0; key && row < m_model->rowCount(); ++row) {
        bool found = false;
        list->readDisplayRow(row, [&] { found = key->asString() == wanted; });
        if (found)
            return row;
    }
    return -1;
}

void DbLookupCombo::choose(int row)
{
    // Windows read further columns of the chosen entry from the list's current row, so the
    // cursor moves before the key is written.
    if (m_link->edit() && guard([&] { m_model->setCurrentRow(row); }))
        m_link->write();
    else
        m_link->reset();
}

void DbLookupCombo::showPopup()
{
    if (m_link->acceptsInput())
        LookupComboBox::showPopup();
}

} // namespace lm::widgets
