/*
 * The stamps of the Tags menu's Insert Time/Date submenu: the text each item
 * inserts (the local date and/or time with a Windows picture) and the
 * caption that shows that text in quotation marks while the submenu is
 * open. Four items use the pictures of the engine's template tool, which the
 * user may change; four use fixed pictures.
 */
#pragma once

#include "support/datetimetexts.h"

#include <QString>

namespace datetimestamps {

// The items, in menu order.
enum class Stamp { Date, Time, DateTime, TimeDate, MonthDayYear, FullNames, MonthDayYearTime, FullNamesTime };

// The engine's pictures; an empty one stands for the locale's own form
// (long date, time).
struct Pictures {
    QString date;
    QString time;
};

// The text of stamp at when: its date and/or time, two parts joined by one
// space. A part the platform cannot format gives its error text.
QString stampText(Stamp stamp, const Pictures &pictures, const SYSTEMTIME &when);

// The caption: the text in double quotation marks, then (except for the
// last item) a space, a tab and the item's label in parentheses.
QString stampCaption(Stamp stamp, const QString &text);

} // namespace datetimestamps
