#pragma once

#include <QDateEdit>

namespace lm::widgets {

// A date edit ("yyyy-MM-dd", calendar drop-down) that can also be empty. Delete or Backspace
// with the whole text selected empties it; typing, stepping or dropping the calendar down on
// an empty edit starts from today. Tab and Shift+Tab leave the edit like any other field
// (the arrow keys move between the date's parts).
class DateEdit : public QDateEdit
{
    Q_OBJECT

public:
    explicit DateEdit(QWidget *parent = nullptr);

    // An invalid date when empty.
    QDate value() const;
    // An invalid date empties the edit.
    void setValue(const QDate &date);
    bool isNull() const;

    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void startFromToday();
    bool onDropDownButton(const QPoint &pos) const;
};

} // namespace lm::widgets
