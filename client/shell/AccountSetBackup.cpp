/*
 * Backs up the current account set to a file and restores one from a file, both started from file
 * dialogs in the backup folder, which is created first. A backup proposes a name built from the
 * account code and the date, then copies through the connection's account-set service under
 * asAdministrator, with a Progress dialog that appears once the size is known and stops the
 * transfer on Cancel. A restore lists the codes already on the server and opens THuiFZTFrm, whose
 * submit uploads the file and then finishes the restore, each step under submitAsAdministrator
 * with its own error title.
 */
#include "client/shell/AccountSetBackup.h"

#include "client/data/AccountSetTransfer.h"
#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/data/ConnectionAccountSets.h"
#include "client/data/ClientPaths.h"
#include "client/shell/AccountSetForms.h"
#include "client/shell/AccountSetInput.h"
#include "client/shell/AdministratorRetry.h"
#include "platform/core/Clock.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"

#include <QDir>
#include <QProgressDialog>

#include <memory>

namespace lm::shell {

namespace {

// The transfer's progress in a dialog with a Cancel button, shown once the size is known.
// Progress in whole kilobytes, so that files above 2 GB still fit the dialog's int range.
class Progress
{
public:
    Progress(const QString &text, QWidget *parent) : m_text(text), m_parent(parent) {}

    client::TransferProgress callback()
    {
        // Captures this, so the Progress object must outlive the transfer; it does because it is a
        // local around the single transfer call.
        return [this](qint64 done, qint64 total) {
            if (!m_dialog) {
                // Created on the first call, once the total is known. A 3 GB total gives
                // 3,221,225,472 / 1024 = 3,145,728 steps, inside int range; a total under 1024
                // bytes still gives a maximum of 1.
                m_dialog = std::make_unique<QProgressDialog>(m_text, QStringLiteral("取消"), 0,
                                                             int(qMax<qint64>(1, total / 1024)), m_parent);
                m_dialog->setWindowTitle(QStringLiteral("请稍候"));
                m_dialog->setWindowModality(Qt::WindowModal);
                m_dialog->setMinimumDuration(0);
                // No minimum duration shows the dialog at once, and without auto-close it stays up
                // when the value reaches the maximum.
                m_dialog->setAutoClose(false);
            }
            m_dialog->setValue(int(done / 1024));
            // false once Cancel is pressed, which tells the transfer to stop.
            return !m_dialog->wasCanceled();
        };
    }

private:
    QString m_text;
    QWidget *m_parent;
    std::unique_ptr<QProgressDialog> m_dialog;
};

void ensureBackupDir(const client::ClientPaths &paths)
{
    // mkpath creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(paths.backupDir());
}

} // namespace

QString proposedBackupName(const QString &code, const QDate &day)
{
    // Account 001 gives 001_ followed by the eight-digit date and _LmData.mdb.
    return code + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_LmData.mdb");
}

void backupAccountSet(client::ClientConnection &connection, const client::ClientPaths &paths, QWidget *parent)
{
    ensureBackupDir(paths);
    const QString code = client::appContext().AccountNo;
    const QString target = widgets::fileDialogs().saveFileName(
        parent, {QStringLiteral("备份数据"), paths.backupDir(), proposedBackupName(code, Clock::today()),
                 QStringLiteral("数据库文件|*.mdb")});
    // An empty name means the save dialog was cancelled, so nothing is transferred.
    if (target.isEmpty())
        return;
    // A backup never replaces a file: an older backup of the same name stays as it was.
    try {
        client::ConnectionAccountSets service(connection);
        asAdministrator(service, parent, [&] {
            Progress progress(QStringLiteral("正在备份数据……"), parent);
            client::backupToFile(service, code, target, progress.callback());
        });
    } catch (const DataError &e) {
        // Only DataError is caught here; its message is shown under the backup failure title.
        widgets::showMessage(accountSetFailure(QStringLiteral("备份数据出错！"), e.message()));
    }
}

void restoreAccountSet(client::ClientConnection &connection, const client::ClientPaths &paths, QWidget *parent)
{
    ensureBackupDir(paths);
    const QString source = widgets::fileDialogs().openFileName(
        parent, {QStringLiteral("恢复数据"), paths.backupDir(), QString(), QStringLiteral("mdb|*.mdb")});
    if (source.isEmpty())
        return;
    client::ConnectionAccountSets service(connection);
    QStringList existing;
    for (const remote::AccountSetInfo &row : service.listAccountSets())
        existing << row.code;
    // Bringing the file into place and registering it fail with different messages; either
    // keeps the dialog open with the code and name typed.
    THuiFZTFrm dialog(existing, parent);
    // Returning false leaves the dialog open for another try.
    dialog.setSubmit([&](const remote::AccountSetInfo &target) {
        bool uploaded = false;
        if (!submitAsAdministrator(service, &dialog, QStringLiteral("新建帐套出错！"), [&] {
                Progress progress(QStringLiteral("正在恢复数据……"), &dialog);
                uploaded = client::uploadBackup(service, source, target, progress.callback());
            }))
            return false;
        // The finishing step runs only when both the administrator step and the upload succeeded;
        // a false from uploadBackup skips it.
        return uploaded
               && submitAsAdministrator(service, &dialog, QStringLiteral("帐套恢复出错！"),
                                        [&] { service.finishRestore(); });
    });
    dialog.exec();
}

} // namespace lm::shell
