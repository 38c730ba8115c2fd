/*
 * Reads a group's granted object names from the rights table and decides which menu entries are
 * governed by those rights.
 */
#include "client/shell/MenuRights.h"

#include "client/data/TData.h"
#include "client/data/sql/Shell.h"

namespace lm::shell {

QSet<QString> grantedObjects(client::TData &data, const QString &groupName)
{
    ClientDataSet &rights = data.dataSet(QStringLiteral("Tmpl"));
    // The dataset is closed before its command text changes, so open() runs the new group's query.
    rights.close();
    rights.setCommandText(client::sql::groupRights(groupName));
    rights.open();
    QSet<QString> granted;
    const Field *object = rights.fieldByName(QStringLiteral("ObjectName"));
    // A name held by several rows is kept once in the set.
    for (rights.first(); !rights.eof(); rights.next())
        granted.insert(object->value().toString());
    return granted;
}

bool isRestrictedEntry(const QString &objectName)
{
    return objectName.startsWith(QLatin1String("mnu"));
}

} // namespace lm::shell
