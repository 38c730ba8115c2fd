#pragma once

#include "platform/widgets/FieldLink.h"

#include <QLineEdit>

namespace lm::widgets {

// A one-line edit bound to a field. Text fields limit the input to their width; number fields
// take only the characters a number can have (anything else is refused with a beep).
class DbEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DbEdit(QWidget *parent = nullptr);

    FieldLink *fieldLink() const { return m_link; }
    void bind(DataSource *source, const QString &fieldName);

signals:
    void doubleClicked();

protected:
    DbEdit(QWidget *parent, DataControlKind kind);
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    FieldLink *m_link;
};

} // namespace lm::widgets
