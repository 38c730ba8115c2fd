#pragma once

#include <QString>

namespace lm::client {

class TData;

// Whether the logged-in operator may give a user the group: "SYS" may give any; anyone else
// only a group whose menu entries and actions the operator's group (as stored now) also holds.
bool mayAssignGroup(TData &data, const QString &group);

} // namespace lm::client
