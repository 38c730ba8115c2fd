#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace lm {

// The 24 solar terms (节气), numbered in the order they fall in a Gregorian year:
// 0 = 小寒 (sun at 285°) ... 23 = 冬至 (270°). Even numbers are the 节 that open the
// months of the stem-branch calendar, odd numbers the 中气 that fix the lunar months.
namespace SolarTerms {

constexpr int kCount = 24;

QString name(int term);

// The solar longitude in degrees at which `term` begins.
int longitude(int term);

// The moment the term begins, in China Standard Time (UTC+8), to the minute.
QDateTime moment(int year, int term);

// The civil day the term falls on. It is the day of moment() except for the few terms that
// the calendars of the time printed on another day (before 1929 they were reckoned for the
// Beijing meridian; one term of 1979 fell seconds before midnight): those days follow the
// published almanacs.
QDate day(int year, int term);

// The term that falls on `date`, or -1.
int termOn(const QDate &date);

// The last 节 (even-numbered term) that falls on or before `date`, as year * 24 + term.
int lastMajorTermAtOrBefore(const QDate &date);

} // namespace SolarTerms
} // namespace lm
