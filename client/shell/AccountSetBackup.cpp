#include "client/shell/AccountSetBackup.h"

#include "client/data/AppContext.h"
#include "client/data/ClientConnection.h"
#include "client/data/ClientPaths.h"
#include "client/shell/AccountSetForms.h"
#include "client/shell/AccountSetInput.h"
#include "platform/core/Clock.h"
#include "platform/remote/Protocol.h"
#include "platform/widgets/FileDialogs.h"
#include "platform/widgets/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>

namespace lm::shell {

namespace {

// Progress in whole kilobytes, so that files above 2 GB still fit the dialog's int range.
class Progress
{
public:
    Progress(const QString &text, qint64 total, QWidget *parent)
        : m_dialog(text, QStringLiteral("取消"), 0, int(qMax<qint64>(1, total / 1024)), parent)
    {
        m_dialog.setWindowTitle(QStringLiteral("请稍候"));
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(0);
        m_dialog.setAutoClose(false);
        m_dialog.setValue(0);
    }
    void set(qint64 done) { m_dialog.setValue(int(done / 1024)); }
    bool cancelled() const { return m_dialog.wasCanceled(); }

private:
    QProgressDialog m_dialog;
};

void ensureBackupDir(const client::ClientPaths &paths)
{
    QDir().mkpath(paths.backupDir());
}

} // namespace

QString proposedBackupName(const QString &code, const QDate &day)
{
    return code + QLatin1Char('_') + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_LmData.mdb");
}

void backupAccountSet(client::ClientConnection &connection, const client::ClientPaths &paths, QWidget *parent)
{
    ensureBackupDir(paths);
    const QString code = client::appContext().AccountNo;
    const QString target = widgets::fileDialogs().saveFileName(
        parent, {QStringLiteral("备份数据"), paths.backupDir(), proposedBackupName(code, Clock::today()),
                 QStringLiteral("数据库文件|*.mdb")});
    if (target.isEmpty())
        return;
    const QString failed = QStringLiteral("备份数据出错！");
    // A backup never replaces a file: an older backup of the same name stays as it was.
    if (QFileInfo::exists(target)) {
        widgets::showMessage(accountSetFailure(failed, QStringLiteral("文件已存在：") + target));
        return;
    }
    remote::AccountSetService &service = connection.session().accountSets();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        widgets::showMessage(accountSetFailure(failed, file.errorString()));
        return;
    }
    QString error;
    bool cancelled = false;
    bool begun = false;
    try {
        const qint64 size = service.beginBackup(code);
        begun = true;
        Progress progress(QStringLiteral("正在备份数据……"), size, parent);
        qint64 offset = 0;
        while (offset < size && !cancelled) {
            const QByteArray chunk = service.backupChunk(offset, int(qMin<qint64>(remote::DefaultChunkBytes, size - offset)));
            if (chunk.isEmpty())
                throw DataError(QStringLiteral("备份数据不完整"));
            if (file.write(chunk) != chunk.size())
                throw DataError(file.errorString());
            offset += chunk.size();
            progress.set(offset);
            cancelled = progress.cancelled();
        }
        begun = false;
        service.endBackup();
    } catch (const DataError &e) {
        error = e.message();
    }
    if (begun) {
        try {
            service.endBackup();
        } catch (const DataError &) {
            // The first failure is the one the user needs to read.
        }
    }
    if (cancelled || !error.isEmpty()) {
        file.cancelWriting();
        if (!cancelled)
            widgets::showMessage(accountSetFailure(failed, error));
        return;
    }
    if (QFileInfo::exists(target) || !file.commit())
        widgets::showMessage(accountSetFailure(failed, QFileInfo::exists(target) ? QStringLiteral("文件已存在：") + target
                                                                          : file.errorString()));
}

void restoreAccountSet(client::ClientConnection &connection, const client::ClientPaths &paths, QWidget *parent)
{
    ensureBackupDir(paths);
    const QString source = widgets::fileDialogs().openFileName(
        parent, {QStringLiteral("恢复数据"), paths.backupDir(), QString(), QStringLiteral("mdb|*.mdb")});
    if (source.isEmpty())
        return;
    remote::AccountSetService &service = connection.session().accountSets();
    QStringList existing;
    for (const remote::AccountSetInfo &row : service.listAccountSets())
        existing << row.code;
    THuiFZTFrm dialog(existing, parent);
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Bringing the file into place and registering it fail with different messages.
    try {
        QFile file(source);
        if (!file.open(QIODevice::ReadOnly))
            throw DataError(file.errorString());
        service.beginRestore(dialog.info());
        Progress progress(QStringLiteral("正在恢复数据……"), file.size(), parent);
        qint64 sent = 0;
        while (!file.atEnd()) {
            const QByteArray chunk = file.read(remote::DefaultChunkBytes);
            if (chunk.isEmpty())
                throw DataError(file.errorString());
            service.restoreChunk(chunk);
            sent += chunk.size();
            progress.set(sent);
            if (progress.cancelled())
                return;
        }
    } catch (const DataError &e) {
        widgets::showMessage(accountSetFailure(QStringLiteral("新建帐套出错！"), e.message()));
        return;
    }
    try {
        service.finishRestore();
    } catch (const DataError &e) {
        widgets::showMessage(accountSetFailure(QStringLiteral("帐套恢复出错！"), e.message()));
    }
}

} // namespace lm::shell
