/*
 * Builds the settings objects directly, with a registry or with null, and checks their defaults
 * and what they derive from them. The filter tests go through storage: a list is written under the
 * filter key first, then the interfaceclass constructor reads it, completes it and works out
 * positions and dialog text. The other tests set fields or call setters and read the result back,
 * by selector, flag bit or lookup. Two globals are shared: batchListOptions and prg are set to
 * local objects and must be null again before the test ends. The last test covers the choice of
 * the editor font.
 */
#include "core/prgclass.h"
#include "core/windows/fixedfont.h"
#include "platform/registry.h"
#include "qx_test.h"

#include <QFile>
#include <QFontInfo>

namespace {

QStringList texts(const StringArrayStoreW &list)
{
    QStringList out;
    list.copyToStringArray(out);
    return out;
}

// The order ignores case, which is why Perl comes before PHP and Web before WML. Positions
// elsewhere in these tests count from 1 in this list: CSS is 3, HTML 6, Web 15 and XML 17.
const QStringList kDefaultFilterOrder = {
    u"All Files (*.*)"_qs,
    u"C/C++ Files (*.c;*.cpp;*.h;*.hpp)"_qs,
    u"CSS Files (*.css)"_qs,
    u"CSV Files (*.csv)"_qs,
    u"Graphic Files (*.bmp;*.gif;*.jpg;*.jpeg;*.png)"_qs,
    u"HTML Files (*.htm;*.html;*.xht;*.?html;*.shtm;*.tpl)"_qs,
    u"JavaScript Files (*.js)"_qs,
    u"Pascal/Delphi Files (*.pas)"_qs,
    u"Perl Files (*.perl;*.pl;*.pls,*.plx;*.pm;*.cgi)"_qs,
    u"PHP/ASP/JSP/CFM Files (*.php;*.php?;*.asa;*.asp;*.?spx;*.jsp;*.cfm;*.cfml)"_qs,
    u"RealText Files (*.rt)"_qs,
    u"SMIL Files (*.smi;*.smil)"_qs,
    u"Text Files (*.txt)"_qs,
    u"VBScript Files (*.vb;*.vbs;*.bas)"_qs,
    u"Web Files (*.css;*.htm;*.html;*.php;*.php?;*.asp;*.xht;*.?html;*.shtm;*.asa;*.?spx;*.js;*.jsp;*.cfm;*.cfml;"
    u"*.dwt;*.smi;*.smil;*.tpl;*.wml;*.appcache;*.json;*.htaccess)"_qs,
    u"WML Files (*.wml)"_qs,
    u"XML Files (*.xml,*.xsd)"_qs,
};

// Must run before an interfaceclass is built, since its constructor reads the list. The function
// returns void because ASSERT_TRUE needs that; a failure here ends this helper but not the calling
// test.
void storeFilters(const QStringList &filters)
{
    JyxRegistryExW reg;
    StringArrayStoreW list;
    list.setFromStringArray(filters);
    ASSERT_TRUE(list.saveToRegistry(&reg, HKEY_CURRENT_USER, QStringView(interfaceclass::kFileFiltersKey),
                                    int32_t(filters.size()), 0));
}

using ConfigTest = qxtest::QxTest;

TEST_F(ConfigTest, DefaultFiltersAreOrderedWrittenBackAndPositioned)
{
    JyxRegistryExW reg(JyxRegistryExW::kMirror);
    interfaceclass ifc(&reg, nullptr);
    EXPECT_EQ(texts(ifc.fileFilters), kDefaultFilterOrder);

    // A separate list read straight from the registry, to show that the constructor stored the
    // defaults and does not just hold them in memory.
    StringArrayStoreW stored;
    stored.maxCount = 20;
    ASSERT_TRUE(stored.loadFromRegistry(&reg, HKEY_CURRENT_USER, QStringView(interfaceclass::kFileFiltersKey),
                                        StringArrayStoreW::kCountMaximum, 0));
    EXPECT_EQ(texts(stored), kDefaultFilterOrder);

    const int32_t expected[interfaceclass::kFilterKindCount] = {15, 3, 4, 6, 7, 10, 13, 17};
    for (int k = 0; k < interfaceclass::kFilterKindCount; ++k)
        EXPECT_EQ(ifc.filterPositions[k], expected[k]) << k;
    // The dialog text is one run of label and pattern pairs parted by "|". The label keeps its
    // patterns in brackets, and there is no "|" after the last pair.
    EXPECT_TRUE(ifc.dialogFilterText.toQString().startsWith(
        u"All Files (*.*)|*.*|C/C++ Files (*.c;*.cpp;*.h;*.hpp)|*.c;*.cpp;*.h;*.hpp|CSS Files"_qs));
    EXPECT_TRUE(ifc.dialogFilterText.toQString().endsWith(u"|XML Files (*.xml,*.xsd)|*.xml,*.xsd"_qs));
}

TEST_F(ConfigTest, StoredFiltersKeepUserPatternsAndAreCutToTwenty)
{
    // The HTML entry replaces a default, and the other five go behind the 17 defaults. That makes
    // 22, so the limit of 20 cuts off the last two, Go and Lua.
    storeFilters({u"Zip Files (*.zip)"_qs, u"html files (*.htm;*.html;*.hta)"_qs, u"Broken Files"_qs,
                  u"Ruby Files (*.rb)"_qs, u"Go Files (*.go)"_qs, u"Lua Files (*.lua)"_qs});
    JyxRegistryExW reg(JyxRegistryExW::kMirror);
    interfaceclass ifc(&reg, nullptr);
    const QStringList list = texts(ifc.fileFilters);
    ASSERT_EQ(list.size(), 20);
    // The user's HTML patterns survive in the HTML default's place.
    EXPECT_EQ(list[5], u"html files (*.htm;*.html;*.hta)"_qs);
    EXPECT_EQ(list.mid(17), (QStringList{u"Zip Files (*.zip)"_qs, u"Broken Files"_qs, u"Ruby Files (*.rb)"_qs}));
    // The HTML prefix is case-sensitive; an entry without patterns takes no
    // position.
    EXPECT_EQ(ifc.filterPositions[interfaceclass::kHtml], 1);
    EXPECT_EQ(ifc.filterPositions[interfaceclass::kXml], 17);
    // The entry stays in the filter list, but without brackets it has no pattern to offer, so the
    // dialog text leaves it out.
    EXPECT_FALSE(ifc.dialogFilterText.toQString().contains(u"Broken"_qs));
    EXPECT_TRUE(ifc.dialogFilterText.toQString().endsWith(u"|Ruby Files (*.rb)|*.rb"_qs));
}

TEST_F(ConfigTest, FileTypeLookupOverFilters)
{
    interfaceclass ifc(nullptr, nullptr);
    // The result depends on the kind as well as the extension: ".html" gives 6 for kind 1 but 15
    // for kind 8. Without an extension the kind decides alone, as with 13 for kind 8 and 3 for
    // kind 11. Case is ignored, and a whole name such as "page.htm" works too.
    struct Case {
        int32_t kind;
        const char16_t *extension;
        int32_t position;
    } cases[] = {
        {1, u".HTML", 6}, {1, u"page.htm", 6}, {1, u".php", 10}, {1, u".css", 15},
        {8, u".TXT", 13}, {8, u".html", 15},   {8, u"", 13},     {11, u".css", 3},
        {11, u"", 3},     {13, u".JS", 7},     {22, u".xml", 17}, {40, u".csv", 4},
        {40, u".php", 10}, {5, u".PHP", 10},   {5, u".txt", 15}, {1, u"", 15},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ifc.fileTypeFlagsForExtension(c.kind, StrStoreW(c.extension)), c.position)
            << c.kind << " " << qxtest::u8(c.extension);
}

TEST_F(ConfigTest, InterfaceDefaults)
{
    interfaceclass ifc(nullptr, nullptr);
    // Whole words are compared, so a change to any default bit shows up here.
    EXPECT_EQ(ifc.flags1, 0x0DC2058Fu);
    EXPECT_EQ(ifc.flags2, 0x3AB70000u);
    EXPECT_EQ(ifc.flags3, 0x35FFCBF1u);
    EXPECT_EQ(ifc.flags4, 0x3EFFFF00u);
    EXPECT_EQ(ifc.flags5, 0x7FFFFF00u);
    EXPECT_EQ(ifc.textInserterFlags, 0xFFDu);
    EXPECT_EQ(ifc.tipFlags, 0x3FFFFFFFu);
    EXPECT_EQ(ifc.batchWizardFormPosition.toQString(), u"1,4,40,40,650,600,"_qs);
    EXPECT_EQ(ifc.defaultValidationMode.toQString(), u"Errors only"_qs);
    EXPECT_EQ(ifc.recentFiles.maxCount, 15);
    EXPECT_EQ(ifc.openFromWebPasswords.maxCount, 20);
    EXPECT_EQ(ifc.openFromWebAddresses.maxCount, 30);
    EXPECT_TRUE(ifc.automaticUpdatesOn());
    ifc.flags5 &= ~interfaceclass::kFlags5AutomaticUpdates;
    EXPECT_FALSE(ifc.automaticUpdatesOn());
}

TEST_F(ConfigTest, ClipboardWatchTags)
{
    prgconfigclass cfg;
    // Blanks around a tag are trimmed and empty entries dropped, leaving three tags. The split
    // list keeps "HEAD" as written, but the lookup ignores case. A tag must match as a whole, so
    // "tab" is not found in "table".
    cfg.clipboardWatchTags.setString(u" body , ,HEAD,,table,");
    struct Case {
        const char16_t *tag;
        bool found;
    } cases[] = {{u"body", true}, {u"head", true}, {u"TABLE", true}, {u"tab", false}, {u"", false}, {u"html", false}};
    for (const Case &c : cases)
        EXPECT_EQ(cfg.hasClipboardWatchTag(StrStoreW(c.tag)), c.found) << qxtest::u8(c.tag);
    EXPECT_EQ(texts(cfg.clipboardWatchTagList), (QStringList{u"body"_qs, u"HEAD"_qs, u"table"_qs}));

    // This object has not split its tags, so its own list is empty. That cfg still has three after
    // the assignment shows that its split list was kept and not overwritten.
    prgconfigclass copy;
    copy.clipboardWatchTags = cfg.clipboardWatchTags;
    copy.rightMargin = 120;
    cfg = copy; // same tag text: the split list stays
    EXPECT_EQ(cfg.rightMargin, 120);
    EXPECT_EQ(cfg.clipboardWatchTagList.count(), 3);
    // Different text makes the old split list stale, so the assignment empties it, and the next
    // lookup works from the new text.
    copy.clipboardWatchTags.setString(u"p");
    cfg = copy;
    EXPECT_EQ(cfg.clipboardWatchTagList.count(), 0);
    EXPECT_TRUE(cfg.hasClipboardWatchTag(StrStoreW(u"P")));
    EXPECT_FALSE(cfg.hasClipboardWatchTag(StrStoreW(u"body")));
}

class FakeListOptions : public BatchListStrings {
public:
    // The selector is used directly as an index, so it must be from 0 to 9.
    const StrStoreW &getString(int selector) const override { return texts[selector]; }
    void setString(int selector, const StrStoreW *text) override
    {
        if (text)
            texts[selector] = *text;
    }
    StrStoreW texts[10];
};

TEST_F(ConfigTest, BatchOptionStringsBySelector)
{
    BatchWizClass b;
    b.defaultReportFile.setString(u"default.html");
    b.defaultCssFile.setString(u"default.css");
    EXPECT_EQ(b.getString(0x1 | 0x2).toQString(), u"default.html"_qs);
    // Without a list there is nothing to read for 0x4 or for 0x2 alone, and both throw. With 0x1
    // added, the default file is the way out.
    EXPECT_THROW(b.getString(0x4), JyxException);
    EXPECT_THROW(b.getString(0x2), JyxException);
    b.setString(StrStoreW(u"x"), 0x2); // no list: nothing happens

    FakeListOptions list;
    batchListOptions = &list;
    // The list exists now but has no report file yet, so the default still answers.
    EXPECT_EQ(b.getString(0x1 | 0x2).toQString(), u"default.html"_qs);
    b.setString(StrStoreW(u"list.html"), 0x2);
    b.setString(StrStoreW(u"list.css"), 0x8);
    // Reading and writing number their selectors differently. Writing 0x4 sets the default CSS
    // file, which is read with 0x8, while reading 0x4 gives the list's report file, which is
    // written with 0x2.
    b.setString(StrStoreW(u"new.css"), 0x4);
    b.setString(StrStoreW(u"ci"), 0x200);
    EXPECT_EQ(b.getString(0x1 | 0x2).toQString(), u"list.html"_qs);
    EXPECT_EQ(b.getString(0x1).toQString(), u"default.html"_qs);
    EXPECT_EQ(b.getString(0x4).toQString(), u"list.html"_qs);
    EXPECT_EQ(b.getString(0x8).toQString(), u"new.css"_qs);
    EXPECT_EQ(b.getString(0x8 | 0x2).toQString(), u"list.css"_qs);
    EXPECT_EQ(b.getString(0x100).toQString(), u"ci"_qs);
    EXPECT_EQ(b.getString(0x200).toQString(), u""_qs);
    batchListOptions = nullptr;
}

TEST_F(ConfigTest, BatchLastReportFileAndJobNames)
{
    BatchWizClass b;
    EXPECT_EQ(b.flags, 0x2FFD801Fu);
    EXPECT_EQ(b.flags2, 0xFFFEu);
    const QString existing = writeFile(u"report.html"_qs, "x");
    b.setString(StrStoreW(existing), BatchWizClass::kSelLastReportFile);
    EXPECT_EQ(b.state & BatchWizClass::kLastReportExists, 1u);
    b.setLastReportFile(StrStoreW(tempPath(u"gone.html"_qs)));
    EXPECT_EQ(b.state & BatchWizClass::kLastReportExists, 0u);
    // Sets the bit again first; otherwise the folder check would pass on the 0 left by the missing
    // file.
    b.setLastReportFile(StrStoreW(existing));
    b.setLastReportFile(StrStoreW(tempDir()));
    EXPECT_EQ(b.state & BatchWizClass::kLastReportExists, 0u) << "a folder is no report file";

    // The option bit lengthens the name for tool 1 but not for tool 2. A number beyond the known
    // tools, here 12, gives "Error".
    struct Case {
        int32_t tool;
        uint32_t options;
        const char16_t *name;
    } cases[] = {{1, 0, u"Validate"},       {1, 1, u"Validate (Errors and warnings only)"},
                 {2, 1, u"Uppercase"},      {5, 0, u"Convert file"},
                 {11, 0, u"HTML Tidy"},     {12, 0, u"Error"}};
    StrStoreW out;
    for (const Case &c : cases) {
        b.toolType = c.tool;
        EXPECT_EQ(b.getJobTypeName(out, c.options).toQString(), QString::fromUtf16(c.name));
    }
    // The two flags exclude each other at these levels: 3 sets verbose and clears minimum, 1 does
    // the reverse.
    b.setVerbosity(3);
    EXPECT_EQ(b.flags & BatchWizClass::kVerbose, BatchWizClass::kVerbose);
    EXPECT_EQ(b.flags2 & BatchWizClass::kMinimumVerbosity, 0u);
    b.setVerbosity(1);
    EXPECT_EQ(b.flags & BatchWizClass::kVerbose, 0u);
    EXPECT_EQ(b.flags2 & BatchWizClass::kMinimumVerbosity, BatchWizClass::kMinimumVerbosity);
}

TEST_F(ConfigTest, ProgramOwnsPartsAndFreesThemWithTheWindow)
{
    {
        prgclass program(&prg);
        ASSERT_TRUE(program.ifc && program.cfg && program.tools && program.batch && program.vol);
        EXPECT_EQ(program.tools->toolFlags, 0x3FFF0001u);
        EXPECT_EQ(program.ifc->getHighlightingColorsKey().toQString(),
                  program.global.programFolder.toQString() + u"/EditorHighlighting/Colors"_qs);
        program.freeMembers();
        EXPECT_FALSE(program.ifc || program.cfg || program.tools || program.batch || program.vol);
        // The two locks are not among the freed parts and must still be there afterwards.
        EXPECT_TRUE(program.commandQueueLock && program.httpPoolLock);
    }
    // The inner block has destroyed the program by now, so the global must not go on pointing at
    // it.
    prg = nullptr;
}

} // namespace

// Code is shown in a fixed-width font: the desktop's one by default and in
// place of a chosen font that is not installed, whose name is kept.
TEST(EditorFontTest, AMissingFontGivesTheDesktopsFixedWidthFont)
{
    EXPECT_EQ(prgconfigclass::defaultEditorFontName().toQString(), systemFixedFontFamily());
    const struct {
        const char *name;
        const char16_t *family; // null: the desktop's fixed-width family
        int size;
    } rows[] = {
        {"not installed", u"No Such Font Qx", 12},
        {"a Windows font", u"Courier New", 10},
        {"no name", u"", 0},
        {"the desktop's own", nullptr, 11},
        {"installed", u"DejaVu Sans Mono", 9},
    };
    for (const auto &row : rows) {
        EditorFontSpec spec;
        spec.name.setQString(row.family ? QString::fromUtf16(row.family) : systemFixedFontFamily());
        spec.size = row.size;
        spec.style = EditorFontSpec::kItalic;
        const QFont font = editorFontOf(spec);
        // Worked out at run time, because a font such as Courier New may or may not be installed
        // where the test runs. A null family stands for the desktop's own font, which is kept as
        // it is.
        const bool kept = !row.family || fontFamilyAvailable(spec.name.toQString());
        EXPECT_EQ(font.family(), kept ? spec.name.toQString() : systemFixedFontFamily()) << row.name;
        // QFontInfo describes the font that is really used, not the one asked for, so a silent
        // replacement by a proportional font would be caught.
        EXPECT_TRUE(QFontInfo(font).fixedPitch()) << row.name;
        // A size of 0 means none was chosen and gives 10 points.
        EXPECT_EQ(font.pointSize(), row.size > 0 ? row.size : 10) << row.name;
        EXPECT_TRUE(font.italic()) << row.name;
    }
    EXPECT_FALSE(fontFamilyAvailable(u"No Such Font Qx"_qs));
    EXPECT_TRUE(fontFamilyAvailable(u"DejaVu Sans Mono"_qs)) << "the fonts the suites assume";
    EXPECT_TRUE(QFontInfo(fixedWidthFont(u"Lucida Console"_qs, 13)).fixedPitch());
}
