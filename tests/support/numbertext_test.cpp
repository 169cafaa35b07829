/*
 * Checks that parsing and formatting of numbers do not depend on the process locale. One set of
 * checks runs twice, first in the locale the test program has and then under a German one that
 * writes a decimal comma. The second run needs the locale switched before the checks and kept
 * until they end, and it is skipped when no such locale can be had.
 */
#include "support/numbertext.h"
#include "support/strstorew.h"
#include "support/texttests.h"
#include "qx_test.h"

#include <QFileInfo>
#include <QProcess>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

using qxtest::QxTest;
using qxtest::u8;

namespace {

// Switches the process to a German locale (decimal comma) while alive. When
// the system has none, one is built with localedef into a private folder.
class GermanLocale {
public:
    // No failure is reported from here. Each early return leaves the locale as it was, and
    // active() tells the caller.
    explicit GermanLocale(const QString &folder)
    {
        // Copied into a string because a later setlocale call may overwrite the text it returned.
        m_previous = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, kName))
            return;
        if (!QFileInfo::exists(QStringLiteral("/usr/share/i18n/locales/de_DE")))
            return;
        const int rc = QProcess::execute(QStringLiteral("localedef"),
                                         {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                          QStringLiteral("UTF-8"), folder + QStringLiteral("/de_DE.UTF-8")});
        if (rc != 0)
            return;
        // Must come before the next setlocale, which searches this folder for the locale just
        // built.
        qputenv("LOCPATH", folder.toLocal8Bit());
        m_setLocPath = true;
        std::setlocale(LC_ALL, kName);
    }
    ~GermanLocale()
    {
        // Goes back to the saved locale whether or not the switch worked; the variable is removed
        // only if it was set here.
        std::setlocale(LC_ALL, m_previous.c_str());
        if (m_setLocPath)
            qunsetenv("LOCPATH");
    }
    // Whether the locale is in force: printf writes a decimal comma.
    bool active() const
    {
        char text[16];
        // printf takes its decimal point from the locale, so the text is 1,5 under the German one
        // and 1.5 otherwise.
        std::snprintf(text, sizeof text, "%.1f", 1.5);
        return std::string(text) == "1,5";
    }

private:
    static constexpr const char *kName = "de_DE.UTF-8";
    std::string m_previous;
    bool m_setLocPath = false;
};

} // namespace

class NumberText : public QxTest {
protected:
    // Kept in the fixture so that both tests run the very same checks.
    void checkAll()
    {
        // The used count covers leading space and sign, and is 0 when no digit follows: the em
        // space, minus, 1 and 7 make 4. Values out of range are clamped, yet all their digits are
        // consumed.
        struct {
            const char16_t *text;
            int32_t value;
            int used;
        } const integers[] = {
            {u"  42", 42, 4},           {u"\u2003-17x", -17, 4},          {u"+8", 8, 2},
            {u"x1", 0, 0},              {u"-", 0, 0},                     {u"99999999999", 2147483647, 11},
            {u"-2147483648", INT32_MIN, 11}, {u"-99999999999", INT32_MIN, 12}, {u"1.5", 1, 1},
        };
        for (const auto &c : integers) {
            const char16_t *end = nullptr;
            EXPECT_EQ(parseInteger(c.text, &end), c.value) << u8(c.text);
            EXPECT_EQ(end - c.text, c.used) << u8(c.text);
        }
        EXPECT_EQ(parseInteger(nullptr), 0);

        // Trailing text is accepted only if the caller asks for flags or an end pointer, and a
        // plus sign only with flags. In the flags, 1 marks the plus and 2 the trailing text, so
        // +42px gives 3. A refused 42px still stores 42, while a refused -4 leaves 0.
        struct {
            const char16_t *text;
            bool withFlags, withEnd;
            bool result;
            uint32_t value, flags;
        } const unsigned_[] = {
            {u"  42", false, false, true, 42, 0},
            {u"42px", false, false, false, 42, 0},
            {u"42px", false, true, true, 42, 0},
            {u"+42px", true, false, true, 42, 3},
            {u"+42", true, false, true, 42, 1},
            {u"+42", false, false, false, 0, 0},
            {u"-4", true, false, false, 0, 0},
            {u"   ", true, false, false, 0, 0},
            {u"\u0664", false, false, false, 0, 0},
            {u"99999999999", false, false, true, UINT32_MAX, 0},
        };
        for (const auto &c : unsigned_) {
            uint32_t value = 0, flags = 0;
            const char16_t *end = nullptr;
            EXPECT_EQ(parseUnsignedDecimal(&value, c.text, c.withFlags ? &flags : nullptr, c.withEnd ? &end : nullptr),
                      c.result)
                << u8(c.text);
            EXPECT_EQ(value, c.value) << u8(c.text);
            EXPECT_EQ(flags, c.flags) << u8(c.text);
        }
        EXPECT_FALSE(parseUnsignedDecimal(nullptr, nullptr));

        // Only a format with exactly one plain floating-point conversion is accepted; others
        // return false and empty the old text. A null expected text means that just the length is
        // checked: 1e300 with %f has 301 digits, a point and 6 decimals, 308 in all.
        struct {
            double value;
            const char16_t *format, *expected;
            bool ok;
        } const formats[] = {
            {1.5, u"%.15g", u"1.5", true},
            {0.1, u"%.15g", u"0.1", true},
            {1e300, u"%.15g", u"1e+300", true},
            {2.25, u"%lf", u"2.250000", true},
            {-3.14159, u"value %8.2f %%", u"value    -3.14 %", true},
            {1e300, u"%f", nullptr, true},
            {1.0, u"%s", u"", false},
            {1.0, u"%d", u"", false},
            {1.0, u"%g %g", u"", false},
            {1.0, u"%*g", u"", false},
            {1.0, u"%9999g", u"", false},
            {1.0, u"no conversion", u"", false},
            {1.0, nullptr, u"", false},
        };
        for (const auto &c : formats) {
            StrStoreW s(u"old");
            EXPECT_EQ(s.setFormattedDouble(c.value, c.format), c.ok) << (c.format ? u8(c.format) : "(null)");
            if (c.expected)
                EXPECT_EQ(s.view(), c.expected) << (c.format ? u8(c.format) : "(null)");
            else
                EXPECT_EQ(s.getStringLength(), 308u);
        }

        EXPECT_EQ(checkNumberText(u"100.5%", 0xD0 | kNumReturnCode | kNumFlagAbove100), 1);
        EXPECT_EQ(checkNumberText(u"99.95%", 0xD0 | kNumReturnCode | kNumFlagAbove100), 0);
        size_t used = 0;
        // Parsing stops at the first character that cannot belong to the number, here the x after
        // five units.
        EXPECT_DOUBLE_EQ(qx::support::parseDouble(u"2.5e1x", 6, &used), 25.0);
        EXPECT_EQ(used, 5u);
        // A comma ends the number even where the locale uses it as the decimal point, so only the
        // 2 is read.
        EXPECT_DOUBLE_EQ(qx::support::parseDouble(u"2,5", 3, &used), 2.0);
        EXPECT_EQ(used, 1u);
    }
};

TEST_F(NumberText, CLocale) { checkAll(); }

TEST_F(NumberText, SameResultsUnderAGermanLocale)
{
    // Has to outlive checkAll, as its destructor restores the locale; that also happens when the
    // test is skipped.
    const GermanLocale german(tempDir());
    if (!german.active())
        GTEST_SKIP() << "no German locale on this system";
    checkAll();
}
