/*
 * Settings in the registry: the value tables per key, the loader, the saver
 * and the deletion of stored credentials.
 */
#include "core/editorsettings.h"

#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "platform/registry.h"
#include "support/jyxregistryexw.h"

#include <QDate>

#include <limits>
#include <variant>
#include <vector>

namespace {

constexpr const char16_t *kTopKey = u"\\Software\\Brembly\\PYX Quillox v4";
constexpr const char16_t *kEditorKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor";
constexpr const char16_t *kInterfaceKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Interface";
constexpr const char16_t *kOptionsKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Options";
constexpr const char16_t *kBatchWizardKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\BatchWizard";
constexpr const char16_t *kToolsKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Tools";
constexpr const char16_t *kFileFiltersKey = u"\\Software\\Brembly\\PYX Quillox v4\\Editor\\Shell\\FileFilters";
constexpr const char16_t *kUserNamesKey = u"Editor\\OpenFromWebUsernames";
constexpr const char16_t *kPasswordsKey = u"Editor\\OpenFromWebPasswords";

// This name and the first-run one below carry a version suffix, unlike most value names here, so a
// stored value is found only under exactly this spelling. Changing the suffix makes the next load
// see the value as missing.
constexpr const char16_t *kInstallDirValue = u"InstallDirV170";
constexpr const char16_t *kFirstRunValue = u"FirstTimeAfterInstallEditorV170";
constexpr const char16_t *kPreRequestWaitSeconds = u"PreRequestWait";
constexpr const char16_t *kPreRequestWaitMs = u"PreRequestWait_ms";
constexpr const char16_t *kJobConfirmationValue = u"BatchWizardConfirmJob";

// Counted in settingsDayNumber units, and the limit itself still passes: a difference of 20 keeps
// the message, 21 drops it.
constexpr int32_t kStaleUpdateMessageDays = 20;

// showBox takes its content as a separate argument and does not read `content` from here. That is
// why the write failure box can leave it null: its text is composed at run time.
struct BoxText {
    const char16_t *title;
    const char16_t *instruction;
    const char16_t *content;
};
constexpr BoxText kWriteFailedBox = {u"Quillox: Settings Not Saved", u"The settings could not be saved.", nullptr};
constexpr BoxText kDeletedBox = {u"Quillox: Success", u"Success!",
                                 u"The username and password registry keys have been deleted successfully."};
constexpr BoxText kDeleteFailedBox = {u"Quillox: Error Occurred", u"Delete failed.",
                                      u"An error occurred deleting the username and password registry keys."};

// Rules of one value.
enum Rule : uint32_t {
    kNoWriteBack = 1, // a missing value is not written back when loading
    kNotSaved = 2,    // read only
    kNoEmptyWriteBack = 4, // a missing string is written back only when not empty
};

// A loaded value outside [low, high] becomes `replacement`, or keeps the
// field's previous value when keepPrevious.
struct Range {
    // The bounds are 64 bits wide so that one type serves signed and unsigned fields without
    // wrapping, for example a high bound of UINT32_MAX. The defaults accept every value, so a
    // setting without a range is never corrected.
    int64_t low = std::numeric_limits<int64_t>::min();
    int64_t high = std::numeric_limits<int64_t>::max();
    int64_t replacement = 0;
    bool keepPrevious = false;
};

using Field = std::variant<int32_t *, uint32_t *, StrStoreW *>;

// The name is an owned string because the inserters' names are put together at run time. The field
// points into the live settings objects, so a table must not outlive them; the alternative held by
// `field` also decides how the value is read and written.
struct Setting {
    QString name;
    Field field;
    uint32_t rules = 0;
    Range range = {};
};

// One registry key with its values, which are loaded and saved in the order of the vector.
struct Section {
    const char16_t *key;
    std::vector<Setting> values;
};

Setting value(const char16_t *name, Field field, uint32_t rules = 0, Range range = {})
{
    return {QString::fromUtf16(name), field, rules, range};
}

// The arguments are the accepted bounds, both inclusive, followed by the replacement: outside(5,
// 95, 40) leaves 5 and 95 alone and turns 4 or 96 into 40.
Range outside(int64_t low, int64_t high, int64_t replacement) { return {low, high, replacement, false}; }

// The parts every table points into.
struct Parts {
    // References only, nothing is owned. The whole set can be formed only when each part exists,
    // which haveParts checks before parts() is called.
    GlobalConfigClass &global;
    volatileclass &vol;
    interfaceclass &ifc;
    prgconfigclass &cfg;
    toolsclass &tools;
    BatchWizClass &batch;
};

// The table is built anew for every load and save, because it includes the position values of
// whatever inserters are in the list at that moment. An inserter added after loading is therefore
// saved, but its stored position has not been read.
Section interfaceSection(Parts &p)
{
    interfaceclass &i = p.ifc;
    prgconfigclass &c = p.cfg;
    const int64_t intMax = std::numeric_limits<int32_t>::max();
    Section s{kInterfaceKey,
              {
                  value(u"MaxDocsWithMultilineTabs", &i.maxDocsWithMultilineTabs, 0, outside(5, intMax, 5)),
                  value(u"ShellList1ColumnWidths", &i.shellList1ColumnWidths),
                  value(u"ShellList2ColumnWidths", &i.shellList2ColumnWidths),
                  value(u"MainFormTop", &i.mainFormTop),
                  value(u"MainFormLeft", &i.mainFormLeft),
                  value(u"MainFormWidth", &i.mainFormWidth),
                  value(u"MainFormHeight", &i.mainFormHeight),
                  value(u"PrintPreviewFormPosition", &i.printPreviewFormPosition),
                  value(u"EditorOptionsFormPosition", &i.editorOptionsFormPosition),
                  value(u"BatchWizardFormPosition", &i.batchWizardFormPosition),
                  value(u"BatchWizardOptionsFormPosition", &i.batchWizardOptionsFormPosition),
                  value(u"BatchWizardPropertiesFormPosition", &i.batchWizardPropertiesFormPosition),
                  value(u"OpenFromWebFormPosition", &i.openFromWebFormPosition),
                  value(u"OpenFromWebProgressFormPosition", &i.openFromWebProgressFormPosition),
                  value(u"EditorSearchDlgOptions", &i.editorSearchDlgOptions),
                  value(u"StructureSplitPositionV16", &i.structureSplit, 0, outside(5, 95, 40)),
                  value(u"ScratchPadSplitPositionV16", &i.scratchPadSplit, 0, outside(5, 100, 50)),
                  value(u"HorzSplit2PositionV16", &i.horzSplit2Percent, 0, outside(5, 95, 40)),
                  value(u"HorzSplit2Position2V16", &i.horzSplit2Other, 0, outside(5, 95, 40)),
                  value(u"EditorSplitPositionV16", &i.editorSplitPercent, 0, outside(5, 95, 50)),
                  value(u"OpenedFilesSortBy", &i.openedFilesSortBy),
                  value(u"HorzSplit1Position", &i.resultsPanelHeight),
              }};
    // Each inserter adds three values named by its prefix. Prefixes have to differ from one
    // another, since two inserters with the same prefix would share the same registry values and
    // the last one saved would win.
    for (int n = 0; n < int(p.vol.inserters.inarray); ++n) {
        inserterclass *ins = p.vol.inserters.items[n];
        const QString prefix = ins->registryPrefix.toQString();
        s.values.push_back({prefix + QStringLiteral("Top"), &ins->top});
        s.values.push_back({prefix + QStringLiteral("Left"), &ins->left});
        s.values.push_back({prefix + QStringLiteral("Width"), &ins->width});
    }
    // These values follow the inserters' ones. For the day number of the update message the range
    // keeps the previous value instead of substituting a constant: a stored 0 or negative number
    // leaves the field as it was before the load.
    const std::vector<Setting> rest = {
        value(u"DragDropWindowTop", &i.dropWindowTop),
        value(u"DragDropWindowLeft", &i.dropWindowLeft),
        value(u"Flags40", &i.flags1),
        value(u"Flags2V45", &i.flags2),
        value(u"Flags3", &i.flags3),
        value(u"Flags4", &i.flags4),
        value(u"Flags5", &i.flags5),
        value(kJobConfirmationValue, &i.batchJobConfirmation, 0, outside(0, 1, 0)),
        value(u"TipFlags", &i.tipFlags),
        value(u"TipCurrentIndex", &i.tipCurrentIndex),
        value(u"TipFormPosition", &i.tipFormPosition),
        value(u"TextInserterFlags", &i.textInserterFlags),
        value(u"QuickUpdateCheckDays", &i.quickUpdateCheckDays, kNotSaved, outside(0, intMax, 0)),
        value(u"QuickUpdateCheckLastDate_proV170", &i.quickUpdateCheckLastDate),
        value(u"UpdateChecksAnswer", &i.updateChecksAnswer, 0, outside(0, 2, 0)),
        value(u"QuickUpdateCheckLastMessage_proV170", &i.lastUpdateMessage),
        value(u"QuickUpdateCheckLastMessageDays_proV170", &i.lastUpdateMessage.ownerValue2, 0,
              Range{1, intMax, 0, true}),
        value(u"SelectedFolder", &i.selectedFolder, kNoWriteBack),
        value(u"SelectedFolder2", &i.selectedFolder2, kNoWriteBack),
        value(u"RightMargin", &c.rightMargin),
        value(u"TabWidth", &c.tabWidth),
        value(u"IndentWidth", &c.indentWidth),
        value(u"EditorFocusTime", &c.focusTimeMs),
        value(u"LastOpenFileFolder", &i.lastOpenFileFolder, kNoWriteBack),
        value(u"LastSaveFileFolder", &i.lastSaveFileFolder, kNoWriteBack),
        value(u"EditorFontName", &c.editorFont.name, kNoEmptyWriteBack),
        value(u"EditorFontSize", &c.editorFont.size),
        value(u"EditorFontStyle", &c.editorFont.style),
        value(u"EditorBackgroundColor", &c.backgroundColor),
        value(u"EditorSelectedLineBgColor", &c.selectedLineBgColor),
        value(u"EditorFocusLineBgColor", &c.focusLineBgColor),
        value(u"EditorFontColor", &c.fontColor),
        value(u"EditorLineNumberColor", &c.lineNumberColor),
        value(u"ResultsWindowFontName", &i.resultsWindowFontName),
        value(u"EditorMaxLineLengthToParse", &i.maxLineLengthToParse, 0, outside(256, UINT32_MAX, 256)),
        value(u"DefaultValidationMode", &i.defaultValidationMode),
        value(u"EditorPreciseScrollbarsMaxSize", &i.preciseScrollbarsMaxSize, kNotSaved),
    };
    s.values.insert(s.values.end(), rest.begin(), rest.end());
    return s;
}

// The name Flags40 is also used in the interface, batch and tools tables. They do not collide
// because each table is read and written under its own key, so a value must not be moved to
// another table without moving the stored setting too.
Section optionsSection(Parts &p)
{
    prgconfigclass &c = p.cfg;
    Section s{kOptionsKey,
              {
                  value(u"Flags40", &c.editorFlags),
                  value(u"PrintFlags", &c.printFlags),
                  value(u"BrowserPreviewExtensions", &c.browserPreviewExtensions),
                  value(u"DefaultFileExtension", &c.defaultFileExtension),
                  value(u"NoExtensionFileTypeID", &c.noExtensionFileTypeId),
                  value(u"ClipboardWatchTags", &c.clipboardWatchTags),
                  value(u"DocChangeAction", &c.docChangeAction),
                  value(u"SaveFileFormat", &c.saveFileFormat),
                  value(u"ScratchPad1FileV170", &c.scratchPad1File, kNoWriteBack),
                  value(u"ScratchPad2FileV170", &c.scratchPad2File, kNoWriteBack),
              }};
    // The default file itself comes from applyDefaultInserterFiles, which loadEditorSettings runs
    // again after this table has been read.
    for (int n = 0; n < int(p.vol.inserters.inarray); ++n) {
        inserterclass *ins = p.vol.inserters.items[n];
        // Read only: a missing name takes the default file and stays missing.
        s.values.push_back({ins->registryPrefix.toQString() + QStringLiteral("ConfigFileV170"), &ins->configFile,
                            kNoWriteBack | kNotSaved});
    }
    return s;
}

// The values of the batch options without special rules; LastReportFile,
// LastOpenListFile, WorkingDirectory and the pre-request wait are handled
// around them.
Section batchWizardSection(Parts &p)
{
    BatchWizClass &b = p.batch;
    return {kBatchWizardKey,
            {
                value(u"Flags40", &b.flags),
                value(u"Flags2", &b.flags2),
                value(u"Tool", &b.toolType),
                value(u"JobSubtype", &b.toolSubtype),
                value(u"DefaultCITargetStrings", &b.defaultCiStrings),
                value(u"DefaultReportFileV170", &b.defaultReportFile, kNoWriteBack),
                value(u"DefaultCSSFileV170", &b.defaultCssFile, kNoWriteBack),
                value(u"DefaultHTMLFooterFileV170", &b.defaultFooterFile, kNoWriteBack),
                value(u"DefaultHTMLScriptsV170", &b.defaultScripts, kNotSaved),
                value(u"LastOpenDirectory", &b.lastOpenDirectory, kNoWriteBack),
                value(u"LastAddFilesDirectory", &b.lastAddFilesDirectory, kNoWriteBack),
                value(u"LastAddDirectory", &b.lastAddDirectory, kNoWriteBack),
                value(u"FollowLinksDefaultExt2", &b.followExtensions),
                value(u"FollowLinksDefaultNoFollowExt", &b.noFollowExtensions),
                value(u"FollowLinksDefaultMIMETypes", &b.mimeTypes),
                value(u"ReportsPerPage", &b.reportsPerPage, 0, outside(1, std::numeric_limits<int32_t>::max(), 1)),
                value(u"TargetListLimit", &b.maxTargets),
                value(u"TargetListLimitMaximum", &b.maxTargetsLimit, kNotSaved),
                value(u"URLDownloadTimeout", &b.urlTimeout),
                value(u"MaxConcurrentHTTPRequests", &b.maxHttpRequests, 0,
                      outside(1, std::numeric_limits<int32_t>::max(), 1)),
                value(kPreRequestWaitMs, &b.preRequestWaitMs),
                value(u"ReportNavSpread", &b.navSpread),
                value(u"ReportSourceSpread", &b.sourceSpread),
            }};
}

// The two file names are not written back when missing, so they first appear in the registry with
// a save, whereas the other two values are created by the first load.
Section toolsSection(Parts &p)
{
    return {kToolsKey,
            {
                value(u"Flags40", &p.tools.toolFlags),
                value(u"DefaultDragAndDropTool", &p.tools.dragAndDropTool),
                value(u"LastToolFile", &p.tools.lastToolFile, kNoWriteBack),
                value(u"LastValidateToolFile", &p.tools.lastValidateToolFile, kNoWriteBack),
            }};
}

Section fileFiltersSection(Parts &p)
{
    return {kFileFiltersKey,
            {
                value(u"ShellListFileFilter", &p.ifc.shellListFileFilter),
                value(u"ShellListFileFilter2", &p.ifc.shellListFileFilter2),
            }};
}

template <class T>
void applyRange(T &field, T previous, const Range &range)
{
    // Runs after the read, so the correction is made in memory only: the registry holds the
    // rejected number until a save writes the field. With outside(256, UINT32_MAX, 256) a stored
    // 100 becomes 256 here.
    const int64_t v = int64_t(field);
    if (v >= range.low && v <= range.high)
        return;
    field = range.keepPrevious ? previous : T(range.replacement);
}

// Reads one value into its field under its rules; false when a write-back
// failed.
bool loadValue(JyxRegistryExW &reg, const Setting &s)
{
    // Write-back is the default and only kNoWriteBack turns it off. kNotSaved is not looked at
    // here, so a value that is merely kNotSaved can still be created by a load; a value that
    // should stay missing needs both rules, as the inserters' config files have.
    uint32_t options = (s.rules & kNoWriteBack) ? 0 : JyxRegistryExW::kWriteBack;
    if (s.rules & kNoEmptyWriteBack)
        options |= JyxRegistryExW::kNoEmptyWriteBack;
    const QStringView name(s.name);
    if (auto *i = std::get_if<int32_t *>(&s.field)) {
        // Taken before the read, which puts its result straight into the field. Without this copy
        // a keepPrevious range would have nothing to go back to.
        const int32_t previous = **i;
        const bool ok = reg.readInteger(name, **i, options);
        applyRange(**i, previous, s.range);
        return ok;
    }
    if (auto *u = std::get_if<uint32_t *>(&s.field)) {
        const uint32_t previous = **u;
        const bool ok = reg.readUnsignedInteger(name, **u, options);
        applyRange(**u, previous, s.range);
        return ok;
    }
    return reg.readString(name, *std::get<StrStoreW *>(s.field), options);
}

bool saveValue(JyxRegistryExW &reg, const Setting &s)
{
    const QStringView name(s.name);
    if (auto *i = std::get_if<int32_t *>(&s.field))
        return reg.writeInteger(name, **i);
    // Unsigned fields are written through the signed call with the same 32 bits, so 0xFFFFFFFF is
    // passed as -1. Loading uses readUnsignedInteger for these fields, which is why the field's
    // type must not be changed lightly.
    if (auto *u = std::get_if<uint32_t *>(&s.field))
        return reg.writeInteger(name, int32_t(**u));
    return reg.writeString(name, *std::get<StrStoreW *>(s.field));
}

bool loadSection(JyxRegistryExW &reg, const Section &section)
{
    // If the key cannot be opened, none of the section's fields is touched and they keep the
    // values they had before the load.
    if (!reg.openKey(QStringView(section.key), true))
        return false;
    bool ok = true;
    for (const Setting &s : section.values)
        ok = loadValue(reg, s) && ok;
    return ok;
}

bool saveSection(JyxRegistryExW &reg, const Section &section)
{
    if (!reg.openKey(QStringView(section.key), true))
        return false;
    bool ok = true;
    for (const Setting &s : section.values) {
        // Skipped values do not count as failures. As in loading, the write comes before `&& ok`,
        // so the remaining values are still written after one was refused.
        if (!(s.rules & kNotSaved))
            ok = saveValue(reg, s) && ok;
    }
    return ok;
}

void removeTrailingSeparator(StrStoreW &path)
{
    // The last character is never removed, so the root "/" stays as it is, while "/opt/app//"
    // becomes "/opt/app". Both kinds of slash are accepted because a stored path may use either.
    while (path.getStringLength() > 1 && (path.endsWith(u"/") || path.endsWith(u"\\")))
        path.removeLastChars(1);
}

StrStoreW withFile(const StrStoreW &folder, const char16_t *file)
{
    // The separator is added without looking at the folder's end, so the folder should come
    // without one: "/opt/app" and "Documentation" give "/opt/app/Documentation".
    StrStoreW path(folder);
    path.append(u'/');
    path.append(file);
    return path;
}

// Used before a section is loaded, so that the default is already in the field when the stored
// value is missing. A path that is already set is left alone.
void setIfEmpty(StrStoreW &field, const StrStoreW &folder, const char16_t *file)
{
    if (field.isEmpty())
        field = withFile(folder, file);
}

void applyDefaultInserterFiles(Parts &p)
{
    // Called twice during a load: once when the data folder is known, so that a missing name finds
    // its default in place, and once after the options key was read, for a name that came back
    // empty.
    for (int n = 0; n < int(p.vol.inserters.inarray); ++n)
        p.vol.inserters.items[n]->setDefaultConfigFileIfEmpty(p.global.programDataFolder);
}

// Top key, first part: the installation folder and the folders built on it.
bool loadTopKey(JyxRegistryExW &reg, Parts &p, bool &firstRun)
{
    // The steps depend on each other: the program folder is read and trimmed first, then the data
    // folder is settled, and only then are the paths below built from them. The remaining sections
    // rely on these folders for their defaults, so this runs before them.
    GlobalConfigClass &g = p.global;
    if (!reg.openKey(QStringView(kTopKey), true))
        return false;
    // The folder already in programFolder serves as the default. It is written back only when not
    // empty, so an unknown folder does not create an empty value.
    bool ok = reg.readString(QStringView(kInstallDirValue), g.programFolder,
                             JyxRegistryExW::kWriteBack | JyxRegistryExW::kNoEmptyWriteBack);
    removeTrailingSeparator(g.programFolder);
    p.vol.documentationFolder = withFile(g.programFolder, u"Documentation");
    p.vol.templatesFolder = withFile(g.programFolder, u"NewTemplates");
    // Without an application data folder the program folder takes its place. This must come before
    // the lines below, which all build on programDataFolder.
    if (!g.appDataAvailable)
        g.programDataFolder = g.programFolder;
    p.vol.userTemplatesFolder = withFile(g.programDataFolder, u"NewTemplates");
    setIfEmpty(p.cfg.scratchPad1File, g.programDataFolder, u"scratchpad1.txt");
    setIfEmpty(p.cfg.scratchPad2File, g.programDataFolder, u"scratchpad2.txt");
    applyDefaultInserterFiles(p);
    // Preset to true so that a missing value counts as a first run. applyFirstRun later stores 0,
    // which makes the following starts read false.
    firstRun = true;
    ok = reg.readBool(QStringView(kFirstRunValue), firstRun) && ok;
    return ok;
}

bool loadBatchWizard(JyxRegistryExW &reg, Parts &p)
{
    // Expects the data folder and the temp folder to be settled already, since both are used for
    // defaults here.
    BatchWizClass &b = p.batch;
    setIfEmpty(b.defaultReportFile, p.global.programDataFolder, u"batchreport.html");
    setIfEmpty(b.defaultCssFile, p.global.programDataFolder, u"batchreporttemplate.css");
    const Section section = batchWizardSection(p);
    if (!reg.openKey(QStringView(section.key), true))
        return false;
    // The wait was once stored in seconds; such a value is taken over once.
    if (!reg.valueExists(QStringView(kPreRequestWaitMs)) && reg.valueExists(QStringView(kPreRequestWaitSeconds))) {
        // A stored wait of 3 seconds becomes 3000 ms in the field. This has to happen before
        // loadSection, which finds the millisecond value missing, keeps the field and writes it
        // back; from then on the condition above is false and the old value is ignored.
        int32_t seconds = 0;
        reg.readInteger(QStringView(kPreRequestWaitSeconds), seconds, 0);
        b.preRequestWaitMs = seconds * 1000;
    }
    bool ok = loadSection(reg, section);
    // Read into a copy that starts with the current name, because the name is set through
    // setLastReportFile and not by writing to the field.
    StrStoreW text(b.lastReportFile);
    ok = reg.readString(u"LastReportFile", text, JyxRegistryExW::kWriteBack) && ok;
    b.setLastReportFile(text);
    ok = reg.readString(u"LastOpenListFile", b.lastOpenListFile, JyxRegistryExW::kWriteBack) && ok;
    ok = reg.readString(u"WorkingDirectory", b.workingDirectory, JyxRegistryExW::kWriteBack) && ok;
    // An empty directory stands for the temp folder. The field gets the actual path, while
    // saveBatchWizard turns it back into an empty string.
    if (b.workingDirectory.isEmpty())
        b.workingDirectory = p.vol.tempFolder;
    removeTrailingSeparator(b.workingDirectory);
    return ok;
}

bool saveBatchWizard(JyxRegistryExW &reg, Parts &p)
{
    BatchWizClass &b = p.batch;
    const Section section = batchWizardSection(p);
    // Leaves the batch key open, and the three single writes below go to that key. They must stay
    // after this call and before another section is opened.
    bool ok = saveSection(reg, section);
    ok = reg.writeString(u"LastReportFile", b.lastReportFile) && ok;
    // The list open now takes precedence. When there is none, the name remembered from before is
    // written again, so saving without an open list does not lose it.
    ok = reg.writeString(u"LastOpenListFile", b.currentListFile.isEmpty() ? b.lastOpenListFile : b.currentListFile) &&
         ok;
    // Local paths compare case-sensitively.
    const bool isTemp = b.workingDirectory.view() == p.vol.tempFolder.view();
    // The temp folder is stored as an empty string, so a later session uses its own temp folder
    // and not a path kept from this one.
    ok = reg.writeString(u"WorkingDirectory", isTemp ? StrStoreW() : b.workingDirectory) && ok;
    return ok;
}

void applyFirstRun(JyxRegistryExW &reg, Parts &p, bool &ok)
{
    // Called only when the whole load succeeded, so after a failed load the marker stays and the
    // next start is a first run again. The cleared flag bits change in memory only and reach the
    // registry with the next save; the marker alone is written here.
    p.vol.runFlags |= volatileclass::kFirstRun;
    p.ifc.flags3 &= ~interfaceclass::kFlags3ClearedOnFirstRun;
    p.ifc.flags5 &= ~interfaceclass::kFlags5ClearedOnFirstRun;
    ok = reg.openKey(QStringView(kTopKey), true) && reg.writeInteger(QStringView(kFirstRunValue), 0) && ok;
}

int32_t todayDayNumber()
{
    const QDate today = QDate::currentDate();
    return settingsDayNumber(today.year(), today.month(), today.day());
}

// An update message older than the limit is dropped when saving.
void dropStaleUpdateMessage(interfaceclass &ifc)
{
    StrStoreExW &message = ifc.lastUpdateMessage;
    const int32_t today = todayDayNumber();
    // ownerValue2 holds the day number belonging to the message and is stored beside it as its own
    // value. An empty message needs no check, whatever its day number is.
    if (message.isEmpty() || today - message.ownerValue2 <= kStaleUpdateMessageDays)
        return;
    // The base class's clear is named explicitly, so a clear that StrStoreExW may have of its own
    // is not used. The next line then sets the day to today, which also keeps it in the range of 1
    // and above that loading accepts.
    message.StrStoreW::clear();
    message.ownerValue2 = today;
}

// Writes what is pending to the settings file. A write refused on the way
// (`writesOk` false) or a file that cannot be saved is shown; false then.
bool finishWrites(bool writesOk)
{
    // The flush is tried even when a write was refused, so that the values that were accepted can
    // still reach the file. A refusal and a failed flush lead to the same single message.
    const bool saved = qx::platform::Registry::flushUnlessBatched();
    if (saved && writesOk)
        return true;
    reportSettingsWriteFailure(QString());
    return false;
}

bool haveParts()
{
    // `prg` is tested first because the other tests go through it. parts() and sharedAccessor
    // dereference these pointers without checking, so this has to succeed before they are called.
    return prg && prg->vol && prg->ifc && prg->cfg && prg->tools && prg->batch && prg->global.registry;
}

// The program's shared accessor, its key closed, the mirror as asked, at
// HKEY_CURRENT_USER.
JyxRegistryExW &sharedAccessor(bool mirror)
{
    // The accessor is shared by the whole program, so whatever key, mirror setting or root an
    // earlier user left is replaced here. No key is open on return: callers open one before
    // reading or writing, and close it when done.
    JyxRegistryExW &reg = *prg->global.registry;
    reg.closeKeyAndSetMirror(mirror);
    reg.registry().setRootKey(HKEY_CURRENT_USER);
    return reg;
}

Parts parts()
{
    return {prg->global, *prg->vol, *prg->ifc, *prg->cfg, *prg->tools, *prg->batch};
}

void showBox(QWidget *owner, uint32_t type, const BoxText &box, const QString &content)
{
    // The text pointer belongs to `content` and is valid only as long as that string lives, which
    // covers this call.
    JyxTaskDialogMBW(owner, reinterpret_cast<const char16_t *>(content.utf16()), box.title, type, box.instruction,
                     nullptr);
}

// The interface key. Settings written before the Batch Wizard's job
// confirmation had a value of its own kept it in the bit of Flags40 that
// says whether the open-from-web window uses credentials: such a bit is
// taken over once.
bool loadInterface(JyxRegistryExW &reg, Parts &p)
{
    // Must be asked before loadSection, which writes missing values back: afterwards the value
    // would exist in any case and the old bit would never be taken over.
    const bool confirmationStored =
        reg.openKey(QStringView(kInterfaceKey), true) && reg.valueExists(QStringView(kJobConfirmationValue));
    bool ok = loadSection(reg, interfaceSection(p));
    if (confirmationStored)
        return ok;
    // Replaces the default that loadSection has just put in the field and in the registry. With
    // the bit set the confirmation becomes 1, otherwise 0; since the value is stored now, the next
    // load takes the early return above.
    p.ifc.batchJobConfirmation = (p.ifc.flags1 & interfaceclass::kFlags1UseCredentials) ? 1 : 0;
    return reg.writeInteger(QStringView(kJobConfirmationValue), int32_t(p.ifc.batchJobConfirmation)) && ok;
}

} // namespace

EditorSettingsHooks &editorSettingsHooks()
{
    // Created on first use and shared by all callers, so a hook assigned through the returned
    // reference is the one saveEditorSettings calls. A hook left empty is skipped there.
    static EditorSettingsHooks hooks;
    return hooks;
}

int32_t settingsDayNumber(int year, int month, int day)
{
    // An approximate day count from average year and month lengths, rounded to the nearest whole.
    // 15 March 2024 gives 739245.76 + 91.32 + 15 + 0.5, cut to 739352. Differences can be a few
    // days off: 28 February to 1 March 2023 gives 738969 and 738973, so 4 instead of 1. That is
    // enough for a limit of some weeks, not for exact dates. The results are stored, so a new
    // formula would have to stay comparable with the old numbers.
    return int32_t(year * 365.24 + month * 30.44 + day + 0.5);
}

void reportSettingsWriteFailure(const QString &reason)
{
    const QString file = qx::platform::Registry::storeFilePath();
    const QString report = qx::platform::Registry::takeStoreReport();
    QString content;
    // The general sentence is added only when the store's own report does not already name the
    // file, so the path is not shown twice.
    if (!report.contains(file))
        content = QStringLiteral("The settings file \"%1\" could not be written.").arg(file);
    // The caller's reason comes before the store's report, each on a line of its own. Empty parts
    // are left out, so with neither given the box shows just the sentence above.
    for (const QString &part : {reason, report}) {
        if (part.isEmpty())
            continue;
        if (!content.isEmpty())
            content += u'\n';
        content += part;
    }
    showBox(nullptr, JyxMB::kOk | JyxMB::kIconError | JyxMB::kSetForeground, kWriteFailedBox, content);
}

bool loadEditorSettings()
{
    if (!haveParts())
        return false;
    // The top key comes first because it settles the folders that the later sections use for their
    // defaults. A failing section does not stop the ones after it; failures are gathered in `ok`
    // and reported once at the end.
    Parts p = parts();
    JyxRegistryExW &reg = sharedAccessor(true);

    bool firstRun = true;
    bool ok = loadTopKey(reg, p, firstRun);
    if (reg.openKey(QStringView(kEditorKey), true))
        ok = reg.readUnsignedInteger(u"ProgramRuns", p.vol.programRuns, JyxRegistryExW::kWriteBack) && ok;
    else
        ok = false;
    // Settled later (settleEditorFontName): the font list may still be read.
    p.cfg.editorFont.name.clear();
    ok = loadInterface(reg, p) && ok;
    // Keeps the position as it was stored, in the order left, top, width, height, apart from the
    // fields that the next save writes.
    p.vol.startupWindowRect[0] = p.ifc.mainFormLeft;
    p.vol.startupWindowRect[1] = p.ifc.mainFormTop;
    p.vol.startupWindowRect[2] = p.ifc.mainFormWidth;
    p.vol.startupWindowRect[3] = p.ifc.mainFormHeight;
    // Set once the interface key has been gone through, even if some of its values failed, and
    // before the remaining sections are read.
    p.vol.settingsRead = true;
    ok = loadSection(reg, optionsSection(p)) && ok;
    applyDefaultInserterFiles(p);
    ok = loadBatchWizard(reg, p) && ok;
    ok = loadSection(reg, toolsSection(p)) && ok;
    ok = loadSection(reg, fileFiltersSection(p)) && ok;
    if (firstRun && ok)
        applyFirstRun(reg, p, ok);
    reg.closeKey();
    return finishWrites(ok);
}

bool saveEditorSettings()
{
    if (!haveParts())
        return false;
    Parts p = parts();
    JyxRegistryExW &reg = sharedAccessor(false);

    const EditorSettingsHooks &hooks = editorSettingsHooks();
    bool useCredentials = false;
    // The hook returns whether it has an answer and passes the answer through its argument. When
    // it returns false, the bit keeps its loaded value.
    if (hooks.openFromWebUseCredentials && hooks.openFromWebUseCredentials(useCredentials)) {
        if (useCredentials)
            p.ifc.flags1 |= interfaceclass::kFlags1UseCredentials;
        else
            p.ifc.flags1 &= ~interfaceclass::kFlags1UseCredentials;
    }
    dropStaleUpdateMessage(p.ifc);
    // Loading clears the font name and reads it without writing back an empty one, so it may still
    // be undecided here. It has to be settled before the interface section is written, or an empty
    // name could be stored.
    p.cfg.settleEditorFontName();

    // If this key cannot be opened only the run counter is lost; the sections below open their own
    // keys and are still written.
    bool ok = reg.openKey(QStringView(kEditorKey), true) &&
              reg.writeInteger(u"ProgramRuns", int32_t(p.vol.programRuns));
    ok = saveSection(reg, interfaceSection(p)) && ok;
    ok = saveSection(reg, optionsSection(p)) && ok;
    ok = saveBatchWizard(reg, p) && ok;
    ok = saveSection(reg, toolsSection(p)) && ok;
    ok = saveSection(reg, fileFiltersSection(p)) && ok;
    reg.closeKey();
    // The settings are flushed, and a failure shown, before the schemes are saved. The schemes are
    // saved even when the settings failed; their own failure only turns the result to false,
    // without a message from here.
    ok = finishWrites(ok);
    if (hooks.saveSchemes && !hooks.saveSchemes())
        ok = false;
    return ok;
}

bool deleteOpenFromWebCredentialKeys(QWidget *owner, int what, uint32_t options)
{
    // Asks for less than haveParts does, because only the registry accessor is used; the other
    // parts may be missing.
    if (!prg || !prg->global.registry)
        return false;
    JyxRegistryExW &reg = sharedAccessor(false);
    // The credential key names are relative, so the top key has to be open for both the existence
    // test and the deletion. A `what` other than the two known values deletes nothing and is not
    // treated as an error.
    bool ok = reg.openKey(QStringView(kTopKey), true);
    if (ok && (what == kDeleteUserNamesAndPasswords || what == kDeletePasswordsOnly)) {
        const std::vector<const char16_t *> keys = what == kDeleteUserNamesAndPasswords
                                                       ? std::vector<const char16_t *>{kUserNamesKey, kPasswordsKey}
                                                       : std::vector<const char16_t *>{kPasswordsKey};
        for (const char16_t *key : keys) {
            // A key that is not there is as good as deleted.
            if (reg.registry().keyExists(QString::fromUtf16(key)))
                ok = reg.deleteKey(QStringView(key)) && ok;
        }
    }
    reg.closeKey();
    // Only deleting both kinds can be reported. With kDeletePasswordsOnly the option has no
    // effect, and the user sees a message only if the save fails.
    const bool report = (options & kDeleteReportResult) && what == kDeleteUserNamesAndPasswords;
    // A result shown to the user is the result of a save made now.
    const bool saved = report ? qx::platform::Registry::flush() : qx::platform::Registry::flushUnlessBatched();
    // Skipped when a result is reported, since the box below then shows the failure and the user
    // would get two messages for one problem.
    if (!saved && !report)
        reportSettingsWriteFailure(QString());
    ok = ok && saved;
    if (report) {
        const BoxText &box = ok ? kDeletedBox : kDeleteFailedBox;
        showBox(owner, JyxMB::kOk | (ok ? JyxMB::kIconInformation : JyxMB::kIconError) | JyxMB::kSetForeground, box,
                QString::fromUtf16(box.content));
    }
    return ok;
}
