/*
 * Records which dataset hooks fire and in what order: recordHooks fills every event slot of the
 * dataset with a closure that appends that hook's name to a list the caller owns. Each closure
 * holds a reference to the list, so the list must outlive the dataset's hooks, or the hooks must
 * be replaced first.
 */
#pragma once

#include "platform/dataset/ClientDataSet.h"

#include <QStringList>

namespace lm::test {

// Installs every dataset hook so that each call is written down by name.
inline void recordHooks(ClientDataSet &ds, QStringList &log)
{
    // The name is kept as a raw pointer inside each closure, so it must stay valid as long as the
    // hook does; the string literals passed below do.
    auto hook = [&log](const char *name) {
        return [&log, name](ClientDataSet &) { log.append(QString::fromLatin1(name)); };
    };
    DataSetEvents &e = ds.events();
    e.beforeOpen = hook("beforeOpen");
    e.afterOpen = hook("afterOpen");
    e.beforeClose = hook("beforeClose");
    e.afterClose = hook("afterClose");
    e.beforeInsert = hook("beforeInsert");
    e.afterInsert = hook("afterInsert");
    e.beforeEdit = hook("beforeEdit");
    e.afterEdit = hook("afterEdit");
    e.beforePost = hook("beforePost");
    e.afterPost = hook("afterPost");
    e.beforeCancel = hook("beforeCancel");
    e.afterCancel = hook("afterCancel");
    e.beforeDelete = hook("beforeDelete");
    e.afterDelete = hook("afterDelete");
    e.beforeRefresh = hook("beforeRefresh");
    e.afterRefresh = hook("afterRefresh");
    e.beforeScroll = hook("beforeScroll");
    e.afterScroll = hook("afterScroll");
    e.onNewRecord = hook("onNewRecord");
    e.beforeApplyUpdates = hook("beforeApplyUpdates");
    e.afterApplyUpdates = hook("afterApplyUpdates");
}

} // namespace lm::test
