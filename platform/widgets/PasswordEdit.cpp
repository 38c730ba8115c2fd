/*
 * A password line edit whose style sheet sets the mask character by its code point, in place of
 * the style's own mask character.
 */
#include "platform/widgets/PasswordEdit.h"

namespace lm::widgets {

PasswordEdit::PasswordEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

} // namespace lm::widgets
