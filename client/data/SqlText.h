#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Pieces of portable SQL (SQLite now, PostgreSQL later) for the statements the client
// writes by hand. Every text value that goes into a statement goes through quote() or one
// of the helpers built on it. Text holding a NUL character raises DataError.
namespace lm::SqlText {

// 'text' with every inner ' doubled: it's -> 'it''s'. Empty (or null) text gives ''.
QString quote(const QString &text);

// A value as a literal: null (invalid QVariant) -> NULL, text quoted, integers and floats
// as numbers, booleans 1/0, QDate and QDateTime as date literals. Other kinds raise
// DataError.
QString literal(const QVariant &value);

// 'yyyy-mm-dd'. An invalid date, or text that is not a date, raises DataError.
QString dateLiteral(const QDate &date);
QString dateLiteral(const QString &dateText);

// The stored date-time form: 'yyyy-mm-dd' at midnight, else 'yyyy-mm-dd hh:mm:ss', so
// that it compares with dates as the columns hold them. Invalid raises DataError.
QString dateTimeLiteral(const QDateTime &moment);

// Yes/No columns hold 1 and 0.
QString boolLiteral(bool value);

// "LIMIT n" (n >= 0; negative raises DataError), for the end of a select.
QString limit(int rows);

// "column LIKE 'pattern'": the pattern is quoted; "%" and "_" typed by the user keep their
// wildcard meaning.
QString like(const QString &column, const QString &pattern);

// "column IN ('a','b')" with every value quoted; for no values "1=0", which matches no row
// (an empty IN list is a syntax error in PostgreSQL).
QString inList(const QString &column, const QStringList &values);
QString inList(const QString &column, const QList<qint64> &values);

// Text concatenation: a || b || c (NULL when any part is NULL).
QString concat(const QStringList &expressions);

} // namespace lm::SqlText
