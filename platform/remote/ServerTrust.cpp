/*
 * Keeps trusted server fingerprints, keyed by the lowercased server name. They live in a text
 * file, one "server fingerprint" line each, or in m_memory when no file is given. check() compares
 * a presented fingerprint with the pinned one if there is one, else with the recorded one.
 * record() rewrites the file and keeps every other line. changedMessage() builds the text for a
 * mismatch. Each lookup rereads the file, so edits made to it by hand count at the next check.
 */
#include "platform/remote/ServerTrust.h"

#include "platform/core/WholeFile.h"
#include "platform/remote/Fingerprint.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace lm::remote {

ServerTrust::ServerTrust(const QString &storeFile, FirstUse firstUse)
    : m_storeFile(storeFile)
    , m_firstUse(std::move(firstUse))
{
}

QHash<QString, QString> ServerTrust::read() const
{
    if (m_storeFile.isEmpty())
        return m_memory;
    QHash<QString, QString> servers;
    QFile file(m_storeFile);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return servers;
    QTextStream in(&file);
    while (!in.atEnd()) {
        // simplified() collapses whitespace, so only a line with exactly two words counts; "#"
        // lines are skipped. If a server appears twice, the later line wins, because insert
        // replaces the earlier entry.
        const QStringList parts = in.readLine().simplified().split(QLatin1Char(' '));
        if (parts.size() == 2 && !parts[0].startsWith(QLatin1Char('#')))
            servers.insert(parts[0].toLower(), normalizedFingerprint(parts[1]));
    }
    return servers;
}

QString ServerTrust::known(const QString &server) const
{
    return read().value(server.toLower());
}

ServerTrust::Verdict ServerTrust::check(const QString &server, const QString &fingerprint) const
{
    // A pin overrides the store completely: a match is Trusted and anything else is Changed, never
    // Unknown. The presented fingerprint is compared as given, so it must already be normalized to
    // match.
    if (!m_pinned.isEmpty())
        return normalizedFingerprint(m_pinned) == fingerprint ? Verdict::Trusted : Verdict::Changed;
    const QString recorded = known(server);
    if (recorded.isEmpty())
        return Verdict::Unknown;
    return recorded == fingerprint ? Verdict::Trusted : Verdict::Changed;
}

bool ServerTrust::confirmFirstUse(const QString &server, const QString &fingerprint) const
{
    // With no first-use callback, every new server is accepted.
    return !m_firstUse || m_firstUse(server, fingerprint);
}

void ServerTrust::record(const QString &server, const QString &fingerprint)
{
    const QString key = server.toLower();
    if (m_storeFile.isEmpty()) {
        m_memory.insert(key, fingerprint);
        return;
    }
    // known() rereads the file; when the same fingerprint is already recorded, the file is left
    // untouched.
    if (known(key) == fingerprint)
        return;
    // The other lines stay as they are, comments included.
    QStringList lines;
    QFile current(m_storeFile);
    if (current.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&current);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            // A line is dropped when its first word, lowercased, equals the key, so the old entry
            // is replaced rather than duplicated. Blank and comment lines are kept.
            if (line.simplified().split(QLatin1Char(' ')).value(0).toLower() != key)
                lines << line;
        }
    }
    lines << key + QLatin1Char(' ') + fingerprint;
    QDir().mkpath(QFileInfo(m_storeFile).absolutePath());
    QString reason;
    // On failure, writeWholeFile fills reason, which ends up in the thrown message.
    if (writeWholeFile(m_storeFile, (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), &reason))
        return;
    throw TrustNotRecorded(QStringLiteral("无法记录服务器 %1 的证书指纹：无法写入 %2（%3）")
                               .arg(server, QDir::toNativeSeparators(m_storeFile), reason));
}

QString ServerTrust::changedMessage(const QString &server, const QString &presented) const
{
    if (!m_pinned.isEmpty())
        return QStringLiteral("服务器 %1 的证书指纹与指定的不符，连接已停止。\n指定的指纹：%2\n服务器的指纹：%3")
            .arg(server, normalizedFingerprint(m_pinned).isEmpty() ? m_pinned : normalizedFingerprint(m_pinned), presented);
    QString message = QStringLiteral("服务器 %1 的证书指纹与上次记录的不同，连接已停止：可能有人冒充服务器。\n"
                                     "记录的指纹：%2\n现在的指纹：%3\n"
                                     "请向服务器管理员核对（服务器窗口、日志或 LmServer --fingerprint 显示现在的指纹）。")
                          .arg(server, known(server), presented);
    // The advice to delete a line is given only when there is a file to edit.
    if (!m_storeFile.isEmpty())
        message += QStringLiteral("确认服务器确实换了证书后，删除 %1 中 %2 那一行，再连接时接受新指纹。")
                       .arg(QDir::toNativeSeparators(m_storeFile), server.toLower());
    return message + m_changeHint;
}

} // namespace lm::remote
