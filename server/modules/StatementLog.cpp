#include "server/modules/StatementLog.h"

#include <QMutexLocker>

namespace lm::server {

StatementLog::StatementLog(QObject *parent)
    : QObject(parent)
{
}

QString StatementLog::text() const
{
    QMutexLocker lock(&m_mutex);
    return m_text;
}

void StatementLog::addStatement(const QString &commandText)
{
    prepend(commandText);
}

void StatementLog::addRefused(const QString &commandText)
{
    prepend(QStringLiteral("Not Execute: ") + commandText);
}

void StatementLog::clear()
{
    {
        QMutexLocker lock(&m_mutex);
        m_text.clear();
    }
    emit entryAdded(QString());
    emit textChanged(QString());
}

void StatementLog::prepend(const QString &entry)
{
    QString text;
    {
        QMutexLocker lock(&m_mutex);
        m_text = (entry + QStringLiteral("\r\n\r\n") + m_text).left(MaxLength);
        text = m_text;
    }
    emit entryAdded(entry);
    emit textChanged(text);
}

} // namespace lm::server
