// Reading an engine result into the document: its messages with their
// counters and categories, the content flags, the links; and clearing the
// result views.
#include "documents/fileinfoclass.h"

#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "documents/documentsport.h"
#include "documents/editor/editdocument.h"
#include "documents/tabinfoclass.h"
#include "engine_ids.h"

namespace id = qx::engine::id;

namespace {

// Turns an engine result into the document's message list, category list and counter array, and
// takes them down again. loadResultsFromEngine decides by option bits what to read. For messages
// it empties the lists, then readMessages fetches each message, counts it, stores the counters and
// sets the editor marks last. clearResults undoes this and resets the states that would make old
// data look current, so that a later query reads anew.
constexpr const char16_t *kNoCategory = u"No Category";
constexpr const char16_t *kPhpTipCommand = u"-IFACETIPFLAGPHPSYNTAXCHECK";
constexpr uint32_t kTipFlagPhpSyntax = 0x4000;
constexpr uint32_t kFlags2ShowStyles = 0x40;
constexpr uint32_t kFlags2ShowAccessibility = 0x1000;
constexpr uint32_t kFlags2ShowGrouped = 0x10;

bool g_phpTipQueued = false;

int32_t messageInteger(int32_t result, int32_t what, int32_t number)
{
    return pyx.PYXGetInteger2EZ(result, what, number);
}

StrStoreW messageText(int32_t result, int32_t what, int32_t number)
{
    return StrStoreW(pyx.PYXGetString2W(result, what, number));
}

int compareCategories(const StrStoreExW *a, const StrStoreExW *b)
{
    // Both the search and the insertion in readMessages use this function. They must agree, or a
    // category could be added twice. Names that differ only in case are one category.
    return a->toQStringView().compare(b->toQStringView(), Qt::CaseInsensitive);
}

// Slot of a kind within a group of four counters: error, warning, comment,
// message.
int kindSlot(int32_t kind)
{
    switch (kind) {
    case msginfoclass::kError:
        return 0;
    case msginfoclass::kWarning:
        return 1;
    case msginfoclass::kComment:
        return 2;
    case msginfoclass::kMessage:
        return 3;
    // A message of another kind is in none of the group counters but remains part of the total in
    // slot 0.
    default:
        return -1;
    }
}

int imageFor(int32_t kind)
{
    switch (kind) {
    case msginfoclass::kError:
        return 0;
    case msginfoclass::kWarning:
        return 1;
    case msginfoclass::kComment:
        return 2;
    case msginfoclass::kMessage:
        return 3;
    default:
        return -1;
    }
}

bool isXhtmlDoctype(const QString &line)
{
    // The doctype must start the line, without leading spaces, and "xhtml" must stand on that same
    // line.
    return line.startsWith(QStringLiteral("<!doctype"), Qt::CaseInsensitive) &&
           line.contains(QStringLiteral("xhtml"), Qt::CaseInsensitive);
}

} // namespace

int fileinfoclass::setMessageLineText(msginfoclass *message, uint32_t options)
{
    if (!message)
        return -1;
    if (options & 1) {
        // A message without a line shows an empty text instead of 0 or -1.
        if (message->line > 0)
            message->lineText.setQString(QString::number(message->line));
        else
            message->lineText.clear();
    }
    return 0;
}

void fileinfoclass::emptyMessagesKeepFlag()
{
    // The current message belongs to the list being emptied, so the pointer is reset first.
    currentMessage = nullptr;
    messages->clear();
    // A new zeroed array of full size keeps counter() answering 0, and readMessages relies on this
    // size when it stores its counts.
    messages->counters = std::make_unique<IntStoreW>(kCounterCount, 0);
    categories->clear();
}

// The blocks run in the order links, background checks, messages, content flags, and an early
// return skips the rest. Options 0x48 with messages already loaded return 3 before the content
// flags are renewed, so 0x40 is best asked for alone.
int fileinfoclass::loadResultsFromEngine(uint32_t options)
{
    int result = 0;
    if (options & 1) {
        const bool loaded = links && links->counters && links->counters->getCount() > 0 && (*links->counters)[0] != 0;
        // 0x10 keeps links that are already read. Without it they are read again each time.
        if (!((options & 0x10) && loaded)) {
            const char16_t *base = getBaseForLinks();
            // getBaseForLinks can return a pointer into baseLocation itself, so the text goes
            // through a separate StrStoreW before the assignment.
            baseLocation = base ? StrStoreW(base) : StrStoreW();
            if (documentLinkHooks().readLinks)
                result = documentLinkHooks().readLinks(*this);
            if ((options & 0x20) && documentLinkHooks().updateLinkArray)
                documentLinkHooks().updateLinkArray(*this, 5);
        }
    }
    if (options & 2) {
        if (resultHandle < 0)
            return 1;
        // Link checks start only if reading the links did not fail in the block above. Otherwise
        // the failure is reported as -2.
        if (result >= 0 && links) {
            if (documentLinkHooks().startBackgroundLinkChecks)
                documentLinkHooks().startBackgroundLinkChecks(*this);
        } else {
            result = -2;
        }
    }
    if (options & 8) {
        // Leaving here keeps the existing message objects, and with them the marks and the current
        // message.
        if (messagesLoaded())
            return 3;
        emptyMessagesKeepFlag();
        if (resultHandle < 0 || !pyx.PYXGetIntegerEZ) {
            // An empty list also counts as up to date when there is no result to read from.
            messages->isUnchanged = true;
            return 4;
        }
        result = readMessages();
    }
    if ((options & 0x40) && document) {
        // The second line is looked at too because an XHTML document may begin with an XML
        // declaration.
        const bool xhtml = isXhtmlDoctype(document->lineText(0)) || isXhtmlDoctype(document->lineText(1));
        contentFlags = xhtml ? (contentFlags | kXhtmlDoctype) : (contentFlags & ~kXhtmlDoctype);
    }
    return result;
}

int fileinfoclass::readMessages()
{
    const int32_t h = resultHandle;
    resultFlags = uint32_t(pyx.PYXGetFlag ? pyx.PYXGetFlag(h, id::kResInfoFlags, 0) : 0);
    if ((resultFlags & id::kResPhpSyntax) && !g_phpTipQueued) {
        // The flag is set before the settings are examined, so the tip gets one chance per run,
        // even if it was switched off at that moment.
        g_phpTipQueued = true;
        if (prg && prg->ifc && (prg->ifc->tipFlags & kTipFlagPhpSyntax) && prg->vol)
            prg->vol->queueCommand(QString::fromUtf16(kPhpTipCommand), volatileclass::kQueueOnce);
    }
    const int32_t n = pyx.PYXGetIntegerEZ(h, id::kResMessageCount);
    int32_t counts[kCounterCount] = {};
    // A negative count from the engine becomes 0 here, and the loop below does not run for it.
    counts[0] = std::max(n, 0);
    const uint32_t flags2 = (prg && prg->ifc) ? prg->ifc->flags2 : 0;
    int result = 0;
    messages->reserveSlots(uint32_t(counts[0]));
    for (int32_t i = 1; i <= n; ++i) {
        msginfoclass *m = nullptr;
        try {
            m = new msginfoclass();
        } catch (...) {
            // When memory runs out the messages read so far stay, and still get their counters and
            // marks.
            result = -1;
            break;
        }
        messages->isUnchanged = false;
        messages->appendPointer(m);
        // The engine numbers messages from 1. This number, not the list index, addresses the
        // message in later engine calls.
        m->number = i;
        m->fileInfo = this;
        m->kind = messageInteger(h, id::kMsgKind, i);
        m->line = messageInteger(h, id::kMsgLine, i);
        m->character = messageInteger(h, id::kMsgCharacter, i);
        m->spanLength = messageInteger(h, id::kMsgSpan, i);
        m->groupFlags = uint32_t(messageInteger(h, id::kMsgGroup, i));
        m->text = messageText(h, id::kMsgText, i);
        // A null matchText means that the engine gave no exact text, which stays distinct from an
        // empty one.
        if (const char16_t *match = pyx.PYXGetString2W(h, id::kMsgExactText, i))
            m->matchText = std::make_unique<StrStoreW>(match);
        m->canBeDisabled = messageInteger(h, id::kMsgCanDisable, i) != 0;
        m->category = messageText(h, id::kMsgCategory, i);
        m->firstFlag = messageInteger(h, id::kMsgFirstFlag, i);
        m->secondFlag = messageInteger(h, id::kMsgSecondFlag, i);
        m->messageId = messageInteger(h, id::kMsgId, i);
        if (pyx.PYXGetString6W)
            m->kindName.setString(pyx.PYXGetString6W(id::kMessageTypeName, m->kind));
        const bool styles = m->groupFlags & msginfoclass::kGroupStyles;
        const bool accessibility = m->groupFlags & msginfoclass::kGroupAccessibility;
        if (m->category.isEmpty() && (styles || accessibility))
            m->category = kNoCategory;
        const bool hasCategory = !m->category.isEmpty();
        // A message without a category is shown in any case. One with a category needs the setting
        // for its group, and one that is both style and accessibility is shown if either setting
        // is on.
        const bool shown = !hasCategory || (styles && (flags2 & kFlags2ShowStyles)) ||
                           (accessibility && (flags2 & kFlags2ShowAccessibility)) ||
                           (!styles && !accessibility && (flags2 & kFlags2ShowGrouped));
        m->shownInResults = shown ? 1 : 0;
        if (hasCategory) {
            // The probe serves as the search key and, if nothing matches, becomes the new entry.
            // Number 3 of an entry gathers the group kinds of all its messages by OR.
            auto probe = std::make_unique<StrStoreExW>();
            probe->setQString(m->category.toQStringView());
            const int at = categories->findPointer(probe.get(), compareCategories);
            if (at >= 0) {
                (*categories->items[at]->numberList())[3] |= m->getGroupKind();
            } else {
                // The name is escaped because it becomes HTML. Quotation marks are put back since
                // they need no escaping between tags.
                probe->setSubString(0, QStringLiteral("<b>") + m->category.toQString().toHtmlEscaped().replace(
                                                                   QStringLiteral("&quot;"), QStringLiteral("\"")) +
                                           QStringLiteral("</b>"));
                probe->numberList() = std::make_unique<IntStoreW>(4, 0);
                (*probe->numberList())[3] = m->getGroupKind();
                // Ownership passes to the category list here. On a match the probe is freed at the
                // end of the block instead.
                categories->addPointer(probe.release(), compareCategories);
            }
        }
        const int slot = kindSlot(m->kind);
        if (slot >= 0) {
            m->imageIndex = imageFor(m->kind);
            // Slots 21 and 22 count errors and warnings whether shown or not.
            if (m->kind == msginfoclass::kError)
                ++counts[21];
            if (m->kind == msginfoclass::kWarning)
                ++counts[22];
            // A shown accessibility warning has slot 1 and raises counts[2], counts[14] and
            // counts[22].
            if (shown)
                ++counts[1 + slot];
            // Each message enters one of these groups at most: styles come first, so a message
            // with both flags is not counted twice.
            if (styles)
                ++counts[9 + slot];
            else if (accessibility)
                ++counts[13 + slot];
            else if (hasCategory)
                ++counts[5 + slot];
        }
        setMessageLineText(m, 1);
    }
    for (int group = 0; group < 4; ++group) {
        int32_t sum = 0;
        // Group 2, for example, adds slots 9 to 12 and puts the sum in slot 19.
        for (int k = 0; k < 4; ++k)
            sum += counts[1 + group * 4 + k];
        counts[17 + group] = sum;
    }
    IntStoreW &out = *messages->counters;
    for (int slot = 0; slot < kCounterCount; ++slot)
        out[slot] = counts[slot];
    messages->isUnchanged = true;
    // Marks come last because they need the line and character of every message.
    setMessageMarks();
    return result;
}

int fileinfoclass::clearResults(uint32_t options)
{
    // Updating the results window implies 4, so the call below passes 4 whenever it is reached.
    if (options & 2)
        options |= 4;
    if (options & 1) {
        // The views let go of this document while its result handle is still valid.
        const bool messageViewEmptied = documentsPort().clearResultViewsOf(this);
        linkCheckSuppressed = true;
        linkCount = 0;
        // A zero here makes the next linkCounter call read the links again.
        if (links && links->counters && links->counters->getCount() > 0)
            (*links->counters)[0] = 0;
        if (messages)
            messages->isUnchanged = false;
        if (messageViewEmptied)
            appendToMessageWindow(nullptr, 0);
        clearLineMarks(1);
        // With 8 the document forgets the handle but does not free it, so the caller must still
        // hold it.
        if (!(options & 8) && resultHandle >= 0)
            checkedFreeHandle(resultHandle, 0);
        resultHandle = -1;
        resultMode = -1;
        contentFlags &= ~kStructureBuilt;
        retire(structureDocument);
        if (owner)
            writeTabCaption();
    }
    // With 0x10 a results list that shows another document is left alone.
    if (options & 2) {
        if ((options & 0x10) && documentsPort().resultsListShowsOther(this))
            return 0;
        return documentsPort().updateResultsWindow(this, (options & 4) ? 4 : 0);
    }
    return 0;
}

int fileinfoclass::copyEngineExportLines(FileStoreW *store, int32_t result, int kind) const
{
    if (result < 0)
        return -2;
    if (!store)
        return -1;
    store->clear();
    if (!pyx.PYXGetString2W)
        return 0;
    // Any kind other than 1 exports CSV.
    const int32_t what = kind == 1 ? id::kExportXmlLine : id::kExportCsvLine;
    for (int32_t i = 0;; ++i) {
        const char16_t *line = pyx.PYXGetString2W(result, what, i);
        // The engine has no line count to ask here: lines are fetched from index 0 until a null
        // pointer marks the end. An empty line does not end the export.
        if (!line)
            break;
        store->lines().appendPointer(new StrStoreW(line));
    }
    return 0;
}

int fileinfoclass::removeMessageMark(EditDocument *editorDocument, int32_t markNumber, uint32_t options)
{
    if (!editorDocument)
        return -1;
    // The name must be built exactly as markName does when the mark is set.
    const QString name = QStringLiteral("mark") + QString::number(markNumber);
    EditMarkerSet &marks = editorDocument->markers(0);
    const int line = marks.line(name);
    if (line < 0)
        return -1;
    if (options & 1)
        marks.remove(name);
    // The editor counts lines from 0 and messages from 1, so a mark on line index 4 returns 5.
    // That leaves -1 free for a mark that is gone.
    return line + 1;
}
