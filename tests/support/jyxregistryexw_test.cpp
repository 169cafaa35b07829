/*
 * Tests JyxRegistryExW, which reads and writes registry values and can fall back on the default
 * user's tree, called the mirror. A read takes its default from the caller's variable: the user's
 * value comes first, then the mirror's, and otherwise the variable keeps what it held; write-back
 * stores the result when the user's key lacks the value. The fixture supplies a small default
 * user's tree, and its raw helpers look at the user's key through a separate Registry. Values need
 * an open key, while the static functions tested last are given root and path themselves.
 */
#include "support/jyxregistryexw.h"
#include "support/strstorew.h"
#include "qx_test.h"

#include <QFile>

using qx::platform::Registry;
using qx::platform::RegistryType;
using qxtest::QxTest;

namespace {

constexpr char16_t kKey[] = u"Software\\Brembly\\PYX Quillox v4\\Editor";

class JyxRegistryExWTest : public QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        // The default user's tree: one key that the user's tree lacks values of.
        Registry::setDefaultUserFile(writeFile("default-user.json", R"({"quilloxRegistry":1,"tree":{"keys":{
            "Software":{"keys":{"Brembly":{"keys":{"PYX Quillox v4":{"keys":{
              "Editor":{"values":{"FromDefaults":{"dword":42},"DefaultText":{"sz":"shipped"}}},
              "OnlyThere":{"values":{"X":{"dword":1}}}}}}}}}}}})"));
    }
    void TearDown() override
    {
        // The default user's file is static state of Registry, so it is cleared here; otherwise
        // later tests could still see this one. The flush comes before that, and the base class
        // goes last, as it went first in SetUp().
        Registry::flush();
        Registry::setDefaultUserFile({});
        QxTest::TearDown();
    }

    // A raw look at the user's key, beside the accessor under test.
    static std::optional<uint32_t> rawDword(const QString &name)
    {
        Registry reg;
        if (!reg.openKeyReadOnly(QString::fromUtf16(kKey)))
            return std::nullopt;
        return reg.readDword(name);
    }
    static std::optional<QString> rawString(const QString &name)
    {
        Registry reg;
        if (!reg.openKeyReadOnly(QString::fromUtf16(kKey)))
            return std::nullopt;
        return reg.readString(name);
    }
    static void rawWrite(const QString &name, const QString &text)
    {
        // Creates the key when it is missing. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kKey), true));
        ASSERT_TRUE(reg.writeString(name, text));
    }
    static void rawWrite(const QString &name, uint32_t v)
    {
        Registry reg;
        ASSERT_TRUE(reg.openKey(QString::fromUtf16(kKey), true));
        ASSERT_TRUE(reg.writeDword(name, v));
    }
};

} // namespace

TEST_F(JyxRegistryExWTest, IntegerReadsWriteTheDefaultBackOnlyWhenAsked)
{
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    int32_t v = 7;
    // True does not mean that the value was found: without a value or write-back, v keeps its
    // default 7 and the read still succeeds.
    EXPECT_TRUE(reg.readInteger(u"Missing", v, 0));
    EXPECT_EQ(v, 7);
    EXPECT_FALSE(reg.valueExists(u"Missing"));

    EXPECT_TRUE(reg.readInteger(u"Missing", v, JyxRegistryExW::kWriteBack));
    EXPECT_EQ(v, 7);
    reg.closeKey();
    EXPECT_EQ(rawDword("missing"), 7u);

    // A present value is read and nothing is written.
    ASSERT_TRUE(reg.openKey(kKey, false));
    int32_t w = 0;
    EXPECT_TRUE(reg.readInteger(u"MISSING", w, JyxRegistryExW::kWriteBack));
    EXPECT_EQ(w, 7);

    // 64-bit write-back keeps the low 32 bits.
    int64_t big = 0x1'0000'0005LL;
    EXPECT_TRUE(reg.readInteger64(u"Big", big, JyxRegistryExW::kWriteBack));
    reg.closeKey();
    EXPECT_EQ(rawDword("Big"), 5u);
}

TEST_F(JyxRegistryExWTest, TypedReadsConvertWhatIsStored)
{
    // A row sets exactly one of text and dword. The loop uses dword without a check when text is
    // absent, so a row with neither must not be added.
    struct Case {
        const char *what;
        std::optional<QString> text;   // stored as a string...
        std::optional<uint32_t> dword; // ...or as a DWORD
        int32_t asInt;                 // readInteger, default 99
        int64_t asInt64;               // readInteger64, default 99
        uint32_t asUnsigned;           // readUnsignedInteger, default 99
        bool asBool;                   // readBool, default false
    };
    // Strings go through a signed 32-bit range whichever reader is used, so "2147483648", one
    // above the largest, keeps the default 99 even for 64 bits. Hex may fill all 32 bits, and
    // $FFFFFFFF is then -1 in both signed readers. A stored DWORD is widened without a sign
    // instead: 0xFFFFFFFF gives 4294967295 in readInteger64. For the bool, a number other than
    // zero counts as true, as 2 shows.
    const Case cases[] = {
        {"decimal string", "12", {}, 12, 12, 12, true},
        {"not a number", "x", {}, 99, 99, 99, false},
        {"empty string", "", {}, 99, 99, 99, false},
        {"leading spaces", "  12", {}, 12, 12, 12, true},
        {"trailing space", "12 ", {}, 99, 99, 99, false},
        {"negative", "-5", {}, -5, -5, uint32_t(-5), true},
        {"dollar hex", "$1F", {}, 31, 31, 31, true},
        {"0x hex", "0x10", {}, 16, 16, 16, true},
        {"zero", "0", {}, 0, 0, 0, false},
        {"too large", "2147483648", {}, 99, 99, 99, false},
        {"lowest", "-2147483648", {}, INT32_MIN, INT32_MIN, 0x80000000u, true},
        {"hex all ones", "$FFFFFFFF", {}, -1, -1, 0xFFFFFFFFu, true},
        {"dword", {}, 0xFFFFFFFFu, -1, 0xFFFFFFFFLL, 0xFFFFFFFFu, true},
        {"dword 2", {}, 2u, 2, 2, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        [&] { // a failed ASSERT ends this row only
            if (c.text)
                rawWrite("V", *c.text);
            else
                rawWrite("V", *c.dword);
            JyxRegistryExW reg;
            ASSERT_TRUE(reg.openKey(kKey, false));
            // No row stores 99, so finding it afterwards means that the text was not converted.
            // The reads return true even then.
            int32_t i = 99;
            int64_t l = 99;
            uint32_t u = 99;
            bool b = false;
            EXPECT_TRUE(reg.readInteger(u"v", i, 1));
            EXPECT_TRUE(reg.readInteger64(u"v", l, 1));
            EXPECT_TRUE(reg.readUnsignedInteger(u"v", u, 1));
            EXPECT_TRUE(reg.readBool(u"v", b));
            EXPECT_EQ(i, c.asInt);
            EXPECT_EQ(l, c.asInt64);
            EXPECT_EQ(u, c.asUnsigned);
            EXPECT_EQ(b, c.asBool);
            // A present value is never rewritten, whatever its type.
            EXPECT_EQ(reg.registry().valueType("V"), c.text ? RegistryType::String : RegistryType::Dword);
        }();
    }
}

TEST_F(JyxRegistryExWTest, ReadBoolAlwaysWritesBack)
{
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    bool b = true;
    // readBool is given no options here, yet the missing value is stored, as the DWORD 1.
    EXPECT_TRUE(reg.readBool(u"Flag", b));
    EXPECT_TRUE(b);
    reg.closeKey();
    EXPECT_EQ(rawDword("Flag"), 1u);

    // A key opened for reading only cannot take the write-back.
    ASSERT_TRUE(reg.openKeyReadOnly(kKey));
    bool c = false;
    // The failed write-back makes the result false, though c still holds its default.
    EXPECT_FALSE(reg.readBool(u"Other", c));
    EXPECT_FALSE(c);
}

TEST_F(JyxRegistryExWTest, TheMirrorSuppliesMissingValues)
{
    JyxRegistryExW reg(JyxRegistryExW::kMirror);
    ASSERT_NE(reg.mirror(), nullptr);
    ASSERT_TRUE(reg.openKey(kKey, true));
    EXPECT_EQ(reg.state(), JyxRegistryExW::kStateMirrorOn | JyxRegistryExW::kStateMirrorHasKey);
    int32_t v = 0;
    EXPECT_TRUE(reg.readInteger(u"fromdefaults", v, 0));
    EXPECT_EQ(v, 42);
    EXPECT_FALSE(reg.valueExists(u"FromDefaults"));
    bool b = false;
    EXPECT_TRUE(reg.readBool(u"FromDefaults", b)); // writes the mirror's value into the user's key
    EXPECT_TRUE(b);
    StrStoreW s(u"default");
    // The mirror's text replaces the caller's "default" before the write-back, so "shipped" is
    // what gets stored.
    EXPECT_TRUE(reg.readString(u"DefaultText", s, JyxRegistryExW::kWriteBack));
    EXPECT_EQ(s.toQString(), "shipped");
    reg.closeKey();
    // The mirror holds 42, but readBool writes back the bool it made from it, so the user's key
    // gets 1.
    EXPECT_EQ(rawDword("FromDefaults"), 1u);
    EXPECT_EQ(rawString("DefaultText"), "shipped");

    // The user's own value wins over the mirror's.
    rawWrite("FromDefaults", 5u);
    ASSERT_TRUE(reg.openKey(kKey, false));
    v = 0;
    reg.readInteger(u"FromDefaults", v, 0);
    EXPECT_EQ(v, 5);
    reg.closeKey();

    // A key that exists only in the default user's tree opens read-only.
    const char16_t *onlyThere = u"Software\\Brembly\\PYX Quillox v4\\OnlyThere";
    // The user's tree has no such key, so success rests on the mirror alone, and the 1 read below
    // comes from there.
    EXPECT_TRUE(reg.openKeyReadOnly(onlyThere));
    v = 0;
    reg.readInteger(u"X", v, 0);
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(reg.openKeyReadOnly(u"\\Software\\Brembly\\PYX Quillox v4\\OnlyThere"));
    EXPECT_FALSE(reg.openKeyReadOnly(u"Software\\Nowhere"));

    // Without the mirror the same key is missing and values keep defaults.
    reg.closeKeyAndSetMirror(false);
    EXPECT_EQ(reg.mirror(), nullptr);
    EXPECT_FALSE(reg.openKeyReadOnly(onlyThere));
    ASSERT_TRUE(reg.openKey(kKey, false));
    StrStoreW t(u"mine");
    reg.readString(u"Missing2", t, 0);
    EXPECT_EQ(t.toQString(), "mine");
}

TEST_F(JyxRegistryExWTest, TheMirrorIsOnlyForTheCurrentUser)
{
    JyxRegistryExW reg(JyxRegistryExW::kMirror);
    // Under a root other than the current user's, the mirror stays switched on but opens no key,
    // so only one of the two state bits is set.
    reg.registry().setRootKey(HKEY_USERS);
    EXPECT_TRUE(reg.openKeyReadOnly(u"\\.DEFAULT\\Software"));
    EXPECT_EQ(reg.state(), JyxRegistryExW::kStateMirrorOn);
    EXPECT_FALSE(reg.openKey(u"\\.DEFAULT\\Software", false));
}

TEST_F(JyxRegistryExWTest, StringReads)
{
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    StrStoreW s;
    // s is empty, so kNoEmptyWriteBack keeps the read from creating the value; the next read
    // leaves that flag out, and an empty string is stored.
    EXPECT_TRUE(reg.readString(u"Empty", s, JyxRegistryExW::kWriteBack | JyxRegistryExW::kNoEmptyWriteBack));
    EXPECT_FALSE(reg.valueExists(u"Empty"));
    EXPECT_TRUE(reg.readString(u"Empty", s, JyxRegistryExW::kWriteBack));
    EXPECT_TRUE(reg.valueExists(u"Empty"));
    StrStoreW d(u"dflt");
    EXPECT_TRUE(reg.readString(u"NoWrite", d, 0));
    EXPECT_FALSE(reg.valueExists(u"NoWrite"));

    // A present value of another type keeps the default and reports true.
    ASSERT_TRUE(reg.writeInteger(u"Number", 3));
    StrStoreW n(u"kept");
    // Conversion goes one way: the integer readers accept strings, but readString does not turn
    // the DWORD 3 into text. The write-back does not replace it either, since a value is present.
    EXPECT_TRUE(reg.readString(u"Number", n, JyxRegistryExW::kWriteBack));
    EXPECT_EQ(n.toQString(), "kept");
    EXPECT_EQ(reg.registry().valueType("Number"), RegistryType::Dword);
}

TEST_F(JyxRegistryExWTest, StringReadsIntoABufferAreCut)
{
    rawWrite("Long", QString(1500, u'z'));
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKey(kKey, false));
    // The # filling shows that the read itself ends the text, as the zero at index 1023 can then
    // come only from it. The size counts that zero, so 1500 characters are cut to 1023. buf[0] is
    // cleared to make the default an empty text.
    std::vector<char16_t> buf(1024, u'#');
    buf[0] = 0;
    EXPECT_TRUE(reg.readStringToBuffer(u"Long", buf.data(), 1024, 0));
    EXPECT_EQ(std::u16string(buf.data()), std::u16string(1023, u'z'));
    EXPECT_EQ(buf[1023], 0);

    // A missing value keeps the buffer's text as the default and writes it back.
    char16_t small[8] = u"abc";
    EXPECT_TRUE(reg.readStringToBuffer(u"Short", small, 8, JyxRegistryExW::kWriteBack));
    EXPECT_EQ(std::u16string(small), u"abc");
    EXPECT_EQ(reg.registry().readString("Short"), "abc");
    // Size 0 leaves no room even for the final zero, so the read fails instead of cutting the
    // text.
    EXPECT_FALSE(reg.readStringToBuffer(u"Short", small, 0, 0));
}

TEST_F(JyxRegistryExWTest, ScrambledStringsNeverReachTheFileInPlainText)
{
    JyxRegistryExW reg;
    ASSERT_TRUE(reg.openKey(kKey, true));
    EXPECT_TRUE(reg.writeString(u"Password", StrStoreW(u"s3cret"), JyxRegistryExW::kScrambled));
    EXPECT_NE(reg.registry().readString("Password"), "s3cret");
    StrStoreW back;
    EXPECT_TRUE(reg.readString(u"Password", back, JyxRegistryExW::kScrambled));
    EXPECT_EQ(back.toQString(), "s3cret");
    char16_t buf[32] = {};
    EXPECT_TRUE(reg.readStringToBuffer(u"Password", buf, 32, JyxRegistryExW::kScrambled));
    EXPECT_EQ(std::u16string(buf), u"s3cret");

    // A default written back under the scrambled option is stored scrambled.
    StrStoreW dflt(u"hunter2");
    EXPECT_TRUE(reg.readString(u"User", dflt, JyxRegistryExW::kWriteBack | JyxRegistryExW::kScrambled));
    // Only the stored copy is scrambled; the caller's variable keeps the readable default.
    EXPECT_EQ(dflt.toQString(), "hunter2");
    EXPECT_NE(reg.registry().readString("User"), "hunter2");
    StrStoreW again;
    reg.readString(u"User", again, JyxRegistryExW::kScrambled);
    EXPECT_EQ(again.toQString(), "hunter2");
    reg.closeKey();
    EXPECT_FALSE(QxTest::readFile(Registry::storeFilePath()).contains("s3cret"));
    EXPECT_FALSE(QxTest::readFile(Registry::storeFilePath()).contains("hunter2"));

    // A plain stored value reads through unchanged.
    rawWrite("Plain", "visible");
    ASSERT_TRUE(reg.openKey(kKey, false));
    StrStoreW plain;
    // The option alone does not decide: text that was stored without scrambling is returned as it
    // is.
    reg.readString(u"Plain", plain, JyxRegistryExW::kScrambled);
    EXPECT_EQ(plain.toQString(), "visible");
}

TEST_F(JyxRegistryExWTest, WritesAndDeletes)
{
    JyxRegistryExW reg;
    EXPECT_FALSE(reg.writeInteger(u"NoKey", 1));
    ASSERT_TRUE(reg.openKey(kKey, true));
    EXPECT_TRUE(reg.writeBool(u"B", true));
    EXPECT_TRUE(reg.writeInteger(u"I", -2));
    EXPECT_TRUE(reg.writeString(u"S", QStringLiteral("q")));
    EXPECT_TRUE(reg.writeString(u"T", u"w"));
    EXPECT_EQ(reg.registry().readDword("b"), 1u);
    EXPECT_EQ(reg.registry().readDword("i"), 0xFFFFFFFEu);
    EXPECT_EQ(reg.registry().readString("t"), "w");

    reg.renameValue(u"S", u"S2");
    EXPECT_FALSE(reg.valueExists(u"S"));
    EXPECT_TRUE(reg.valueExists(u"s2"));
    EXPECT_TRUE(reg.deleteValue(u"S2"));
    EXPECT_FALSE(reg.deleteValue(u"S2"));

    // The leading backslash makes the path start at the root although another key is still open.
    // Sub, missing on the way to Deeper, is created too.
    EXPECT_TRUE(reg.openKey(u"\\Software\\Brembly\\Sub\\Deeper", true));
    reg.closeKey();
    // Sub goes together with its subkey Deeper, whereas deleteRegistryKey, tested further down,
    // refuses a key that has subkeys.
    EXPECT_TRUE(reg.deleteKey(u"Software\\Brembly\\Sub"));
    EXPECT_FALSE(reg.keyExists(u"Software\\Brembly\\Sub"));
    EXPECT_FALSE(reg.deleteKey(u"Software\\Brembly\\Sub"));
}

TEST_F(JyxRegistryExWTest, DeleteKeyIfEmptyKeepsKeysWithSubkeysOrValues)
{
    JyxRegistryExW reg(JyxRegistryExW::kMirror);
    ASSERT_TRUE(reg.openKey(u"Software\\T\\OnlySubkeys\\Child", true));
    ASSERT_TRUE(reg.openKey(u"\\Software\\T\\WithValue", true));
    reg.writeInteger(u"v", 1);
    ASSERT_TRUE(reg.openKey(u"\\Software\\T\\Empty", true));
    reg.closeKey();

    reg.deleteKeyIfEmpty(u"Software\\T\\OnlySubkeys");
    reg.deleteKeyIfEmpty(u"Software\\T\\WithValue");
    reg.deleteKeyIfEmpty(u"Software\\T\\Empty");
    reg.deleteKeyIfEmpty(u"Software\\T\\Missing");
    EXPECT_TRUE(reg.keyExists(u"Software\\T\\OnlySubkeys\\Child"));
    EXPECT_TRUE(reg.keyExists(u"Software\\T\\WithValue"));
    EXPECT_FALSE(reg.keyExists(u"Software\\T\\Empty"));
    // Finding out whether a key is empty must not leave that key open as the current one.
    EXPECT_FALSE(reg.registry().hasCurrentKey());
}

TEST_F(JyxRegistryExWTest, DirectFunctions)
{
    // deleteRegistryKey: missing is fine, subkeys refuse, read-only roots refuse.
    EXPECT_TRUE(JyxRegistryExW::deleteRegistryKey(HKEY_CURRENT_USER, u"Software\\Nothing"));
    // Null for name and text serves to create the key along with its parents, which gives .htm a
    // subkey for the next check.
    ASSERT_TRUE(JyxRegistryExW::writeRegistryString(nullptr, nullptr, HKEY_CURRENT_USER, u"Software\\Classes\\.htm\\shell"));
    EXPECT_FALSE(JyxRegistryExW::deleteRegistryKey(HKEY_CURRENT_USER, u"Software\\Classes\\.htm"));
    EXPECT_TRUE(JyxRegistryExW::deleteRegistryKey(HKEY_CURRENT_USER, u"Software\\Classes\\.htm\\shell"));
    EXPECT_FALSE(Registry().keyExists("Software\\Classes\\.htm\\shell"));
    // This key does exist in the default user's tree, so the false comes from its root, which
    // cannot be changed. The next call is true because its key is missing.
    EXPECT_FALSE(JyxRegistryExW::deleteRegistryKey(HKEY_USERS, u"\\.DEFAULT\\Software\\Brembly\\PYX Quillox v4\\OnlyThere"));
    EXPECT_TRUE(JyxRegistryExW::deleteRegistryKey(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Anything"));

    // writeRegistryString / readRegistryString.
    EXPECT_TRUE(JyxRegistryExW::writeRegistryString(u"", u"PyxFile", HKEY_CURRENT_USER, u"Software\\Classes\\.htm"));
    StrStoreW cls;
    EXPECT_TRUE(JyxRegistryExW::readRegistryString(u"", cls, false, HKEY_CURRENT_USER, u"Software\\Classes\\.htm"));
    EXPECT_EQ(cls.toQString(), "PyxFile");
    StrStoreW dflt(u"made");
    // Unlike the class's own reads, this one returns false for a missing value and leaves the
    // caller's text alone. With true as the third argument the text is also stored, and the result
    // becomes true.
    EXPECT_FALSE(JyxRegistryExW::readRegistryString(u"Nope", dflt, false, HKEY_CURRENT_USER, u"Software\\Classes\\.htm"));
    EXPECT_EQ(dflt.toQString(), "made");
    EXPECT_TRUE(JyxRegistryExW::readRegistryString(u"Nope", dflt, true, HKEY_CURRENT_USER, u"Software\\Classes\\.htm"));
    EXPECT_EQ(Registry::takeStoreReport(), QString());
    Registry raw;
    ASSERT_TRUE(raw.openKeyReadOnly("Software\\Classes\\.htm"));
    EXPECT_EQ(raw.readString("nope"), "made");
    raw.closeKey();

    // Both roots refuse the write, and the result is how a caller learns of it.
    EXPECT_FALSE(JyxRegistryExW::writeRegistryString(u"x", u"y", HKEY_CLASSES_ROOT, u".htm"));
    EXPECT_FALSE(JyxRegistryExW::writeRegistryString(u"x", u"y", HKEY_USERS, u"\\.DEFAULT\\Software"));
}
