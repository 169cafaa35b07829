/*
 * Checks dates, times, weeks, time zones and durations against the written forms a kind of value
 * allows. checkDateTime() passes the value to checkForms(), which picks the forms, and firstFit()
 * tries them in turn, each with a new Scan. A Scan method returns false at the first wrong part
 * and leaves the reason and its position behind; the position decides which form's reason is
 * shown. A form may succeed with text left over, which firstFit() turns into an error. A warning
 * comes only with a value that is accepted.
 */
#include "engine/check/values/datetimes.h"

#include "engine/check/textmap.h"
#include "engine/check/values/valuetext.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace qx::engine {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

/// A year as far as the checks need it: the calendar repeats every 400 years.
struct Year {
    // 2024 is kept as 24 and 1900 as 300. The default 0 behaves like the year 2000, a leap year.
    int mod400 = 0;
    bool belowThousand = false;
    bool longForm = false; ///< five or more digits
};

bool isLeap(const Year &year)
{
    // The remainder is enough because 400 is a multiple of 4 and of 100. 1900 is kept as 300,
    // which divides by 100 but not by 400, so it is no leap year.
    const int y = year.mod400;
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// month must be from 1 to 12, as it indexes the table without a test; twoDigits() has made sure of
// that before day() calls this.
int daysIn(const Year &year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

/// 0 Sunday .. 6 Saturday for 1 January of the year.
int firstWeekday(const Year &year)
{
    // Adding 399 is one year back plus a full cycle of 400, so year 0 of the cycle gives 399 and
    // not -1, whose remainders would be negative. For 2024, y is 423 and the sum is 1 + 15 + 92 +
    // 138 = 246, which leaves 1, a Monday.
    const int y = year.mod400 + 399; // the year before, kept positive
    return (1 + 5 * (y % 4) + 4 * (y % 100) + 6 * (y % 400)) % 7;
}

int weeksIn(const Year &year)
{
    // A year has 53 ISO weeks when it starts on a Thursday, or on a Wednesday in a leap year. 2020
    // started on a Wednesday and was a leap year, so it has 53.
    const int first = firstWeekday(year);
    return first == 4 || (first == 3 && isLeap(year)) ? 53 : 52;
}

/// Reads one form of value from its start and says where and why it stopped.
class Scan {
public:
    explicit Scan(std::string_view text)
        : text_(text)
    {
    }

    size_t at() const { return at_; }
    size_t failedAt() const { return failedAt_; }
    const std::u16string &why() const { return why_; }
    const std::u16string &warning() const { return warning_; }
    bool atEnd() const { return at_ == text_.size(); }
    // Gives a zero character at the end, which matches no digit, space or expected character, so
    // the reading methods need no bounds test of their own.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++at_;
        return true;
    }

    /// c, or a failure saying what should have stood there.
    bool expect(char c, std::u16string_view what) { return take(c) || expected(what); }

    bool expected(std::u16string_view what) { return fail(foundInstead(text_, at_, what)); }

    // Always returns false, so a caller can write "return fail(...)" and a chain of && stops at
    // the first wrong part. The position is recorded as the reading stands now, so at_ must be
    // where the failure should count.
    bool fail(std::u16string why)
    {
        why_ = std::move(why);
        failedAt_ = at_;
        return false;
    }

    // Moves the reading position before failing. This changes how far the form seems to have read,
    // and so its chance of having its reason shown by firstFit().
    bool fail(std::u16string why, size_t at)
    {
        at_ = at;
        return fail(std::move(why));
    }

    void warn(std::u16string why) { warning_ = std::move(why); }

    size_t skipDigits()
    {
        const size_t from = at_;
        while (isDigit(peek()))
            ++at_;
        return at_ - from;
    }

    void skipSpaces()
    {
        while (isSpace(peek()))
            ++at_;
    }

    /// Two digits as a number from least to most.
    bool twoDigits(int &n, int least, int most, std::u16string_view name)
    {
        const size_t from = at_;
        // When two digits are missing, at_ stays put and the failure counts from before the
        // number. The second digit is indexed directly, hence the test against the size.
        if (!isDigit(peek()) || from + 1 >= text_.size() || !isDigit(text_[from + 1]))
            return fail(u"The " + std::u16string(name) + u" must have two digits.");
        at_ += 2;
        n = (text_[from] - '0') * 10 + (text_[from + 1] - '0');
        if (n < least || n > most) // past the digits: the form is the right one
            return fail(u"The " + std::u16string(name) + u" must be from " + twoDigitText(least) + u" to " +
                twoDigitText(most) + u", not " + quotedText(text_.substr(from, 2)) + u".");
        return true;
    }

    bool year(Year &year)
    {
        const size_t from = at_;
        const size_t digits = skipDigits();
        if (digits < 4)
            return fail(u"A year must have at least four digits.");
        bool nonZero = false;
        int value = 0;
        // Taking the remainder at each digit keeps value below 4000, so a year of any length
        // cannot overflow. nonZero is kept apart because 2000 also has the remainder 0 and is a
        // real year.
        for (size_t i = from; i < at_; ++i) {
            nonZero = nonZero || text_[i] != '0';
            value = (value * 10 + (text_[i] - '0')) % 400;
        }
        if (!nonZero)
            return fail(u"There is no year 0: the first year is 0001.");
        year.mod400 = value;
        year.longForm = digits > 4;
        // Only a four-digit year can be below 1000 here, such as "0999"; longer ones are covered
        // by longForm. Both are accepted with a warning.
        year.belowThousand = digits == 4 && text_[from] == '0';
        if (year.longForm || year.belowThousand)
            warn(u"A year before 1000 or of five or more digits is most likely mistyped.");
        return true;
    }

    bool month(Year &y, int &m)
    {
        return year(y) && expect('-', u"\u201C-\u201D after the year") && twoDigits(m, 1, 12, u"month");
    }

    bool date()
    {
        Year y;
        int m = 0, d = 0;
        return month(y, m) && expect('-', u"\u201C-\u201D after the month") && day(y, m, d);
    }

    bool day(const Year &y, int m, int &d)
    {
        const size_t from = at_;
        if (!twoDigits(d, 1, 31, u"day"))
            return false;
        // The range 1 to 31 is tested first, then the length of the month. For 2023-02-29 the year
        // is kept as 23, is no leap year and gives 28 days, so 29 fails.
        if (d > daysIn(y, m))
            return fail(u"That month has no day " + utf8ToUtf16(text_.substr(from, 2)) + u".");
        return true;
    }

    bool time()
    {
        int n = 0;
        if (!twoDigits(n, 0, 23, u"hour") || !expect(':', u"\u201C:\u201D after the hour") ||
            !twoDigits(n, 0, 59, u"minute"))
            return false;
        // Seconds, and then their fraction, are optional. Without the sign that opens them the
        // time is complete, and what follows is left to the caller: zone() for a global time,
        // otherwise the end test in firstFit().
        if (!take(':'))
            return true;
        if (!twoDigits(n, 0, 59, u"second"))
            return false;
        if (!take('.'))
            return true;
        const size_t from = at_;
        const size_t digits = skipDigits();
        if (digits < 1 || digits > 3)
            return fail(u"A fraction of a second must have one to three digits.", from);
        return true;
    }

    bool zone()
    {
        if (take('Z'))
            return true;
        const char sign = peek();
        if (sign != '+' && sign != '-')
            return expected(u"a time zone (\u201CZ\u201D, \u201C+hh:mm\u201D or \u201C-hh:mm\u201D)");
        ++at_;
        int hours = 0, minutes = 0;
        if (!twoDigits(hours, 0, 23, u"hour of a time zone"))
            return false;
        // The result is ignored on purpose: the colon is optional, so "+0530" and "+05:30" read
        // the same.
        take(':');
        if (!twoDigits(minutes, 0, 59, u"minute of a time zone"))
            return false;
        if (sign == '-' && hours == 0 && minutes == 0)
            return fail(u"A time zone offset of zero is written with \u201C+\u201D, not \u201C-\u201D.");
        // The sign covers hours and minutes together: "-03:30" is -210 minutes. "+15:00" is 900,
        // above the 840 of +14:00, and is accepted with a warning.
        const int offset = (sign == '-' ? -1 : 1) * (hours * 60 + minutes);
        if (offset < -12 * 60 || offset > 14 * 60)
            warn(u"No place uses a time zone offset outside -12:00 to +14:00.");
        return true;
    }

    bool localDateTime()
    {
        if (!date())
            return false;
        if (!take('T') && !take(' '))
            return expected(u"\u201CT\u201D or a space before the time");
        return time();
    }

    bool week()
    {
        Year y;
        int week = 0;
        if (!year(y) || !expect('-', u"\u201C-\u201D after the year"))
            return false;
        // The small "w" is read before failing, so this reason counts from after it and beats the
        // forms that stopped at that letter.
        if (take('w'))
            return fail(u"A week is written with a capital \u201CW\u201D.");
        // Steps back onto the hyphen, which has just been read, so that a month or date form that
        // got past it has its reason shown instead.
        if (!take('W'))
            return fail(u"Found no \u201CW\u201D of a week.", at_ - 1); // rather a month or a date
        if (!twoDigits(week, 1, 53, u"week"))
            return false;
        // 53 passes the range test for any year and is then held against the year itself: 2024
        // starts on a Monday and has 52 weeks, so "2024-W53" fails.
        if (week > weeksIn(y))
            return fail(u"That year has only 52 weeks.");
        return true;
    }

    bool yearlessDate()
    {
        // The value starts with two hyphens or none; one alone is refused.
        if (take('-') && !expect('-', u"a second \u201C-\u201D"))
            return false;
        Year leap; // 29 February is a day of some years
        int m = 0, d = 0;
        return twoDigits(m, 1, 12, u"month") && expect('-', u"\u201C-\u201D after the month") && day(leap, m, d);
    }

    /// "P", days, "T", hours, minutes, seconds, each but one optional.
    bool isoDuration()
    {
        if (!expect('P', u"\u201CP\u201D"))
            return false;
        bool any = false;
        const size_t days = at_;
        if (skipDigits() > 0) {
            if (!expect('D', u"\u201CD\u201D after the number of days"))
                return false;
            any = true;
        } else {
            at_ = days;
        }
        if (take('T')) {
            bool timed = false;
            // The units must come in this order, each at most once. For "PT3S" the 3 is read for
            // "H", given back, read again for "M", given back, and then taken with "S".
            for (const char unit : {'H', 'M', 'S'}) {
                const size_t from = at_;
                if (skipDigits() == 0)
                    continue;
                // Only the round for seconds reads a fraction, so "PT1.5H" finds no unit and
                // fails.
                if (unit == 'S' && take('.')) {
                    const size_t fraction = at_;
                    const size_t digits = skipDigits();
                    if (digits < 1 || digits > 3)
                        return fail(u"A fraction of a second must have one to three digits.", fraction);
                }
                if (take(unit))
                    timed = true;
                else
                    at_ = from; // the number of a later unit
            }
            // A "T" with nothing usable after it is wrong even when days came before it, as in
            // "P1DT".
            if (!timed)
                return expected(u"a number of hours, minutes or seconds after \u201CT\u201D");
            any = true;
        }
        return any || expected(u"a number of days or \u201CT\u201D");
    }

    /// Numbers with a unit letter each ("4h 18m 3.5s"), each unit once.
    bool durationComponents()
    {
        // One flag for each letter of kUnits, at the same index. The units may come in any order,
        // unlike those of isoDuration().
        std::array<bool, 5> seen{};
        // The body runs at least once, so a number is required. Spaces after the last unit start
        // another round, which fails for want of a number.
        do {
            skipSpaces();
            if (skipDigits() == 0)
                return expected(u"a number");
            bool fraction = false;
            if (take('.')) {
                const size_t from = at_;
                const size_t digits = skipDigits();
                if (digits < 1 || digits > 3)
                    return fail(u"A fraction of a second must have one to three digits.", from);
                fraction = true;
            }
            skipSpaces();
            static constexpr std::string_view kUnits = "wdhms";
            // Setting bit 0x20 accepts capital letters too, so "4H" reads like "4h".
            const char unit = static_cast<char>(peek() | 0x20);
            const size_t index = kUnits.find(unit);
            if (index == std::string_view::npos || atEnd())
                return expected(u"a unit (\u201Cw\u201D, \u201Cd\u201D, \u201Ch\u201D, \u201Cm\u201D or \u201Cs\u201D)");
            if (fraction && unit != 's')
                return fail(u"Only seconds may have a fraction.");
            if (seen[index])
                return fail(u"Each unit may stand only once in a duration.");
            seen[index] = true;
            ++at_;
        } while (!atEnd());
        return true;
    }

private:
    static std::u16string twoDigitText(int n)
    {
        return {static_cast<char16_t>(u'0' + n / 10), static_cast<char16_t>(u'0' + n % 10)};
    }

    std::string_view text_;
    size_t at_ = 0;
    size_t failedAt_ = 0;
    std::u16string why_;
    std::u16string warning_;
};

using Form = bool (*)(Scan &);

// This and the small functions after it give the Scan methods the one signature that firstFit()
// can keep in a list, and drop the year and month values that only the checks inside Scan need.
bool wholeDate(Scan &s)
{
    return s.date();
}
bool wholeMonth(Scan &s)
{
    Year y;
    int m = 0;
    return s.month(y, m);
}
bool wholeWeek(Scan &s)
{
    return s.week();
}
bool wholeTime(Scan &s)
{
    return s.time();
}
bool wholeLocal(Scan &s)
{
    return s.localDateTime();
}
bool wholeGlobal(Scan &s)
{
    return s.localDateTime() && s.zone();
}
bool wholeYear(Scan &s)
{
    Year y;
    return s.year(y);
}
bool wholeYearless(Scan &s)
{
    return s.yearlessDate();
}
bool wholeZone(Scan &s)
{
    return s.zone();
}
bool wholeIsoDuration(Scan &s)
{
    return s.isoDuration();
}
bool wholeComponents(Scan &s)
{
    return s.durationComponents();
}

/// The first form that reads the whole value; else the reason of the one
/// that read furthest (the later one of a tie past the start, as the forms
/// go from plain to rich; of a tie at the start, the first).
ValueVerdict firstFit(std::string_view value, std::initializer_list<Form> forms)
{
    ValueVerdict verdict;
    size_t furthest = 0;
    for (const Form form : forms) {
        Scan scan(value);
        bool read = form(scan);
        // Reading a good beginning is not enough: the year form reads "2024" from "2024-13" and
        // fails here at position 4.
        if (read && !scan.atEnd())
            read = scan.expected(u"the end of the value");
        if (read)
            return {{}, scan.warning()};
        // For "2024-13" among the forms of the time element, the year form stops at 4 and the
        // month form at 7, after the digits of the month, so the reason about the month is kept.
        // The test for an empty error lets the first form set a reason even when it stopped at 0.
        if (verdict.error.empty() || scan.failedAt() > furthest || (scan.failedAt() == furthest && furthest > 0)) {
            furthest = scan.failedAt();
            verdict.error = scan.why();
        }
    }
    return verdict;
}

ValueVerdict checkForms(DateTimeKind kind, std::string_view value)
{
    switch (kind) {
    case DateTimeKind::Date:
        return firstFit(value, {wholeDate});
    case DateTimeKind::Month:
        return firstFit(value, {wholeMonth});
    case DateTimeKind::Week:
        return firstFit(value, {wholeWeek});
    case DateTimeKind::Time:
        return firstFit(value, {wholeTime});
    case DateTimeKind::LocalDateTime:
        return firstFit(value, {wholeLocal});
    // A time is optional here, but one that is given needs its time zone, as the second form is
    // the global one.
    case DateTimeKind::DateOptionalTime:
        return firstFit(value, {wholeDate, wholeGlobal});
    case DateTimeKind::TimeElement:
        break;
    }
    // The order matters for ties, where firstFit() prefers a later form once something has been
    // read. A new form belongs among those of like detail.
    return firstFit(value, {wholeIsoDuration, wholeComponents, wholeZone, wholeYearless, wholeYear, wholeMonth,
                               wholeDate, wholeLocal, wholeGlobal, wholeWeek, wholeTime});
}

} // namespace

ValueVerdict checkDateTime(DateTimeKind kind, std::string_view value)
{
    if (value.empty())
        return {u"The value is empty.", {}};
    ValueVerdict verdict = checkForms(kind, value);
    if (verdict.error.empty())
        return verdict;
    // Tries the value again without the white space around it. Only when that version is accepted
    // is the white space the whole trouble; otherwise the first reason stays. The components of a
    // duration may start with spaces, so such a value has passed before this point.
    size_t from = 0, to = value.size();
    while (from < to && isSpace(value[from]))
        ++from;
    while (to > from && isSpace(value[to - 1]))
        --to;
    // The test from < to keeps a value of nothing but spaces away from a second check and leaves
    // its first reason in place.
    if ((from > 0 || to < value.size()) && from < to && checkForms(kind, value.substr(from, to - from)).error.empty())
        verdict.error = u"The value must not start or end with white space.";
    return verdict;
}

} // namespace qx::engine
