#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

#include <cstddef>

namespace lm {

// An engine's messages worded in Chinese by a table: the first row whose key fits the failure
// and whose pattern, when it has one, matches the engine's message gives the text, with %1,
// %2 ... standing for the pattern's captures.
template <typename Key>
class MessageTranslations
{
public:
    struct Row
    {
        Key key;
        const char *pattern;   // null: every message of the key
        const char *text;
    };

    template <std::size_t N>
    explicit MessageTranslations(const Row (&rows)[N])
    {
        for (const Row &row : rows) {
            QRegularExpression pattern;
            if (row.pattern)
                pattern.setPattern(QString::fromLatin1(row.pattern));
            m_rows.append({row.key, pattern, QString::fromUtf8(row.text)});
        }
    }

    // The text for message of the first row whose key fits(key); empty when no row does.
    template <typename Fits>
    QString textOf(const QString &message, Fits fits) const
    {
        for (const Compiled &row : m_rows) {
            if (!fits(row.key))
                continue;
            if (row.pattern.pattern().isEmpty())
                return row.text;
            const QRegularExpressionMatch match = row.pattern.match(message);
            if (match.hasMatch()) {
                QString text = row.text;
                for (int i = 1; i <= row.pattern.captureCount(); ++i)
                    text = text.arg(match.captured(i));
                return text;
            }
        }
        return QString();
    }

private:
    struct Compiled
    {
        Key key;
        QRegularExpression pattern;
        QString text;
    };
    QList<Compiled> m_rows;
};

} // namespace lm
