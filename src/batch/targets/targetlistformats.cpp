// The old text formats of target lists: tagged text and plain lines.
#include "batch/targets/targetlistformats.h"

#include "batch/targets/batchwizardhost.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistfile.h"
#include "batch/targets/targetpools.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "documents/web/fileinfoextraclass.h"
#include "support/textcompare.h"

#include <algorithm>

namespace listformats {

namespace {

using T = BatchWizTargetClass;

// Markers and keys are matched at the first character of a line and in exact case. Text after a
// marker is ignored; an indented marker is not recognised.
constexpr std::u16string_view kEndList = u"</PYXBATCHWIZARDTARGETLIST>";
constexpr std::u16string_view kVersion = u"VERSION=";
constexpr std::u16string_view kOptions = u"<OPTIONS>";
constexpr std::u16string_view kEndOptions = u"</OPTIONS>";
constexpr std::u16string_view kTarget = u"<TARGET>";
constexpr std::u16string_view kEndTarget = u"</TARGET>";
constexpr std::u16string_view kRequest = u"<FIEC>";

// The option keys of the tagged text and their list option selectors.
struct OptionKey {
    std::u16string_view key;
    int selector;
};
// The selectors do not follow the table's order, so a new row needs the selector that
// batchwizclass2::setString expects, not the next number.
constexpr OptionKey kOptionKeys[] = {
    {u"HTMLREPORTFILENAME=", 1}, {u"HTMLREPORTCSSFILENAME=", 2}, {u"HTMLREPORTFOOTERFILENAME=", 4},
    {u"EXCLUDEBEGINSTRINGS=", 3}, {u"CIBEGINSTRINGS=", 5},
};

// The target keys of the tagged text.
enum class TargetKey { Errors, Warnings, Flags, Text, LimitTo, Follow, NoFollow, MimeTypes, DepthLimit };
struct TargetKeyRow {
    std::u16string_view key;
    TargetKey what;
};
// Each key ends in "=" and none is the start of another, so the order of the rows does not affect
// which one matches.
constexpr TargetKeyRow kTargetKeys[] = {
    {u"ERRORS=", TargetKey::Errors},       {u"WARNINGS=", TargetKey::Warnings},
    {u"FLAGS=", TargetKey::Flags},         {u"TARGET=", TargetKey::Text},
    {u"FLLIMITTO=", TargetKey::LimitTo},   {u"FLEXTENSIONS=", TargetKey::Follow},
    {u"FLEXTNOFOLLOW=", TargetKey::NoFollow}, {u"FLMIMETYPES=", TargetKey::MimeTypes},
    {u"FLDEPTHLIMIT=", TargetKey::DepthLimit},
};

// The plain line kinds and the kind flags they make.
struct PlainKind {
    std::u16string_view prefix;
    uint32_t kindFlags;
};
// In each prefix ": " begins at index 4, so the target text begins at index 6. readPlain relies on
// this when it cuts a line after its first ": ".
constexpr PlainKind kPlainKinds[] = {
    {u"File: ", T::kMakeFile}, {u"Dir : ", T::kMakeFolder}, {u"URL : ", T::kMakeUrl},
};

// substr shortens its count for a line shorter than the prefix, so such a line compares unequal
// and nothing past its end is read.
bool startsWith(std::u16string_view line, std::u16string_view prefix)
{
    return line.substr(0, prefix.size()) == prefix;
}

// A null line becomes an empty view, because a string_view must not be built from a null pointer.
// The view borrows the text and lasts only as long as that text does.
std::u16string_view lineAt(FileStoreW &lines, int index)
{
    const char16_t *text = lines.getLine(index);
    return text ? std::u16string_view(text) : std::u16string_view();
}

StrStoreW toStore(std::u16string_view text)
{
    StrStoreW s;
    s.setStringAndStringLength(text.data(), int(text.size()));
    return s;
}

void addLineError(ErrorStoreW &errors, const char16_t *what, int line)
{
    StrStoreW text(what);
    text.append(u" (line ");
    text.append(StrStoreW(int32_t(line + 1)));
    text.append(u")");
    errors.addError(0, text.getString());
}

// A number without digits leaves the field at the value the new target had. The casts keep the low
// 32 bits, so "FLAGS=-1" sets all 32 flag bits.
void setTargetValue(BatchWizTargetClass &target, TargetKey what, std::u16string_view value)
{
    switch (what) {
    case TargetKey::Errors:
        if (const auto n = parseNumber(value))
            target.errors = int32_t(*n);
        break;
    case TargetKey::Warnings:
        if (const auto n = parseNumber(value))
            target.warnings = int32_t(*n);
        break;
    case TargetKey::Flags:
        if (const auto n = parseNumber(value))
            target.flags = uint32_t(*n);
        break;
    case TargetKey::Text: {
        const StrStoreW text = toStore(value);
        target.setStringValue(&text, T::kSetTarget);
        break;
    }
    case TargetKey::LimitTo: {
        const StrStoreW text = toStore(value);
        target.setStringValue(&text, T::kSetLimitTo);
        break;
    }
    case TargetKey::Follow:
        // The target keeps only a pointer to the pooled string, so the pool has to outlive the
        // target.
        target.followExtensions = pooledFollowText(followExtensionsPool(), value);
        break;
    case TargetKey::NoFollow:
        target.noFollowExtensions = pooledFollowText(noFollowExtensionsPool(), value);
        break;
    case TargetKey::MimeTypes:
        target.mimeTypes = pooledFollowText(mimeTypesPool(), value);
        break;
    case TargetKey::DepthLimit:
        if (const auto n = parseNumber(value))
            target.setIntValue(nullptr, int32_t(*n), T::kIntDepthLimit);
        break;
    }
}

// One "<TARGET>" block from the line after it; *next gets the line after
// "</TARGET>". 0, kListUnclosedBlock or kListBadRequest.
int readTargetBlock(BatchTargetList &list, FileStoreW &lines, int first, TargetListModel *view, int *next,
                    ErrorStoreW &errors)
{
    // The unique_ptr owns the target until its end line is found. An error return deletes the
    // half-read target, so the list receives complete blocks only.
    std::unique_ptr<T> target = newListTarget(view);
    const int count = lines.lineCount();
    for (int i = first; i < count; ++i) {
        const std::u16string_view line = lineAt(lines, i);
        if (startsWith(line, kEndTarget)) {
            list.appendPointer(target.release());
            *next = i + 1;
            return 0;
        }
        if (startsWith(line, kRequest)) {
            int after = i + 1;
            std::unique_ptr<fileinfoextraclass> request(fileinfoextraclass::LoadFromLines(lines, i + 1, &after));
            if (!request) {
                addLineError(errors, u"a web request record without its end line \"</FIEC>\"", i);
                return kListBadRequest;
            }
            target->webRequest = std::move(request);
            // The loop adds one before the next pass, so i is set one short: if after is 12, i
            // becomes 11 and index 12 is looked at next. The request's own lines are thus not
            // tested as target keys.
            i = after - 1;
            continue;
        }
        for (const TargetKeyRow &row : kTargetKeys) {
            if (startsWith(line, row.key)) {
                setTargetValue(*target, row.what, line.substr(row.key.size()));
                break;
            }
        }
    }
    // first is the line after "<TARGET>", so first - 1 points the message to the start of the
    // block and not to the end of the file.
    addLineError(errors, u"a target without its end line \"</TARGET>\"", first - 1);
    return kListUnclosedBlock;
}

// One "<OPTIONS>" block; *next gets the line after "</OPTIONS>".
int readOptionsBlock(FileStoreW &lines, int first, batchwizclass2 &options, int *next, ErrorStoreW &errors)
{
    // Values go into options as they are read, so after kListUnclosedBlock it may already hold
    // some of them. The caller needs an object it can throw away on failure.
    const int count = lines.lineCount();
    for (int i = first; i < count; ++i) {
        const std::u16string_view line = lineAt(lines, i);
        if (startsWith(line, kEndOptions)) {
            *next = i + 1;
            return 0;
        }
        for (const OptionKey &row : kOptionKeys) {
            if (startsWith(line, row.key)) {
                const StrStoreW value = toStore(line.substr(row.key.size()));
                options.setString(row.selector, &value);
                break;
            }
        }
    }
    addLineError(errors, u"the options without their end line \"</OPTIONS>\"", first - 1);
    return kListUnclosedBlock;
}

} // namespace

// Reading stops at the first character that is not a digit, so " -12abc" gives -12, while "abc"
// and "-" give none.
std::optional<int64_t> parseNumber(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    // Unsigned arithmetic wraps modulo 2^64, which leaves the low 32 bits right however many
    // digits follow. "4294967297" is 2^32 + 1 and gives 1.
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i, ++digits)
        value = value * 10 + uint64_t(text[i] - u'0');
    if (digits == 0)
        return std::nullopt;
    const uint32_t low = uint32_t(value);
    return negative ? -int64_t(low) : int64_t(low);
}

const StrStoreW *pooledFollowText(TargetTextPool &pool, std::u16string_view text)
{
    if (text == u"(default)")
        return nullptr;
    return pool.intern(text);
}

std::unique_ptr<BatchWizTargetClass> newListTarget(TargetListModel *view)
{
    auto target = std::make_unique<T>(nullptr);
    target->ensureListEntry().setListView(view);
    return target;
}

void sortReadTargets(BatchTargetList &list)
{
    if (list.inarray < 2)
        return;
    const auto less = [](const T *a, const T *b) { return compareTargetPointers(a, b) < 0; };
    if (std::is_sorted(list.items, list.items + list.inarray, less))
        return;
    std::stable_sort(list.items, list.items + list.inarray, less);
}

void showNotice(const char16_t *content, const char16_t *title, const char16_t *instruction,
                const char16_t *warningFooter)
{
    BatchWizardHost *host = batchWizardHost();
    QWidget *owner = host ? host->hostWindow() : nullptr;
    JyxTDInfo info(owner);
    if (warningFooter)
        info.setFooterWarning(warningFooter, 0);
    JyxTaskDialogMBW(owner, content, title, JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground,
                     instruction, warningFooter ? &info : nullptr);
}

// Each block reader takes the lines of its block and sets next to the line after the end marker;
// for other lines next is simply the following line. Lines with no known marker are skipped, and
// lines after the list's end marker are not looked at. On failure the targets of earlier blocks
// stay in list.
int readTagged(BatchTargetList &list, FileStoreW &lines, int startLine, TargetListModel *view, int32_t &version,
               batchwizclass2 &options, ErrorStoreW &errors)
{
    const int count = lines.lineCount();
    bool versionSeen = false;
    for (int i = startLine + 1; i < count;) {
        const std::u16string_view line = lineAt(lines, i);
        if (startsWith(line, kEndList))
            return 0;
        int next = i + 1;
        int result = 0;
        if (startsWith(line, kVersion)) {
            if (!versionSeen) {
                // Set before the number is parsed, so a first "VERSION=" without digits still
                // counts: version keeps its incoming value and later version lines are ignored.
                versionSeen = true;
                if (const auto n = parseNumber(line.substr(kVersion.size())))
                    version = int32_t(*n);
            }
        } else if (startsWith(line, kOptions)) {
            result = readOptionsBlock(lines, i + 1, options, &next, errors);
        } else if (startsWith(line, kTarget)) {
            result = readTargetBlock(list, lines, i + 1, view, &next, errors);
        }
        if (result != 0)
            return result;
        i = next;
    }
    // A file cut off exactly between two blocks also ends here, so its shortened list is not taken
    // for a whole one.
    errors.addError(0, u"the end line \"</PYXBATCHWIZARDTARGETLIST>\" is missing");
    return kListNoEndLine;
}

int readPlain(BatchTargetList &list, FileStoreW &lines, TargetListModel *view, ErrorStoreW &errors)
{
    // The notice comes before the first line is parsed, so the user also sees it for a file that
    // then fails.
    showNotice(u"This target list appears to be in an old Batch Wizard target list format. Quillox will attempt to "
               u"load the target list using the old format.",
               u"PYX Quillox: Old Format", u"Old file format detected.",
               u"If the target list is saved, then it will automatically be saved in the current format and may not "
               u"be readable by older versions of the Batch Wizard.");
    const int count = lines.lineCount();
    for (int i = 0; i < count; ++i) {
        const std::u16string_view line = lineAt(lines, i);
        if (line.empty())
            continue;
        const size_t colon = line.find(u": ");
        // Only a missing ": " is an error. A line such as "Note: x" has one but matches no kind,
        // so the loop below passes it over.
        if (colon == std::u16string_view::npos) {
            addLineError(errors, u"a line without \": \"", i);
            return kListBadPlainLine;
        }
        for (const PlainKind &kind : kPlainKinds) {
            if (!qx::support::startsWith(line, kind.prefix, true))
                continue;
            // In "File: C:\a.txt" the first ": " is at index 4, so the text from index 6 on is
            // "C:\a.txt".
            const StrStoreW text = toStore(line.substr(colon + 2));
            const AddTargetResult added = addTarget(nullptr, &list, &text, kind.kindFlags | kAddNoRow);
            // The view is only recorded here, so that a later refresh can make the row in it.
            if (added.target && added.target->listEntry)
                added.target->listEntry->setListView(view);
            break;
        }
    }
    return 0;
}

} // namespace listformats
