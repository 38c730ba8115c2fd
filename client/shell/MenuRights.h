#pragma once

#include <QSet>
#include <QString>

namespace lm::client { class TData; }

namespace lm::shell {

// The object names the group holds rights rows for (Sys_GroupFuncRight.ObjectName, compared
// exactly as stored), read into the data module's rights-lookup dataset Tmpl.
QSet<QString> grantedObjects(client::TData &data, const QString &groupName);

// Menu rights: an entry whose name begins with "mnu" (exact case) is enabled exactly when the
// group holds a row for it; every other entry is never restricted.
bool isRestrictedEntry(const QString &objectName);

} // namespace lm::shell
