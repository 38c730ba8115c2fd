#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <deque>

namespace lm::server {

// The server window's statement log: every statement run on an account set, newest first
// (text values of a statement naming the password column shown as '***'),
// each followed by two CR LF, cut to the first MaxLength UTF-16 code units. One per process,
// written by every session from its own thread: the entries are kept under a lock. Whoever
// shows or passes on the log (the window, the headless server's standard output) lives in
// another thread and hears of changes through changesWaiting, once for a burst of them: a
// queued signal per statement would wake that thread a dozen times for every document saved,
// and hold up the session's own thread each time.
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
    // The entries added since the last call, oldest first (kept only while changesWaiting has
    // a receiver). The next change after this call emits changesWaiting again.
    QStringList takeWaiting();

signals:
    // Emitted from the writing thread by the first change (an entry, or clear()) after the
    // last takeWaiting(); a receiver in another thread connects with a context object of its
    // own and gets it queued.
    void changesWaiting();

private:
    void prepend(const QString &entry);
    QString textLocked() const;
    bool announceLocked();

    mutable QMutex m_mutex;
    // The entries that still reach into the first MaxLength units, newest first. The text is
    // put together only when asked for: a save runs a dozen statements, and most servers
    // have no window to show them.
    std::deque<QString> m_entries;
    qsizetype m_length = 0;     // of the entries with their separators
    QStringList m_waiting;      // added since the last takeWaiting(), oldest first
    bool m_announced = false;   // changesWaiting emitted since the last takeWaiting()
};

} // namespace lm::server
