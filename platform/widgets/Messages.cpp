/*
 * Routes every message box through one replaceable service. messageBox and showMessage build a
 * MessageRequest and pass it to messages(), which returns the installed test service when one is
 * set and the Qt implementation otherwise. The Qt implementation builds a QMessageBox with Chinese
 * button texts, picks its default and Escape buttons, and maps the clicked button back to a
 * MessageButton. The application title is kept in a function-local static and falls back to the
 * application name while it is empty.
 */
#include "platform/widgets/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace lm::widgets {
namespace {

QMessageBox::Icon toQtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Qt's own button texts are English without a translation package; the client speaks Chinese.
class QtMessages : public Messages
{
public:
    MessageButton show(QWidget *parent, const MessageRequest &request) override
    {
        QMessageBox box(toQtIcon(request.icon), request.title, request.text, QMessageBox::NoButton,
                        parent ? parent : QApplication::activeWindow());
        struct ButtonText { MessageButton button; QMessageBox::ButtonRole role; const char *text; };
        static const ButtonText all[] = {
            {MessageButton::Ok, QMessageBox::AcceptRole, "确定"},
            {MessageButton::Yes, QMessageBox::YesRole, "是(&Y)"},
            {MessageButton::No, QMessageBox::NoRole, "否(&N)"},
            {MessageButton::Cancel, QMessageBox::RejectRole, "取消"},
        };
        QList<QPair<QPushButton *, MessageButton>> made;
        for (const ButtonText &b : all) {
            // Only the requested flags get a button; a requested default marks its own button.
            if (!request.buttons.testFlag(b.button))
                continue;
            QPushButton *pb = box.addButton(QString::fromUtf8(b.text), b.role);
            made.append(qMakePair(pb, b.button));
            if (b.button == request.defaultButton)
                box.setDefaultButton(pb);
        }
        // A request with no buttons at all still gets an Ok button, so that the box can be closed.
        if (made.isEmpty())
            made.append(qMakePair(box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole), MessageButton::Ok));
        if (request.defaultButton == MessageButton::NoButton)
            box.setDefaultButton(made.first().first);
        // Escape answers the way the window's close button would: Cancel, else No, else Ok.
        for (MessageButton escape : {MessageButton::Cancel, MessageButton::No, MessageButton::Ok}) {
            // Example: Yes|No gets No as its Escape button; Ok|Cancel gets Cancel.
            auto it = std::find_if(made.begin(), made.end(), [&](auto &p) { return p.second == escape; });
            if (it != made.end()) {
                box.setEscapeButton(it->first);
                break;
            }
        }
        box.exec();
        for (auto &p : made) {
            if (box.clickedButton() == p.first)
                return p.second;
        }
        // A click that matches none of the made buttons counts as Cancel.
        return MessageButton::Cancel;
    }
};

QtMessages &qtMessages()
{
    static QtMessages service;
    return service;
}

// nullptr means the Qt service is in use.
Messages *installed = nullptr;

QString &title()
{
    static QString text;
    return text;
}

} // namespace

QString applicationTitle()
{
    return title().isEmpty() ? QCoreApplication::applicationName() : title();
}

void setApplicationTitle(const QString &text)
{
    title() = text;
}

Messages &messages()
{
    return installed ? *installed : qtMessages();
}

Messages *setMessages(Messages *service)
{
    Messages *previous = installed;
    installed = service;
    return previous;
}

void showMessage(const QString &text)
{
    messageBox(text, applicationTitle(), MessageIcon::None);
}

MessageButton messageBox(const QString &text, const QString &title, MessageIcon icon,
                         MessageButtons buttons, MessageButton defaultButton)
{
    // The null parent makes the Qt service use the active window.
    return messages().show(nullptr, MessageRequest{title, text, icon, buttons, defaultButton});
}

} // namespace lm::widgets
