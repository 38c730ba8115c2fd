/*
 * Links a control to a field through three callbacks that the control sets. The reader runs on
 * reset, refresh, focus-in and dataset changes. The writer runs from write, commit and the
 * source's updateData. The acceptor runs whenever the source's state changes. An event filter on
 * the control switches between edit text and display text as the focus comes and goes, and commits
 * pending text when the user leaves. Writer errors raised in write and commit go through guard,
 * while on updateData they are handed to the source to refuse the post.
 */
#include "platform/widgets/FieldLink.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/DataSource.h"
#include "platform/widgets/Guard.h"

#include <QFocusEvent>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

namespace lm::widgets {

namespace {
// The counter starts at 1, and each link takes the next value.
quint64 nextCreationOrder()
{
    static quint64 counter = 0;
    return ++counter;
}
} // namespace

FieldLink::FieldLink(QWidget *control, DataControlKind kind)
    : QObject(control), m_control(control), m_controlClass(control->metaObject()), m_kind(kind),
      m_creationOrder(nextCreationOrder())
{
    control->installEventFilter(this);
}

void FieldLink::bind(DataSource *source, const QString &fieldName)
{
    m_fieldName = fieldName;
    // Reconnects only when the source really changes, so signals are never connected twice. The
    // field name is always replaced and refresh always runs.
    if (source != m_source) {
        if (m_source)
            disconnect(m_source, nullptr, this, nullptr);
        m_source = source;
        connectSource();
    }
    refresh();
}

void FieldLink::setDataSource(DataSource *source)
{
    bind(source, m_fieldName);
}

void FieldLink::connectSource()
{
    if (!m_source)
        return;
    connect(m_source, &DataSource::dataChanged, this, &FieldLink::onDataChanged);
    connect(m_source, &DataSource::stateChanged, this, &FieldLink::updateAcceptance);
    connect(m_source, &DataSource::dataSetChanged, this, &FieldLink::refresh);
    connect(m_source, &DataSource::updateData, this, &FieldLink::onUpdateData);
    connect(m_source, &QObject::destroyed, this, &FieldLink::refresh);
}

void FieldLink::setDataField(const QString &fieldName)
{
    bind(m_source, fieldName);
}

Field *FieldLink::field() const
{
    // An empty field name or an inactive source gives no field.
    if (!m_source || m_fieldName.isEmpty() || m_source->state() == DataSetState::Inactive)
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

ClientDataSet *FieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void FieldLink::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refresh();
}

bool FieldLink::canModify() const
{
    Field *f = field();
    if (!f || m_readOnly)
        return false;
    // A calculated field is never writable.
    return !f->dataSet()->isReadOnly() && !f->isReadOnly() && f->kind() != FieldKind::Calculated;
}

bool FieldLink::isEditing() const
{
    if (!m_source)
        return false;
    const DataSetState state = m_source->state();
    return state == DataSetState::Edit || state == DataSetState::Insert;
}

bool FieldLink::acceptsInput() const
{
    // m_source is non-null here, because canModify needs a field and a field needs a source.
    return canModify() && (isEditing() || m_source->autoEdit());
}

QString FieldLink::fieldText() const
{
    Field *f = field();
    if (!f)
        return {};
    return (m_control->hasFocus() && canModify()) ? f->text() : f->displayText();
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    if (isEditing())
        return true;
    bool editing = false;
    // While the dataset enters Edit, the dataChanged it emits must not reset the control and wipe
    // what the user just typed.
    QScopedValueRollback<bool> starting(m_starting, true);
    guard([&] { editing = m_source->edit(); });
    return editing;
}

bool FieldLink::userChanged()
{
    if (edit()) {
        m_modified = true;
        return true;
    }
    // When editing cannot start, the typed text is dropped and the field is shown again.
    reset();
    return false;
}

bool FieldLink::write()
{
    if (!m_writer || !edit()) {
        reset();
        return false;
    }
    const bool written = guard([&] {
        if (Field *f = field())
            m_writer(*f);
    });
    // The field is shown again whether or not the write worked, so the control shows what the
    // field now holds.
    reset();
    return written;
}

bool FieldLink::commit()
{
    if (!m_modified)
        return true;
    Field *f = field();
    // With no field or no writer the pending text cannot go anywhere: it is dropped and counted as
    // done.
    if (!f || !m_writer) {
        reset();
        return true;
    }
    if (guard([&] { m_writer(*f); })) {
        reset();
        return true;
    }
    // The message box took the focus; give it back once the focus change has settled.
    QTimer::singleShot(0, this, &FieldLink::focusControl);
    return false;
}

void FieldLink::reset()
{
    m_modified = false;
    showField();
}

void FieldLink::refresh()
{
    reset();
    updateAcceptance();
}

void FieldLink::focusControl()
{
    // Walks every enclosing tab widget and selects the page that holds the control, so tab widgets
    // nested inside each other all switch.
    for (QWidget *w = m_control->parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(m_control))
                    tabs->setCurrentIndex(i);
    m_control->setFocus(Qt::OtherFocusReason);
}

void FieldLink::showField()
{
    if (!m_reader)
        return;
    // A failing OnGetText must not unwind through Qt: the control shows what it got so far.
    try {
        m_reader(field());
    } catch (const std::exception &e) {
        qWarning("%s: %s", qPrintable(m_fieldName), e.what());
    }
}

void FieldLink::updateAcceptance()
{
    if (m_acceptor)
        m_acceptor(acceptsInput());
}

void FieldLink::onDataChanged(Field *changed)
{
    if (m_starting)
        return;
    // A null field means the whole record changed.
    if (!changed || changed == field())
        reset();
}

void FieldLink::onUpdateData()
{
    // Pending text is written before the dataset posts or moves.
    if (!m_modified)
        return;
    Field *f = field();
    if (!f || !m_writer)
        return;
    try {
        m_writer(*f);
        m_modified = false;
    } catch (...) {
        // The post fails with this error. m_modified stays true, so the typed text is kept and the
        // control gets the focus back.
        m_source->refuseUpdate(std::current_exception());
        focusControl();
    }
}

bool FieldLink::eventFilter(QObject *watched, QEvent *event)
{
    // A control being destroyed (its own class gone already) loses the focus last: it can show
    // nothing anymore.
    if (watched != m_control || !m_control->metaObject()->inherits(m_controlClass))
        return false;
    if (event->type() == QEvent::FocusIn) {
        if (!m_modified)
            showField();
    } else if (event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or a drop-down taking the focus is not the user leaving the control.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        // A failed commit keeps the text pending and returns the focus to the control.
        if (m_modified)
            commit();
        else
            showField(); // the display text again
    }
    return false;
}

} // namespace lm::widgets
