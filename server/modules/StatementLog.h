#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

namespace lm::server {

// The server window's statement log: every statement run on an account set, newest first,
// each followed by two CR LF, cut to the first MaxLength UTF-16 code units. One per process,
// written by every session.
class StatementLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxLength = 10240;

    explicit StatementLog(QObject *parent = nullptr);

    QString text() const;
    void addStatement(const QString &commandText);
    void addRefused(const QString &commandText);   // logged as "Not Execute: " + text
    void clear();

signals:
    // Emitted after every change; entry is the text just added (empty after clear()).
    void entryAdded(const QString &entry);
    void textChanged(const QString &text);

private:
    void prepend(const QString &entry);

    mutable QMutex m_mutex;
    QString m_text;
};

} // namespace lm::server
