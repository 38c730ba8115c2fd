#pragma once

#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FieldLink.h"

namespace lm::widgets {

// A date edit bound to a date field; the empty edit writes null.
class DbDateEdit : public DateEdit
{
    Q_OBJECT

public:
    explicit DbDateEdit(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    void bind(DataSource *source, const QString &fieldName);

private:
    FieldLink *m_link;
    bool m_showing = false;
};

} // namespace lm::widgets
