/*
 * Keeps one AppContext per process as a function-local static and checks for the SYS user.
 */
#include "client/data/AppContext.h"

namespace lm::client {

bool AppContext::isSysUser() const
{
    return UserCode.compare(QLatin1String("SYS"), Qt::CaseInsensitive) == 0;
}

AppContext &appContext()
{
    static AppContext context;
    return context;
}

} // namespace lm::client
