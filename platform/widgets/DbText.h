#pragma once

#include "platform/widgets/FieldLink.h"

#include <QLabel>

namespace lm::widgets {

// A label showing a field's display text; it never writes.
class DbText : public QLabel
{
    Q_OBJECT

public:
    explicit DbText(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    void bind(DataSource *source, const QString &fieldName);

private:
    FieldLink *m_link;
};

} // namespace lm::widgets
