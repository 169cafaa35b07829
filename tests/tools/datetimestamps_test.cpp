// The date and time stamps of the Insert Time/Date submenu at a fixed time
// in an English (United States) locale: each item's text and caption, the
// locale's own forms when the engine gives no picture, and the error texts.
#include "tools/datetimestamps.h"

#include "qx_test.h"

#include <QLocale>

namespace {

using namespace datetimestamps;

// The default locale belongs to the whole process. It is set before each test, because the
// expected texts are American forms, and put back to the system's afterwards so that later tests
// do not inherit it.
class DateTimeStampsTest : public ::testing::Test {
protected:
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }

    // Tuesday, 5 March 2024, 14:07:09.
    static SYSTEMTIME when()
    {
        SYSTEMTIME t;
        t.wYear = 2024;
        t.wMonth = 3;
        t.wDay = 5;
        // Days count from Sunday as 0, so 2 is the Tuesday that the full-name rows expect.
        t.wDayOfWeek = 2;
        t.wHour = 14;
        t.wMinute = 7;
        t.wSecond = 9;
        return t;
    }
};

TEST_F(DateTimeStampsTest, EachItemFormatsItsPicturesAndShowsItsLabel)
{
    // These pictures differ from the American forms on purpose: the first four rows follow them,
    // while the other four keep their own form, such as 3/5/2024.
    const Pictures engine{u"yyyy'-'MM'-'dd"_qs, u"HH':'mm"_qs};
    const struct {
        Stamp stamp;
        const char16_t *text;
        const char16_t *caption;
    } rows[] = {
        {Stamp::Date, u"2024-03-05", u"\"2024-03-05\" \t(&Date Only)"},
        {Stamp::Time, u"14:07", u"\"14:07\" \t(&Time Only)"},
        {Stamp::DateTime, u"2024-03-05 14:07", u"\"2024-03-05 14:07\" \t(D&ate then Time)"},
        {Stamp::TimeDate, u"14:07 2024-03-05", u"\"14:07 2024-03-05\" \t(Ti&me then Date)"},
        {Stamp::MonthDayYear, u"3/5/2024", u"\"3/5/2024\" \t(Month/Day/Year)"},
        {Stamp::FullNames, u"Tuesday, March 5, 2024", u"\"Tuesday, March 5, 2024\" \t(Date with Full Names)"},
        {Stamp::MonthDayYearTime, u"3/5/2024 2:07:09 PM", u"\"3/5/2024 2:07:09 PM\" \t(Month/Day/Year Time)"},
        {Stamp::FullNamesTime, u"Tuesday, March 5, 2024 2:07:09 PM", u"\"Tuesday, March 5, 2024 2:07:09 PM\" \t(Date (full names) Time)"},
    };
    for (const auto &row : rows) {
        const QString text = stampText(row.stamp, engine, when());
        EXPECT_EQ(text, QString::fromUtf16(row.text)) << int(row.stamp);
        EXPECT_EQ(stampCaption(row.stamp, text), QString::fromUtf16(row.caption)) << int(row.stamp);
    }
}

TEST_F(DateTimeStampsTest, WithoutEnginePicturesTheLocalesFormsAreUsed)
{
    const Pictures none;
    StrStoreW longDate;
    StrStoreW time;
    getDateText(&longDate, nullptr, when());
    getTimeText(&time, nullptr, when());
    // Both sides of the comparison below come from the same formatting code, so an error text
    // could match itself. The year proves that a real date was made.
    ASSERT_TRUE(longDate.toQString().contains(u"2024"_qs));
    EXPECT_EQ(stampText(Stamp::DateTime, none, when()), longDate.toQString() + u' ' + time.toQString());
}

TEST_F(DateTimeStampsTest, APictureThePlatformRejectsGivesTheErrorText)
{
    // A date text of 256 units or more cannot be made.
    const Pictures tooLong{u'\'' + QString(300, u'x') + u'\'', u'\'' + QString(300, u'y') + u'\''};
    // The quotes make the 300 letters literal text, so it is the length of the result that fails
    // and not the syntax of the picture.
    const QString date = stampText(Stamp::Date, tooLong, when());
    EXPECT_EQ(date, u"error getting date or in date format"_qs);
    EXPECT_EQ(stampCaption(Stamp::Date, date), u"\"error getting date or in date format\" \t(&Date Only)"_qs);
    // Each half fails on its own, and the two error texts are joined in the order of the item,
    // time first.
    EXPECT_EQ(stampText(Stamp::TimeDate, tooLong, when()),
              u"error getting time or in time format error getting date or in date format"_qs);
}

TEST_F(DateTimeStampsTest, AnAmpersandOfTheTextIsNoAccessKey)
{
    // In a menu caption a single ampersand marks the access key and a double one shows as one. The
    // text's own is therefore doubled, while the label's stays single.
    EXPECT_EQ(stampCaption(Stamp::Date, u"5 & 6"_qs), u"\"5 && 6\" \t(&Date Only)"_qs);
}

} // namespace
