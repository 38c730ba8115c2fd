#pragma once

#include "platform/widgets/FieldLink.h"

#include <QCheckBox>
#include <QStringList>

namespace lm::widgets {

// A check box bound to a field. A boolean field is checked when true; any other field is
// checked when its text is one of the checked values and unchecked when it is one of the
// unchecked values (compared without regard to case). A null, or another text, shows as
// partly checked. Clicking writes at once: the boolean, or the first checked or unchecked value.
class DbCheckBox : public QCheckBox
{
    Q_OBJECT

public:
    explicit DbCheckBox(const QString &text = {}, QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    void bind(DataSource *source, const QString &fieldName);

    // Several values are separated by ";". Defaults: "True" and "False".
    void setValueChecked(const QString &values);
    void setValueUnchecked(const QString &values);

protected:
    void nextCheckState() override;

private:
    Qt::CheckState stateOf(const Field &field) const;

    FieldLink *m_link;
    QStringList m_checked{QStringLiteral("True")};
    QStringList m_unchecked{QStringLiteral("False")};
};

} // namespace lm::widgets
