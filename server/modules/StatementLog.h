#pragma once

#include <QMutex>
#include <QObject>
#include <QString>

#include <deque>

namespace lm::server {

// The server window's statement log: every statement run on an account set, newest first
// (text values of a statement naming the password column shown as '***'),
// each followed by two CR LF, cut to the first MaxLength UTF-16 code units. One per process,
// written by every session from its own thread: the entries are kept under a lock, and the
// signals come from the writing thread, so a receiver in the window's thread connects with a
// context object of its own and gets them queued.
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
    QString textLocked() const;

    mutable QMutex m_mutex;
    // The entries that still reach into the first MaxLength units, newest first. The text is
    // put together only when asked for: a save runs a dozen statements, and most servers
    // have no window to show them.
    std::deque<QString> m_entries;
    qsizetype m_length = 0;   // of the entries with their separators
};

} // namespace lm::server
