/*
 * Binds a QLineEdit to a field through a FieldLink. Its reader sets the length limit, alignment
 * and text from the field, and its writer passes the text to Field::setText. Key presses are
 * screened for numeric fields, and only textEdited reports user changes, since a programmatic
 * setText does not emit it.
 */
#include "platform/widgets/DbEdit.h"

#include "platform/dataset/Field.h"
#include "platform/widgets/Desktop.h"

#include <QKeyEvent>

namespace lm::widgets {

namespace {
// The characters a number of the field's type can be typed with.
bool isNumberCharacter(const Field &field, QChar c)
{
    if (c.isDigit() || c == QLatin1Char('+') || c == QLatin1Char('-'))
        return true;
    const bool fractional = field.dataType() == FieldType::Float;
    // Only Float fields take '.', 'e' and 'E'; other numeric fields take digits and signs. Where a
    // character is placed is not checked, so "1-2" can still be typed.
    return fractional && (c == QLatin1Char('.') || c == QLatin1Char('e') || c == QLatin1Char('E'));
}
} // namespace

DbEdit::DbEdit(QWidget *parent) : DbEdit(parent, DataControlKind::Edit) {}

DbEdit::DbEdit(QWidget *parent, DataControlKind kind)
    : QLineEdit(parent), m_link(new FieldLink(this, kind))
{
    m_link->setReader([this](Field *field) {
        const bool limited = field && field->dataType() == FieldType::String && field->size() > 0;
        // 32767 is QLineEdit's own default limit; a string field of size 0 gets no limit.
        setMaxLength(limited ? field->size() : 32767);
        const Qt::Alignment horizontal = field ? field->alignment() & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        setAlignment(horizontal | Qt::AlignVCenter);
        setText(m_link->fieldText());
    });
    m_link->setWriter([this](Field &field) { field.setText(text()); });
    m_link->setInputAcceptor([this](bool accepts) { QLineEdit::setReadOnly(!accepts); });
    connect(this, &QLineEdit::textEdited, m_link, &FieldLink::userChanged);
    m_link->refresh();
}

void DbEdit::bind(DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

void DbEdit::keyPressEvent(QKeyEvent *event)
{
    const QString typed = event->text();
    Field *field = m_link->field();
    // Only single printable characters are screened; navigation keys and shortcuts pass to the
    // base class.
    if (field && field->isNumeric() && typed.size() == 1 && typed.at(0).isPrint()
        && !isNumberCharacter(*field, typed.at(0))) {
        desktop().beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DbEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

} // namespace lm::widgets
