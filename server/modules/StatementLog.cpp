#include "server/modules/StatementLog.h"

#include <QMetaMethod>
#include <QMutexLocker>
#include <QRegularExpression>

namespace lm::server {

namespace {
const QString Separator = QStringLiteral("\r\n\r\n");

// Passwords never leave the server, and the log is read by whoever watches its window or
// file: a statement that names the password column shows its text values as '***'.
QString withoutPasswords(const QString &commandText)
{
    if (!commandText.contains(QLatin1String("upassword"), Qt::CaseInsensitive))
        return commandText;
    static const QRegularExpression quoted(QStringLiteral("'(?:[^']|'')*'"));
    QString masked = commandText;
    return masked.replace(quoted, QStringLiteral("'***'"));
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

void StatementLog::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
        m_length = 0;
    }
    emit entryAdded(QString());
    emit textChanged(QString());
}

void StatementLog::prepend(const QString &entry)
{
    static const QMetaMethod textChangedSignal = QMetaMethod::fromSignal(&StatementLog::textChanged);
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        m_entries.push_front(entry);
        m_length += entry.size() + Separator.size();
        // An entry that starts at or beyond the cut can never be seen again.
        while (m_entries.size() > 1 && m_length - (m_entries.back().size() + Separator.size()) >= MaxLength) {
            m_length -= m_entries.back().size() + Separator.size();
            m_entries.pop_back();
        }
        if (isSignalConnected(textChangedSignal))
            text = textLocked();
    }
    emit entryAdded(entry);
    emit textChanged(text);
}

} // namespace lm::server
