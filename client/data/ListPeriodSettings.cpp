#include "client/data/ListPeriodSettings.h"

#include <QSettings>

namespace lm::client {

namespace {

const QString DateFormat = QStringLiteral("yyyy-MM-dd");

QString key(const char *name)
{
    return QStringLiteral("CurrentWork/") + QLatin1String(name);
}

QDate readDate(const QSettings &ini, const char *name, const QDate &fallback)
{
    const QDate date = QDate::fromString(ini.value(key(name)).toString().trimmed(), DateFormat);
    return date.isValid() ? date : fallback;
}

int readInt(const QSettings &ini, const char *name, int fallback)
{
    bool ok = false;
    const int value = ini.value(key(name)).toString().trimmed().toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

ListPeriodSettings ListPeriodSettings::read(const QString &file, int defaultDay, const QDate &today)
{
    const QSettings ini(file, QSettings::IniFormat);
    ListPeriodSettings settings;
    settings.itemIndex = readInt(ini, "ItemIndex", Today);
    settings.day = readInt(ini, "Day", defaultDay);
    settings.dateA = readDate(ini, "DateA", today);
    settings.dateB = readDate(ini, "DateB", today);
    return settings;
}

bool ListPeriodSettings::write(const QString &file) const
{
    QSettings ini(file, QSettings::IniFormat);
    ini.setValue(key("ItemIndex"), itemIndex);
    ini.setValue(key("Day"), day);
    ini.setValue(key("DateA"), dateA.toString(DateFormat));
    ini.setValue(key("DateB"), dateB.toString(DateFormat));
    ini.sync();
    return ini.status() == QSettings::NoError;
}

QDate ListPeriodSettings::from(const QDate &today) const
{
    switch (itemIndex) {
    case Today:
    case All:
        return today;
    case ThisMonth:
        return QDate(today.year(), today.month(), 1);
    case DaysBefore:
        return today.addDays(-day);
    case Between:
        return dateA;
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
