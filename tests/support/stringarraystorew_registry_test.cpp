/*
 * Checks how a string list is stored under a registry key and read back. Most tests use the list
 * on one side and plain Registry calls on the other, so the stored values are compared directly
 * and an error shared by reader and writer cannot cancel out. Items are kept as String0, String1
 * and so on, their numbers in a prefix before the text, and the count argument decides how many
 * are handled. Version, FormatVersion and, in one mode, NumberOfStrings stand beside them. After
 * each test the fixture takes away the default user file, which would otherwise supply values to
 * the next one.
 */
#include "support/jyxregistryexw.h"
#include "support/stringarraystorew.h"
#include "qx_test.h"

using qx::platform::Registry;
using qxtest::QxTest;
using qxtest::u8;

namespace {

constexpr char16_t kList[] = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Reopen";

std::string s8(const StrStoreW &s)
{
    return u8(std::u16string(s.view()));
}

// The list as "text[n1,n2]" strings, for compact comparisons.
std::vector<std::string> describe(const StringArrayStoreW &list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i) {
        const StringArrayStoreObject *it = list.item(i);
        std::string d = s8(*it);
        // An item without a number list gets no brackets, which keeps it distinct from one whose
        // numbers are set.
        if (it->numbers) {
            d += "[";
            for (uint32_t k = 0; k < it->numbers->getCount(); ++k)
                d += (k ? "," : "") + std::to_string((*it->numbers)[int(k)]);
            d += "]";
        }
        out.push_back(d);
    }
    return out;
}

class StringArrayRegistryTest : public QxTest {
protected:
    void TearDown() override
    {
        Registry::flush();
        // Back to no default user, so values missing in the next test are really missing.
        Registry::setDefaultUserFile({});
        QxTest::TearDown();
    }

    static void add(StringArrayStoreW &list, const char16_t *text, std::initializer_list<int32_t> numbers = {})
    {
        int index = -1;
        ASSERT_TRUE(list.addStringEx2(text, &index, StringArrayStoreW::kAtEnd | StringArrayStoreW::kNoMaximum));
        // Numbers are stored by position, so n counts along with the values: {3, -1} puts 3 at
        // position 0 and -1 at position 1.
        int n = 0;
        for (int32_t v : numbers)
            list.setItemNumber(index, n++, v);
    }

    // Raw access to the list's key, beside the accessor under test.
    static std::optional<QString> rawString(const QString &name)
    {
        Registry reg;
        // Opening read-only does not create the key, so a missing key is reported as nullopt
        // instead of being made by the check itself.
        if (!reg.openKeyReadOnly(QString::fromUtf16(kList)))
            return std::nullopt;
        return reg.readString(name);
    }
    static std::optional<uint32_t> rawDword(const QString &name)
    {
        Registry reg;
        if (!reg.openKeyReadOnly(QString::fromUtf16(kList)))
            return std::nullopt;
        return reg.readDword(name);
    }
    static void rawWrite(const QString &name, const QString &text)
    {
        Registry reg;
        // Creates the key if needed, so a test can prepare values before any list has been saved.
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kList), true));
        ASSERT_TRUE(reg.writeString(name, text));
    }
    static void rawWrite(const QString &name, uint32_t v)
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kList), true));
        ASSERT_TRUE(reg.writeDword(name, v));
    }
};

} // namespace

TEST_F(StringArrayRegistryTest, SavesTheStoredForm)
{
    StringArrayStoreW list;
    add(list, u"a", {3, -1});
    add(list, u"b");
    // Two numbers, both -1, which is the unset value; they are not worth storing.
    add(list, u"c", {-1, -1});
    JyxRegistryExW reg(JyxRegistryExW::kMirror);
    EXPECT_TRUE(list.saveToRegistry(&reg, HKEY_CURRENT_USER, kList, StringArrayStoreW::kCountStored, 0));
    EXPECT_EQ(reg.mirror(), nullptr); // switched off for writing
    // Without the keep-open option the key is closed again after saving.
    EXPECT_FALSE(reg.registry().hasCurrentKey());
    EXPECT_EQ(rawDword("NumberOfStrings"), 3u);
    EXPECT_EQ(rawDword("Version"), 0u);
    EXPECT_EQ(rawDword("FormatVersion"), 1u);
    // The prefix holds the amount of numbers and then the numbers: 2, then 3 and -1, then the
    // text. The second number is unset but still written, as the first one is set.
    EXPECT_EQ(rawString("String0"), "::2,3,-1::a");
    EXPECT_EQ(rawString("String1"), "b");
    EXPECT_EQ(rawString("String2"), "c");
    // An item whose numbers are all unset loses its number list.
    EXPECT_EQ(list.item(2)->numbers, nullptr);
    EXPECT_NE(list.item(0)->numbers, nullptr);
}

TEST_F(StringArrayRegistryTest, CountModesOfTheWriter)
{
    struct Case {
        const char *what;
        int32_t maxCount;
        // With two items, a count of 5 writes String0 and String1 and deletes String2 to String4,
        // leaving String5. A count of 1 writes only String0. kCountMaximum uses maxCount as the
        // count, and writes no items if that is -1. kCountStored writes both items and their
        // number but leaves old values behind.
        int32_t count;
        // A null entry means the value must not exist afterwards.
        std::vector<const char *> present; // String<i> values afterwards
        bool numberOfStrings;
    };
    // Values left by a longer list of an earlier run; String3 was never there,
    // and deleting it is no failure.
    const Case cases[] = {
        {"a fixed count deletes stale values", -1, 5, {"x", "y", nullptr, nullptr, nullptr, "stale5"}, false},
        {"the maximum", 3, StringArrayStoreW::kCountMaximum, {"x", "y", nullptr, nullptr, "stale4", "stale5"}, false},
        {"no maximum writes no items", -1, StringArrayStoreW::kCountMaximum,
         {"stale0", "stale1", "stale2", nullptr, "stale4", "stale5"}, false},
        {"a count below the length", -1, 1, {"x", "stale1", "stale2", nullptr, "stale4", "stale5"}, false},
        {"the actual number", -1, StringArrayStoreW::kCountStored,
         {"x", "y", "stale2", nullptr, "stale4", "stale5"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            Registry raw;
            // Removes what the row before wrote, such as NumberOfStrings, which would otherwise
            // falsify the last checks.
            raw.deleteKey(QString::fromUtf16(kList));
        }
        for (int i = 0; i < 6; ++i)
            if (i != 3)
                rawWrite("String" + QString::number(i), "stale" + QString::number(i));
        StringArrayStoreW list;
        list.maxCount = c.maxCount;
        add(list, u"x");
        add(list, u"y");
        // Version is expected in every row, even in the one that writes no items.
        list.Version = 7;
        JyxRegistryExW reg;
        EXPECT_TRUE(list.saveToRegistry(&reg, HKEY_CURRENT_USER, kList, c.count, 0));
        for (int i = 0; i < 6; ++i) {
            const auto v = rawString("String" + QString::number(i));
            if (c.present[size_t(i)]) {
                EXPECT_EQ(v, QString::fromUtf8(c.present[size_t(i)])) << i;
            } else {
                EXPECT_FALSE(v.has_value()) << i;
            }
        }
        EXPECT_EQ(rawDword("NumberOfStrings").has_value(), c.numberOfStrings);
        EXPECT_EQ(rawDword("Version"), 7u);
    }
}

TEST_F(StringArrayRegistryTest, KeepOpenLeavesTheKeyForTheCaller)
{
    StringArrayStoreW list;
    add(list, u"x");
    JyxRegistryExW reg;
    EXPECT_TRUE(list.saveToRegistry(&reg, HKEY_CURRENT_USER, kList, 1, StringArrayStoreW::kRegistryKeepOpen));
    EXPECT_TRUE(reg.registry().hasCurrentKey());
    // The name is relative to the open key, so finding it under the list afterwards proves that
    // the right key was left open.
    EXPECT_TRUE(reg.writeInteger(u"Extra", 1));
    reg.closeKey();
    EXPECT_EQ(rawDword("Extra"), 1u);
    // Without a registry object both directions just report failure.
    EXPECT_FALSE(list.saveToRegistry(nullptr, HKEY_CURRENT_USER, kList, 1, 0));
    EXPECT_FALSE(list.loadFromRegistry(nullptr, HKEY_CURRENT_USER, kList, 1, 0));
}

TEST_F(StringArrayRegistryTest, ReadsTheStoredForm)
{
    rawWrite("Version", 4u);
    rawWrite("String0", "::1,7::x");
    // Begins like a prefix but has no numbers, so only the text after the colons is kept.
    rawWrite("String1", "::x");
    rawWrite("String2", "plain::text");
    // String3 missing: the later items move up.
    rawWrite("String4", "");
    // Two numbers are announced but one follows; that one is kept.
    rawWrite("String5", "::2,3::a");
    // Longer than a small fixed buffer would hold, to show that long text is not cut.
    rawWrite("String6", QString(1500, u'w'));
    StringArrayStoreW list;
    JyxRegistryExW reg;
    EXPECT_TRUE(list.loadFromRegistry(&reg, HKEY_CURRENT_USER, kList, 7, 0));
    // Seven values give five items: the missing String3 and the empty String4 are both left out.
    EXPECT_EQ(describe(list), (std::vector<std::string>{"x[7]", "x", "plain::text", "a[3]", std::string(1500, 'w')}));
    EXPECT_EQ(list.Version, 4);
    EXPECT_EQ(list.FormatVersion, 1);
    EXPECT_EQ(rawDword("FormatVersion"), 1u); // written back when missing
    EXPECT_FALSE(reg.registry().hasCurrentKey());
}

TEST_F(StringArrayRegistryTest, StoredTextOfOneItem)
{
    struct Case {
        const char16_t *stored;
        // False reports a damaged prefix, but the item is still filled with what could be read. In
        // "::2,1,x::q" the 1 is kept, the x ends the numbers and the text is q.
        bool wellFormed;
        // Without the closing colons, as in "::1,7", the text is everything after the first pair,
        // "1,7", although the 7 is also taken as a number. A blank before the colons makes the
        // whole value plain text.
        const char *item;
    };
    const Case cases[] = {
        {u"::1,7::x", true, "x[7]"},
        {u"::2,3,-1::a", true, "a[3,-1]"},
        {u"::1, -9::w", true, "w[-9]"},
        {u"::3,1,2,3::t::u", true, "t::u[1,2,3]"},
        {u"::1,5::", true, "[5]"},
        {u"no prefix :: here", true, "no prefix :: here"},
        {u" ::1,2::z", true, " ::1,2::z"},
        {u"", true, ""},
        {u"::x", false, "x"},
        {u"::0,::x", false, "x"},
        {u"::-1,5::y", false, "y"},
        {u"::2,3::a", false, "a[3]"},
        {u"::2,1,x::q", false, "q[1]"},
        {u"::1,7", false, "1,7[7]"},
        {u"::1,x", false, "1,x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(u8(c.stored));
        StringArrayStoreW list;
        int index = -1;
        list.addStringEx2(u"old", &index, StringArrayStoreW::kAtEnd);
        // Old text and an old number are in place first, so a row without numbers also shows that
        // the 99 is removed.
        list.setItemNumber(index, 0, 99);
        EXPECT_EQ(list.item(index)->setFromStoredText(StrStoreW(c.stored), 0), c.wellFormed);
        EXPECT_EQ(describe(list), std::vector<std::string>{c.item});
    }
}

TEST_F(StringArrayRegistryTest, CountModesOfTheReader)
{
    for (int i = 0; i < 4; ++i)
        rawWrite("String" + QString::number(i), "s" + QString::number(i));
    struct Case {
        const char *what;
        int32_t maxCount;
        // A fixed count of 3 is cut to maxCount 2, but a stored number of 3 is followed even
        // beyond that maximum. With no maximum, kCountMaximum reads nothing.
        int32_t count;
        std::optional<uint32_t> numberOfStrings;
        size_t items;
    };
    const Case cases[] = {
        {"the maximum", 2, StringArrayStoreW::kCountMaximum, {}, 2},
        {"no maximum reads nothing", -1, StringArrayStoreW::kCountMaximum, {}, 0},
        {"a fixed count, then the maximum", 2, 3, {}, 2},
        {"a fixed count without maximum", -1, 3, {}, 3},
        {"the stored number beats the maximum", 2, StringArrayStoreW::kCountStored, 3u, 3},
        {"no stored number reads nothing", 2, StringArrayStoreW::kCountStored, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        [&] { // a failed ASSERT ends this row only
            {
                Registry raw;
                ASSERT_TRUE(raw.openKey(QString::fromUtf16(kList), true));
                // Deleted for each row, because the rows share one key and would inherit the
                // number from the row before.
                raw.deleteValue("NumberOfStrings");
                if (c.numberOfStrings)
                    raw.writeDword("NumberOfStrings", *c.numberOfStrings);
            }
            StringArrayStoreW list;
            list.maxCount = c.maxCount;
            // Loading replaces the contents, so this item must not appear in the count.
            add(list, u"dropped");
            JyxRegistryExW reg;
            EXPECT_TRUE(list.loadFromRegistry(&reg, HKEY_CURRENT_USER, kList, c.count, 0));
            EXPECT_EQ(size_t(list.count()), c.items);
            if (c.count == StringArrayStoreW::kCountStored && !c.numberOfStrings) {
                // The default is -2, which a DWORD holds as 4294967294.
                EXPECT_EQ(rawDword("NumberOfStrings"), uint32_t(-2)); // the default written back
            }
        }();
    }
}

TEST_F(StringArrayRegistryTest, RoundTripWithNumbersAndScrambling)
{
    for (uint32_t options : {0u, StringArrayStoreW::kRegistryScrambled}) {
        SCOPED_TRACE(options);
        StringArrayStoreW list;
        add(list, u"http://example.org/a?b=c", {1, 2, 3});
        // Without protection this text would be taken for a number prefix when it is read back.
        add(list, u"::looks like numbers::");
        add(list, u"user\u00e9 name");
        add(list, u"secret", {-5});
        list.Version = 3;
        JyxRegistryExW reg;
        ASSERT_TRUE(list.saveToRegistry(&reg, HKEY_CURRENT_USER, kList, StringArrayStoreW::kCountStored, options));
        // A text that begins with "::" is kept whole behind an unset number.
        EXPECT_EQ(rawString("String1").value_or("").startsWith("::1,-1::"), options == 0);
        if (options) {
            // Scrambled values must not show the plain stored form.
            EXPECT_NE(rawString("String3"), "::1,-5::secret");
        }

        StringArrayStoreW back;
        // The same options are needed for reading, as the stored text does not follow the plain
        // form when scrambled.
        ASSERT_TRUE(back.loadFromRegistry(&reg, HKEY_CURRENT_USER, kList, StringArrayStoreW::kCountStored, options));
        ASSERT_EQ(back.count(), list.count());
        for (int i = 0; i < list.count(); ++i) {
            EXPECT_EQ(s8(*back.item(i)), s8(*list.item(i))) << i;
            // Goes to position 3, one past the longest number list, so that unset positions are
            // compared too. The second item may come back with a stored -1 where it had no list;
            // both must read alike.
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(back.getItemNumber(i, k), list.getItemNumber(i, k)) << i << "," << k;
        }
        EXPECT_EQ(back.Version, 3);
    }
}

TEST_F(StringArrayRegistryTest, TheDefaultUserSuppliesMissingValues)
{
    // The nested keys spell out the same path as kList, otherwise the shipped values would not be
    // found. They provide a count of 2 and both strings.
    Registry::setDefaultUserFile(writeFile("default-user.json", R"({"quilloxRegistry":1,"tree":{"keys":{
        "Software":{"keys":{"Brembly":{"keys":{"PYX Quillox v4":{"keys":{"Editor":{"keys":{"Reopen":{"values":{
          "NumberOfStrings":{"dword":2},"String0":{"sz":"shipped0"},"String1":{"sz":"shipped1"}}}}}}}}}}}}}})"));
    // The user's own key has just this one value; it must win over the shipped String1, while
    // String0 and the count come from the default user.
    rawWrite("String1", "mine");
    StringArrayStoreW list;
    JyxRegistryExW reg;
    EXPECT_TRUE(list.loadFromRegistry(&reg, HKEY_CURRENT_USER, kList, StringArrayStoreW::kCountStored, 0));
    EXPECT_EQ(describe(list), (std::vector<std::string>{"shipped0", "mine"}));
    EXPECT_EQ(rawDword("NumberOfStrings"), 2u); // the mirror's count written back
}
