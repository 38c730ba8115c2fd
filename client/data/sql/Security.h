#pragma once

#include "client/data/sql/Statement.h"

#include <QDate>

// The statements of the user, group and log windows. Group names, user codes and passwords
// are free text and always reach them quoted.
namespace lm::client::sql {

// Every group name, in the table's order.
extern const Statement<> userGroupNames;
// The group a user belongs to now, by user ID.
extern const Statement<qint64> groupOfUser;
// How many menu entries the group holds that the operator's group does not.
// Arguments: group offered, operator's group.
extern const Statement<QString, QString> menusBeyondGroup;
// How many actions the group holds that the operator's group does not (a group holds the
// actions of its menu entries except the ones listed for it in AppGroupAction).
// Arguments: group offered, operator's group.
extern const Statement<QString, QString> actionsBeyondGroup;
// Sets the password of every user with the code. Arguments: new password, user code.
extern const Statement<QString, QString> changePassword;
// Deletes the log rows of the day and before.
extern const Statement<QDate> purgeLog;

// The function tree with the group's grants joined in (UserGroupNo and FuncItems empty for a
// node not granted), by FuncNodeNo.
extern const Statement<QString> functionTreeOfGroup;
// The item rights of an object type, in row order.
extern const Statement<QString> functionItemsOfType;
// Deletes every grant of the group.
extern const Statement<QString> deleteGroupGrants;
// One grant row. Arguments: group, FuncNodeNo, ObjectName, FuncItems, grant date.
extern const Statement<QString, QString, QString, QString, QDate> insertGroupGrant;
// Deletes the group row.
extern const Statement<QString> deleteUserGroup;

} // namespace lm::client::sql
