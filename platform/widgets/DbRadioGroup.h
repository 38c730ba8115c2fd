#pragma once

#include "platform/widgets/FieldLink.h"

#include <QGroupBox>
#include <QStringList>

class QAbstractButton;
class QButtonGroup;

namespace lm::widgets {

// A titled group of radio buttons bound to a field: the button whose value equals the field's
// text (without regard to case) is checked, none when no value matches. Clicking a button
// writes its value at once.
class DbRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit DbRadioGroup(const QString &title = {}, QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    void bind(DataSource *source, const QString &fieldName);

    // One button per item; values[i] is what the field holds for item i (the item's caption
    // when there is no such value).
    void setItems(const QStringList &items, const QStringList &values = {});
    int itemIndex() const;          // -1 when none is checked
    QAbstractButton *button(int index) const;

private:
    QString valueAt(int index) const;
    void showIndex(int index);

    FieldLink *m_link;
    QButtonGroup *m_group;
    QStringList m_items;
    QStringList m_values;
};

} // namespace lm::widgets
