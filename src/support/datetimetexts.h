/*
 * Dates, times and file times as the program shows them (status bar, batch
 * reports, inserted dates, the debug log), and the elapsed-time text of batch
 * runs.
 *
 * Times are the Windows SYSTEMTIME (local time, as callers fill it) and
 * FILETIME (100 ns units since 1601-01-01) that stored data and callers use.
 * Formats are Windows date and time pictures ("dddd, MMMM d, yyyy",
 * "hh:mm:ss tt"); they are interpreted here and filled with the names of the
 * user's locale (QLocale()). A null format gives the locale's own long date or
 * time form.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>
#include <optional>

// Calendar date and time of day, field for field the Windows SYSTEMTIME.
struct SYSTEMTIME {
    uint16_t wYear = 0;
    uint16_t wMonth = 0;     // 1-12
    uint16_t wDayOfWeek = 0; // 0 = Sunday; not read by the conversions here
    uint16_t wDay = 0;       // 1-31
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;
};

// 100-nanosecond intervals since 1601-01-01, split as the Windows FILETIME.
struct FILETIME {
    uint32_t dwLowDateTime = 0;
    uint32_t dwHighDateTime = 0;
};

// The current local date and time (the test seam's when one is installed).
SYSTEMTIME getLocalSystemTime();

// Test seam: replaces the local clock (null restores it). The program
// itself never installs one.
using LocalTimeFunction = SYSTEMTIME (*)();
void setLocalTimeSourceForTests(LocalTimeFunction source);

// FILETIME of a SYSTEMTIME taken as it stands (no time-zone shift); false
// for fields out of range (years 1601-30827, a day the month does not have,
// hours above 23, ...).
bool systemTimeToFileTime(const SYSTEMTIME &time, FILETIME *out);

// Sets target to the date (none: now) formatted with a Windows date picture,
// or the locale's long date form for a null format. A date or format that
// cannot be formatted (fields out of range, a text of 256 units or more)
// gives "error getting date or in date format". Returns target.
StrStoreW *getDateText(StrStoreW *target, const char16_t *format, std::optional<SYSTEMTIME> when = std::nullopt);

// The same for the time of day with a Windows time picture (null: the
// locale's long time form without a time zone); the failure text is "error
// getting time or in time format".
StrStoreW *getTimeText(StrStoreW *target, const char16_t *format, std::optional<SYSTEMTIME> when = std::nullopt);

// The current date or time written into a caller's buffer of size units
// (emptied first, cut to fit, always terminated when size > 0); the failure
// texts as above. Return the buffer.
char16_t *getCurrentDateText(const char16_t *format, char16_t *buffer, uint32_t size);
char16_t *getCurrentTimeText(const char16_t *format, char16_t *buffer, uint32_t size);

// Days from second to first: the difference of the FILETIMEs' high 32-bit
// halves divided by 201.17, so accurate to about seven minutes. -1.0 when
// either time cannot be converted.
double getDaysBetween(const SYSTEMTIME &first, const SYSTEMTIME &second);

// Reads a file's last-write time (UTC FILETIME) and the low 32 bits of its
// size. When the file cannot be opened *ok is false and *time is zero (*size
// is then left alone). size and ok may be null.
void getFileLastWriteTime(FILETIME *time, const char16_t *fileName, uint32_t *size, bool *ok);

// Sets target to an elapsed-time text such as "1 minute, 1.50 seconds" or
// "1 day, 1 hour, 1 minute, 1.00 second". Returns target.
StrStoreW *formatElapsedTime(StrStoreW *target, int32_t milliseconds);
