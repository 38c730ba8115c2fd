#pragma once

#include <QFlags>
#include <QString>

class QWidget;

namespace lm::widgets {

enum class MessageIcon { None, Information, Warning, Error, Question };

enum class MessageButton { NoButton = 0x0, Ok = 0x1, Cancel = 0x2, Yes = 0x4, No = 0x8 };
Q_DECLARE_FLAGS(MessageButtons, MessageButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageButtons)

struct MessageRequest
{
    QString title;
    QString text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButton::Ok;
    MessageButton defaultButton = MessageButton::NoButton; // NoButton: the first of the buttons
};

// Every message box of the client goes through this service, so that tests can answer them
// and read their exact texts.
class Messages
{
public:
    virtual ~Messages() = default;
    // Shows the box modally and returns the button that closed it.
    virtual MessageButton show(QWidget *parent, const MessageRequest &request) = 0;
};

// The installed service (the Qt one unless a test installed its own).
Messages &messages();
// Installs a service and returns the previous one; nullptr puts the Qt service back.
Messages *setMessages(Messages *service);

// The application's title: what plain notices and error messages are titled with. Until set,
// the application's name.
QString applicationTitle();
void setApplicationTitle(const QString &title);

// A plain notice titled with the application's title, as the platform's ShowMessage does.
void showMessage(const QString &text);
// A message box with the given title, icon and buttons; returns the button pressed.
MessageButton messageBox(const QString &text, const QString &title, MessageIcon icon,
                         MessageButtons buttons = MessageButton::Ok,
                         MessageButton defaultButton = MessageButton::NoButton);

} // namespace lm::widgets
