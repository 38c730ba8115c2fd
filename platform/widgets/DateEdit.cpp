/*
 * Lets a QDateEdit be empty by keeping its minimum date as an empty marker, which the special
 * value text shows as a blank. value, setValue and isNull translate between that marker and an
 * invalid QDate. The key, step and mouse handlers check isNull first, so input on an empty edit
 * starts from today.
 */
#include "platform/widgets/DateEdit.h"

#include "platform/core/Clock.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace lm::widgets {

namespace {
// The empty date is kept as the lowest date the edit allows, which it shows as a blank.
const QDate emptyDate(100, 1, 1);
} // namespace

DateEdit::DateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The special value text shows only at the minimum date, so the marker must be that minimum.
    setMinimumDate(emptyDate);
    setSpecialValueText(QStringLiteral(" "));
    setDate(emptyDate);
}

QDate DateEdit::value() const
{
    return isNull() ? QDate() : date();
}

void DateEdit::setValue(const QDate &value)
{
    setDate(value.isValid() ? value : emptyDate);
}

bool DateEdit::isNull() const
{
    return date() == emptyDate;
}

void DateEdit::startFromToday()
{
    setDate(Clock::today());
}

void DateEdit::stepBy(int steps)
{
    if (isNull() && !isReadOnly()) {
        startFromToday();
        return;
    }
    QDateEdit::stepBy(steps);
}

void DateEdit::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QDateEdit::keyPressEvent(event);
        return;
    }
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    // A partial selection goes to the base class, which erases only the selected part.
    if (erase && (isNull() || lineEdit()->selectedText() == lineEdit()->text())) {
        setValue(QDate());
        event->accept();
        return;
    }
    if (isNull() && !event->text().isEmpty() && event->text().at(0).isDigit()) {
        startFromToday();
        // The year section is selected so that the typed digit goes into the year.
        setSelectedSection(QDateTimeEdit::YearSection);
    }
    QDateEdit::keyPressEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next)
{
    // Skips QDateTimeEdit's version, which would use Tab to move between the date's sections.
    return QAbstractSpinBox::focusNextPrevChild(next);
}

bool DateEdit::onDropDownButton(const QPoint &pos) const
{
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    return style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, pos, this) == QStyle::SC_ComboBoxArrow;
}

void DateEdit::mousePressEvent(QMouseEvent *event)
{
    // The calendar opens on the edit's date; an empty edit offers today instead.
    if (isNull() && !isReadOnly() && calendarPopup() && onDropDownButton(event->position().toPoint()))
        startFromToday();
    QDateEdit::mousePressEvent(event);
}

} // namespace lm::widgets
