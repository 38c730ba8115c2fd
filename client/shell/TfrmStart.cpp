/*
 * Builds a 400×300 frameless window from one picture and centres it on the primary screen. In
 * Splash mode it is a plain window; in About mode it is a dialog that showAbout runs modally, and
 * releasing the mouse anywhere on it accepts the dialog.
 */
#include "client/shell/TfrmStart.h"

#include "client/shell/Pictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace lm::shell {

TfrmStart::TfrmStart(Mode mode, QWidget *parent)
    : Form(parent, Qt::FramelessWindowHint | (mode == Splash ? Qt::Window : Qt::Dialog))
    , m_mode(mode)
{
    setObjectName(QStringLiteral("frmStart"));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    // Only the splash gets the start-up caption drawn onto the picture; the about box passes an
    // empty text.
    picture->setPixmap(splashPicture(mode == Splash ? QStringLiteral("正在启动……") : QString()));
    picture->setGeometry(0, 0, 400, 300);
    // Clicks on the picture belong to the window.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(400, 300);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmStart::showAbout(QWidget *parent)
{
    TfrmStart about(About, parent);
    about.exec();
}

void TfrmStart::mouseReleaseEvent(QMouseEvent *event)
{
    Form::mouseReleaseEvent(event);
    // The splash ignores clicks, so only the about box can be closed this way.
    if (m_mode == About)
        accept();
}

} // namespace lm::shell
