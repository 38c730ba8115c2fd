/*
 * Loads and stores the list date-range choice under one INI section and turns it into a from/to
 * pair for a given day. read and write touch the same four keys, and from/to depend only on the
 * stored fields and the caller's `today`.
 */
#include "client/data/ListPeriodSettings.h"

#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"

namespace lm::client {

namespace {

const QString Section = QStringLiteral("CurrentWork");

} // namespace

ListPeriodSettings ListPeriodSettings::read(const QString &file, int defaultDay, const QDate &today)
{
    const IniFile ini(file);
    ListPeriodSettings settings;
    // A file without ItemIndex falls back to Today, so lists open on today only.
    settings.itemIndex = ini.readInteger(Section, QStringLiteral("ItemIndex"), Today);
    settings.day = ini.readInteger(Section, QStringLiteral("Day"), defaultDay);
    settings.dateA = ini.readDate(Section, QStringLiteral("DateA"), today);
    settings.dateB = ini.readDate(Section, QStringLiteral("DateB"), today);
    return settings;
}

bool ListPeriodSettings::write(const QString &file) const
{
    // IniFile raises DataError when the file cannot be opened or written; that becomes a false
    // result here.
    try {
        IniFile ini(file);
        ini.writeInteger(Section, QStringLiteral("ItemIndex"), itemIndex);
        ini.writeInteger(Section, QStringLiteral("Day"), day);
        ini.writeDate(Section, QStringLiteral("DateA"), dateA);
        ini.writeDate(Section, QStringLiteral("DateB"), dateB);
        return true;
    } catch (const DataError &) {
        return false;
    }
}

QDate ListPeriodSettings::from(const QDate &today) const
{
    switch (itemIndex) {
    case Today:
    case All:
        return today;
    // The first and last day of today's month, e.g. day 1 to day 30 in a 30-day month.
    case ThisMonth:
        return QDate(today.year(), today.month(), 1);
    // Day 7 gives seven days before today up to today: eight calendar days counted inclusively.
    case DaysBefore:
        return today.addDays(-day);
    case Between:
        return dateA;
    // An index outside the enum yields an invalid date for both ends.
    default:
        return QDate();
    }
}

QDate ListPeriodSettings::to(const QDate &today) const
{
    switch (itemIndex) {
    case Today:
    case All:
    case DaysBefore:
        return today;
    case ThisMonth:
        return QDate(today.year(), today.month(), today.daysInMonth());
    case Between:
        return dateB;
    default:
        return QDate();
    }
}

} // namespace lm::client
