#pragma once

#include "platform/widgets/Form.h"

class QPushButton;

namespace lm::widgets {
class PasswordEdit;
}

namespace lm::client {

class TData;

// "更改密码": the logged-in user changes the password. The old one is checked against the
// password typed at login (the server never sends passwords); the new one is written for
// every user with the operator's code. A refusal of the database is shown with its own text
// and nothing changes.
class TfrmSysPassword : public widgets::Form
{
    Q_OBJECT

public:
    explicit TfrmSysPassword(QWidget *parent = nullptr);

    widgets::PasswordEdit *oldBox() const { return m_old; }
    widgets::PasswordEdit *newBox() const { return m_new; }
    widgets::PasswordEdit *confirmBox() const { return m_confirm; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    void confirm();
    // The message box of the dialog: its title and the icon given.
    static void tell(const QString &text, bool warning);

    widgets::PasswordEdit *m_old;
    widgets::PasswordEdit *m_new;
    widgets::PasswordEdit *m_confirm;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};

} // namespace lm::client
