/*
 * Decides whether the operator may assign a group by counting, through scalar queries, what that
 * group holds beyond the operator's own group.
 */
#include "client/security/GroupAssignment.h"

#include "client/data/AppContext.h"
#include "client/data/SharedData.h"
#include "client/data/sql/Security.h"

namespace lm::client {

bool mayAssignGroup(TData &data, const QString &group)
{
    const AppContext &context = appContext();
    if (context.UserCode == QLatin1String("SYS"))
        return true;
    const QString own = QueryScalar(data, sql::groupOfUser(context.UserId)).toString();
    // A nonzero menu count refuses without running the action query.
    if (QueryScalar(data, sql::menusBeyondGroup(group, own)).toInt() != 0)
        return false;
    return QueryScalar(data, sql::actionsBeyondGroup(group, own)).toInt() == 0;
}

} // namespace lm::client
