#pragma once

#include "platform/widgets/FieldLink.h"

#include <QComboBox>

namespace lm::widgets {

// A drop-down list of fixed texts bound to a field: choosing an entry writes its text. When
// editable, typed text is written like an edit's; when not, a value outside the list shows as
// no selection.
class DbComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit DbComboBox(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    void bind(DataSource *source, const QString &fieldName);

    void showPopup() override;

signals:
    // The list is about to drop down (windows fill lists at that moment).
    void dropDown();

private:
    FieldLink *m_link;
    bool m_showing = false;
    bool m_filling = false;
};

} // namespace lm::widgets
