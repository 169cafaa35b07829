/*
 * Runs the loading, saving and deleting of the editor settings against a real registry store and
 * checks both sides: the fields of the program object and the values left in the store. A test
 * usually seeds the store, makes a program object with start(), loads, and compares; a second
 * start() then plays the next run on the same store. Tables hold the defaults that a first run
 * must write and the values it must leave absent. Message boxes go to a recording responder, and
 * hooks stand in for the windows that a save would ask.
 */
#include "core/editorsettings.h"
#include "core/prgclass.h"
#include "platform/registry.h"
#include "qx_test.h"
#include "recording_responder.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <optional>

namespace {

// Root of the keys used here. The credentials test saves below the same path without the leading
// backslash and finds its keys again through this one.
const QString kTop = u"\\Software\\Brembly\\PYX Quillox v4"_qs;

// An empty key means the top key itself, without a trailing backslash: u"" gives kTop, u"Editor"
// gives kTop\Editor.
QString keyPath(const char16_t *key)
{
    const QString k = QString::fromUtf16(key);
    return k.isEmpty() ? kTop : kTop + u'\\' + k;
}

// Opens its own read-only registry object, so the answer comes from the store and not from the
// fields of the running program. A key that cannot be opened gives nullopt, which differs from a
// stored 0.
std::optional<uint32_t> storedDword(const char16_t *key, const char16_t *name)
{
    qx::platform::Registry r;
    if (!r.openKeyReadOnly(keyPath(key)))
        return std::nullopt;
    return r.readDword(QString::fromUtf16(name));
}

std::optional<QString> storedString(const char16_t *key, const char16_t *name)
{
    qx::platform::Registry r;
    if (!r.openKeyReadOnly(keyPath(key)))
        return std::nullopt;
    return r.readString(QString::fromUtf16(name));
}

// Also false when the key itself is missing, so a check for absence passes whether or not a
// neighbouring value has caused the key to be made.
bool storedValueExists(const char16_t *key, const char16_t *name)
{
    qx::platform::Registry r;
    return r.openKeyReadOnly(keyPath(key)) && r.valueExists(QString::fromUtf16(name));
}

// Has to return void for ASSERT to compile. A failing ASSERT leaves only this helper, so the
// calling test records the failure and carries on.
void storeDword(const char16_t *key, const char16_t *name, uint32_t value)
{
    qx::platform::Registry r;
    ASSERT_TRUE(r.openKey(keyPath(key), true));
    ASSERT_TRUE(r.writeDword(QString::fromUtf16(name), value));
    r.closeKey();
}

// Writes text even where the program expects a number, which the conversion check for TabWidth
// relies on.
void storeString(const char16_t *key, const char16_t *name, const QString &value)
{
    qx::platform::Registry r;
    ASSERT_TRUE(r.openKey(keyPath(key), true));
    ASSERT_TRUE(r.writeString(QString::fromUtf16(name), value));
    r.closeKey();
}

// Gives each test clean hooks, a new responder and no program object; a test makes that itself
// through start(), after it has seeded the store.
class SettingsTest : public qxtest::QxTest {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        // The hooks live outside the fixture, so they are emptied before a test as well as after
        // it.
        editorSettingsHooks() = {};
        responder = std::make_unique<qxtest::RecordingResponder>();
    }
    void TearDown() override
    {
        // The program object goes first, while the global pointer and the responder are still in
        // place for whatever its destruction does.
        program.reset();
        prg = nullptr;
        responder.reset();
        // Needed before the next test: a hook may capture a local variable of the finished test by
        // reference, as the save rules test does.
        editorSettingsHooks() = {};
        QxTest::TearDown();
    }
    // A fresh program object, as a new run would make.
    prgclass &start()
    {
        // The old object must be gone before the new one is made. A plain assignment would build
        // the new one first, then destroy the old one with the global pointer already set to its
        // successor. References from an earlier start() are dead from here on.
        program.reset();
        program = std::make_unique<prgclass>(&prg);
        return *program;
    }
    QList<BoxDescription> boxes() const { return responder->boxes(); }

    std::unique_ptr<prgclass> program;
    std::unique_ptr<qxtest::RecordingResponder> responder;
};

// Values are compared as the 32 bits in the store, so a signed setting appears in its unsigned
// form: -30 would be 0xFFFFFFE2.
struct DwordDefault {
    const char16_t *key;
    const char16_t *name;
    uint32_t value;
};

// Written by a first run on an empty store.
constexpr DwordDefault kDwordDefaults[] = {
    {u"Editor", u"ProgramRuns", 0},
    {u"Editor\\Interface", u"MaxDocsWithMultilineTabs", 100},
    {u"Editor\\Interface", u"StructureSplitPositionV16", 40},
    {u"Editor\\Interface", u"ScratchPadSplitPositionV16", 50},
    {u"Editor\\Interface", u"HorzSplit2PositionV16", 40},
    {u"Editor\\Interface", u"HorzSplit2Position2V16", 40},
    {u"Editor\\Interface", u"EditorSplitPositionV16", 50},
    {u"Editor\\Interface", u"OpenedFilesSortBy", 3},
    {u"Editor\\Interface", u"HorzSplit1Position", 150},
    {u"Editor\\Interface", u"TagInserterTop", 100},
    {u"Editor\\Interface", u"CSSInserterLeft", 20},
    {u"Editor\\Interface", u"PHPInserterTop", 300},
    {u"Editor\\Interface", u"JavaScriptInserterWidth", 300},
    {u"Editor\\Interface", u"Flags40", 0x0DC2058F},
    {u"Editor\\Interface", u"Flags2V45", 0x3AB70000},
    {u"Editor\\Interface", u"Flags3", 0x35FFCBF1},
    {u"Editor\\Interface", u"Flags4", 0x3EFFFF00},
    {u"Editor\\Interface", u"Flags5", 0x7FFFFF00},
    {u"Editor\\Interface", u"BatchWizardConfirmJob", 0},
    {u"Editor\\Interface", u"TipFlags", 0x3FFFFFFF},
    {u"Editor\\Interface", u"TipCurrentIndex", 0xFFFFFFFF},
    {u"Editor\\Interface", u"TextInserterFlags", 0xFFD},
    {u"Editor\\Interface", u"QuickUpdateCheckDays", 7},
    {u"Editor\\Interface", u"QuickUpdateCheckLastDate_proV170", 0},
    {u"Editor\\Interface", u"QuickUpdateCheckLastMessageDays_proV170", 0},
    {u"Editor\\Interface", u"RightMargin", 80},
    {u"Editor\\Interface", u"TabWidth", 4},
    {u"Editor\\Interface", u"IndentWidth", 1},
    {u"Editor\\Interface", u"EditorFocusTime", 500},
    {u"Editor\\Interface", u"EditorFontSize", 10},
    {u"Editor\\Interface", u"EditorFontStyle", 0},
    {u"Editor\\Interface", u"EditorBackgroundColor", 0xFFFFFF},
    {u"Editor\\Interface", u"EditorSelectedLineBgColor", 0xCEFFFC},
    {u"Editor\\Interface", u"EditorFocusLineBgColor", 0x008000},
    {u"Editor\\Interface", u"EditorFontColor", 0x800000},
    {u"Editor\\Interface", u"EditorLineNumberColor", 0},
    {u"Editor\\Interface", u"EditorMaxLineLengthToParse", 2000},
    {u"Editor\\Interface", u"EditorPreciseScrollbarsMaxSize", 200000},
    {u"Editor\\Options", u"Flags40", 0x3FF003FD},
    {u"Editor\\Options", u"PrintFlags", 0xFFFF},
    {u"Editor\\Options", u"DocChangeAction", 1},
    {u"Editor\\Options", u"SaveFileFormat", 2}, // Unix line breaks for new documents
    {u"Editor\\BatchWizard", u"Flags40", 0x2FFD801F},
    {u"Editor\\BatchWizard", u"Flags2", 0xFFFE},
    {u"Editor\\BatchWizard", u"Tool", 1},
    {u"Editor\\BatchWizard", u"ReportsPerPage", 10},
    {u"Editor\\BatchWizard", u"TargetListLimit", 1000},
    {u"Editor\\BatchWizard", u"TargetListLimitMaximum", 9999},
    {u"Editor\\BatchWizard", u"URLDownloadTimeout", 60},
    {u"Editor\\BatchWizard", u"MaxConcurrentHTTPRequests", 10},
    {u"Editor\\BatchWizard", u"PreRequestWait_ms", 0},
    {u"Editor\\BatchWizard", u"ReportNavSpread", 3},
    {u"Editor\\BatchWizard", u"ReportSourceSpread", 150},
    {u"Editor\\Tools", u"Flags40", 0x3FFF0001},
    {u"Editor\\Tools", u"DefaultDragAndDropTool", 1},
    {u"Editor\\Shell\\FileFilters", u"ShellListFileFilter", 0},
    {u"Editor\\Shell\\FileFilters", u"ShellListFileFilter2", 0},
    {u"", u"FirstTimeAfterInstallEditorV170", 0},
};

// In the tables of absent values the text is null and is not looked at; only key and name count
// there.
struct StringDefault {
    const char16_t *key;
    const char16_t *name;
    const char16_t *value;
};

constexpr StringDefault kStringDefaults[] = {
    {u"Editor\\Interface", u"BatchWizardFormPosition", u"1,4,40,40,650,600,"},
    {u"Editor\\Interface", u"ShellList1ColumnWidths", u""},
    {u"Editor\\Interface", u"TipFormPosition", u""},
    {u"Editor\\Interface", u"QuickUpdateCheckLastMessage_proV170", u""},
    {u"Editor\\Interface", u"ResultsWindowFontName", u""},
    {u"Editor\\Interface", u"DefaultValidationMode", u"Errors only"},
    {u"Editor\\Options", u"BrowserPreviewExtensions", u"htm,html,cfm,cfml,php,php3,php4,shtm,shtml,txt,xhtml"},
    {u"Editor\\Options", u"DefaultFileExtension", u"html"},
    {u"Editor\\Options", u"ClipboardWatchTags", u"body,head,html"},
    {u"Editor\\BatchWizard", u"JobSubtype", u"Errors and warnings only"},
    {u"Editor\\BatchWizard", u"FollowLinksDefaultExt2",
     u"htm,html,shtm,shtml,asa,asp,aspx,cfm,cfml,css,js,jsp,php,php3,php4,wml"},
    {u"Editor\\BatchWizard", u"FollowLinksDefaultNoFollowExt",
     u"au,avi,bmp,exe,gif,jpeg,jpg,mid,mp3,pdf,png,scr,ttf,txt,wav,zip"},
    {u"Editor\\BatchWizard", u"FollowLinksDefaultMIMETypes",
     u"text/html,text/css,text/javascript,application/javascript,application/x-javascript,application/xhtml+xml,"
     u"text/cache-manifest,application/json,text/json"},
    {u"Editor\\BatchWizard", u"LastReportFile", u""},
    {u"Editor\\BatchWizard", u"WorkingDirectory", u""},
};

// Not written back when absent.
constexpr StringDefault kAbsentAfterFirstRun[] = {
    {u"Editor\\Interface", u"SelectedFolder", nullptr},
    {u"Editor\\Interface", u"SelectedFolder2", nullptr},
    {u"Editor\\Interface", u"LastOpenFileFolder", nullptr},
    {u"Editor\\Interface", u"LastSaveFileFolder", nullptr},
    {u"Editor\\Options", u"ScratchPad1FileV170", nullptr},
    {u"Editor\\Options", u"ScratchPad2FileV170", nullptr},
    {u"Editor\\BatchWizard", u"DefaultReportFileV170", nullptr},
    {u"Editor\\BatchWizard", u"DefaultCSSFileV170", nullptr},
    {u"Editor\\BatchWizard", u"DefaultHTMLFooterFileV170", nullptr},
    {u"Editor\\BatchWizard", u"LastOpenDirectory", nullptr},
    {u"Editor\\BatchWizard", u"PreRequestWait", nullptr},
    {u"Editor\\Tools", u"LastToolFile", nullptr},
    {u"Editor\\Tools", u"LastValidateToolFile", nullptr},
};

// Read, never written: neither by the first run nor by a save.
constexpr StringDefault kInserterFiles[] = {
    {u"Editor\\Options", u"TagInserterConfigFileV170", nullptr},
    {u"Editor\\Options", u"CSSInserterConfigFileV170", nullptr},
    {u"Editor\\Options", u"UserInserterConfigFileV170", nullptr},
    {u"Editor\\Options", u"JavaScriptInserterConfigFileV170", nullptr},
    {u"Editor\\Options", u"PHPInserterConfigFileV170", nullptr},
};

// The main window's place depends on the screen, and so does the drop
// window's: at the right of the work area, halfway down.
void expectMainFormDefaults()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    // A screen 1024 wide counts as wide and one 768 high as tall. The two are judged separately,
    // so 1280 by 720 takes the large left and width but the small top and height.
    const bool wide = screen->size().width() > 1023;
    const bool tall = screen->size().height() > 767;
    const QRect work = screen->availableGeometry();
    // The size of the screen picks the case, the work area gives the numbers. On a 1920 by 1080
    // screen with a work area of 1920 by 1040 at 0, 0 the window is at 20, 20 with 1880 by 1000,
    // and the drop window's top is 520. A small screen gets 10, 10 and 780 by 580.
    const DwordDefault expected[] = {
        {u"Editor\\Interface", u"MainFormLeft", wide ? 20u : 10u},
        {u"Editor\\Interface", u"MainFormTop", tall ? 20u : 10u},
        {u"Editor\\Interface", u"MainFormWidth", wide ? uint32_t(work.width() - 40) : 780u},
        {u"Editor\\Interface", u"MainFormHeight", tall ? uint32_t(work.height() - 40) : 580u},
        {u"Editor\\Interface", u"DragDropWindowLeft", uint32_t(work.x() + work.width() - interfaceclass::kDropWindowStartMargin)},
        {u"Editor\\Interface", u"DragDropWindowTop", uint32_t(work.y() + work.height() / 2)},
    };
    for (const DwordDefault &d : expected)
        EXPECT_EQ(storedDword(d.key, d.name), std::optional<uint32_t>(d.value)) << qxtest::u8(d.name);
}

// Uses EXPECT in the loops, so one run lists each value that differs, with its name, instead of
// stopping at the first.
void expectDefaultTree()
{
    expectMainFormDefaults();
    for (const DwordDefault &d : kDwordDefaults)
        EXPECT_EQ(storedDword(d.key, d.name), std::optional<uint32_t>(d.value))
            << qxtest::u8(d.key) << " " << qxtest::u8(d.name);
    for (const StringDefault &d : kStringDefaults)
        EXPECT_EQ(storedString(d.key, d.name), std::optional<QString>(QString::fromUtf16(d.value)))
            << qxtest::u8(d.key) << " " << qxtest::u8(d.name);
    // These settings may still have a value in memory after the load; what is checked is that the
    // load did not write it to the store.
    for (const StringDefault &d : kAbsentAfterFirstRun)
        EXPECT_FALSE(storedValueExists(d.key, d.name)) << qxtest::u8(d.name);
    for (const StringDefault &d : kInserterFiles)
        EXPECT_FALSE(storedValueExists(d.key, d.name)) << qxtest::u8(d.name);
}

TEST_F(SettingsTest, FirstRunWritesDefaultsAndRunsOnce)
{
    prgclass &p = start();
    ASSERT_TRUE(loadEditorSettings());
    EXPECT_TRUE(boxes().isEmpty());
    expectDefaultTree();
    EXPECT_EQ(storedString(u"", u"InstallDirV170"), p.global.programFolder.toQString());
    EXPECT_EQ(p.vol->runFlags & volatileclass::kFirstRun, volatileclass::kFirstRun);
    // Bit 0x2000 is already clear in 0x35FFCBF1, so the mask leaves the number as it is, and the
    // field equals the stored default.
    EXPECT_EQ(p.ifc->flags3, 0x35FFCBF1u & ~0x2000u);
    EXPECT_EQ(p.ifc->flags5, 0x7FFFFF00u);
    EXPECT_TRUE(p.vol->settingsRead);
    // Index 2 of the start-up rectangle is the width; index 0, used in the round trip test, is the
    // left edge.
    EXPECT_EQ(p.vol->startupWindowRect[2], p.ifc->mainFormWidth);
    // Copied out as a string, so it stays usable after the second start() has destroyed this
    // program object. The file settings below are absent from the store at this point, and the
    // load fills the fields with paths in this folder.
    const QString data = p.global.programDataFolder.toQString();
    EXPECT_EQ(p.cfg->scratchPad1File.toQString(), data + u"/scratchpad1.txt"_qs);
    EXPECT_EQ(p.batch->defaultReportFile.toQString(), data + u"/batchreport.html"_qs);
    EXPECT_EQ(p.batch->defaultCssFile.toQString(), data + u"/batchreporttemplate.css"_qs);
    // The stored value is empty, and an empty working folder becomes the run's temporary folder in
    // memory.
    EXPECT_EQ(p.batch->workingDirectory.toQString(), p.vol->tempFolder.toQString());
    EXPECT_EQ(p.vol->inserters.items[3]->configFile.toQString(), data + u"/javascriptinsertercfg.txt"_qs);
    EXPECT_EQ(p.vol->documentationFolder.toQString(), p.global.programFolder.toQString() + u"/Documentation"_qs);

    // Saving the defaults leaves the tree as the first run wrote it (the
    // first-run bit stays cleared).
    ASSERT_TRUE(saveEditorSettings());
    EXPECT_EQ(storedDword(u"Editor\\Interface", u"Flags3"), std::optional<uint32_t>(0x35FFCBF1u & ~0x2000u));
    EXPECT_EQ(storedDword(u"Editor\\Options", u"Flags40"), std::optional<uint32_t>(0x3FF003FD));
    // Absent after the first run, this path is written by the save, which stores what the field
    // holds, default or not.
    EXPECT_EQ(storedString(u"Editor\\Options", u"ScratchPad1FileV170"), std::optional<QString>(data + u"/scratchpad1.txt"_qs));
    // The inserters' configuration files are only read, never written.
    for (const StringDefault &d : kInserterFiles)
        EXPECT_FALSE(storedValueExists(d.key, d.name)) << "after saving: " << qxtest::u8(d.name);

    // The next run on the same store: the first one left FirstTimeAfterInstallEditorV170 at 0, so
    // the first-run flag must stay off. The earlier reference p must not be used any more.
    prgclass &second = start();
    ASSERT_TRUE(loadEditorSettings());
    EXPECT_EQ(second.vol->runFlags & volatileclass::kFirstRun, 0u);
    EXPECT_EQ(second.ifc->flags3, 0x35FFCBF1u & ~0x2000u);
}

TEST_F(SettingsTest, StoredValuesAreClampedAndConverted)
{
    // Out-of-range numbers are treated in two ways. Split positions fall back to their default: 96
    // gives 40 and 101 gives 50, while 95 and 100 are still accepted. Counts and lengths move to
    // the nearest limit: 4 tabs give 5, a length of 255 gives 256, 0 reports give 1.
    struct Case {
        const char16_t *key;
        const char16_t *name;
        // Stored unsigned but read into signed fields in several rows: 0xFFFFFFFF arrives as -1
        // and is then below the lower limit, which gives 0 or 1 depending on the setting.
        uint32_t stored;
        // The field is widened to 64 bits so that a negative number and a large unsigned one stay
        // distinct: 0x80000001 in flags5 must come back positive and unchanged.
        std::function<int64_t(prgclass &)> field;
        int64_t expected;
    } cases[] = {
        {u"Editor\\Interface", u"HorzSplit2PositionV16", 96, [](prgclass &p) { return p.ifc->horzSplit2Percent; }, 40},
        {u"Editor\\Interface", u"HorzSplit2Position2V16", 95, [](prgclass &p) { return p.ifc->horzSplit2Other; }, 95},
        {u"Editor\\Interface", u"MaxDocsWithMultilineTabs", 4,
         [](prgclass &p) { return p.ifc->maxDocsWithMultilineTabs; }, 5},
        {u"Editor\\Interface", u"StructureSplitPositionV16", 4, [](prgclass &p) { return p.ifc->structureSplit; }, 40},
        {u"Editor\\Interface", u"ScratchPadSplitPositionV16", 100, [](prgclass &p) { return p.ifc->scratchPadSplit; },
         100},
        {u"Editor\\Interface", u"ScratchPadSplitPositionV16", 101, [](prgclass &p) { return p.ifc->scratchPadSplit; },
         50},
        {u"Editor\\Interface", u"EditorSplitPositionV16", 0xFFFFFFFF,
         [](prgclass &p) { return p.ifc->editorSplitPercent; }, 50},
        {u"Editor\\Interface", u"QuickUpdateCheckDays", 0xFFFFFFFE,
         [](prgclass &p) { return p.ifc->quickUpdateCheckDays; }, 0},
        {u"Editor\\Interface", u"QuickUpdateCheckLastMessageDays_proV170", 0xFFFFFFFF,
         [](prgclass &p) { return p.ifc->lastUpdateMessage.ownerValue2; }, 0},
        {u"Editor\\Interface", u"QuickUpdateCheckLastMessageDays_proV170", 730000,
         [](prgclass &p) { return p.ifc->lastUpdateMessage.ownerValue2; }, 730000},
        {u"Editor\\Interface", u"EditorMaxLineLengthToParse", 255,
         [](prgclass &p) { return p.ifc->maxLineLengthToParse; }, 256},
        {u"Editor\\BatchWizard", u"ReportsPerPage", 0, [](prgclass &p) { return p.batch->reportsPerPage; }, 1},
        {u"Editor\\BatchWizard", u"MaxConcurrentHTTPRequests", 0xFFFFFFFF,
         [](prgclass &p) { return p.batch->maxHttpRequests; }, 1},
        {u"Editor\\Interface", u"Flags5", 0x80000001, [](prgclass &p) { return p.ifc->flags5; }, 0x80000001},
    };
    // The store is not emptied between rows. Each row overwrites its own value and then loads it
    // together with what the earlier rows left.
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.name).toStdString());
        [&] { // a failed ASSERT ends this row only
            // The value has to be in the store before the load, and a fresh program object makes
            // sure that the field cannot still hold the number from the row before.
            storeDword(c.key, c.name, c.stored);
            prgclass &p = start();
            ASSERT_TRUE(loadEditorSettings());
            EXPECT_EQ(c.field(p), c.expected) << qxtest::u8(c.name) << " " << c.stored;
        }();
    }

    // A number stored as text is converted.
    storeString(u"Editor\\Interface", u"TabWidth", u"8"_qs);
    prgclass &p = start();
    ASSERT_TRUE(loadEditorSettings());
    EXPECT_EQ(p.cfg->tabWidth, 8);
}

TEST_F(SettingsTest, OldWaitInSecondsIsTakenOverOnce)
{
    storeDword(u"Editor\\BatchWizard", u"PreRequestWait", 2);
    // Marks the store as one that has been used before, so the load takes the path of an upgrade
    // and not of a first run; the flag check below confirms it.
    storeDword(u"", u"FirstTimeAfterInstallEditorV170", 0);
    prgclass &p = start();
    ASSERT_TRUE(loadEditorSettings());
    // Seconds become milliseconds: the old 2 is taken over as 2000 and written at once under the
    // new name, without waiting for a save.
    EXPECT_EQ(p.batch->preRequestWaitMs, 2000);
    EXPECT_EQ(storedDword(u"Editor\\BatchWizard", u"PreRequestWait_ms"), std::optional<uint32_t>(2000));
    EXPECT_EQ(p.vol->runFlags & volatileclass::kFirstRun, 0u);

    // Now both names exist. The new one wins, so the old 2 does not turn the 500 back into 2000 on
    // a later run.
    storeDword(u"Editor\\BatchWizard", u"PreRequestWait_ms", 500);
    prgclass &q = start();
    ASSERT_TRUE(loadEditorSettings());
    EXPECT_EQ(q.batch->preRequestWaitMs, 500);
    ASSERT_TRUE(saveEditorSettings());
    // The save leaves the old value alone; it is still in seconds.
    EXPECT_EQ(storedDword(u"Editor\\BatchWizard", u"PreRequestWait"), std::optional<uint32_t>(2));
}

// The Batch Wizard's job confirmation and the open-from-web window's
// credentials box were once kept in one bit of Flags40: an old store hands
// the bit over to the confirmation once, and from then on each keeps its own.
TEST_F(SettingsTest, JobConfirmationKeptApartFromTheCredentialsBox)
{
    // An old store: the shared bit is set and BatchWizardConfirmJob does not exist yet. That
    // missing value is what makes the load copy the bit.
    storeDword(u"Editor\\Interface", u"Flags40", 0x0DC2058Fu | interfaceclass::kFlags1UseCredentials);
    storeDword(u"", u"FirstTimeAfterInstallEditorV170", 0);
    prgclass &p = start();
    ASSERT_TRUE(loadEditorSettings());
    EXPECT_EQ(p.ifc->batchJobConfirmation, 1u);
    // Written during the load, so the next load finds a value of its own and no longer looks at
    // the shared bit.
    EXPECT_EQ(storedDword(u"Editor\\Interface", u"BatchWizardConfirmJob"), std::optional<uint32_t>(1));

    // The credentials box unchecked while the window exists leaves the
    // confirmation on.
    editorSettingsHooks().openFromWebUseCredentials = [](bool &checked) {
        checked = false;
        return true;
    };
    ASSERT_TRUE(saveEditorSettings());
    prgclass &q = start();
    ASSERT_TRUE(loadEditorSettings());
    // The bit is now off in the store while the confirmation is still 1, so the second load cannot
    // have taken the confirmation from the bit again.
    EXPECT_EQ(q.ifc->flags1 & interfaceclass::kFlags1UseCredentials, 0u);
    EXPECT_EQ(q.ifc->batchJobConfirmation, 1u);

    // Turning the confirmation off leaves the credentials bit alone.
    q.ifc->flags1 |= interfaceclass::kFlags1UseCredentials;
    q.ifc->batchJobConfirmation = 0;
    // Without this the save would ask the hook again, get "unchecked" and drop the credentials bit
    // that was just set in the field.
    editorSettingsHooks() = {};
    ASSERT_TRUE(saveEditorSettings());
    prgclass &r = start();
    ASSERT_TRUE(loadEditorSettings());
    // The mirror case of the load before: the bit is on and the confirmation off, and neither has
    // changed the other.
    EXPECT_EQ(r.ifc->flags1 & interfaceclass::kFlags1UseCredentials, interfaceclass::kFlags1UseCredentials);
    EXPECT_EQ(r.ifc->batchJobConfirmation, 0u);
}

// The default editor font needs the system's font list, which the start-up
// reads while it goes on: a first run leaves the name to be settled, stores
// no empty name, and the save writes the default.
TEST_F(SettingsTest, TheDefaultEditorFontIsSettledLaterAndSaved)
{
    prgclass &p = start();
    ASSERT_TRUE(loadEditorSettings());
    // Empty means "not settled yet". The load neither fills in a name nor stores the empty one, so
    // a missing value keeps that meaning for the next run.
    EXPECT_TRUE(p.cfg->editorFont.name.isEmpty());
    EXPECT_FALSE(storedValueExists(u"Editor\\Interface", u"EditorFontName"));
    ASSERT_TRUE(saveEditorSettings());
    // Fetched after the save, then compared with both the field and the store: the save has to
    // settle the name in memory, not just write it.
    const QString settled = prgconfigclass::defaultEditorFontName().toQString();
    EXPECT_EQ(p.cfg->editorFont.name.toQString(), settled);
    EXPECT_EQ(storedString(u"Editor\\Interface", u"EditorFontName"), std::optional<QString>(settled));
    p.cfg->editorFont.name.setString(u"DejaVu Sans Mono");
    // Settling fills an empty name only; calling it again on a chosen name has no effect.
    p.cfg->settleEditorFontName();
    EXPECT_EQ(p.cfg->editorFont.name.toQString(), u"DejaVu Sans Mono"_qs) << "a chosen font stays";
}

TEST_F(SettingsTest, SaveLoadRoundTripOfEverySection)
{
    {
        // Ends with the inner block, because the start() after it destroys the object that this
        // reference names.
        prgclass &p = start();
        ASSERT_TRUE(loadEditorSettings());
        p.vol->programRuns = 7;
        // A negative left edge, as on a screen to the left of the main one, must survive being
        // stored as an unsigned number.
        p.ifc->mainFormLeft = -30;
        p.ifc->flags4 = 0x12345678;
        p.ifc->editorSearchDlgOptions.setString(u"1,2,3,4,");
        p.ifc->selectedFolder.setString(u"/srv/www");
        p.ifc->lastUpdateMessage.setString(u"Version 17.1 is out");
        // Dated today on purpose: a save drops a message that has become too old, and the text
        // would then come back empty.
        p.ifc->lastUpdateMessage.ownerValue2 = settingsDayNumber(QDate::currentDate().year(),
                                                                 QDate::currentDate().month(),
                                                                 QDate::currentDate().day());
        // The last of the five inserters, the PHP one, whose left edge starts at 50.
        p.vol->inserters.items[4]->left = 77;
        p.cfg->editorFont.name.setString(u"DejaVu Sans Mono");
        p.cfg->editorFont.style = EditorFontSpec::kBold | EditorFontSpec::kItalic;
        p.cfg->scratchPad2File.setString(u"/home/u/pad2.txt");
        p.cfg->printFlags = 0xF0;
        p.batch->toolType = 7;
        p.batch->lastAddDirectory.setString(u"/data/sites");
        // Saved from the current list file but read back into lastOpenListFile, as checked below:
        // the next run remembers the list without having it open.
        p.batch->currentListFile.setString(u"/data/list.pyxlist");
        p.batch->workingDirectory.setString(u"/data/work");
        p.tools->dragAndDropTool = 3;
        p.tools->lastToolFile.setString(u"/x/y.html");
        p.ifc->shellListFileFilter2 = 4;
        ASSERT_TRUE(saveEditorSettings());
    }
    prgclass &q = start();
    ASSERT_TRUE(loadEditorSettings());
    EXPECT_EQ(q.vol->programRuns, 7u);
    EXPECT_EQ(q.ifc->mainFormLeft, -30);
    // The start-up rectangle is filled from the loaded settings too, so it must show the saved
    // left edge and not the default.
    EXPECT_EQ(q.vol->startupWindowRect[0], -30);
    EXPECT_EQ(q.ifc->flags4, 0x12345678u);
    EXPECT_EQ(q.ifc->editorSearchDlgOptions.toQString(), u"1,2,3,4,"_qs);
    EXPECT_EQ(q.ifc->selectedFolder.toQString(), u"/srv/www"_qs);
    EXPECT_EQ(q.ifc->lastUpdateMessage.toQString(), u"Version 17.1 is out"_qs);
    EXPECT_EQ(q.vol->inserters.items[4]->left, 77);
    EXPECT_EQ(q.cfg->editorFont.name.toQString(), u"DejaVu Sans Mono"_qs);
    // Bold and italic combined give the number 3.
    EXPECT_EQ(q.cfg->editorFont.style, 3);
    EXPECT_EQ(q.cfg->scratchPad2File.toQString(), u"/home/u/pad2.txt"_qs);
    EXPECT_EQ(q.cfg->printFlags, 0xF0u);
    EXPECT_EQ(q.batch->toolType, 7);
    EXPECT_EQ(q.batch->lastAddDirectory.toQString(), u"/data/sites"_qs);
    EXPECT_EQ(q.batch->lastOpenListFile.toQString(), u"/data/list.pyxlist"_qs);
    EXPECT_EQ(q.batch->workingDirectory.toQString(), u"/data/work"_qs);
    EXPECT_EQ(q.tools->dragAndDropTool, 3);
    EXPECT_EQ(q.tools->lastToolFile.toQString(), u"/x/y.html"_qs);
    EXPECT_EQ(q.ifc->shellListFileFilter2, 4);
    // Neither run may have shown a box: loading and saving without trouble stay silent.
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(SettingsTest, SaveRulesForWorkingFolderCredentialsBoxAndOldMessages)
{
    prgclass &p = start();
    ASSERT_TRUE(loadEditorSettings());
    // Makes the working folder equal to the temporary one, the case in which the save stores an
    // empty text.
    p.batch->workingDirectory = p.vol->tempFolder;
    bool windowBox = true;
    // Captures windowBox by reference, so setting that variable further down changes what the same
    // hook reports at the next save.
    editorSettingsHooks().openFromWebUseCredentials = [&](bool &checked) {
        checked = windowBox;
        return true;
    };
    const QDate today = QDate::currentDate();
    const int32_t day = settingsDayNumber(today.year(), today.month(), today.day());
    // A message is kept up to 20 days. At 21 the save stores an empty text and today as its day:
    // with today as day 730000, an age of 20 stores 729980, while an age of 21 stores 730000.
    struct Case {
        int32_t age;
        bool kept;
    } cases[] = {{20, true}, {21, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.age);
        [&] { // a failed ASSERT ends this row only
            // Text and day are both set again in each row, so no row depends on what the save
            // before it did to them.
            p.ifc->lastUpdateMessage.setString(u"update");
            p.ifc->lastUpdateMessage.ownerValue2 = day - c.age;
            ASSERT_TRUE(saveEditorSettings());
            EXPECT_EQ(storedString(u"Editor\\Interface", u"QuickUpdateCheckLastMessage_proV170"),
                      std::optional<QString>(c.kept ? u"update"_qs : QString()));
            EXPECT_EQ(storedDword(u"Editor\\Interface", u"QuickUpdateCheckLastMessageDays_proV170"),
                      std::optional<uint32_t>(uint32_t(c.kept ? day - c.age : day)));
        }();
    }
    // Storing the folder as empty lets the next run use its own temporary folder instead of a path
    // fixed by this one. A null QString compares equal to an empty one.
    EXPECT_EQ(storedString(u"Editor\\BatchWizard", u"WorkingDirectory"), std::optional<QString>(QString()));
    // The program never set this bit in the field here; it comes from the box that the hook
    // reports as checked.
    EXPECT_EQ(*storedDword(u"Editor\\Interface", u"Flags40") & interfaceclass::kFlags1UseCredentials,
              interfaceclass::kFlags1UseCredentials);
    windowBox = false;
    // Local paths compare case-sensitively: this is another folder, kept.
    const QString otherCase = p.vol->tempFolder.toQString().toUpper();
    p.batch->workingDirectory.setQString(otherCase);
    ASSERT_TRUE(saveEditorSettings());
    EXPECT_EQ(storedString(u"Editor\\BatchWizard", u"WorkingDirectory"), std::optional<QString>(otherCase));
    EXPECT_EQ(*storedDword(u"Editor\\Interface", u"Flags40") & interfaceclass::kFlags1UseCredentials, 0u);

    // One failing part is enough to make the whole save report failure.
    editorSettingsHooks().saveSchemes = [] { return false; };
    EXPECT_FALSE(saveEditorSettings());
}

TEST_F(SettingsTest, CredentialDeletionModes)
{
    // Mode 1 deletes both keys, mode 2 just the passwords, mode 3 neither, and all of them return
    // true. Option 1 asks for a report, yet a box appears only together with mode 1; the same mode
    // with option 0 stays silent.
    struct Case {
        int what;
        uint32_t options;
        bool userNamesLeft;
        bool passwordsLeft;
        const char16_t *boxTitle;
    } cases[] = {
        {1, 1, false, false, u"Quillox: Success"},
        {1, 0, false, false, nullptr},
        {2, 1, true, false, nullptr},
        {3, 1, true, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        [&] { // a failed ASSERT ends this row only
            start();
            // Drops anything recorded while the program object was made, so the count below covers
            // the deletion alone.
            responder->clear();
            prgclass &p = *program;
            // Both lists get an entry and are saved again in each row, since the rows before may
            // have deleted the keys.
            p.ifc->openFromWebUserNames.addStringEx2(u"alice", nullptr, 0);
            p.ifc->openFromWebPasswords.addStringEx2(u"secret", nullptr, 0);
            JyxRegistryExW &reg = *p.global.registry;
            ASSERT_TRUE(p.ifc->openFromWebUserNames.saveToRegistry(&reg, HKEY_CURRENT_USER,
                                                                   u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebUsernames",
                                                                   -2, StringArrayStoreW::kRegistryScrambled));
            ASSERT_TRUE(p.ifc->openFromWebPasswords.saveToRegistry(&reg, HKEY_CURRENT_USER,
                                                                   u"Software\\Brembly\\PYX Quillox v4\\Editor\\OpenFromWebPasswords",
                                                                   -2, StringArrayStoreW::kRegistryScrambled));
            EXPECT_TRUE(deleteOpenFromWebCredentialKeys(nullptr, c.what, c.options));
            // A separate registry object looks at the store, independent of the one that the
            // program used for saving and deleting.
            qx::platform::Registry r;
            EXPECT_EQ(r.keyExists(kTop + u"\\Editor\\OpenFromWebUsernames"_qs), c.userNamesLeft) << c.what;
            EXPECT_EQ(r.keyExists(kTop + u"\\Editor\\OpenFromWebPasswords"_qs), c.passwordsLeft) << c.what;
            // A null title stands for "no box expected". The return leaves just the lambda, so the
            // next row still runs.
            if (!c.boxTitle) {
                EXPECT_TRUE(boxes().isEmpty()) << c.what;
                return;
            }
            // Checked with ASSERT because last() is read right after it and needs a recorded box.
            ASSERT_EQ(responder->count(), 1);
            const BoxDescription box = responder->last();
            EXPECT_EQ(box.title, QString::fromUtf16(c.boxTitle));
            EXPECT_EQ(box.instruction, u"Success!"_qs);
            EXPECT_EQ(box.content, u"The username and password registry keys have been deleted successfully."_qs);
            EXPECT_EQ(box.icon, BoxIcon::Information);
        }();
    }
}

TEST_F(SettingsTest, FailedWriteShowsBoxNamingTheFile)
{
    const QString file = configDir() + u"/quillox/registry.json"_qs;
    // A folder where the settings file should be: it can be neither read nor
    // replaced, whoever runs the test.
    ASSERT_TRUE(QDir().mkpath(file));
    prgclass &p = start();
    // From here on the responder holds the boxes of one call at a time, which makes the counts
    // below exact.
    responder->clear();
    // On this store the load acts as a first run and has to write the defaults, which is where it
    // fails.
    EXPECT_FALSE(loadEditorSettings());
    // Many values are due to be written, but the user gets one box and not one for each.
    ASSERT_EQ(responder->count(), 1);
    EXPECT_EQ(responder->last().title, u"Quillox: Settings Not Saved"_qs);
    EXPECT_EQ(responder->last().icon, BoxIcon::Error);
    EXPECT_TRUE(responder->last().content.contains(file)) << responder->last().content.toStdString();
    // The failure ends with the box and the return value: it does not pass for a failed engine,
    // and no command is queued as a consequence.
    EXPECT_EQ(p.vol->runFlags & volatileclass::kEngineLoadFailed, 0u);
    EXPECT_EQ(p.vol->commandQueue.count(), 0);

    responder->clear();
    EXPECT_FALSE(saveEditorSettings());
    ASSERT_EQ(responder->count(), 1);
    EXPECT_TRUE(responder->last().content.contains(file));

    responder->clear();
    // The deletion has a box of its own for failures, with another title, and it must be the only
    // one: the box about unsaved settings may not appear as well.
    EXPECT_FALSE(deleteOpenFromWebCredentialKeys(nullptr, kDeleteUserNamesAndPasswords, kDeleteReportResult));
    ASSERT_EQ(responder->count(), 1);
    EXPECT_EQ(responder->last().title, u"Quillox: Error Occurred"_qs);
    EXPECT_EQ(responder->last().instruction, u"Delete failed."_qs);
}

} // namespace
