/*
 * Multi-line text that a FieldLink keeps in step with one field.
 */
#pragma once

#include "platform/widgets/FieldLink.h"

#include <QPlainTextEdit>

namespace lm::widgets {

// Multi-line text bound to a field.
class DbMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit DbMemo(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    void bind(DataSource *source, const QString &fieldName);

private:
    FieldLink *m_link;
    // True only while the field is being shown.
    bool m_showing = false;
};

} // namespace lm::widgets
