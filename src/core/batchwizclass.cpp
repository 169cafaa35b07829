/*
 * BatchWizClass: defaults, copies, option texts by selector, the job-type
 * names and readying the options for a run.
 */
#include "core/batchwizclass.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "engine_ids.h"
#include "support/jyxexception.h"

#include <QFileInfo>

// Null until a list's options are published, so the code here tests it before using it.
BatchListStrings *batchListOptions = nullptr;

namespace {

using TextField = StrStoreW BatchWizClass::*;

// One selector bit: a wizard field (null for a pure list value) and the
// list selector that stands for it (0: none).
struct SelectorRow {
    // The same bit can mean different things in the two tables: 0x4 reads the list's report file
    // in kGetRows but writes the wizard's default style sheet in kSetRows.
    uint32_t bit;
    TextField field;
    int listSelector;
};

// getString, in the order the bits are tested; 0x2 is the override
// modifier.
constexpr SelectorRow kGetRows[] = {
    {0x1, &BatchWizClass::defaultReportFile, 1},  {0x4, nullptr, 1},
    {0x8, &BatchWizClass::defaultCssFile, 2},     {0x10, nullptr, 2},
    {0x20, nullptr, 3},                           {0x40, &BatchWizClass::defaultFooterFile, 4},
    {0x80, &BatchWizClass::lastReportFile, 0},    {0x100, &BatchWizClass::defaultCiStrings, 5},
    {0x200, nullptr, 5},                          {0x400, nullptr, 4},
    {0x800, nullptr, 6},                          {0x1000, nullptr, 7},
    {0x2000, nullptr, 8},
};

// setString.
constexpr SelectorRow kSetRows[] = {
    {0x1, &BatchWizClass::defaultReportFile, 0}, {0x2, nullptr, 1},
    {0x4, &BatchWizClass::defaultCssFile, 0},    {0x8, nullptr, 2},
    {0x20, nullptr, 3},                          {0x40, &BatchWizClass::defaultFooterFile, 0},
    {0x80, &BatchWizClass::lastReportFile, 0},   {0x100, nullptr, 5},
    {0x200, &BatchWizClass::defaultCiStrings, 0}, {0x400, nullptr, 4},
};

struct ToolName {
    int32_t tool;
    const char16_t *jobTypeName;
};

// Tools 10 and 11 share one name, so a name cannot be mapped back to a tool number.
constexpr ToolName kJobTypeNames[] = {
    {1, u"Validate"},     {2, u"Uppercase"},   {3, u"Lowercase"},  {4, u"Remove tags"},
    {5, u"Convert file"}, {6, u"Template"},    {7, u"Link check"}, {8, u"Spell check"},
    {9, u"Quote"},        {10, u"HTML Tidy"},  {11, u"HTML Tidy"},
};
constexpr const char16_t *kUnknownJobType = u"Error";
constexpr int32_t kValidateTool = 1;

[[noreturn]] void raiseNoString()
{
    throw JyxException(std::u16string_view(BatchWizClass::kNoStringError));
}

} // namespace

BatchWizClass::BatchWizClass()
{
    recentLists.maxCount = 20;
}

BatchWizClass::~BatchWizClass() = default;

// The fields are listed by hand: a new option is carried over only once it is added to the loop or
// to the assignments below it.
void BatchWizClass::assignOptions(const BatchWizClass &other)
{
    if (this == &other)
        return;
    for (TextField f : {&BatchWizClass::defaultReportFile, &BatchWizClass::defaultCssFile,
                        &BatchWizClass::defaultFooterFile, &BatchWizClass::defaultCiStrings,
                        &BatchWizClass::followExtensions, &BatchWizClass::noFollowExtensions,
                        &BatchWizClass::mimeTypes, &BatchWizClass::toolSubtype, &BatchWizClass::currentListFile,
                        &BatchWizClass::lastOpenListFile, &BatchWizClass::lastOpenDirectory,
                        &BatchWizClass::lastAddFilesDirectory, &BatchWizClass::lastAddDirectory,
                        &BatchWizClass::workingDirectory})
        this->*f = other.*f;
    flags = other.flags;
    flags2 = other.flags2;
    urlTimeout = other.urlTimeout;
    state = other.state;
    toolSubtypeIndex = other.toolSubtypeIndex;
    maxTargets = other.maxTargets;
    maxHttpRequests = other.maxHttpRequests;
    maxTargetsLimit = other.maxTargetsLimit;
    preRequestWaitMs = other.preRequestWaitMs;
    navSpread = other.navSpread;
    reportsPerPage = other.reportsPerPage;
    sourceSpread = other.sourceSpread;
    sortCode = other.sortCode;
    toolType = other.toolType;
}

// The first row whose bit is set decides, and later bits are ignored. For 0x3, row 0x1 matches and
// 0x2 asks for the override, so list text 1 is returned when it is not empty, otherwise
// defaultReportFile. The override bit alone matches no row and raises. The result refers to the
// stored text itself, so a later change of that text shows through it.
const StrStoreW &BatchWizClass::getString(uint32_t selector) const
{
    for (const SelectorRow &row : kGetRows) {
        if (!(selector & row.bit))
            continue;
        if (row.field) {
            const StrStoreW &wizardValue = this->*row.field;
            if (!(selector & kSelListOverrides) || row.listSelector == 0 || !batchListOptions)
                return wizardValue;
            const StrStoreW &listValue = batchListOptions->getString(row.listSelector);
            return listValue.isEmpty() ? wizardValue : listValue;
        }
        // Rows without a wizard field have nothing to fall back on, so a missing list raises here
        // instead of yielding an empty text.
        if (!batchListOptions)
            raiseNoString();
        return batchListOptions->getString(row.listSelector);
    }
    raiseNoString();
}

// Unlike getString(), the loop goes on after a match: 0x1 | 0x2 stores the text both as the
// wizard's default report file and in the current list.
void BatchWizClass::setString(const StrStoreW &text, uint32_t selectors)
{
    for (const SelectorRow &row : kSetRows) {
        if (!(selectors & row.bit))
            continue;
        // Goes through the setter so that kLastReportExists is worked out again for the new name.
        if (row.field == &BatchWizClass::lastReportFile)
            setLastReportFile(text);
        else if (row.field)
            this->*row.field = text;
        else if (batchListOptions)
            batchListOptions->setString(row.listSelector, &text);
    }
}

// The bit records what the disk held at this call; a report created or deleted later does not
// change it until the name is set again.
void BatchWizClass::setLastReportFile(const StrStoreW &text)
{
    lastReportFile = text;
    // A report is a file: a folder of that name does not count.
    if (!text.isEmpty() && QFileInfo(text.toQString()).isFile())
        state |= kLastReportExists;
    else
        state &= ~kLastReportExists;
}

void BatchWizClass::prepareForJob(uint32_t prepareFlags)
{
    if (prepareFlags & kPrepareReportBuffer)
        reportBuffer = std::make_unique<FileStoreW>();
    if (prepareFlags & kPrepareToolSubtype)
        toolSubtypeIndex = findToolSubtypeIndex();
}

int32_t BatchWizClass::findToolSubtypeIndex() const
{
    namespace id = qx::engine::id;
    const int32_t configuration = currentEngineConfiguration();
    // A negative handle means there is no configuration to ask for its modes.
    if (configuration < 0)
        return -1;
    const int32_t count = pyx.PYXGetIntegerEZ(configuration, id::kCfgModeCount);
    for (int32_t i = 0; i < count; ++i) {
        const char16_t *name = pyx.PYXGetString2W(configuration, id::kCfgModeName, i);
        if (toolSubtype.equalsNoCase(name))
            return i;
    }
    return -1;
}

// The level is spread over two words, kVerbose in flags and kMinimumVerbosity in flags2, with both
// clear meaning 2. A valid level clears whichever bit it does not set, so the two are not left on
// together. The initial flags2 of 0xFFFE contains 0x1000, which is level 1. Other levels change
// nothing.
void BatchWizClass::setVerbosity(int level)
{
    switch (level) {
    case 1:
        flags2 |= kMinimumVerbosity;
        flags &= ~kVerbose;
        break;
    case 3:
        flags |= kVerbose;
        flags2 &= ~kMinimumVerbosity;
        break;
    case 2:
        flags &= ~kVerbose;
        flags2 &= ~kMinimumVerbosity;
        break;
    default:
        break;
    }
}

// With toolType 1, option 1 and the initial subtype this gives "Validate (Errors and warnings
// only)"; a toolType outside the table, such as 12, gives "Error".
StrStoreW &BatchWizClass::getJobTypeName(StrStoreW &out, uint32_t options) const
{
    out.setString(kUnknownJobType);
    for (const ToolName &t : kJobTypeNames) {
        if (t.tool == toolType) {
            out.setString(t.jobTypeName);
            break;
        }
    }
    if (toolType == kValidateTool && (options & 1) && !toolSubtype.isEmpty()) {
        out.append(u" (");
        out.append(toolSubtype);
        out.append(u")");
    }
    return out;
}
