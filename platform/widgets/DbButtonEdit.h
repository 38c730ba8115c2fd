#pragma once

#include "platform/widgets/DbEdit.h"

class QToolButton;

namespace lm::widgets {

// A bound edit with a picker button at its right end ("combo dialog"): the window opens its
// picker on buttonClicked and writes the chosen value itself.
class DbButtonEdit : public DbEdit
{
    Q_OBJECT

public:
    explicit DbButtonEdit(QWidget *parent = nullptr);

    QToolButton *button() const { return m_button; }

signals:
    void buttonClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *m_button;
};

} // namespace lm::widgets
