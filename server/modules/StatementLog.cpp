#include "server/modules/StatementLog.h"

#include <QMetaMethod>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QStringMatcher>

#include <utility>

namespace lm::server {

namespace {
const QString Separator = QStringLiteral("\r\n\r\n");

// Passwords never leave the server, and the log is read by whoever watches its window or
// file: a statement that names the password column shows its text values as '***'.
QString withoutPasswords(const QString &commandText)
{
    // Every statement passes here: a matcher set up once finds the name several times faster
    // than a case-insensitive contains().
    static const QStringMatcher passwordColumn(QStringLiteral("upassword"), Qt::CaseInsensitive);
    if (passwordColumn.indexIn(commandText) < 0)
        return commandText;
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    QString masked = commandText;
    return masked.replace(quoted, QStringLiteral("'***'"));
}

QMetaMethod changesWaitingSignal()
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&StatementLog::changesWaiting);
    return signal;
}
} // namespace

StatementLog::StatementLog(QObject *parent)
    : QObject(parent)
{
}

QString StatementLog::text() const
{
    QMutexLocker lock(&m_mutex);
    return textLocked();
}

QString StatementLog::textLocked() const
{
    QString text;
    text.reserve(qMin<qsizetype>(m_length, MaxLength));
    for (const QString &entry : m_entries) {
        text += entry;
        text += Separator;
        if (text.size() >= MaxLength)
            break;
    }
    text.truncate(MaxLength);
    return text;
}

void StatementLog::addStatement(const QString &commandText)
{
    prepend(withoutPasswords(commandText));
}

void StatementLog::addRefused(const QString &commandText)
{
    prepend(QStringLiteral("Not Execute: ") + withoutPasswords(commandText));
}

QStringList StatementLog::takeWaiting()
{
    QMutexLocker lock(&m_mutex);
    m_announced = false;
    return std::exchange(m_waiting, QStringList());
}

void StatementLog::clear()
{
    bool announce = false;
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
        m_length = 0;
        announce = announceLocked();
    }
    if (announce)
        emit changesWaiting();
}

void StatementLog::prepend(const QString &entry)
{
    bool announce = false;
    {
        QMutexLocker lock(&m_mutex);
        m_entries.push_front(entry);
        m_length += entry.size() + Separator.size();
        // An entry that starts at or beyond the cut can never be seen again.
        while (m_entries.size() > 1 && m_length - (m_entries.back().size() + Separator.size()) >= MaxLength) {
            m_length -= m_entries.back().size() + Separator.size();
            m_entries.pop_back();
        }
        if (isSignalConnected(changesWaitingSignal()))
            m_waiting << entry;
        announce = announceLocked();
    }
    if (announce)
        emit changesWaiting();
}

// Whether this change is the first since the last takeWaiting() that someone listens for.
bool StatementLog::announceLocked()
{
    if (m_announced || !isSignalConnected(changesWaitingSignal()))
        return false;
    m_announced = true;
    return true;
}

} // namespace lm::server
