#pragma once

#include <QDate>
#include <QVector>

// An independent reckoning of the Chinese calendar, straight from the astronomy and the
// rules of GB/T 33661-2017 (month 11 holds the winter solstice; in a suì of 13 months the
// first month without a major term is the leap month), with the three new moons that the
// calendars of 1912-1928, reckoned for the Beijing meridian, put on the day before.
// The tests hold the product, which starts from ICU, against it for every day of 1901-2050.
struct AstronomicalMonth
{
    QDate firstDay;
    int year = 0;
    int number = 0;
    bool leap = false;
};

QVector<AstronomicalMonth> astronomicalMonths(int firstYear, int lastYear);
