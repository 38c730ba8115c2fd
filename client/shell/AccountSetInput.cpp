/*
 * Holds the input checks shared by the account-set dialogs and builds the text shown when the
 * server refuses an operation.
 */
#include "client/shell/AccountSetInput.h"

#include "platform/widgets/Messages.h"

namespace lm::shell {

bool acceptAccountSetInput(const QString &code, const QString &name, const QStringList &existingCodes)
{
    if (code.isEmpty()) {
        widgets::showMessage(QStringLiteral("帐套代码不能为空"));
        return false;
    }
    if (name.isEmpty()) {
        widgets::showMessage(QStringLiteral("帐套名称不能为空"));
        return false;
    }
    // Example: with existing code "abc", "ABC" is refused.
    if (existingCodes.contains(code, Qt::CaseInsensitive)) {
        widgets::showMessage(QStringLiteral("帐套代码已存在，请换一个代码"));
        return false;
    }
    return true;
}


QString accountSetFailure(const QString &message, const QString &reason)
{
    // Example: message "新建帐套出错！" with reason "disk full" gives two lines; a reason that begins
    // with "删除帐套出错" is returned alone.
    if (reason.isEmpty())
        return message;
    // The server words its refusals with these messages already.
    static const char *const stems[] = {"新建帐套出错", "删除帐套出错", "帐套恢复出错", "备份数据出错"};
    for (const char *stem : stems) {
        if (reason.startsWith(QString::fromUtf8(stem)))
            return reason;
    }
    return message + QLatin1Char('\n') + reason;
}

} // namespace lm::shell
