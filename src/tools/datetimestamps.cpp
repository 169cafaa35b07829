#include "tools/datetimestamps.h"

namespace datetimestamps {
namespace {

enum class Part { None, EngineDate, EngineTime, MonthDayYear, FullNames, ClockTime };

struct Row {
    Stamp stamp;
    Part first;
    Part second;
    const char16_t *label;
};

constexpr Row kRows[] = {
    {Stamp::Date, Part::EngineDate, Part::None, u" \t(&Date Only)"},
    {Stamp::Time, Part::EngineTime, Part::None, u" \t(&Time Only)"},
    {Stamp::DateTime, Part::EngineDate, Part::EngineTime, u" \t(D&ate then Time)"},
    {Stamp::TimeDate, Part::EngineTime, Part::EngineDate, u" \t(Ti&me then Date)"},
    {Stamp::MonthDayYear, Part::MonthDayYear, Part::None, u" \t(Month/Day/Year)"},
    {Stamp::FullNames, Part::FullNames, Part::None, u" \t(Date with Full Names)"},
    {Stamp::MonthDayYearTime, Part::MonthDayYear, Part::ClockTime, u" \t(Month/Day/Year Time)"},
    {Stamp::FullNamesTime, Part::FullNames, Part::ClockTime, u" \t(Date (full names) Time)"},
};

constexpr const char16_t *kMonthDayYear = u"M'/'d'/'yyyy";
constexpr const char16_t *kFullNames = u"dddd',' MMMM d',' yyyy";
constexpr const char16_t *kClockTime = u"h':'mm':'ss tt";

const Row &rowOf(Stamp stamp)
{
    for (const Row &row : kRows)
        if (row.stamp == stamp)
            return row;
    return kRows[0];
}

// Null for an empty picture: the locale's own form.
const char16_t *pictureOrNull(const QString &picture)
{
    return picture.isEmpty() ? nullptr : reinterpret_cast<const char16_t *>(picture.utf16());
}

QString dateText(const char16_t *picture, const SYSTEMTIME &when)
{
    StrStoreW text;
    return getDateText(&text, picture, when)->toQString();
}

QString timeText(const char16_t *picture, const SYSTEMTIME &when)
{
    StrStoreW text;
    return getTimeText(&text, picture, when)->toQString();
}

QString partText(Part part, const Pictures &pictures, const SYSTEMTIME &when)
{
    switch (part) {
    case Part::EngineDate:
        return dateText(pictureOrNull(pictures.date), when);
    case Part::EngineTime:
        return timeText(pictureOrNull(pictures.time), when);
    case Part::MonthDayYear:
        return dateText(kMonthDayYear, when);
    case Part::FullNames:
        return dateText(kFullNames, when);
    case Part::ClockTime:
        return timeText(kClockTime, when);
    case Part::None:
        break;
    }
    return QString();
}

} // namespace

QString stampText(Stamp stamp, const Pictures &pictures, const SYSTEMTIME &when)
{
    const Row &row = rowOf(stamp);
    QString text = partText(row.first, pictures, when);
    if (row.second != Part::None)
        text += u' ' + partText(row.second, pictures, when);
    return text;
}

QString stampCaption(Stamp stamp, const QString &text)
{
    const Row &row = rowOf(stamp);
    // The text's own "&" shows as it is; the access key is the label's.
    QString caption = u'"' + QString(text).replace(u'&', u"&&"_qs) + u'"';
    if (row.label)
        caption += QString::fromUtf16(row.label);
    return caption;
}

} // namespace datetimestamps
