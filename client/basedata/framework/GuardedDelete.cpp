/*
 * Deletes one catalogue row in three steps: a reference check, the user's confirmation, and the
 * delete statement. A delete that touches zero rows is interpreted by running the reference check
 * again.
 */
#include "client/basedata/framework/GuardedDelete.h"

#include "client/data/SharedData.h"
#include "client/data/TData.h"
#include "client/data/ui/DataUiFunctions.h"
#include "platform/widgets/Messages.h"

namespace lm::client {

bool GuardedDelete::run(qint64 id) const
{
    const QString key = QString::number(id);
    // A row that is in use stops here, before the user is asked.
    if (CheckDataReferenced(Data(), referenceCode, key))
        return false;
    // No is the default button, so a hasty Enter does not delete.
    if (widgets::messageBox(QStringLiteral("确定要删除此项资料吗?"), QStringLiteral("资料删除"),
                            widgets::MessageIcon::Question, widgets::MessageButton::Yes | widgets::MessageButton::No,
                            widgets::MessageButton::No)
        != widgets::MessageButton::Yes)
        return false;
    qint64 deleted = 0;
    {
        // statement must be set (see operator bool). The pooled dataset is released before the
        // second check.
        PooledDataSet command(Data());
        command->setCommandText((*statement)(id));
        deleted = command->execute();
    }
    // Nothing deleted: used by a row saved since the check (the check says so), or gone.
    return deleted > 0 || !CheckDataReferenced(Data(), referenceCode, key);
}

} // namespace lm::client
