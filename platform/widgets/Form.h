#pragma once

#include "platform/widgets/Guard.h"

#include <QDialog>

class QKeyEvent;

namespace lm::widgets {

// Base of every window of the client. It sees keys before its controls do, moves the focus
// on with Enter, offers the lifecycle hooks the windows override, and runs every hook inside
// guard(). The same class serves as a modal dialog and, wrapped by QMdiArea, as a child window.
class Form : public QDialog
{
    Q_OBJECT

public:
    explicit Form(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~Form() override;

    // Enter moves the focus to the next control and Shift+Enter back; on a button Enter presses
    // it; multi-line editors keep their Enter. On by default.
    void setEnterMovesFocus(bool on) { m_enterMovesFocus = on; }
    bool enterMovesFocus() const { return m_enterMovesFocus; }

    // Asks the form whether it may close now (its close query), without closing it.
    bool canClose();

protected:
    // Every key pressed in the form comes here before its control sees it; true consumes it.
    virtual bool formKeyPress(QKeyEvent *event);
    // Each time the form is shown.
    virtual void formShow() {}
    // Each time the form becomes the active window.
    virtual void formActivate() {}
    // Asked before the form closes, whatever closes it; false keeps it open.
    virtual bool formCloseQuery() { return true; }
    // The form is closing with this result (QDialog::Accepted / Rejected).
    virtual void formClose(int result) { Q_UNUSED(result) }

    // connect() whose handler runs inside guard().
    template<typename Sender, typename Signal, typename Handler>
    QMetaObject::Connection on(const Sender *sender, Signal signal, Handler handler)
    {
        return connect(sender, signal, this, guarded(std::move(handler)));
    }

    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

public:
    void done(int result) override;

private:
    bool handleKey(QWidget *receiver, QKeyEvent *event);

    bool m_enterMovesFocus = true;
};

} // namespace lm::widgets
