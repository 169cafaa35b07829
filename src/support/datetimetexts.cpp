/*
 * Date and time texts. Windows pictures are read here, letter runs looked up
 * in a table of pictures, and filled from QLocale() (day and month names,
 * AM/PM texts); Qt's own format letters differ (h, t, y runs), so a picture is
 * never handed to Qt.
 */
#include "support/datetimetexts.h"

#include "platform/uniquefd.h"
#include "support/encoders.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTime>
#include <atomic>
#include <charconv>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Turns calendar values, file times and durations into text, and converts between the two Windows
// time forms. A format passes a range check first, then its picture is walked run by run, with a
// letter table choosing the field and the locale supplying the names. Failure travels as an empty
// optional up to the public functions, which put a fixed failure text in its place. Callers that
// give no time get the local clock, which a process-wide function pointer can replace.
constexpr char16_t kDateFailure[] = u"error getting date or in date format";
constexpr char16_t kTimeFailure[] = u"error getting time or in time format";
// The texts are formatted into buffers of this many units, terminator
// included; a longer result is a failure.
constexpr qsizetype kWorkBufferUnits = 256;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifferenceSeconds = 11644473600LL;
// One tick is 100 ns, the unit of FILETIME, so a millisecond is 10000 ticks.
constexpr int64_t kTicksPerSecond = 10000000LL;

// Links a picture letter to the value it prints. A new field needs a row in one of the two tables
// below and a case in fillField, which otherwise returns an empty text for it.
enum class Field { Day, Month, Year, Era, Hour12, Hour24, Minute, Second, AmPm };

struct Picture {
    char16_t letter;
    int maxRun; // longer runs count as the longest form
    Field field;
};

// Letters are case-sensitive: M is the month here, while a lower-case m has no row and is copied
// into a date as it stands.
constexpr Picture kDatePictures[] = {
    {u'd', 4, Field::Day},
    {u'M', 4, Field::Month},
    {u'y', 5, Field::Year},
    {u'g', 2, Field::Era},
};

// Kept apart from the date table, so date letters in a time picture are plain text, and the other
// way round.
constexpr Picture kTimePictures[] = {
    {u'h', 2, Field::Hour12},
    {u'H', 2, Field::Hour24},
    {u'm', 2, Field::Minute},
    {u's', 2, Field::Second},
    {u't', 2, Field::AmPm},
};

template <size_t N>
const Picture *findPicture(const Picture (&table)[N], char16_t letter)
{
    for (const Picture &p : table)
        if (p.letter == letter)
            return &p;
    return nullptr;
}

// Pads with a zero to at least two digits: 7 gives "07", 12 stays "12".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString numberText(int value, int run)
{
    return run >= 2 ? twoDigits(value) : QString::number(value);
}

// Holds time and locale by reference, so both must outlive the expansion. For time pictures date
// is null and formatHasDay false, which is harmless because the time table has no day or month
// field.
struct FillContext {
    const SYSTEMTIME &time;
    const QLocale &locale;
    QDate date;
    bool formatHasDay; // MMMM takes the genitive form beside a day number
};

// Expects fields that have passed isValidDate or isValidTime and a run already capped by the
// table. Runs of one or two give numbers; longer day and month runs give names.
QString fillField(Field field, int run, const FillContext &c)
{
    const SYSTEMTIME &t = c.time;
    switch (field) {
    case Field::Day:
        if (run <= 2)
            return numberText(t.wDay, run);
        // The weekday comes from the date itself and not from wDayOfWeek, so a caller may leave
        // that field unset.
        return c.locale.dayName(c.date.dayOfWeek(), run == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
    case Field::Month:
        if (run <= 2)
            return numberText(t.wMonth, run);
        if (run == 3)
            return c.locale.monthName(t.wMonth, QLocale::ShortFormat);
        // Some languages inflect a month name that stands beside a day number; without one the
        // standalone form is used.
        return c.formatHasDay ? c.locale.monthName(t.wMonth, QLocale::LongFormat)
                              : c.locale.standaloneMonthName(t.wMonth, QLocale::LongFormat);
    case Field::Year:
        // For 2005, y gives "5" and yy gives "05"; three or more letters give "2005".
        if (run <= 2)
            return numberText(t.wYear % 100, run);
        return QString::number(t.wYear);
    case Field::Era:
        return QStringLiteral("A.D.");
    case Field::Hour12:
        // Midnight and noon both read 12: hour 0 gives 12, 12 gives 12 and 13 gives 1.
        return numberText(t.wHour % 12 == 0 ? 12 : t.wHour % 12, run);
    case Field::Hour24:
        return numberText(t.wHour, run);
    case Field::Minute:
        return numberText(t.wMinute, run);
    case Field::Second:
        return numberText(t.wSecond, run);
    case Field::AmPm: {
        const QString text = t.wHour < 12 ? c.locale.amText() : c.locale.pmText();
        return run == 1 ? text.left(1) : text;
    }
    }
    return {};
}

// Whether the picture holds a day number (d or dd) outside quotes.
bool hasDayNumber(QStringView picture)
{
    bool quoted = false;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar ch = picture[i];
        // A doubled apostrophe flips the state twice and so leaves it unchanged, which is why no
        // look-ahead is needed to agree with expandPicture.
        if (ch == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < picture.size() && picture[i + run] == ch)
            ++run;
        // The whole run is measured before this test, so dddd, a weekday name, is not mistaken for
        // a day number.
        if (!quoted && ch == u'd' && run <= 2)
            return true;
        i += run;
    }
    return false;
}

// Expands a Windows picture. Text between apostrophes is literal (an
// unclosed quote runs to the end); '' stands for one apostrophe, inside
// quotes or out; any other character that is not a picture letter is copied.
template <size_t N>
QString expandPicture(QStringView picture, const Picture (&table)[N], const FillContext &c)
{
    // With hour 9, the picture h 'o''clock' gives 9 o'clock: h is filled, the blank copied, the
    // quote opened, the doubled apostrophe reduced to one and the last one closes the quote.
    QString out;
    for (qsizetype i = 0; i < picture.size();) {
        const QChar ch = picture[i];
        // Must come before the test for a single apostrophe, which would otherwise open a quoted
        // part here.
        if (ch == u'\'' && i + 1 < picture.size() && picture[i + 1] == u'\'') {
            out += u'\''; // '' outside quotes
            i += 2;
            continue;
        }
        if (ch == u'\'') {
            ++i;
            while (i < picture.size()) {
                if (picture[i] == u'\'') {
                    if (i + 1 < picture.size() && picture[i + 1] == u'\'') {
                        out += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += picture[i++];
            }
            continue;
        }
        const Picture *p = findPicture(table, ch.unicode());
        if (!p) {
            out += ch;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < picture.size() && picture[i + run] == ch)
            ++run;
        // Only the run handed to fillField is capped; the index still moves past the full run, so
        // dddddd prints one weekday name and no leftover letters.
        out += fillField(p->field, int(std::min<qsizetype>(run, p->maxRun)), c);
        i += run;
    }
    return out;
}

bool isValidDate(const SYSTEMTIME &t)
{
    // The upper year keeps the tick count of systemTimeToFileTime within a signed 64-bit integer.
    // QDate rejects month 0, day 0 and days such as 30 February.
    return t.wYear >= 1601 && t.wYear <= 30827 && QDate::isValid(t.wYear, t.wMonth, t.wDay);
}

bool isValidTime(const SYSTEMTIME &t)
{
    return t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 && t.wMilliseconds < 1000;
}

// The locale's long time form with its time-zone letters left out (the
// program shows local times without a zone).
QString defaultTimeFormat(const QLocale &locale)
{
    // This is a Qt format, not a Windows picture, so the result goes to QLocale::toString and not
    // to expandPicture. "HH:mm:ss t" becomes "HH:mm:ss", the blank before the zone being trimmed.
    // Quotes are kept so that Qt still sees literal text as literal.
    const QString qtFormat = locale.timeFormat(QLocale::LongFormat);
    QString out;
    bool quoted = false;
    for (QChar ch : qtFormat) {
        if (ch == u'\'')
            quoted = !quoted;
        if (!quoted && ch == u't')
            continue;
        out += ch;
    }
    return out.trimmed();
}

// The formatted text, or none when it cannot be formatted.
std::optional<QString> formatDate(const char16_t *format, const SYSTEMTIME &t)
{
    if (!isValidDate(t))
        return std::nullopt;
    const QLocale locale;
    const QDate date(t.wYear, t.wMonth, t.wDay);
    QString text;
    if (!format) {
        text = locale.toString(date, QLocale::LongFormat);
    } else {
        const QStringView picture(format);
        text = expandPicture(picture, kDatePictures, FillContext{t, locale, date, hasDayNumber(picture)});
    }
    // Leaves room for the terminator: 255 units pass, 256 fail.
    if (text.size() >= kWorkBufferUnits)
        return std::nullopt;
    return text;
}

std::optional<QString> formatTime(const char16_t *format, const SYSTEMTIME &t)
{
    // Milliseconds are checked too, although no time picture prints them.
    if (!isValidTime(t))
        return std::nullopt;
    const QLocale locale;
    QString text;
    if (!format) {
        text = locale.toString(QTime(t.wHour, t.wMinute, t.wSecond), defaultTimeFormat(locale));
    } else {
        text = expandPicture(QStringView(format), kTimePictures, FillContext{t, locale, QDate(), false});
    }
    if (text.size() >= kWorkBufferUnits)
        return std::nullopt;
    return text;
}

char16_t *copyToBuffer(const QString &text, char16_t *buffer, uint32_t size)
{
    // A null buffer or a size of 0 leaves nothing to write, not even a terminator; this also keeps
    // size - 1 below from wrapping round.
    if (!buffer || size == 0)
        return buffer;
    const size_t n = std::min<size_t>(size_t(text.size()), size - 1);
    std::copy_n(reinterpret_cast<const char16_t *>(text.utf16()), n, buffer);
    buffer[n] = 0;
    return buffer;
}

FILETIME ticksToFileTime(uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = uint32_t(ticks);
    ft.dwHighDateTime = uint32_t(ticks >> 32);
    return ft;
}

void appendNumber(StrStoreW &target, int32_t value)
{
    target.append(StrStoreW(value));
}

// Atomic, so that installing a source while another thread reads the time is no data race.
std::atomic<LocalTimeFunction> g_localTimeSeam{nullptr};

} // namespace

void setLocalTimeSourceForTests(LocalTimeFunction source) { g_localTimeSeam.store(source); }

SYSTEMTIME getLocalSystemTime()
{
    if (const LocalTimeFunction seam = g_localTimeSeam.load())
        return seam();
    // The clock is read once and then split, so date and time belong together even at midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    SYSTEMTIME st;
    st.wYear = uint16_t(d.year());
    st.wMonth = uint16_t(d.month());
    // Qt counts Monday as 1 to Sunday as 7; the remainder turns Sunday into 0 and keeps the
    // others.
    st.wDayOfWeek = uint16_t(d.dayOfWeek() % 7);
    st.wDay = uint16_t(d.day());
    st.wHour = uint16_t(t.hour());
    st.wMinute = uint16_t(t.minute());
    st.wSecond = uint16_t(t.second());
    st.wMilliseconds = uint16_t(t.msec());
    return st;
}

bool systemTimeToFileTime(const SYSTEMTIME &time, FILETIME *out)
{
    if (!isValidDate(time) || !isValidTime(time))
        return false;
    // Example: 1601-01-02 00:00:01.500 is 1 day, so 86401 seconds, and 864010000000 + 5000000 =
    // 864015000000 ticks.
    const int64_t days = QDate(1601, 1, 1).daysTo(QDate(time.wYear, time.wMonth, time.wDay));
    const int64_t seconds = days * 86400 + time.wHour * 3600 + time.wMinute * 60 + time.wSecond;
    const int64_t ticks = seconds * kTicksPerSecond + int64_t(time.wMilliseconds) * 10000;
    if (out)
        *out = ticksToFileTime(uint64_t(ticks));
    return true;
}

StrStoreW *getDateText(StrStoreW *target, const char16_t *format, std::optional<SYSTEMTIME> when)
{
    // The text is complete before target changes. The clock is read even when a time is given,
    // because value_or evaluates its argument first.
    const std::optional<QString> text = formatDate(format, when.value_or(getLocalSystemTime()));
    if (text)
        target->setQString(*text);
    else
        target->setString(kDateFailure);
    return target;
}

StrStoreW *getTimeText(StrStoreW *target, const char16_t *format, std::optional<SYSTEMTIME> when)
{
    // A failure shows only as the failure text in target; there is no separate status.
    const std::optional<QString> text = formatTime(format, when.value_or(getLocalSystemTime()));
    if (text)
        target->setQString(*text);
    else
        target->setString(kTimeFailure);
    return target;
}

char16_t *getCurrentDateText(const char16_t *format, char16_t *buffer, uint32_t size)
{
    const std::optional<QString> text = formatDate(format, getLocalSystemTime());
    return copyToBuffer(text.value_or(QString::fromUtf16(kDateFailure)), buffer, size);
}

char16_t *getCurrentTimeText(const char16_t *format, char16_t *buffer, uint32_t size)
{
    const std::optional<QString> text = formatTime(format, getLocalSystemTime());
    return copyToBuffer(text.value_or(QString::fromUtf16(kTimeFailure)), buffer, size);
}

double getDaysBetween(const SYSTEMTIME &first, const SYSTEMTIME &second)
{
    FILETIME a, b;
    if (!systemTimeToFileTime(first, &a) || !systemTimeToFileTime(second, &b))
        return -1.0;
    // One unit of the high half is 2^32 x 100 ns, about 1/201.17 of a day.
    const int64_t diff = int64_t(a.dwHighDateTime) - int64_t(b.dwHighDateTime);
    // Dropping the low halves makes the result coarse: times exactly one day apart differ by 201
    // or 202 units, giving about 0.999 or 1.004. Don't compare it with whole days for equality.
    return double(diff) / 201.17;
}

void getFileLastWriteTime(FILETIME *time, const char16_t *fileName, uint32_t *size, bool *ok)
{
    // The failure values are set first, so each early return below leaves them in place.
    if (time)
        *time = FILETIME{};
    if (ok)
        *ok = false;
    if (!fileName)
        return;
    const QByteArray path = QFile::encodeName(QString::fromUtf16(fileName));
    qx::platform::UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        return;
    // Unix time is shifted to the 1601 epoch in whole seconds before scaling; nanoseconds are then
    // cut to 100 ns steps.
    const int64_t ticks = (int64_t(st.st_mtim.tv_sec) + kEpochDifferenceSeconds) * kTicksPerSecond +
                          int64_t(st.st_mtim.tv_nsec) / 100;
    if (time)
        *time = ticksToFileTime(uint64_t(ticks));
    if (size)
        *size = uint32_t(uint64_t(st.st_size));
    if (ok)
        *ok = true;
}

StrStoreW *formatElapsedTime(StrStoreW *target, int32_t milliseconds)
{
    // Each unit takes its share and passes the remainder on: 3605250 ms gives 0 days, 1 hour, 0
    // minutes and 5.25 seconds.
    const int32_t days = milliseconds / 86400000;
    int32_t rest = milliseconds % 86400000;
    const int32_t hours = rest / 3600000;
    rest %= 3600000;
    const int32_t minutes = rest / 60000;
    rest %= 60000;
    const float seconds = float(rest) / 1000.0f;

    target->clear();
    if (days > 0) {
        appendNumber(*target, days);
        target->append(pluralize(u" day", days)).append(u", ");
    }
    // Once a larger unit is printed the smaller ones follow even when zero, so an hour is still
    // followed by its zero minutes.
    if (hours > 0 || days > 0) {
        appendNumber(*target, hours);
        target->append(pluralize(u" hour", hours)).append(u", ");
    }
    if (minutes > 0 || hours > 0 || days > 0) {
        appendNumber(*target, minutes);
        target->append(pluralize(u" minute", minutes)).append(u", ");
    }
    char digits[64];
    // to_chars ignores the locale, so the decimal separator is a point. The value stays below 60
    // in size, so the buffer cannot run out.
    const auto res = std::to_chars(digits, digits + sizeof digits, seconds, std::chars_format::fixed, 2);
    target->append(StrStoreW(QString::fromLatin1(digits, res.ptr - digits)));
    target->append(seconds == 1.0f ? u" second" : u" seconds");
    return target;
}
