#pragma once

#include <QString>

namespace lm::client {

// The client's process-wide context record: filled during start-up and by the main window,
// read by every later window. One instance per process, living until it ends.
struct AppContext
{
    QString AccountNo;
    QString AccountName;
    QString MachineName;
    qint32 UserId = 0;
    QString UserCode;
    QString UserName;
    QString UserPassword;
    QString GroupName;
    qint32 DefaultWarehouseId = 0;
    qint32 DefaultPriceGradeId = 0;
    qint32 ChildHeight = 0;
    qint32 ChildWidth = 0;

    // The built-in administrator "SYS" (any case), who has every right.
    bool isSysUser() const;
};

AppContext &appContext();

} // namespace lm::client
