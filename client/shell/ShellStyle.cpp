#include "client/shell/ShellStyle.h"

namespace lm::shell {

int ShellStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                          QStyleHintReturn *returnData) const
{
    if (hint == SH_ToolTip_WakeUpDelay || hint == SH_ToolTip_FallAsleepDelay)
        return 5;
    // Space chooses the highlighted item of a menu, as Return does.
    if (hint == SH_Menu_SpaceActivatesItem)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace lm::shell
