/*
 * Checks the date, time and elapsed-time texts, the conversion of calendar times to file times,
 * the reading of a file's last write time and size, and the lookup3 hash. The picture tests apply
 * Windows format letters to fixed times and compare the result as UTF-8; their fixture pins the
 * default locale, because month names, weekday names and AM/PM depend on it. File times count
 * 100-nanosecond ticks from the start of 1601 in two 32-bit halves, which the tests join before
 * comparing. The hash is compared both with known values and with a bytewise implementation
 * written out here.
 */
#include "support/datetimetexts.h"
#include "support/lookup3hash.h"
#include "qx_test.h"

#include <QLocale>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

using qxtest::QxTest;
using qxtest::u8;

namespace {

std::string text(const StrStoreW &s) { return u8(std::u16string(s.view())); }

// No weekday is filled in, so a name such as Tuesday has to be worked out from the date. Nothing
// is range-checked either: month 13 or hour 24 passes through, which the failure tests rely on.
SYSTEMTIME makeTime(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME t;
    t.wYear = uint16_t(y);
    t.wMonth = uint16_t(mo);
    t.wDay = uint16_t(d);
    t.wHour = uint16_t(h);
    t.wMinute = uint16_t(mi);
    t.wSecond = uint16_t(s);
    t.wMilliseconds = uint16_t(ms);
    return t;
}

class DateTextTest : public QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override
    {
        // The default locale is shared by the whole process, so it is put back for other tests.
        // This also undoes the Russian locale that one test sets in its body.
        QLocale::setDefault(QLocale::system());
        QxTest::TearDown();
    }
};

} // namespace

TEST_F(DateTextTest, WindowsDatePictures)
{
    const SYSTEMTIME t = makeTime(2024, 3, 5, 13, 4, 5);
    // A run longer than the longest known one acts like that one: yyyyy gives 2024 and ddddd the
    // full weekday. Quoted letters are copied, a doubled quote gives one quote inside or outside
    // quotes, and a quote left open runs to the end.
    struct Case {
        const char16_t *format;
        const char *out;
    } cases[] = {
        {u"dddd, MMMM d, yyyy", "Tuesday, March 5, 2024"},
        {u"dd/MM/yy", "05/03/24"},
        {u"d.M.y", "5.3.24"},
        {u"ddd MMM", "Tue Mar"},
        {u"yyyyy ddddd", "2024 Tuesday"},
        {u"gg yyyy", "A.D. 2024"},
        {u"'day' d 'of' MMMM", "day 5 of March"},
        {u"'It''s' d''M", "It's 5'3"},
        {u"'open quote d", "open quote d"},
        {u"hh:mm d", "hh:mm 5"}, // time letters are plain text in a date picture
        {u"", ""},
    };
    StrStoreW target;
    for (const Case &c : cases) {
        getDateText(&target, c.format, t);
        EXPECT_EQ(text(target), c.out) << u8(c.format);
    }
    // A null format means the locale's long date, whereas the empty format above gives an empty
    // text.
    getDateText(&target, nullptr, t);
    EXPECT_EQ(text(target), "Tuesday, March 5, 2024");
    // A single y is the year within its century without a leading zero, so 2009 gives 9.
    EXPECT_EQ(text(*getDateText(&target, u"y", makeTime(2009, 1, 1))), "9");
}

TEST_F(DateTextTest, MonthNamesFollowTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const SYSTEMTIME t = makeTime(2024, 3, 5);
    StrStoreW target;
    // Beside a day number the month takes the genitive form.
    EXPECT_EQ(text(*getDateText(&target, u"d MMMM yyyy", t)), "5 \xD0\xBC\xD0\xB0\xD1\x80\xD1\x82\xD0\xB0 2024");
    // Without a day number the month keeps its nominative form.
    EXPECT_EQ(text(*getDateText(&target, u"MMMM yyyy", t)), "\xD0\xBC\xD0\xB0\xD1\x80\xD1\x82 2024");
}

TEST_F(DateTextTest, WindowsTimePictures)
{
    // The h letters use the 12-hour clock, so hour 0 shows as 12 AM and hour 12 as 12 PM, while HH
    // keeps 13. One t gives only the first letter of the marker, hhh acts like hh, and date
    // letters are copied as plain text.
    struct Case {
        SYSTEMTIME time;
        const char16_t *format;
        const char *out;
    } cases[] = {
        {makeTime(2024, 3, 5, 13, 4, 5), u"hh:mm:ss tt", "01:04:05 PM"},
        {makeTime(2024, 3, 5, 13, 4, 5), u"h:m:s t", "1:4:5 P"},
        {makeTime(2024, 3, 5, 13, 4, 5), u"HH'h'mm", "13h04"},
        {makeTime(2024, 3, 5, 0, 30, 0), u"h:mm tt", "12:30 AM"},
        {makeTime(2024, 3, 5, 12, 0, 0), u"hh tt", "12 PM"},
        {makeTime(2024, 3, 5, 9, 7, 0), u"hhh:mmm yyyy", "09:07 yyyy"},
    };
    StrStoreW target;
    for (const Case &c : cases) {
        getTimeText(&target, c.format, c.time);
        EXPECT_EQ(text(target), c.out) << u8(c.format);
    }
    getTimeText(&target, nullptr, makeTime(2024, 3, 5, 13, 4, 5));
    // The locale's long form, without a time zone.
    const std::string longForm = text(target);
    // Only the start and the end are compared, so the kind of space that the locale data puts
    // before PM does not matter.
    EXPECT_EQ(longForm.rfind("1:04:05", 0), 0u) << longForm;
    EXPECT_EQ(longForm.substr(longForm.size() - 2), "PM") << longForm;
}

TEST_F(DateTextTest, FailuresGiveTheFailureTexts)
{
    StrStoreW target;
    // The three dates fail for different reasons: there is no month 13, 2023 is not a leap year,
    // and 1600 lies before the first year of file times.
    EXPECT_EQ(text(*getDateText(&target, nullptr, makeTime(2024, 13, 1))), "error getting date or in date format");
    EXPECT_EQ(text(*getDateText(&target, u"d", makeTime(2023, 2, 29))), "error getting date or in date format");
    EXPECT_EQ(text(*getDateText(&target, u"d", makeTime(1600, 1, 1))), "error getting date or in date format");
    const std::u16string tooLong(300, u'x');
    EXPECT_EQ(text(*getDateText(&target, tooLong.c_str(), makeTime(2024, 1, 1))),
              "error getting date or in date format");
    // Hours run from 0 to 23, so 24 is refused and not taken as midnight of the next day.
    EXPECT_EQ(text(*getTimeText(&target, u"h", makeTime(2024, 1, 1, 24))), "error getting time or in time format");
    EXPECT_EQ(text(*getTimeText(&target, tooLong.c_str(), makeTime(2024, 1, 1))),
              "error getting time or in time format");
    // A date picture of exactly 255 units still fits the work buffer.
    const std::u16string fits(255, u'x');
    EXPECT_EQ(getDateText(&target, fits.c_str(), makeTime(2024, 1, 1))->getStringLength(), 255u);
}

TEST_F(DateTextTest, NoTimeMeansNow)
{
    // The date is read before and after the call, and either one is accepted, so the test also
    // holds when midnight falls in between.
    const QDate before = QDate::currentDate();
    StrStoreW target;
    getDateText(&target, u"yyyy-MM-dd");
    const QDate after = QDate::currentDate();
    const std::string got = text(target);
    EXPECT_TRUE(got == before.toString(u"yyyy-MM-dd").toStdString() ||
                got == after.toString(u"yyyy-MM-dd").toStdString())
        << got;

    char16_t buffer[64];
    getCurrentDateText(u"yyyy", buffer, 64);
    EXPECT_EQ(u8(buffer), std::to_string(QDate::currentDate().year()));
    getCurrentTimeText(u"HH:mm", buffer, 64);
    // Both fields are padded to two digits, so the length is known although the time is not.
    EXPECT_EQ(std::char_traits<char16_t>::length(buffer), 5u);
    // Cut to the caller's buffer.
    getCurrentDateText(u"'abcdefghij'", buffer, 4);
    // A size of 4 leaves room for three letters and the terminator.
    EXPECT_EQ(u8(buffer), "abc");
    const std::u16string tooLong(300, u'x');
    getCurrentTimeText(tooLong.c_str(), buffer, 64);
    EXPECT_EQ(u8(buffer), "error getting time or in time format");
}

TEST(FileTimeTest, SystemTimesToFileTimes)
{
    FILETIME ft;
    // The first moment of 1601 is tick 0.
    ASSERT_TRUE(systemTimeToFileTime(makeTime(1601, 1, 1), &ft));
    EXPECT_EQ(ft.dwLowDateTime, 0u);
    EXPECT_EQ(ft.dwHighDateTime, 0u);
    ASSERT_TRUE(systemTimeToFileTime(makeTime(1970, 1, 1), &ft));
    // From 1601 to 1970 there are 134774 days, which is 11644473600 seconds, and each second has
    // 10000000 ticks.
    EXPECT_EQ((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736000000000ull);
    ASSERT_TRUE(systemTimeToFileTime(makeTime(1970, 1, 1, 0, 0, 1, 500), &ft));
    // One and a half seconds add 15000000 ticks.
    EXPECT_EQ((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime, 116444736015000000ull);
    EXPECT_FALSE(systemTimeToFileTime(makeTime(2024, 2, 30), &ft));
    EXPECT_FALSE(systemTimeToFileTime(makeTime(2024, 2, 1, 0, 60), &ft));
}

TEST(FileTimeTest, DaysBetween)
{
    const SYSTEMTIME a = makeTime(2024, 3, 5, 10, 0, 0);
    EXPECT_EQ(getDaysBetween(a, a), 0.0);
    // One step of the high half is 2^32 ticks, about 429.5 seconds, so a day is about 201.2 steps.
    // A whole number of steps cannot give exactly 1.0, hence the tolerance.
    const double oneDay = getDaysBetween(makeTime(2024, 3, 6, 10, 0, 0), a);
    EXPECT_TRUE(oneDay > 0.99 && oneDay < 1.01) << oneDay; // high halves differ by 201 or 202
    // The second time is subtracted from the first, so a later second time gives a negative
    // result.
    EXPECT_LT(getDaysBetween(a, makeTime(2024, 3, 15, 10)), -9.9);
    // An invalid time in either place gives exactly -1.0. Real differences can be negative too, so
    // a negative result alone does not mean failure.
    EXPECT_EQ(getDaysBetween(makeTime(2024, 0, 1), a), -1.0);
    EXPECT_EQ(getDaysBetween(a, makeTime(2024, 1, 1, 25)), -1.0);
}

class LastWriteTimeTest : public QxTest {};

TEST_F(LastWriteTimeTest, ReadsTimeAndSize)
{
    const QString path = writeFile("f.txt", QByteArray(1234, 'x'));
    // The first entry is the access time and the second the modification time. They differ, so
    // reading the wrong one would show.
    const timespec times[2] = {{1000000000, 0}, {1700000000, 123456700}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    FILETIME ft;
    uint32_t size = 0;
    bool ok = false;
    getFileLastWriteTime(&ft, reinterpret_cast<const char16_t *>(path.utf16()), &size, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(size, 1234u);
    const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    // The Unix seconds are moved to the 1601 start and turned into ticks; 123456700 nanoseconds
    // are 1234567 ticks.
    EXPECT_EQ(ticks, (1700000000ull + 11644473600ull) * 10000000ull + 1234567ull);

    const QString missing = tempPath("missing.txt");
    // The marker value shows that a failure zeroes the file time but leaves the size untouched.
    size = 77;
    getFileLastWriteTime(&ft, reinterpret_cast<const char16_t *>(missing.utf16()), &size, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(ft.dwLowDateTime, 0u);
    EXPECT_EQ(ft.dwHighDateTime, 0u);
    EXPECT_EQ(size, 77u);
}

TEST(ElapsedTimeTest, Texts)
{
    // Once a larger unit appears, the smaller ones follow even when they are zero. The singular is
    // used for a value of exactly 1, so 1000 ms gives "second" and 1010 ms "seconds".
    struct Case {
        int32_t ms;
        const char *out;
    } cases[] = {
        {0, "0.00 seconds"},
        {1000, "1.00 second"},
        {1010, "1.01 seconds"},
        {999, "1.00 seconds"}, // rounds to 1.00 but is not 1.0
        {61500, "1 minute, 1.50 seconds"},
        {120000, "2 minutes, 0.00 seconds"},
        {3600000, "1 hour, 0 minutes, 0.00 seconds"},
        {86400000 + 3600000 + 60000 + 1000, "1 day, 1 hour, 1 minute, 1.00 second"},
        {2 * 86400000, "2 days, 0 hours, 0 minutes, 0.00 seconds"},
    };
    StrStoreW target(u"old");
    for (const Case &c : cases)
        EXPECT_EQ(text(*formatElapsedTime(&target, c.ms)), c.out) << c.ms;
}

TEST(Lookup3Test, PublishedVectors)
{
    const char *fourScore = "Four score and seven years ago";
    struct Case {
        const char *data;
        size_t count;
        uint32_t seed;
        // For an empty key the hash is the unmixed start value: 0xdeadbeef plus length plus seed.
        // With seed 0xdeadbeef the sum wraps at 32 bits to 0xbd5b7dde.
        uint32_t hash;
    } cases[] = {
        {"", 0, 0, 0xdeadbeef},
        {"", 0, 0xdeadbeef, 0xbd5b7dde},
        {fourScore, 30, 0, 0x17770551},
        {fourScore, 30, 1, 0xcd628161},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lookup3Hash(c.data, c.count, c.seed), c.hash) << c.count << "/" << c.seed;
}

namespace {

// The byte-at-a-time path of the published hashlittle, as written there.
uint32_t referenceHashLittle(const void *key, size_t length, uint32_t initval)
{
    auto rot = [](uint32_t x, int k) { return (x << k) | (x >> (32 - k)); };
    uint32_t a, b, c;
    a = b = c = 0xdeadbeef + uint32_t(length) + initval;
    const auto *k = static_cast<const uint8_t *>(key);
    // The comparison is strict, so a last full block of 12 bytes is left for the switch and the
    // final mixing. A 24-byte key runs this loop once and then enters case 12.
    while (length > 12) {
        // Assembling each word from single bytes gives the same little-endian value on any machine
        // and at any alignment.
        a += k[0]; a += uint32_t(k[1]) << 8; a += uint32_t(k[2]) << 16; a += uint32_t(k[3]) << 24;
        b += k[4]; b += uint32_t(k[5]) << 8; b += uint32_t(k[6]) << 16; b += uint32_t(k[7]) << 24;
        c += k[8]; c += uint32_t(k[9]) << 8; c += uint32_t(k[10]) << 16; c += uint32_t(k[11]) << 24;
        a -= c; a ^= rot(c, 4); c += b;
        b -= a; b ^= rot(a, 6); a += c;
        c -= b; c ^= rot(b, 8); b += a;
        a -= c; a ^= rot(c, 16); c += b;
        b -= a; b ^= rot(a, 19); a += c;
        c -= b; c ^= rot(b, 4); b += a;
        length -= 12;
        k += 12;
    }
    // Each case falls through to the ones below it: with 5 bytes left, k[4] goes into b and then
    // k[3] down to k[0] into a.
    switch (length) {
    case 12: c += uint32_t(k[11]) << 24; [[fallthrough]];
    case 11: c += uint32_t(k[10]) << 16; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += uint32_t(k[7]) << 24; [[fallthrough]];
    case 7: b += uint32_t(k[6]) << 16; [[fallthrough]];
    case 6: b += uint32_t(k[5]) << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t(k[3]) << 24; [[fallthrough]];
    case 3: a += uint32_t(k[2]) << 16; [[fallthrough]];
    case 2: a += uint32_t(k[1]) << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    // Only an empty key gets here, because the loop leaves 1 to 12 bytes of a longer one.
    case 0: return c;
    }
    c ^= b; c -= rot(b, 14);
    a ^= c; a -= rot(c, 11);
    b ^= a; b -= rot(a, 25);
    c ^= b; c -= rot(b, 16);
    a ^= c; a -= rot(c, 4);
    b ^= a; b -= rot(a, 14);
    c ^= b; c -= rot(b, 24);
    return c;
}

} // namespace

TEST(Lookup3Test, EqualsThePublishedByteWisePathForEveryTailLength)
{
    char buffer[64];
    for (int i = 0; i < 64; ++i)
        buffer[i] = char(i * 37 + 11);
    // Lengths 0 to 40 cover each tail length after no, one and two full blocks, and some after
    // three. Starting at buffer + 1 also makes the key unaligned.
    for (size_t len = 0; len <= 40; ++len)
        for (uint32_t seed : {0u, 7u, 0xdeadbeefu})
            EXPECT_EQ(lookup3Hash(buffer + 1, len, seed), referenceHashLittle(buffer + 1, len, seed)) << len;
}
