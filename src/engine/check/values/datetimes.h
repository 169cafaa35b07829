/*
 * The date and time values of HTML: years, months, dates, yearless dates,
 * times, local and global date-times, time-zone offsets, weeks and
 * durations. Each check takes the value as written (UTF-8) and answers with
 * why it is wrong, or with why a value that is right is likely a mistake
 * (a year before 1000 or of five digits, a zone offset no place uses).
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <string_view>

namespace qx::engine {

/// What a check found in a value: an error, else perhaps a warning; both empty when it is fine.
struct ValueVerdict {
    std::u16string error;
    std::u16string warning;
};

/// The kinds of value a date or time attribute may take.
enum class DateTimeKind {
    Date,          ///< "2011-11-12"
    Month,         ///< "2011-11"
    Week,          ///< "2011-W45"
    Time,          ///< "14:54", "14:54:39.5"
    LocalDateTime, ///< a date, "T" or a space, a time
    DateOptionalTime, ///< a date, or a date and time with its zone (del, ins)
    TimeElement,   ///< any of the kinds the time element takes, durations too
};

/// Checks value as one of kind.
ValueVerdict checkDateTime(DateTimeKind kind, std::string_view value);

} // namespace qx::engine
