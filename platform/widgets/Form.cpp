#include "platform/widgets/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace lm::widgets {

namespace {
// The form a control belongs to. A window of its own on the way up (a popup menu, a file
// dialog) is not part of the form: its keys are its own.
Form *nearestForm(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *form = qobject_cast<Form *>(w))
            return form;
        if (w->isWindow())
            return nullptr;
    }
    return nullptr;
}
} // namespace

Form::Form(QWidget *parent, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    // Key events go to the focused control first; an application filter lets the form see
    // them before that control does.
    qApp->installEventFilter(this);
}

Form::~Form()
{
    qApp->removeEventFilter(this);
}

bool Form::formKeyPress(QKeyEvent *event)
{
    Q_UNUSED(event)
    return false;
}

bool Form::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto *receiver = static_cast<QWidget *>(watched);
    // A key travels up the parents when a control ignores it; act only where it starts.
    if (receiver != QApplication::focusWidget() || nearestForm(receiver) != this)
        return false;
    bool consumed = false;
    guard([&] { consumed = handleKey(receiver, static_cast<QKeyEvent *>(event)); });
    return consumed;
}

bool Form::handleKey(QWidget *receiver, QKeyEvent *event)
{
    if (formKeyPress(event))
        return true;
    const int key = event->key();
    if (!m_enterMovesFocus || (key != Qt::Key_Return && key != Qt::Key_Enter))
        return false;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier && mods != Qt::ShiftModifier)
        return false;
    if (qobject_cast<QPlainTextEdit *>(receiver) || qobject_cast<QTextEdit *>(receiver))
        return false;
    if (auto *button = qobject_cast<QAbstractButton *>(receiver)) {
        button->click();
        return true;
    }
    focusNextPrevChild(mods != Qt::ShiftModifier);
    return true;
}

void Form::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard([this] { formShow(); });
}

bool Form::event(QEvent *event)
{
    const bool result = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        guard([this] { formActivate(); });
    return result;
}

bool Form::canClose()
{
    bool allowed = false;
    guard([&] { allowed = formCloseQuery(); });
    return allowed;
}

void Form::done(int result)
{
    if (!canClose())
        return;
    guard([&] { formClose(result); });
    QDialog::done(result);
}

} // namespace lm::widgets
