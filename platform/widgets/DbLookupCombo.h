#pragma once

#include "platform/widgets/FieldLink.h"
#include "platform/widgets/LookupComboBox.h"

namespace lm::widgets {

class DataSetModel;

// A multi-column drop-down over a second dataset (the list) bound to a field that holds the
// list's key: it shows the list text of the row whose key the field holds, and choosing a row
// makes that row the list's current one and writes its key into the field.
class DbLookupCombo : public LookupComboBox
{
    Q_OBJECT

public:
    // kind: LookupCombo, or GridLookup for the grid-style drop-downs that checks treat apart.
    explicit DbLookupCombo(QWidget *parent = nullptr, DataControlKind kind = DataControlKind::LookupCombo);

    FieldLink *fieldLink() const { return m_link; }
    void bind(DataSource *source, const QString &fieldName);

    // listFields "MC;BH": the columns of the drop-down; the first is the text the combo shows.
    void setListSource(DataSource *list, const QString &keyField, const QString &listFields);
    DataSource *listSource() const;
    QString keyField() const { return m_keyField; }

    // The key of the row the combo shows (null when none).
    QVariant keyValue() const;

    void showPopup() override;

private:
    int rowOfKey(const Field *dataField) const;
    QVariant keyAt(int row) const;
    void choose(int row);

    FieldLink *m_link;
    DataSetModel *m_model;
    QString m_keyField;
};

} // namespace lm::widgets
