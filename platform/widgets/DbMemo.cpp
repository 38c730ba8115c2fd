/*
 * Binds a plain-text editor to a field. The reader shows the field's text, the writer stores the
 * whole text through setText, and the acceptor switches read-only on and off.
 */
#include "platform/widgets/DbMemo.h"

#include "platform/dataset/Field.h"

#include <QScopedValueRollback>

namespace lm::widgets {

DbMemo::DbMemo(QWidget *parent)
    : QPlainTextEdit(parent), m_link(new FieldLink(this, DataControlKind::Memo))
{
    m_link->setReader([this](Field *) {
        // Set while the reader fills the editor, so the textChanged this causes does not count as
        // a user edit.
        QScopedValueRollback<bool> showing(m_showing, true);
        setPlainText(m_link->fieldText());
    });
    m_link->setWriter([this](Field &field) { field.setText(toPlainText()); });
    m_link->setInputAcceptor([this](bool accepts) { setReadOnly(!accepts); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_link->userChanged();
    });
    m_link->refresh();
}

void DbMemo::bind(DataSource *source, const QString &fieldName)
{
    m_link->bind(source, fieldName);
}

} // namespace lm::widgets
