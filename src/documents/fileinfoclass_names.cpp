// Names and integer queries of a document: the integer selectors over the
// engine result and the message and link counters, the name strings built
// from option bits, and the other read-only texts.
#include "documents/fileinfoclass.h"

#include "core/engine/engineentrypoints.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/schemes/parserclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "support/codepages.h"
#include "support/documentkind.h"
#include "support/textwords.h"

#include <QFileDialog>

namespace id = qx::engine::id;

namespace {

// Answers queries about a document: counts, captions, addresses, encoding and file type. Integer
// selectors go either straight to the engine result or to counters that loadResultsFromEngine
// fills on first need, so a query can trigger a load. The string builders work through option bits
// in a fixed order, where a later bit replaces what an earlier one wrote. getExtraString and
// getBaseForLinks share scratchText, so a pointer they return should be used before either is
// called again.
constexpr const char16_t *kUntitled = u"[Untitled]";
constexpr const char16_t *kBrowserSourceCaption = u"WB Source";
constexpr const char16_t *kModifiedMark = u"**";
constexpr const char16_t *kBadSelectorText = u"Error in call to fileinfoclass::getInteger(); bad getwhat value ";
constexpr const char16_t *kErrorTitle = u"PYX Quillox: Error";
constexpr const char16_t *kErrorInstruction = u"Error!";
constexpr int kCaptionUrlTail = 25;

// Tab colours by result (0x00BBGGRR).
constexpr TColor kErrorsTabColor = 0xA6A6FF;
// In this byte order 0xA6FFFF is full red and green with less blue, a pale yellow, and 0xA6FFA6
// below is a pale green.
constexpr TColor kWarningsTabColor = 0xA6FFFF;
constexpr TColor kCleanTabColor = 0xA6FFA6;
constexpr uint32_t kFlags5ColourTabsByResult = 0x20000;
constexpr uint32_t kFlags2ResultsSortedByLine = 0x20;

int32_t engineInteger(int32_t handle, int32_t what)
{
    // Engine entry points are pointers that can be null, and -1 then stands for "no value".
    return pyx.PYXGetIntegerEZ ? pyx.PYXGetIntegerEZ(handle, what) : -1;
}

int32_t resultArrayId(int32_t handle, const char16_t *name)
{
    return pyx.PYXGetInteger4EZW ? pyx.PYXGetInteger4EZW(handle, id::kArrayIdByName, name) : -1;
}

// The part of a path after its last separator ('/' or '\').
QStringView fileNamePart(QStringView path)
{
    // lastIndexOf gives -1 when a separator is absent, so a bare name starts at 0 and is returned
    // whole. With mixed separators the later one counts.
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    return path.mid(cut + 1);
}

// The caption of a document from the web: the URL's last path segment, or
// "..." and the URL's end when that segment is empty or long.
QString webCaption(QStringView url)
{
    QStringView rest = url;
    // Fragment and query are cut off first because a '/' inside them would be taken for the last
    // path separator: "site/a/b.html?u=x/y" gives "b.html", not "y".
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest = rest.left(hash);
    if (const qsizetype query = rest.indexOf(u'?'); query >= 0)
        rest = rest.left(query);
    const QStringView segment = rest.mid(rest.lastIndexOf(u'/') + 1);
    if (!segment.isEmpty() && segment.size() <= kCaptionUrlTail)
        return segment.toString();
    // The tail comes from the full URL, query and fragment included, so the caption has at most 28
    // characters.
    return QStringLiteral("...") + url.right(kCaptionUrlTail).toString();
}

} // namespace

uint64_t fileinfoclass::identity() const
{
    return uint64_t(reinterpret_cast<uintptr_t>(this));
}

int32_t fileinfoclass::counter(int slot) const
{
    // A missing store or a slot out of range reads as 0, so this cannot tell "not loaded" from
    // "none". loadedCounter makes sure of the load first.
    const IntStoreW *counters = messages ? messages->counters.get() : nullptr;
    if (!counters || slot < 0 || uint32_t(slot) >= counters->getCount())
        return 0;
    return (*counters)[slot];
}

int32_t fileinfoclass::loadedCounter(int slot)
{
    loadResultsFromEngine(8);
    return counter(slot);
}

int32_t fileinfoclass::linkCounter(int slot)
{
    // Slot 0 at zero means the links have not been read, or were dropped by clearResults. Options
    // 0x21 read them and then update the link array.
    if (links && links->counters && links->counters->getCount() > 0 && (*links->counters)[0] == 0)
        loadResultsFromEngine(0x21);
    // The pointers and the slot are tested afresh after the load, and -1 tells "no link data" from
    // a true count of 0.
    if (!links || !links->counters || uint32_t(slot) >= links->counters->getCount())
        return -1;
    return (*links->counters)[slot];
}

// The selector is compared as a whole value and is not a set of bits, although many values are
// powers of two. Without a result most selectors give -1, but 4 and 8192 give 0. An unknown
// selector shows an error box and returns -1.
int32_t fileinfoclass::getInteger(int32_t selector)
{
    const bool hasResult = resultHandle >= 0;
    switch (selector) {
    case 1:
        return hasResult ? engineInteger(resultHandle, id::kResErrors) : -1;
    case 2:
        return hasResult ? engineInteger(resultHandle, id::kResWarnings) : -1;
    case 4: {
        if (!hasResult || !pyx.PYXGetInteger2EZ)
            return 0;
        // The engine numbers its arrays, so the name is first turned into an id. A negative id
        // means the result has no such array, which counts as no links.
        const int32_t k = resultArrayId(resultHandle, id::kArrLinks);
        return k < 0 ? 0 : pyx.PYXGetInteger2EZ(resultHandle, id::kArrayCount, k);
    }
    case 8:
        return hasResult ? engineInteger(resultHandle, id::kResMessageCount) : -1;
    case 9:
        return hasResult ? loadedCounter(17) : -1;
    case 10:
        return hasResult ? loadedCounter(18) : -1;
    // Selectors 11 and 12 run crosswise to the slots: 11 reads slot 20, the sum for accessibility
    // messages, and 12 reads slot 19, the sum for style messages.
    case 11:
        return hasResult ? loadedCounter(20) : -1;
    case 12:
        return hasResult ? loadedCounter(19) : -1;
    case 24: {
        // Same count as selector 8, but a result below 1 also shows a notice, which includes the
        // -1 for no result. Use 8 where the user should not be disturbed.
        const int32_t n = getInteger(8);
        if (n < 1)
            documentsPort().showStandardNotice(1);
        return n;
    }
    case 32:
        return linkCounter(1);
    case 64:
        return linkCounter(2);
    case 128:
        return linkCounter(3);
    case 256:
        return hasResult ? engineInteger(resultHandle, id::kResComments) : -1;
    case 512:
        return linkCheckSuppressed ? 1 : 0;
    case 1024:
        return linkCounter(5);
    case 2048:
        return hasResult ? engineInteger(resultHandle, id::kResMessages) : -1;
    case 4096:
        return hasResult ? getInteger(1) + getInteger(2) : -1;
    case 8192:
        // Each of these pairs adds the errors and warnings of one group filled by readMessages:
        // slots 1 and 2 for shown messages, 5 and 6 for other categories, 9 and 10 for styles, 13
        // and 14 for accessibility.
        return hasResult ? loadedCounter(1) + counter(2) : 0;
    case 0x4000:
        return hasResult ? loadedCounter(5) + counter(6) : -1;
    case 0x8000:
        return (prg && prg->ifc && (prg->ifc->flags2 & kFlags2ResultsSortedByLine)) ? 7 : 0;
    case 0x10000:
        return hasResult ? loadedCounter(9) + counter(10) : -1;
    case 0x20000:
        return hasResult ? loadedCounter(13) + counter(14) : -1;
    default: {
        const std::u16string text = std::u16string(kBadSelectorText) + QString::number(selector).toStdU16String() + u".";
        JyxTaskDialogMBW(nullptr, text.c_str(), kErrorTitle, JyxMB::kIconError | JyxMB::kSetForeground,
                         kErrorInstruction, nullptr);
        return -1;
    }
    }
}

int32_t fileinfoclass::getMiscInteger(int32_t what)
{
    switch (what) {
    case 1:
        // Option 0x40 tests the present text again for an XHTML doctype, so that bit follows
        // edits, while the other content flags stay as they were.
        loadResultsFromEngine(0x40);
        return int32_t(contentFlags);
    case 2:
        return document ? document->lineCount() : 0;
    case 3:
        return resultHandle >= 0 ? 1 : 0;
    case 4:
        return validationMode;
    default:
        return -1;
    }
}

// Reads from the engine by structure index, not from the loaded messages. When both bits are set,
// the line wins over the character.
int32_t fileinfoclass::getMessageInteger(int32_t index, uint32_t options) const
{
    if (resultHandle < 0 || !pyx.PYXGetInteger2EZ)
        return -1;
    if (options & 1)
        return pyx.PYXGetInteger2EZ(resultHandle, id::kStructLine, index);
    if (options & 2)
        return pyx.PYXGetInteger2EZ(resultHandle, id::kStructCharacter, index);
    return -1;
}

TColor fileinfoclass::getTabColor() const
{
    // The document's own colour stands when colouring by result is switched off or there is no
    // result to judge by.
    if (!prg || !prg->ifc || !(prg->ifc->flags5 & kFlags5ColourTabsByResult) || resultHandle < 0)
        return tabColor;
    // Errors are tested first, so a document with both errors and warnings gets the error colour.
    if (engineInteger(resultHandle, id::kResErrors) > 0)
        return kErrorsTabColor;
    if (engineInteger(resultHandle, id::kResWarnings) > 0)
        return kWarningsTabColor;
    return kCleanTabColor;
}

StrStoreW fileinfoclass::getString(uint32_t options)
{
    StrStoreW out;
    getString(out, options);
    return out;
}

// Bits combine by order of the blocks below. For 0x2 | 0x8 the path or "[Untitled]" is written
// first, and for a document that is not on disk it is then replaced by the web address if there is
// one.
StrStoreW &fileinfoclass::getString(StrStoreW &out, uint32_t options)
{
    out.clear();
    const QString pathText = path.toQString();
    // The folder comes without its closing separator: "a/b/c.html" gives "a/b", and a bare name
    // gives an empty text.
    if (options & 0x800) {
        const qsizetype cut = std::max(pathText.lastIndexOf(u'/'), pathText.lastIndexOf(u'\\'));
        out.setQString(cut < 0 ? QString() : pathText.left(cut));
    }
    // This replaces the whole option set, so bits given along with 0x200, such as 0x10 or 0x400,
    // have no effect.
    if (options & 0x200)
        options = 0x2 | 0x8;
    if (options & 0x80)
        getFileExtension(out, path, kExtensionAfterSeparator);
    if (options & 0x40) {
        if (hasDiskFile) {
            out = path;
        } else {
            // A document without a disk file gets a name made from its object address, which no
            // other living document can have at the same time.
            const QString temp = (prg && prg->vol) ? prg->vol->tempFolder.toQString() : QString();
            out.setQString(temp + u'/' + QString::number(identity()) + QStringLiteral(".html"));
        }
    }
    // 0x400 asks for an empty text instead of "[Untitled]", for callers that must not take the
    // placeholder for a name.
    auto pathOrUntitled = [&](StrStoreW &target) {
        if (!path.isEmpty())
            target = path;
        else if (!(options & 0x400))
            target = kUntitled;
        else
            target.clear();
    };
    if (options & 0x1) {
        StrStoreW full;
        pathOrUntitled(full);
        out.setQString(fileNamePart(full.toQStringView()));
    }
    if (options & 0x2)
        pathOrUntitled(out);
    // A disk file keeps what the earlier bits wrote. So does a web document whose URL is empty.
    if ((options & 0x8) && !hasDiskFile) {
        if (flags & kBrowserSource) {
            // This replaces the text even when baseLocation is empty, which is why getQuotedName
            // tests for an empty place.
            out = baseLocation;
        } else if (webRequest) {
            // 0x20 prefers the address reached after redirection. It needs both the flag and a
            // final URL, else the requested URL is used.
            if ((options & 0x20) && (webRequest->flags & fileinfoextraclass::kRelocated) &&
                !webRequest->finalUrl.isEmpty())
                out = webRequest->finalUrl;
            else if (!webRequest->url.isEmpty())
                out = webRequest->url;
        }
    }
    // The caption replaces everything written so far. The browser source is tested first, then the
    // disk file, then the web request, so a file on disk shows its file name even if it also has a
    // request.
    if (options & 0x10) {
        if (flags & kBrowserSource)
            out = kBrowserSourceCaption;
        else if (hasDiskFile)
            out.setQString(fileNamePart(pathText));
        else if (webRequest && !webRequest->url.isEmpty())
            out.setQString(webCaption(webRequest->url.toQStringView()));
        else
            out.setQString(fileNamePart(path.isEmpty() ? QStringView(kUntitled) : QStringView(pathText)));
        // A modified "index.html" reads "index.html**". 0x100 leaves the mark out for texts that
        // only name the document.
        if (isModified() && !(options & 0x100))
            out.append(kModifiedMark);
    }
    return out;
}

void fileinfoclass::getQuotedName(StrStoreW &out, uint32_t options)
{
    out.clear();
    // Without bit 1 the result is an empty text, not the previous content of out.
    if (!(options & 1))
        return;
    if (isFromWeb() || (flags & kBrowserSource)) {
        out.append(u"\"");
        // 0x110 is the caption without the modified mark, and 0xA below is the address. Together
        // they read like "b.html" [site/a/b.html], with the quotation marks around the caption
        // only.
        out.append(getString(0x110));
        out.append(u"\"");
        // The browser's source document has no place until a page came.
        if (const StrStoreW place = getString(0xA); !place.isEmpty()) {
            out.append(u" [");
            out.append(place);
            out.append(u"]");
        }
        return;
    }
    out.append(u"\"");
    out.append(getString(0x1));
    out.append(u"\"");
}

// The bits are handled in turn and each overwrites scratchText, so of several only the last that
// applies is seen. Null means that nothing applied.
const char16_t *fileinfoclass::getExtraString(uint32_t options)
{
    scratchText.clear();
    bool applied = false;
    if ((options & 1) && resultHandle >= 0) {
        // Both counts are padded to two digits: 3 errors and 12 warnings give "03e,12w".
        scratchText.setQString(QString::asprintf("%02de,%02dw", getInteger(1), getInteger(2)));
        applied = true;
    }
    if (options & 4) {
        scratchText = webRequest ? webRequest->userName() : StrStoreW();
        applied = true;
    }
    if (options & 8) {
        scratchText = webRequest ? webRequest->password() : StrStoreW();
        applied = true;
    }
    if ((options & 0x10) && webRequest) {
        scratchText = webRequest->url;
        applied = true;
    }
    // This bit overrides all the others, and the pointer may lead into another string than
    // scratchText.
    if (options & 0x20)
        return getBaseForLinks();
    // Bit 2 writes nothing itself. It turns the null for "nothing applied" into an empty text.
    if (applied || (options & 2))
        return scratchText.getString();
    return nullptr;
}

// Sources are tried from the most specific to the least: a fixed base, the base the document
// declares, the address after redirection, the requested URL, the disk path. Null means that
// relative links have no base.
const char16_t *fileinfoclass::getBaseForLinks()
{
    if (flags & (kBaseLocationPinned | kBrowserSource))
        return baseLocation.getString();
    if (resultHandle >= 0 && pyx.PYXGetString4W) {
        // A negative id means that the result holds no declared base, and the search goes on with
        // the request.
        const int32_t k = resultArrayId(resultHandle, id::kArrBaseHref);
        if (k >= 0) {
            scratchText.setString(pyx.PYXGetString4W(resultHandle, id::kArrayText, k, 0));
            // The value comes from markup, where an address can hold character references:
            // "a?x=1&amp;y=2" must become "a?x=1&y=2" to work as an address.
            scratchText.decodeCharacterReferences(0);
            return scratchText.getString();
        }
    }
    if (webRequest) {
        if ((webRequest->flags & fileinfoextraclass::kRelocated) && !webRequest->finalUrl.isEmpty())
            return webRequest->finalUrl.getString();
        if (!webRequest->url.isEmpty())
            return webRequest->url.getString();
    }
    if (hasDiskFile)
        return path.getString();
    return nullptr;
}

const StrStoreW &fileinfoclass::getURLOrPath() const
{
    // The reference leads into the request or the document, so it must not outlive either.
    return (webRequest && !webRequest->url.isEmpty()) ? webRequest->url : path;
}

const StrStoreW &fileinfoclass::getEffectiveURLOrPath() const
{
    if (webRequest && (webRequest->flags & fileinfoextraclass::kRelocated) && !webRequest->finalUrl.isEmpty())
        return webRequest->finalUrl;
    return getURLOrPath();
}

// Option 2 appends to out, 4 takes the code page of the disk file instead of the editor's, 1 adds
// brackets with a leading space and 8 a full stop. Options 9 give " [name]." for a known code
// page.
void fileinfoclass::getEncodingName(StrStoreW &out, uint32_t options) const
{
    if (!(options & 2))
        out.clear();
    const int32_t codePage = (options & 4) ? diskCodePage : editorCodePage;
    // Code page 0 is named as 1252, and a negative one has no name. The full stop of option 8 is
    // added even when no name was found.
    const char16_t *name = codePage < 0 ? nullptr : getCharsetNameFromCodePage(codePage == 0 ? 1252 : codePage);
    if (name) {
        if (options & 1)
            out.append(u" [");
        out.append(name);
        if (options & 1)
            out.append(u"]");
    }
    if (options & 8)
        out.append(u".");
}

bool fileinfoclass::looksLikeStyleSheet() const
{
    if (!document)
        return false;
    // The first line that settles the question ends the search. A text in which no line does is
    // read to its end and counts as not a style sheet.
    for (int i = 0; i < document->lineCount(); ++i) {
        const std::u16string line = document->lineText(i).toStdU16String();
        bool decided = false;
        const bool css = looksLikeCSSLine(line.c_str(), &decided, 0);
        if (decided)
            return css;
    }
    return false;
}

StrStoreW fileinfoclass::getDefaultExtension() const
{
    switch (type) {
    case doctype::kCss:
        return StrStoreW(u"css");
    case doctype::kJavaScript:
        return StrStoreW(u"js");
    case doctype::kJson:
        return StrStoreW(u"json");
    case doctype::kPlainText:
        return StrStoreW(u"txt");
    default:
        break;
    }
    // Only types without a fixed extension get here. The text is examined before the configured
    // default is used, so an unsaved style sheet is still offered "css".
    if (looksLikeStyleSheet())
        return StrStoreW(u"css");
    return (prg && prg->cfg) ? prg->cfg->defaultFileExtension : StrStoreW(u"html");
}

StrStoreW fileinfoclass::getTypeName() const
{
    // The scheme table is asked first, so a description found there wins over the fixed JSON name.
    if (const parserclass *entry = findParserScheme(&parserSchemes(), 2, type, nullptr))
        return entry->description;
    if (type == doctype::kJson)
        return StrStoreW(u"JSON");
    return StrStoreW(u"Unknown");
}

void fileinfoclass::setupOpenDialog(QFileDialog *dialog) const
{
    if (!dialog || !prg || !prg->ifc)
        return;
    const QStringList parts = prg->ifc->dialogFilterText.toQString().split(u'|');
    QStringList filters;
    // The filter text alternates label and patterns between bars: "Web|*.html;*.htm" becomes "Web
    // (*.html *.htm)", the form Qt expects. Testing i + 1 drops a last label that has no patterns.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts[i] + QStringLiteral(" (") + parts[i + 1].split(u';').join(u' ') + QStringLiteral(")"));
    dialog->setNameFilters(filters);
    const int32_t index = dialogFilterIndex();
    // The index counts from 1. Zero or a value beyond the list leaves the dialog's own selection.
    if (index >= 1 && index <= filters.size())
        dialog->selectNameFilter(filters[index - 1]);
}

int32_t fileinfoclass::dialogFilterIndex() const
{
    // A filter chosen earlier wins over the lookup by type and path. Zero is also what comes back
    // when there is no configuration to ask.
    if (openFilterIndex != 0 || !prg || !prg->ifc)
        return openFilterIndex;
    // The lookup compares the end of the text with ".css" and the like, so
    // it gets the path, dot included.
    return prg->ifc->fileTypeFlagsForExtension(type, path);
}
