#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace lm {

// Dates show, parse and travel as "yyyy-MM-dd" whatever the machine's locale says;
// date-times as "yyyy-MM-dd hh:mm:ss".

QString formatDate(const QDate &date);            // empty text for an invalid date
QString formatDateTime(const QDateTime &moment);  // empty text for an invalid moment

// The stored form of a date-time: "yyyy-MM-dd" at midnight, otherwise "yyyy-MM-dd hh:mm:ss",
// so that a date-time at midnight compares equal to the date as text.
QString canonicalDateTimeText(const QDateTime &moment);

// "yyyy-MM-dd" (one-digit month and day accepted), blanks around ignored; an invalid QDate
// for anything else, including days that do not exist (2023-02-29).
QDate parseDate(const QString &text);

// A date as parseDate reads it, optionally followed by " hh:mm" or " hh:mm:ss" (or "T" in
// place of the blank); an invalid QDateTime otherwise. Local time.
QDateTime parseDateTime(const QString &text);

// 31, 28 or 29, 31, 30, … for months 1 to 12 of the Gregorian calendar; 1900 is not a leap
// year, 2000 is. A month outside 1..12 raises lm::DataError.
int DaysInMonth(int year, int month);

QDate FirstDayOfMonth(const QDate &date);
QDate LastDayOfMonth(const QDate &date);

} // namespace lm
