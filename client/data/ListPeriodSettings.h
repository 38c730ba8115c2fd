#pragma once

#include <QDate>
#include <QString>

namespace lm::client {

// The date range the document lists open with, kept per computer in System/SystemSet.ini,
// section "CurrentWork" (written by the system settings window, read by every document list).
struct ListPeriodSettings
{
    enum Range { Today = 0, ThisMonth = 1, DaysBefore = 2, Between = 3, All = 4 };

    int itemIndex = Today;
    int day = 0;     // days before today for DaysBefore
    QDate dateA;     // first and last day for Between
    QDate dateB;

    // Reads the file; a missing file or key gives Today, `defaultDay` and today's dates. The
    // settings window shows day 1 for a file without "Day", the lists count from 0.
    static ListPeriodSettings read(const QString &file, int defaultDay, const QDate &today);
    // Writes the four keys, keeping whatever else the file holds. False when the file could not
    // be written.
    bool write(const QString &file) const;

    // The range a list opens with on `today`: for All, today to today with the date condition
    // off (`restrictsDates` false). Any other index leaves both dates invalid: the list keeps its
    // pickers' own dates.
    QDate from(const QDate &today) const;
    QDate to(const QDate &today) const;
    bool restrictsDates() const { return itemIndex != All; }
};

} // namespace lm::client
