// Target list files: telling the formats apart, the node form read and
// written, and opening and saving with their dialogs and boxes.
#include "batch/targets/targetlistfile.h"

#include "batch/targets/batchwizardhost.h"
#include "batch/targets/batchwizclass2.h"
#include "batch/targets/batchwiztargetextraclass.h"
#include "batch/targets/targetlist.h"
#include "batch/targets/targetlistformats.h"
#include "batch/targets/targetpaths.h"
#include "batch/targets/targetpools.h"
#include "core/batchexitstatus.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"
#include "documents/web/fileinfoextraclass.h"
#include "support/codepages.h"
#include "support/jyxnodeclassw.h"
#include "support/textcompare.h"
#include "support/textwords.h"

#include <QFileInfo>

#include <charconv>
#include <string>

namespace {

using T = BatchWizTargetClass;
using listformats::parseNumber;

// The node form is looked up by this lower-case name after an XML parse, while the tagged text
// form is recognised by its upper-case start below. The two spellings are not interchangeable.
constexpr const char16_t *kRootName = u"pyxbatchwizardtargetlist";
constexpr std::u16string_view kTaggedStart = u"<PYXBATCHWIZARDTARGETLIST>";
// Each prefix is six characters wide, padded with a blank before the colon where the word is
// short, so the blanks are part of what is matched.
constexpr std::u16string_view kPlainPrefixes[] = {u"File: ", u"URL : ", u"Dir : "};
constexpr const char16_t *kListFilter = u"PYX Batch Wizard Target List (*.lst)|*.lst|All Files (*.*)|*.*";
constexpr const char16_t *kOpenTitle = u"Select Target List to Open";
constexpr const char16_t *kCannotOpenTitle = u"PYX Quillox: Cannot Open Target List";
constexpr const char16_t *kOldListTitle = u"PYX Quillox: Old Format Target List";
constexpr const char16_t *kNewListTitle = u"PYX Quillox: New Format Target List";
constexpr const char16_t *kOptionChangeTitle = u"PYX Quillox: Important Option Change";
constexpr const char16_t *kReadBeforeSaving = u"Read this before you save this target list!";
constexpr const char16_t *kOptionChanged = u"An important change has been made.";

constexpr const char16_t *kOldListNotice =
    u"An old format Batch Wizard target list was loaded.\n\nIf you save the target list, then the old format will be "
    u"automatically updated to a new format. If this is done, then you may have problems loading the target list "
    u"into an older version of the Batch Wizard, so you may want to make a backup of the target list in the old "
    u"format before saving it.";
constexpr const char16_t *kExcludeNotice =
    u"This Batch Wizard target list uses the option to exclude certain targets based on starting strings. The way "
    u"this option works has changed. It now supports wildcards. Please see the \"do not process targets matching "
    u"these strings\" option in the Target List Options tab and change the strings accordingly (usually by adding "
    u"an asterisk to the end of each string).\n\nSee the documentation for the Target List Options tab for more "
    u"information about how this option works.";
constexpr const char16_t *kCiNotice =
    u"This Batch Wizard target list uses the option to use case insensitive compares on certain targets based on "
    u"starting strings. The way this option works has changed. It now supports wildcards. Please visit the "
    u"\"targets matching these strings are case insensitive\" option in the Target List Options tab and change the "
    u"strings accordingly (usually by adding an asterisk to the end of each string).\n\nSee the documentation for "
    u"the Target List Options tab for more information about how this option works.";
constexpr const char16_t *kNewListNotice =
    u"A newer format Batch Wizard target list was loaded.\n\nIf you save the target list, then the format will be "
    u"automatically downgraded to an old format. If this is done, then you may have problems loading the target "
    u"list into a newer version of the Batch Wizard and/or you may lose information. You may also have problems "
    u"using this target list in this older version. Therefore you may want to make a backup of the target list in "
    u"the newer format before saving it.";

// The attributes of an "options" element, in the order they are written,
// with the field each one holds.
struct OptionAttribute {
    const char16_t *name;
    StrStoreW batchwizclass2::*field;
    // A selector that is not 0 sends the value through setString, so whatever that setter does for
    // the field also happens when a list is read. The numbers are setString's own and do not
    // follow the row order.
    int selector; // setString selector when reading; 0: copied directly
};
// Reading and writing both walk this table, so a text option added here is loaded and saved
// without further code. The order of the rows is the order in which attributes missing from an
// element are added.
constexpr OptionAttribute kOptionAttributes[] = {
    {u"htmlreportfilename", &batchwizclass2::reportFile, 1},
    {u"htmlreportcssfilename", &batchwizclass2::cssFile, 2},
    {u"htmlreportscripts", &batchwizclass2::reportScripts, 0},
    {u"functionsfilename", &batchwizclass2::functionsFile, 0},
    {u"veofilename", &batchwizclass2::veoFile, 0},
    {u"htmlreportfooterfilename", &batchwizclass2::footerFile, 4},
    {u"excludestrings", &batchwizclass2::excludeStrings, 3},
    {u"excludelinkstrings", &batchwizclass2::excludeLinkStrings, 6},
    {u"checkonlylinkstrings", &batchwizclass2::checkOnlyLinkStrings, 7},
    {u"cistrings", &batchwizclass2::ciStrings, 5},
    {u"processonlystrings", &batchwizclass2::processOnlyStrings, 8},
};
constexpr const char16_t *kOptionFlagsAttribute = u"optionflags";

// The follow-link attributes of a "target" element, their pooled fields and
// pools.
struct FollowAttribute {
    const char16_t *name;
    const StrStoreW *T::*field;
    TargetTextPool &(*pool)();
};
// This table serves writing; reading finds the same names in kTargetAttributes. A name changed in
// one must be changed in the other, or a saved value will not be read back.
const FollowAttribute kFollowAttributes[] = {
    {u"flextensions", &T::followExtensions, followExtensionsPool},
    {u"flextnofollow", &T::noFollowExtensions, noFollowExtensionsPool},
    {u"flmimetypes", &T::mimeTypes, mimeTypesPool},
};

// Without a host the owner is null and the boxes have no parent window.
QWidget *boxOwner()
{
    BatchWizardHost *host = batchWizardHost();
    return host ? host->hostWindow() : nullptr;
}

int showBox(const StrStoreW &content, const char16_t *title, uint32_t type, const char16_t *instruction)
{
    return JyxTaskDialogMBW(boxOwner(), content.getString(), title, type | JyxMB::kSetForeground, instruction,
                            nullptr);
}

// Sets an attribute (added when missing) or removes it.
void putAttribute(JyxNodeClassW &element, std::u16string_view name, bool written, const char16_t *value)
{
    // Removal matters because the element is often one kept from an earlier read: merely skipping
    // the write would leave the old value in the saved file.
    if (written)
        element.setAttributeValue(name, value, JyxNodeClassW::kAddMissing);
    else
        element.removeAttribute(name);
}

void putAttribute(JyxNodeClassW &element, std::u16string_view name, const StrStoreW *value)
{
    // A null pointer and an empty text are treated alike: the attribute is taken out. For the
    // pooled target fields, null is the form in which "not set" arrives here.
    const bool written = value && !value->isEmpty();
    putAttribute(element, name, written, written ? value->getString() : nullptr);
}

// A new child element, copied from a kept element when there is one.
JyxNodeClassW &appendElement(JyxNodeClassW &root, const char16_t *name, const JyxNodeClassW *kept)
{
    // The returned element belongs to root in both cases. Starting from the kept element carries
    // over attributes and children this program does not read, so they survive a save.
    if (!kept)
        return *root.addChildTag(name);
    // The kept element itself is left as it was. Changes the caller makes go into the copy, which
    // is why a const options object can be saved.
    auto copy = std::make_unique<JyxNodeClassW>();
    *copy = *kept;
    return *root.appendChild(std::move(copy));
}

// The root element's start tag alone: its name and attributes.
std::unique_ptr<JyxNodeClassW> rootShell(const JyxNodeClassW &root)
{
    auto shell = std::make_unique<JyxNodeClassW>();
    // Index 0 holds the element's name, so the loop starts there to give the shell its name as
    // well. BatchWizTargetClass::loadFromNode starts at 1 because it wants the attributes alone.
    for (int i = 0; i < root.getAttributeCount(); ++i) {
        JyxNodeAttributeStoreW *attribute = root.getAttribute(i);
        if (!attribute)
            continue;
        const StrStoreW *value = attribute->readValue();
        // An attribute written without a value stays without one; passing it as an empty literal
        // would change the root when the list is saved again.
        shell->addAttribute(*attribute, value, value ? JyxNodeClassW::kAttrLiteral : JyxNodeClassW::kAttrNoValue);
    }
    return shell;
}

std::unique_ptr<JyxNodeClassW> copyOf(const JyxNodeClassW &element)
{
    auto copy = std::make_unique<JyxNodeClassW>();
    *copy = element;
    return copy;
}

// Which format the lines hold; the start line of the text formats.
enum class ListFormat { Node, Tagged, Plain, Unknown };
ListFormat detectFormat(FileStoreW &lines, int &startLine)
{
    // The XML declaration decides first, before any line is scanned, so a node file whose text
    // happens to contain a line like "File: " is not taken for a plain list.
    if (lines.beginsWithXmlDeclaration())
        return ListFormat::Node;
    const int count = lines.lineCount();
    // The first line that matches decides, and lines before it are passed over. With two unrelated
    // lines ahead of the tagged start, startLine becomes 2. For Node and Unknown, startLine keeps
    // the caller's value.
    for (int i = 0; i < count; ++i) {
        const char16_t *raw = lines.getLine(i);
        if (!raw)
            continue;
        const std::u16string_view line(raw);
        if (line.substr(0, kTaggedStart.size()) == kTaggedStart) {
            startLine = i;
            return ListFormat::Tagged;
        }
        for (std::u16string_view prefix : kPlainPrefixes) {
            if (qx::support::startsWith(line, prefix, true)) {
                startLine = i;
                return ListFormat::Plain;
            }
        }
    }
    return ListFormat::Unknown;
}

// Shows what the user should know before saving over a list of another version. It needs the
// options already read, because two of the notices depend on their texts.
void showVersionNotices(int32_t version, const batchwizclass2 &options)
{
    using listformats::showNotice;
    // A version below 1 means none was found. A plain list arrives here with -1, fails this test
    // and gets no notice about an old format.
    if (version >= 1 && version < kListFormatVersion) {
        showNotice(kOldListNotice, kOldListTitle, kReadBeforeSaving);
        // Lists below version 7 hold starting strings where wildcards are now expected. The extra
        // notices appear just for lists that fill the option concerned, so a version 6 list with
        // both texts empty shows neither.
        if (version < 7 && !options.excludeStrings.isEmpty())
            showNotice(kExcludeNotice, kOptionChangeTitle, kOptionChanged);
        if (version < 7 && !options.ciStrings.isEmpty())
            showNotice(kCiNotice, kOptionChangeTitle, kOptionChanged);
    } else if (version > kListFormatVersion) {
        showNotice(kNewListNotice, kNewListTitle, kReadBeforeSaving);
    }
}

// Loads the file's lines, refusing what cannot be a target list.
int loadListLines(FileStoreW &lines, const StrStoreW &fileName, ErrorStoreW &errors)
{
    uint64_t size = 0;
    // The size is checked before loading so that a huge file chosen by mistake is not read into
    // memory. If the size cannot be had, loading goes ahead and reports its own failure.
    if (FileStoreW::getFileSize(fileName.getString(), &size) && size > uint64_t(kMaxListFileBytes)) {
        StrStoreW text(u"the file is too large for a target list (");
        // Shifting by 20 bits gives whole megabytes, rounded down: 70,000,000 bytes are reported
        // as 66 MB.
        text.append(StrStoreW(uint32_t(size >> 20)));
        text.append(u" MB; the limit is 64 MB)");
        errors.addError(0, text.getString());
        return kListCannotRead;
    }
    if (lines.loadFile(fileName.getString(), "rb", -1, 0) < 0) {
        // The loader's own reason is preferred; the general text makes sure that the caller has
        // something to show when there is none.
        if (const ErrorStoreW *reason = lines.getErrors())
            errors.addErrorFrom(*reason);
        else
            errors.addError(0, u"the file cannot be read");
        return kListCannotRead;
    }
    return 0;
}

// Moves the targets of from into to (emptied first), keeping their order.
void takeTargets(BatchTargetList &to, BatchTargetList &from, TargetListModel *view)
{
    // The old targets must go before the swap: clearing afterwards would delete the ones just
    // read. It also leaves empty slots for from, so its destructor has no targets to delete.
    clearTargetList(&to, view);
    // Both are dense, owning lists: the slot arrays change hands.
    std::swap(to.items, from.items);
    // The slot array, its capacity and its count describe one another and must change hands
    // together. Swapping the array alone would leave each list with the other's size.
    std::swap(to.allocated, from.allocated);
    std::swap(to.inarray, from.inarray);
}

// Reports one failure twice: in a box for the user, and as a single line of text for the batch
// exit status, which does not depend on anyone reading the box.
void reportOpenFailure(const StrStoreW &fileName, ErrorStoreW &errors)
{
    StrStoreW content(u"An error occurred trying to open the target list \"");
    content.append(fileName);
    content.append(u"\".\n\nThe file may no longer exist, may not be a target list, or may be in a format for a "
                   u"newer version.");
    // The details are added when there are any, so the sentence does not end in an empty
    // "Error(s):" part.
    if (errors.hasError()) {
        content.append(u" Error(s): ");
        content.append(errors.getErrorString());
    }
    showBox(content, kCannotOpenTitle, JyxMB::kOk | JyxMB::kIconError, u"Can't open the target list.");
    QString why = u"cannot read the target list \""_qs + fileName.toQString() + u'"';
    if (errors.hasError())
        why += u": "_qs + errors.getErrorString().toQString();
    qx::core::BatchExitStatus::instance().cannotRun(why);
}

// A file name from the host's dialog; none when cancelled or empty.
std::optional<StrStoreW> askForListFile(bool save, const StrStoreW &fileName)
{
    // With no host there is no dialog to show, and the result is the same as for a cancelled one.
    // Callers therefore need a single test.
    BatchWizardHost *host = batchWizardHost();
    if (!host)
        return std::nullopt;
    ListFileDialogRequest request;
    request.save = save;
    request.title = save ? QString() : QString::fromUtf16(kOpenTitle);
    request.filter = QString::fromUtf16(kListFilter);
    request.filterIndex = 1;
    // A known name supplies both parts: "C:/lists/a.lst" proposes a.lst in C:/lists. Without a
    // name, the folder of the last opened list is offered, if the program's batch data exists.
    if (!fileName.isEmpty()) {
        const QFileInfo info(fileName.toQString());
        request.fileName = info.fileName();
        request.folder = info.path();
    } else if (prg && prg->batch) {
        request.folder = prg->batch->lastOpenDirectory.toQString();
    }
    const std::optional<QString> chosen = host->chooseListFile(request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    // The extension is completed here, before the callers test whether the file exists, so that
    // they test and use the same name.
    return addDefaultExtension(StrStoreW(*chosen), StrStoreW(u"lst"), 0);
}

// One target with a user name or password is enough, because the answer applies to the file as a
// whole. Empty slots are passed over.
bool listStoresCredentials(const BatchTargetList &list)
{
    for (uint32_t i = 0; i < list.inarray; ++i) {
        if (list.items[i] && list.items[i]->storesCredentials())
            return true;
    }
    return false;
}

// The attributes a "target" element is read from.
enum class TargetField { Errors, Warnings, Flags, Text, DaysLimit, LimitTo, Follow, NoFollow, MimeTypes, DepthLimit };
// The bit marks a name as already met during one pass over an element, so each row needs a bit of
// its own.
struct TargetAttribute {
    std::u16string_view name;
    TargetField what;
    uint32_t bit;
};
constexpr TargetAttribute kTargetAttributes[] = {
    {u"flags", TargetField::Flags, 0x1},           {u"target", TargetField::Text, 0x2},
    {u"dayslimit", TargetField::DaysLimit, 0x4},   {u"fllimitto", TargetField::LimitTo, 0x8},
    {u"flextensions", TargetField::Follow, 0x10},  {u"flextnofollow", TargetField::NoFollow, 0x20},
    {u"flmimetypes", TargetField::MimeTypes, 0x40}, {u"fldepthlimit", TargetField::DepthLimit, 0x80},
    {u"errors", TargetField::Errors, 0x100},       {u"warnings", TargetField::Warnings, 0x200},
};

const TargetAttribute *findTargetAttribute(std::u16string_view name)
{
    for (const TargetAttribute &row : kTargetAttributes) {
        // Names are compared exactly, including case. An attribute not found here is not an error:
        // it stays in the target's kept element and is written back with it.
        if (row.name == name)
            return &row;
    }
    return nullptr;
}

// Reads a number with a decimal point whatever the system's locale. Text after the number is
// ignored, so "7.5x" gives 7.5, while an empty text, a leading blank or a value out of range gives
// none.
std::optional<double> parseDouble(std::u16string_view text)
{
    char ascii[64];
    size_t n = 0;
    // At most 64 characters are looked at. A character outside ASCII becomes '?', which ends the
    // number there instead of being cut down to a byte that might look like a digit.
    for (; n < text.size() && n < sizeof ascii; ++n)
        ascii[n] = text[n] < 0x80 ? char(text[n]) : '?';
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii, ascii + n, value);
    (void)end;
    return ec == std::errc() ? std::optional<double>(value) : std::nullopt;
}

// Stores one attribute's text in its field. A number that cannot be parsed leaves the field at its
// present value, so a damaged attribute does not stop the rest of the target from being read.
void setTargetAttribute(BatchWizTargetClass &t, TargetField what, std::u16string_view value)
{
    switch (what) {
    case TargetField::Errors:
        if (const auto n = parseNumber(value))
            t.errors = int32_t(*n);
        break;
    case TargetField::Warnings:
        if (const auto n = parseNumber(value))
            t.warnings = int32_t(*n);
        break;
    case TargetField::Flags:
        if (const auto n = parseNumber(value))
            t.flags = uint32_t(*n);
        break;
    case TargetField::Text:
        t.setStringValue(value, T::kSetTarget);
        break;
    case TargetField::DaysLimit:
        if (const auto days = parseDouble(value))
            t.daysLimit = *days;
        break;
    case TargetField::LimitTo:
        // The field holds a pointer to the pool's text, not a text of its own. Many targets tend
        // to have the same setting, and they can share one entry.
        t.limitTo = limitToPool().intern(value);
        break;
    case TargetField::Follow:
        t.followExtensions = listformats::pooledFollowText(followExtensionsPool(), value);
        break;
    case TargetField::NoFollow:
        t.noFollowExtensions = listformats::pooledFollowText(noFollowExtensionsPool(), value);
        break;
    case TargetField::MimeTypes:
        t.mimeTypes = listformats::pooledFollowText(mimeTypesPool(), value);
        break;
    case TargetField::DepthLimit:
        if (const auto n = parseNumber(value))
            t.setIntValue(nullptr, int32_t(*n), T::kIntDepthLimit);
        break;
    }
}

} // namespace

// ---- list options ----

int batchwizclass2::loadFromNode(const JyxNodeClassW &element)
{
    // The caller keeps its element; the work is done by the overload that takes ownership, on a
    // copy.
    return loadFromNode(copyOf(element));
}

int batchwizclass2::loadFromNode(std::unique_ptr<JyxNodeClassW> kept)
{
    // The element is kept whole so that saveToNode can start from it and preserve what is not read
    // here. It must not be null, as it is used at once.
    savedNode = std::move(kept);
    const JyxNodeClassW &element = *savedNode;
    for (const OptionAttribute &a : kOptionAttributes) {
        const char16_t *value = element.getAttributeValue(a.name);
        // The scripts are set even when the attribute is missing, because saveToNode leaves the
        // default text out. They use their own setString call, so the 0 in their table row does
        // not apply.
        if (a.field == &batchwizclass2::reportScripts) {
            const StrStoreW scripts(value ? value : kDefaultScripts);
            setString(kReportScripts, &scripts);
        } else if (value && a.selector != 0) {
            const StrStoreW text(value);
            setString(a.selector, &text);
        } else if (value && (this->*a.field).view() != std::u16string_view(value)) {
            (this->*a.field).setString(value);
        }
    }
    const char16_t *flags = element.getAttributeValue(kOptionFlagsAttribute);
    const std::optional<int64_t> number = flags ? parseNumber(flags) : std::nullopt;
    // A missing or unreadable number means the default flags, which matches saveToNode: it writes
    // the attribute just when the flags differ from the default.
    optionFlags = number ? uint32_t(*number) : kDefaultOptionFlags;
    return 0;
}

// Writes into a copy of the kept element, so savedNode still holds the values as they were read.
// The fields, not that element, are the current state.
int batchwizclass2::saveToNode(JyxNodeClassW &root) const
{
    JyxNodeClassW &element = appendElement(root, u"options", savedNode.get());
    for (const OptionAttribute &a : kOptionAttributes) {
        const StrStoreW &value = this->*a.field;
        const bool isDefault = a.field == &batchwizclass2::reportScripts && value.view() == kDefaultScripts;
        putAttribute(element, a.name, isDefault ? nullptr : &value);
    }
    const StrStoreW flags(optionFlags);
    putAttribute(element, kOptionFlagsAttribute, optionFlags != kDefaultOptionFlags, flags.getString());
    return 0;
}

// ---- targets ----

int BatchWizTargetClass::loadFromNode(const JyxNodeClassW &element)
{
    // As with the options, a const element is copied first, since the target needs one of its own
    // to keep.
    return loadFromNode(copyOf(element));
}

int BatchWizTargetClass::loadFromNode(std::unique_ptr<JyxNodeClassW> kept)
{
    // The list entry is where the kept element lives, so it has to exist before anything is read.
    // The fields are then filled from the element in its final place.
    batchwiztargetextraclass &entry = ensureListEntry();
    entry.savedNode = std::move(kept);
    const JyxNodeClassW &element = *entry.savedNode;
    // One pass over the attributes; the first of a name counts, as a lookup
    // by name would find it.
    uint32_t seen = 0;
    for (int i = 1; i < element.getAttributeCount(); ++i) {
        JyxNodeAttributeStoreW *attribute = element.getAttribute(i);
        if (!attribute || attribute->hasNoValue)
            continue;
        const TargetAttribute *row = findTargetAttribute(attribute->view());
        if (!row || (seen & row->bit))
            continue;
        // The name is marked before its value is parsed. With flags="x" followed by flags="3", the
        // first one counts and fails to parse, and the second is still passed over.
        seen |= row->bit;
        if (const StrStoreW *value = attribute->readValue())
            setTargetAttribute(*this, row->what, value->view());
    }
    const JyxNodeClassW *request = element.findChildTag(u"fiec", true);
    if (!request)
        return 0;
    // The loaded request replaces the one the target had. The attributes are already stored by
    // then, so a failure here reports kListBadRequest with the text and limits in place.
    webRequest.reset(fileinfoextraclass::LoadFromNode(request));
    return webRequest ? 0 : kListBadRequest;
}

// Brings the kept element in line with the fields and returns it. The reference stays valid while
// the entry holds the element, which writeTargetListNodeForm takes away for the time of writing.
JyxNodeClassW &BatchWizTargetClass::updateSavedNode()
{
    batchwiztargetextraclass &entry = ensureListEntry();
    if (!entry.savedNode) {
        entry.savedNode = std::make_unique<JyxNodeClassW>();
        // A new element gets its tag name as attribute 0, the position that loadFromNode's loop
        // leaves out.
        entry.savedNode->addAttribute(std::u16string_view(u"target"), nullptr);
    }
    JyxNodeClassW &element = *entry.savedNode;
    // The child is reused so that repeated saves do not pile up requests. A target without a
    // request has the child removed, or one from the earlier file would come back at the next
    // read.
    if (webRequest) {
        webRequest->SaveToNode(element.addChildTag(u"fiec", JyxNodeClassW::kReuseChild));
    } else {
        element.removeChildTags(u"fiec");
    }
    // Counts of the last run are not stored: a list read again starts
    // without results rather than with old ones.
    element.removeAttribute(u"errors");
    element.removeAttribute(u"warnings");
    // Flags and text are written even when they are 0 or empty, unlike the optional attributes
    // that follow.
    const StrStoreW flagText(flags);
    putAttribute(element, u"flags", true, flagText.getString());
    putAttribute(element, u"target", true, targetText.getString());
    StrStoreW days;
    // Fifteen significant digits keep short fractions readable: 0.1 is written as 0.1, where
    // seventeen digits would give 0.10000000000000001.
    if (daysLimit != 0)
        days.setFormattedDouble(daysLimit, u"%.15g");
    putAttribute(element, u"dayslimit", daysLimit != 0, days.getString());
    putAttribute(element, u"fllimitto", limitTo);
    for (const FollowAttribute &a : kFollowAttributes)
        putAttribute(element, a.name, this->*a.field);
    const StrStoreW depth(depthLimit);
    // -1 stands for no stored limit and leaves the attribute out. 0 is a real value and is
    // written.
    putAttribute(element, u"fldepthlimit", depthLimit != -1, depth.getString());
    return element;
}

void BatchWizTargetClass::saveToNode(JyxNodeClassW &root)
{
    // The root receives a copy and the target keeps its element. Writing a whole list lends the
    // elements instead.
    appendElement(root, u"target", &updateSavedNode());
}

bool BatchWizTargetClass::storesCredentials() const
{
    // Either part alone counts, so a user name without a password already makes the list one that
    // stores credentials.
    return webRequest && (!webRequest->userName().isEmpty() || !webRequest->password().isEmpty());
}

// ---- reading ----

int readTargetListNodeTree(BatchTargetList &list, FileStoreW &lines, TargetListModel *view, int32_t &version,
                           batchwizclass2 &options, ErrorStoreW &errors)
{
    // The tree is local, and what must outlive it is moved out below. The two failure codes are
    // for direct callers; readTargetListFile turns both into kListBadNodeForm.
    JyxNodeClassW tree;
    // Indentation between elements is not kept: the writer makes its own.
    const uint32_t readFlags =
        JyxNodeClassW::kLoadFromStart | JyxNodeClassW::kLoadAsChildren | JyxNodeClassW::kLoadDropBlankText;
    if (tree.loadNodeTree(lines, readFlags) < 0) {
        if (const ErrorStoreW *parse = tree.getErrors())
            errors.addErrorFrom(*parse);
        else
            errors.addError(0, u"the XML could not be read");
        return kNodeParseFailed;
    }
    JyxNodeClassW *root = tree.findChildTag(kRootName, true);
    if (!root) {
        errors.addError(kErrorNoListRoot, u"can't find \"pyxbatchwizardtargetlist\" tag");
        return kNodeNoRoot;
    }
    // The version is stored before any target is read, so the caller can choose its notices from
    // it.
    version = root->getAttributeValueInt(u"version");
    // The elements move from the tree into the options and targets that
    // keep them; what the list does not read stays with the root's copy.
    options.savedRoot = rootShell(*root);
    // The shell is made before this and holds no children, so elements are not kept twice: each
    // goes to a target, to the options or to the saved root.
    std::vector<std::unique_ptr<JyxNodeClassW>> children = root->detachChildren();
    // The count includes options and unknown elements, so it is an upper limit that spares the
    // list from growing step by step.
    list.reserveSlots(uint32_t(children.size()));
    bool optionsRead = false;
    for (std::unique_ptr<JyxNodeClassW> &child : children) {
        if (!child->isTag())
            continue;
        const std::u16string_view name = child->getName();
        if (name == u"target") {
            std::unique_ptr<T> target = listformats::newListTarget(view);
            target->loadFromNode(std::move(child));
            list.appendPointer(target.release());
        } else if (name == u"options") {
            // The first options element counts. A second one is neither read nor kept, so it is
            // gone after the next save.
            if (!optionsRead)
                options.loadFromNode(std::move(child));
            optionsRead = true;
        } else {
            // Unknown elements are saved with the root. On writing they come first, followed by
            // the options and then the targets.
            options.savedRoot->appendChild(std::move(child));
        }
    }
    // Appending kept the file's order, but inserting in order relies on compareTargets order, so
    // the list is sorted once at the end rather than at each target.
    listformats::sortReadTargets(list);
    return 0;
}

int readTargetListFile(BatchTargetList *list, const StrStoreW &fileName, TargetListModel *view, ErrorStoreW &errors)
{
    // Old errors are dropped first, so that what the caller shows belongs to this attempt.
    errors.clear();
    if (!list) {
        errors.addError(0, u"there is no target list to read into");
        return kListCannotRead;
    }
    FileStoreW lines;
    if (const int loaded = loadListLines(lines, fileName, errors); loaded != 0)
        return loaded;

    // Everything is read into a list and options of their own. If any step fails, the caller's
    // list and the current options are still as they were.
    BatchTargetList read;
    auto options = std::make_unique<batchwizclass2>();
    int32_t version = -1;
    int startLine = 0;
    int result = 0;
    switch (detectFormat(lines, startLine)) {
    case ListFormat::Node:
        result = readTargetListNodeTree(read, lines, view, version, *options, errors) == 0 ? 0 : kListBadNodeForm;
        break;
    case ListFormat::Tagged:
        result = listformats::readTagged(read, lines, startLine, view, version, *options, errors);
        listformats::sortReadTargets(read);
        break;
    case ListFormat::Plain:
        result = listformats::readPlain(read, lines, view, errors);
        break;
    case ListFormat::Unknown:
        errors.addError(0, u"the file holds no target list");
        result = kListUnknownFormat;
        break;
    }
    if (result != 0)
        return result;
    // From here on the read has succeeded. The notices come while the old list is still in place,
    // then the targets are exchanged.
    showVersionNotices(version, *options);
    takeTargets(*list, read, view);
    // This must follow the exchange: the flag has to describe the new contents, which equal the
    // file's. The options are handed over last, when they are no longer needed here.
    markTargetListSaved(*list);
    setCurrentListOptions(std::move(options));
    return 0;
}

int openTargetListFile(BatchTargetList *list, StrStoreW &fileName, TargetListModel *view, uint32_t flags)
{
    // Asking when unnamed is turned into always asking, so a single test below covers both flags.
    if ((flags & kListAskWhenUnnamed) && fileName.isEmpty())
        flags |= kListAlwaysAsk;
    // The chosen name stays in a local copy until the list has been read. After a cancelled dialog
    // or a failed read, the caller's fileName still names the earlier list.
    StrStoreW name(fileName);
    if (flags & kListAlwaysAsk) {
        std::optional<StrStoreW> chosen = askForListFile(false, fileName);
        if (!chosen)
            return kListDialogCancelled;
        name = *chosen;
        // This test is for names from the dialog. A name passed in without asking goes straight to
        // reading, where a missing file ends in reportOpenFailure.
        if (!QFileInfo::exists(name.toQString())) {
            StrStoreW content(u"Cannot open the file \"");
            content.append(name);
            content.append(u"\".\n\nThe file may not exist.");
            showBox(content, kCannotOpenTitle, JyxMB::kOk | JyxMB::kIconError, u"Can't open file.");
            // The user has already been told, so the caller gets the same code as for a cancelled
            // dialog and need not show a second message.
            return kListDialogCancelled;
        }
    }
    ErrorStoreW errors;
    const int result = readTargetListFile(list, name, view, errors);
    if (result < 0) {
        reportOpenFailure(name, errors);
        return result;
    }
    fileName = name;
    if (prg && prg->batch) {
        StrStoreW folder(name);
        folder.removeLastPathPart(batchpaths::separatorOption(name));
        // Remembered after a successful read, so a failed attempt does not change the folder that
        // the next dialog proposes.
        prg->batch->lastOpenDirectory = folder;
    }
    return 0;
}

// ---- writing ----

int writeTargetListNodeForm(BatchTargetList *list, const StrStoreW &fileName, ErrorStoreW *errors)
{
    if (!list)
        return kListCannotWrite;
    // The host is called before the options are looked up, so that anything it changes in them is
    // part of what is saved.
    if (BatchWizardHost *host = batchWizardHost())
        host->transferListOptions(2);
    JyxNodeClassW tree;
    const batchwizclass2 *current = currentListOptions();
    const batchwizclass2 empty;
    // Without current options a default set is written, which has no saved root or element; both
    // are then made new.
    const batchwizclass2 &options = current ? *current : empty;
    JyxNodeClassW &root = appendElement(tree, kRootName, options.savedRoot.get());
    // The copied root still carries the version of the file it came from. It is replaced because
    // the elements written below follow this program's format.
    root.setAttributeValue(u"version", StrStoreW(kListFormatVersion).getString(), JyxNodeClassW::kAddMissing);
    options.saveToNode(root);

    // Each target's kept element, brought up to date, is lent to the tree
    // and given back after writing: a list of 100,000 targets is written
    // without copying 100,000 elements.
    const int firstTarget = root.getChildCount();
    std::vector<BatchWizTargetClass *> lenders;
    lenders.reserve(list->inarray);
    // Element i of the lenders is child firstTarget + i. This holds as long as targets are
    // appended in the order they are recorded and no other child is added after them.
    const auto giveBack = [&] {
        std::vector<std::unique_ptr<JyxNodeClassW>> children = root.detachChildren();
        for (size_t i = 0; i < lenders.size(); ++i)
            lenders[i]->listEntry->savedNode = std::move(children[size_t(firstTarget) + i]);
    };
    int result = 0;
    try {
        for (uint32_t i = 0; i < list->inarray; ++i) {
            T *target = list->items[i];
            if (!target)
                continue;
            // Updating must come before the move: it works on the element in the list entry, and
            // would make a new one if that were already gone.
            target->updateSavedNode();
            root.appendChild(std::move(target->listEntry->savedNode));
            // The target is recorded once its element is in the tree. The space was reserved
            // above, so this step does not need memory that could run out with an element on loan.
            lenders.push_back(target);
        }
        uint32_t mode = 0;
        // The file is written in private mode when any target holds a user name or password, since
        // they are part of what is saved.
        if (listStoresCredentials(*list))
            mode |= FileStoreW::kWritePrivate;
        if (tree.saveNodeTreeToFile(fileName.getString(), qx::support::kCodePageUtf8, mode, 0,
                                    JyxNodeClassW::kPrintUtf8Declaration)
            < 0) {
            if (errors && tree.getErrors())
                errors->addErrorFrom(*tree.getErrors());
            result = kListCannotWrite;
        }
    } catch (...) {
        // The elements go back even when writing throws; otherwise the targets would be left
        // without what was kept from their file.
        giveBack();
        throw;
    }
    giveBack();
    // A failed write leaves the saved flag alone, so the list still counts as changed and can be
    // saved again.
    if (result == 0)
        markTargetListSaved(*list);
    return result;
}

int saveTargetListFile(BatchTargetList *list, StrStoreW &fileName, uint32_t flags)
{
    if ((flags & kListAskWhenUnnamed) && fileName.isEmpty())
        flags |= kListAlwaysAsk;
    if (flags & kListAlwaysAsk) {
        std::optional<StrStoreW> chosen = askForListFile(true, fileName);
        if (!chosen)
            return kListDialogCancelled;
        // The question is asked for a file other than the one the list already has. Choosing the
        // current name again is an ordinary save and goes ahead without it.
        if (QFileInfo::exists(chosen->toQString()) && batchpaths::comparePaths(*chosen, fileName) != 0) {
            StrStoreW content(u"File \"");
            content.append(*chosen);
            content.append(u"\" already exists. Overwrite?");
            if (showBox(content, u"PYX Quillox: File Already Exists", JyxMB::kYesNo | JyxMB::kIconQuestion,
                        u"File already exists.")
                != JyxID::kYes)
                return kListDialogCancelled;
        }
        // The new name is passed to the caller before the write, so it is in place whatever the
        // write returns.
        fileName = *chosen;
    }
    // This is reached with an empty name when the flags did not allow asking. The caller gets a
    // code of its own and no box is shown.
    if (fileName.isEmpty())
        return kListNoFileName;
    return writeTargetListNodeForm(list, fileName);
}
