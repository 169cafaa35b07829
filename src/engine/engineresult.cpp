/*
 * Result handles. Named arrays are built once from the checker's links and
 * document facts; array ids are 1-based positions in kArrayNames; local links
 * keep the status the checker found for their target.
 */
#include "engine/engineresult.h"

#include "engine_ids.h"
#include "engine/linkresolver.h"
#include "engine/messageexport.h"
#include "engine/messageflags.h"
#include "engine/textutil.h"

#include <algorithm>
#include <array>
#include <atomic>

namespace qx::engine {

namespace {

// Answers queries about one finished run from the ResultInput moved into the constructor. An
// accessor picks the id through a switch or a row table, checks the index and reads m_in in place.
// The order of ArrayIndex ties the tables together: values below kBaseHref are link columns, the
// rest are document facts, and an array id is the value plus one. Message lines, the base and the
// export lines change under m_changing; effectiveBase, linkBase and exportLines expect their
// caller to hold it. Setting a base or a line drops what was derived from it, and the next read
// rebuilds that.
enum ArrayIndex : size_t {
    kLinks,
    kTypes,
    kLine,
    kChar,
    kComments,
    kFlags,
    kStatus,
    kStatusText,
    kMediaType,
    kBaseHref,
    kTitle,
    kMetaDescription,
    kArrayCount
};

// Filled by position, so a name must stand at the place its enumerator has; getIntegerByText turns
// the position found here into the array id.
constexpr std::array<std::u16string_view, kArrayCount> kArrayNames{
    id::kArrLinks,      id::kArrLinkTypes,      id::kArrLinkLine,      id::kArrLinkChar,
    id::kArrLinkComments, id::kArrLinkFlags,    id::kArrLinkStatus,    id::kArrLinkStatusText,
    id::kArrLinkMediaType, id::kArrBaseHref,    id::kArrTitle,         id::kArrMetaDescription};

/// A message's line: the caller may change it while other threads read it.
std::atomic_ref<int> lineOf(const CheckMessage &m) { return std::atomic_ref(const_cast<int &>(m.line)); }

// Read by ArrayIndex position and bound to kLinkColumns: true promises that the column has a
// number function, false that it has a text function. Array id 3, for example, is position 2,
// kLine, which is true and has a number function. A mismatch would make NamedArray call a null
// pointer.
constexpr std::array<bool, kArrayCount> kNumeric{false, false, true, true, false, true,
                                                 true,  false, false, false, false, false};

// One row per message field id: how a message answers it. The ids are
// engine_ids.h's kMsgIntegerIds and kMsgTextIds, in their order.
struct MessageInteger {
    int32_t id;
    // A plain function pointer, which lambdas without captures convert to, so the table can be
    // constexpr and be compared with the id list at compile time.
    int32_t (*get)(const CheckMessage &m);
};
// The line is the one field loaded atomically, because setIntegerAt may store it while another
// thread reads. An id of zero or less is reported as -1.
constexpr MessageInteger kMessageIntegers[] = {
    {id::kMsgKind, [](const CheckMessage &m) { return int32_t(m.kind); }},
    {id::kMsgLine, [](const CheckMessage &m) { return int32_t(lineOf(m).load(std::memory_order_relaxed)); }},
    {id::kMsgCharacter, [](const CheckMessage &m) { return int32_t(m.character); }},
    {id::kMsgSpan, [](const CheckMessage &m) { return int32_t(m.span); }},
    {id::kMsgFirstFlag, [](const CheckMessage &m) { return int32_t(firstMessageFlag(m.flags)); }},
    {id::kMsgGroup, [](const CheckMessage &m) { return int32_t(m.groupBits); }},
    {id::kMsgSecondFlag, [](const CheckMessage &m) { return int32_t(secondMessageFlag(m.flags)); }},
    {id::kMsgId, [](const CheckMessage &m) { return m.id > 0 ? int32_t(m.id) : -1; }},
    {id::kMsgCanDisable, [](const CheckMessage &m) { return m.canBeDisabled ? 1 : 0; }},
    {id::kMsgCombined, [](const CheckMessage &) { return 0; }}, // messages are never combined
};

struct MessageText {
    int32_t id;
    TextAnswer (*get)(const CheckMessage &m);
};
// An empty exact text is answered as no value, whereas an empty text or category is returned as an
// empty string.
constexpr MessageText kMessageTexts[] = {
    {id::kMsgText, [](const CheckMessage &m) -> TextAnswer { return m.text; }},
    {id::kMsgCategory, [](const CheckMessage &m) -> TextAnswer { return m.category; }},
    {id::kMsgExactText, [](const CheckMessage &m) { return m.exactText.empty() ? TextAnswer() : TextAnswer(m.exactText); }},
};

// Compares length and order, not just membership: the same ids in a different order fail too.
template <class Row, size_t N, size_t M>
constexpr bool sameIds(const Row (&rows)[N], const int32_t (&ids)[M])
{
    if (N != M)
        return false;
    for (size_t i = 0; i < N; ++i)
        if (rows[i].id != ids[i])
            return false;
    return true;
}
// Adding an id to the list without a row here stops the build, instead of leaving the id to be
// refused at run time.
static_assert(sameIds(kMessageIntegers, id::kMsgIntegerIds), "one row per id of kMsgIntegerIds");
static_assert(sameIds(kMessageTexts, id::kMsgTextIds), "one row per id of kMsgTextIds");

// Linear search over a handful of rows; null means that the field id has no row, which callers
// turn into an unknown id or a missing text.
template <class Row, size_t N>
const Row *findRow(const Row (&rows)[N], int32_t fieldId)
{
    const auto it = std::find_if(std::begin(rows), std::end(rows), [fieldId](const Row &r) { return r.id == fieldId; });
    return it == std::end(rows) ? nullptr : it;
}

constexpr const char16_t *kNoteText =
    u"Notes give information about the document; they do not mean that something is wrong.";

} // namespace

EngineResult::EngineResult(ResultInput input) : EngineObject(id::kKindResult), m_in(std::move(input))
{
    // Must run after m_in has been filled, since the arrays keep a pointer to m_in.check.links.
    // The object cannot be copied, so that pointer stays valid for its lifetime.
    buildArrays();
}

namespace {

/// How each link column answers for one link; the columns are the arrays before kBaseHref.
struct LinkColumn {
    // Returns a reference into the link, not a copy, so that keptStringPair can hand out the
    // address of the stored string.
    const std::u16string &(*text)(const CheckLink &link);
    int32_t (*number)(const CheckLink &link);
};

// Needs both the local flag and a positive status; a local link whose status is still 0 counts as
// not checked.
bool hasLocalStatus(const CheckLink &link)
{
    return (link.flags & id::kLinkLocal) && link.localStatus > 0;
}

// Gives the status text column something lasting to refer to when a link has no local status; a
// temporary would leave a dangling reference.
const std::u16string kNoText;

// Rows follow ArrayIndex from kLinks to kMediaType. In a row exactly one of the two functions is
// set and the other is null, so callers must look at NamedArray::numeric before choosing number or
// text.
constexpr LinkColumn kLinkColumns[kBaseHref] = {
    {[](const CheckLink &l) -> const std::u16string & { return l.url; }, nullptr},
    {[](const CheckLink &l) -> const std::u16string & { return l.type; }, nullptr},
    {nullptr, [](const CheckLink &l) { return int32_t(l.line); }},
    {nullptr, [](const CheckLink &l) { return int32_t(l.character); }},
    {[](const CheckLink &l) -> const std::u16string & { return l.comment; }, nullptr},
    {nullptr, [](const CheckLink &l) { return int32_t(l.flags); }},
    {nullptr, [](const CheckLink &l) { return hasLocalStatus(l) ? int32_t(l.localStatus) : id::kLinkNotChecked; }},
    {[](const CheckLink &l) -> const std::u16string & { return hasLocalStatus(l) ? l.localStatusText : kNoText; },
        nullptr},
    {[](const CheckLink &l) -> const std::u16string & { return l.expectedMediaType; }, nullptr},
};

} // namespace

// Precondition: a numeric array and an index below size(). Numeric arrays are all link columns, so
// links is set whenever this is reached through the checks of getIntegerPair or getStringPair.
int32_t EngineResult::NamedArray::number(size_t index) const
{
    return kLinkColumns[column].number((*links)[index]);
}

// Link columns read from the shared links, document facts from the array's own texts. The caller
// has already checked the index and that the array is not numeric.
const std::u16string &EngineResult::NamedArray::text(size_t index) const
{
    return links ? kLinkColumns[column].text((*links)[index]) : texts[index];
}

void EngineResult::buildArrays()
{
    m_arrays.resize(kArrayCount);
    for (size_t i = 0; i < kArrayCount; ++i) {
        m_arrays[i].name = kArrayNames[i];
        m_arrays[i].numeric = kNumeric[i];
        if (i < kBaseHref) {
            // All the link columns share one vector, so they have the same size, and emptying it
            // empties them together.
            m_arrays[i].links = &m_in.check.links;
            m_arrays[i].column = i;
        }
    }
    // A document fact holds one text or none; an empty one is left out, and array() then treats
    // the array as absent.
    if (!m_in.check.baseHref.empty())
        m_arrays[kBaseHref].texts.push_back(m_in.check.baseHref);
    if (!m_in.check.title.empty())
        m_arrays[kTitle].texts.push_back(m_in.check.title);
    if (!m_in.check.metaDescription.empty())
        m_arrays[kMetaDescription].texts.push_back(m_in.check.metaDescription);
}

// Message numbers start at 1: number 1 is element 0, while 0, negative numbers and numbers past
// the count give null. The test for less than 1 comes first so that a negative number is not cast
// to a huge size_t.
const CheckMessage *EngineResult::message(int32_t number) const
{
    if (number < 1 || size_t(number) > m_in.check.messages.size())
        return nullptr;
    return &m_in.check.messages[size_t(number) - 1];
}

// Ids run from 1 to kArrayCount, which is 12. A link array without links is still returned, with
// size 0, but a document fact without text gives null: for a document with no title, id 11 is
// refused while id 1 is accepted.
const EngineResult::NamedArray *EngineResult::array(int32_t arrayId) const
{
    if (arrayId < 1 || size_t(arrayId) > m_arrays.size())
        return nullptr;
    const NamedArray &a = m_arrays[size_t(arrayId) - 1];
    // The document facts exist only when the document has them.
    if (size_t(arrayId) - 1 >= kBaseHref && a.size() == 0)
        return nullptr;
    return &a;
}

// Scans the messages on each call; a message's kind does not change after construction, so no lock
// is needed.
int32_t EngineResult::countOfKind(MessageKind kind) const
{
    return int32_t(std::count_if(m_in.check.messages.begin(), m_in.check.messages.end(),
                                 [kind](const CheckMessage &m) { return m.kind == kind; }));
}

IntAnswer EngineResult::getInteger(int32_t integerId)
{
    switch (integerId) {
    case id::kResErrors:
        return IntAnswer::of(countOfKind(MessageKind::Error));
    case id::kResWarnings:
        return IntAnswer::of(countOfKind(MessageKind::Warning));
    case id::kResMessages:
        return IntAnswer::of(countOfKind(MessageKind::Message));
    case id::kResComments:
        return IntAnswer::of(countOfKind(MessageKind::Comment));
    case id::kResMessageCount:
        return IntAnswer::of(int32_t(m_in.check.messages.size()));
    case id::kResStructureCount:
        return IntAnswer::of(int32_t(m_in.check.structure.size()));
    case id::kResElementCount:
        return IntAnswer::of(int32_t(m_in.check.elements.size()));
    case id::kResMisspellings:
        // In a spelling run all messages count as misspellings, whatever their kind; for other
        // document kinds the answer is 0.
        return IntAnswer::of(m_in.documentKind == id::kDocSpelling ? int32_t(m_in.check.messages.size()) : 0);
    case id::kResRepeatedWords:
        return IntAnswer::of(0);
    case id::kJobOutputLineCount:
    case id::kJobOutputCodePage:
    case id::kJobOutputHasMark:
        // The output pointer is passed on as it is, and it is null for validations.
        return ToolOutput::integer(m_in.output, integerId);
    default:
        return IntAnswer::fail(id::kUnknownId);
    }
}

int32_t EngineResult::setInteger(int32_t integerId, int32_t value)
{
    if (integerId == id::kResPrepareElements)
        return 0; // the statistics are ready with the result
    // A nonzero value frees both export caches; zero changes nothing but still succeeds. A later
    // export read builds the lines again, so releasing early costs time, not data.
    if (integerId == id::kResRelease) {
        std::lock_guard lock(m_changing);
        if (value) {
            m_xml = {};
            m_csv = {};
        }
        return 0;
    }
    // Swapping with an empty temporary gives the memory back, which clear() would not do. The
    // vector object stays in place, so the arrays' pointers to it hold and their size becomes 0.
    // Link reads do not take m_changing, so this must come after the last of them, and pointers
    // got from keptStringPair for link texts end here.
    if (integerId == id::kResLinksRead) {
        std::lock_guard lock(m_changing);
        if (value)
            std::vector<CheckLink>().swap(m_in.check.links);
        return 0;
    }
    return id::kUnknownId;
}

IntAnswer EngineResult::getIntegerAt(int32_t integerId, int32_t index)
{
    // Here index is an array id, counted from 1, unlike the indexes of structure lines and
    // elements below, which start at 0.
    if (integerId == id::kArrayCount) {
        const NamedArray *a = array(index);
        return a ? IntAnswer::of(int32_t(a->size())) : IntAnswer::fail(id::kBadArgument);
    }
    if (integerId == id::kStructLine || integerId == id::kStructCharacter) {
        if (index < 0 || size_t(index) >= m_in.check.structure.size())
            return IntAnswer::fail(id::kBadArgument);
        const StructureLine &s = m_in.check.structure[size_t(index)];
        return IntAnswer::of(integerId == id::kStructLine ? s.line : s.character);
    }
    if (integerId == id::kElemUsed || integerId == id::kElemStarted || integerId == id::kElemEnded) {
        if (index < 0 || size_t(index) >= m_in.check.elements.size())
            return IntAnswer::fail(id::kBadArgument);
        const ElementStat &e = m_in.check.elements[size_t(index)];
        return IntAnswer::of(integerId == id::kElemUsed      ? e.count
                             : integerId == id::kElemStarted ? e.startTags
                                                             : e.endTags);
    }
    // Answered ahead of the row table because it belongs to the whole run and not to a message;
    // only index 0 exists.
    if (integerId == id::kMsgQuotedCount)
        return index == 0 ? IntAnswer::of(m_in.quotedCount) : IntAnswer::fail(id::kBadArgument);
    const MessageInteger *row = findRow(kMessageIntegers, integerId);
    if (!row)
        return IntAnswer::fail(id::kUnknownId);
    const CheckMessage *m = message(index);
    return m ? IntAnswer::of(row->get(*m)) : IntAnswer::fail(id::kBadArgument);
}

// The line is the only message field that can be changed; index is a message number from 1.
int32_t EngineResult::setIntegerAt(int32_t integerId, int32_t index, int32_t value)
{
    if (integerId != id::kMsgLine)
        return id::kUnknownId;
    if (index < 1 || size_t(index) > m_in.check.messages.size())
        return id::kBadArgument;
    // Export lines are built under the same lock, so an export sees the line either before or
    // after the store, and one built earlier is dropped below. The store is atomic as well because
    // getIntegerAt reads lines without the lock; relaxed order is enough, as no other data is
    // published through the line.
    std::lock_guard lock(m_changing);
    lineOf(m_in.check.messages[size_t(index) - 1]).store(value, std::memory_order_relaxed);
    m_xml = {};
    m_csv = {};
    return 0;
}

// Names must match exactly, including case. A known name whose document fact is absent fails with
// kFail just like an unknown name, so a returned id can be passed to the other array calls.
IntAnswer EngineResult::getIntegerByText(int32_t textId, std::u16string_view name)
{
    if (textId != id::kArrayIdByName)
        return IntAnswer::fail(id::kUnknownId);
    for (size_t i = 0; i < m_arrays.size(); ++i)
        if (m_arrays[i].name == name)
            return array(int32_t(i) + 1) ? IntAnswer::of(int32_t(i) + 1) : IntAnswer::fail(id::kFail);
    return IntAnswer::fail(id::kFail);
}

// Here index counts from 0 within the array. Asking for a number from a text array is
// kBadArgument, which also keeps the null number functions from being called.
IntAnswer EngineResult::getIntegerPair(int32_t pairId, int32_t arrayId, int32_t index)
{
    if (pairId != id::kArrayNumber)
        return IntAnswer::fail(id::kUnknownId);
    const NamedArray *a = array(arrayId);
    if (!a || !a->numeric || index < 0 || size_t(index) >= a->size())
        return IntAnswer::fail(id::kBadArgument);
    return IntAnswer::of(a->number(size_t(index)));
}

IntAnswer EngineResult::getFlagWord(int32_t word)
{
    switch (word) {
    case id::kResFlags: return IntAnswer::of(int32_t(m_in.resultFlags));
    case id::kResToolFlags: return IntAnswer::of(int32_t(m_in.toolFlags));
    case id::kResInfoFlags: return IntAnswer::of(0);
    default: return IntAnswer::fail(id::kUnknownId);
    }
}

TextAnswer EngineResult::getString(int32_t stringId)
{
    switch (stringId) {
    case id::kResBase: {
        std::lock_guard lock(m_changing);
        return effectiveBase();
    }
    case id::kResBaseError: {
        // The lock spans both the making of the effective base and its check, since setString may
        // replace it from another thread.
        std::lock_guard lock(m_changing);
        std::u16string problem = baseProblem(effectiveBase());
        return problem.empty() ? TextAnswer() : TextAnswer(std::move(problem));
    }
    case id::kResNote:
        return std::u16string(kNoteText);
    case id::kJobFailureText:
        return m_in.check.failureText.empty() ? TextAnswer() : TextAnswer(m_in.check.failureText);
    default:
        return std::nullopt;
    }
}

int32_t EngineResult::setString(int32_t stringId, TextArg text)
{
    if (stringId != id::kResBase)
        return id::kUnknownId;
    std::lock_guard lock(m_changing);
    // A missing text removes the caller's base, so the document's own base applies again. Both
    // caches go together because m_linkBase is parsed from m_effectiveBase; keeping it would
    // resolve links against the old base.
    if (text)
        m_base = std::u16string(*text);
    else
        m_base.reset();
    m_effectiveBase.reset();
    m_linkBase.reset();
    return 0;
}

// First choice is a base set by the caller that is not blank, taken untrimmed. Otherwise the
// document URL, or its name if the URL is empty, is used, with the document's base href resolved
// against it when there is one. If that cannot be resolved, the document itself is the base. The
// caller must hold m_changing, which is not recursive.
const std::u16string &EngineResult::effectiveBase()
{
    if (m_effectiveBase)
        return *m_effectiveBase;
    if (m_base && !trimAscii(*m_base).empty())
        return m_effectiveBase.emplace(*m_base);
    const std::u16string &document = !m_in.documentUrl.empty() ? m_in.documentUrl : m_in.documentName;
    if (!m_in.check.baseHref.empty())
        if (auto resolved = resolveLink(document, m_in.check.baseHref))
            return m_effectiveBase.emplace(std::move(*resolved));
    return m_effectiveBase.emplace(document);
}

// Parses the base on first use, so resolving many links does not parse it again. The caller must
// hold m_changing.
const LinkBase &EngineResult::linkBase()
{
    if (!m_linkBase)
        m_linkBase.emplace(effectiveBase());
    return *m_linkBase;
}

TextAnswer EngineResult::getStringAt(int32_t stringId, int32_t index)
{
    switch (stringId) {
    case id::kStructText: {
        if (index < 0 || size_t(index) >= m_in.check.structure.size())
            return std::nullopt;
        const StructureLine &s = m_in.check.structure[size_t(index)];
        // Two spaces per level: depth 3 gives 6 spaces. A negative depth counts as 0, since it
        // would otherwise become a huge size_t.
        const size_t indent = size_t(std::max(0, s.depth)) * 2;
        std::u16string line;
        line.reserve(indent + s.text.size());
        line.assign(indent, u' ');
        line += s.text;
        return line;
    }
    case id::kElemName:
        if (index < 0 || size_t(index) >= m_in.check.elements.size())
            return std::nullopt;
        return m_in.check.elements[size_t(index)].name;
    case id::kJobOutputLine:
        return m_in.output ? m_in.output->line(index) : std::nullopt;
    case id::kExportXmlLine:
    case id::kExportCsvLine: {
        // Held until the line has been copied into the answer, because a release or a line change
        // may clear the cached vector.
        std::lock_guard lock(m_changing);
        const std::vector<std::u16string> &lines = exportLines(stringId);
        if (index < 0 || size_t(index) >= lines.size())
            return std::nullopt;
        return lines[size_t(index)];
    }
    default:
        break;
    }
    // Other ids are looked up as message texts, where index is a message number from 1; an unknown
    // id and a bad number both give nullopt.
    const MessageText *row = findRow(kMessageTexts, stringId);
    const CheckMessage *m = message(index);
    return row && m ? row->get(*m) : std::nullopt;
}

// An empty cache means not built yet, so clearing m_xml or m_csv is all it takes to have them made
// again with the current line numbers. The returned reference is valid only while the caller holds
// m_changing.
const std::vector<std::u16string> &EngineResult::exportLines(int32_t which)
{
    std::vector<std::u16string> &lines = which == id::kExportXmlLine ? m_xml : m_csv;
    if (lines.empty())
        lines = which == id::kExportXmlLine ? exportMessagesXml(m_in.check.messages, m_in.documentName)
                                            : exportMessagesCsv(m_in.check.messages);
    return lines;
}

// Tries the kept text first and copies it; what remains is numeric arrays, whose values are
// formatted as text. So a link's line can be read either as a number or as a string.
TextAnswer EngineResult::getStringPair(int32_t pairId, int32_t arrayId, int32_t index)
{
    if (const std::u16string *kept = keptStringPair(pairId, arrayId, index))
        return *kept;
    const NamedArray *a = array(arrayId);
    if (pairId != id::kArrayText || !a || !a->numeric || index < 0 || size_t(index) >= a->size())
        return std::nullopt;
    return numberText(a->number(size_t(index)));
}

// The pointer leads into the result's own storage, with no lock held, and lasts as long as the
// result and, for link columns, until the links are released. Numeric arrays give null because
// their text is not stored.
const std::u16string *EngineResult::keptStringPair(int32_t pairId, int32_t arrayId, int32_t index)
{
    if (pairId != id::kArrayText)
        return nullptr;
    const NamedArray *a = array(arrayId);
    if (!a || a->numeric || index < 0 || size_t(index) >= a->size())
        return nullptr;
    return &a->text(size_t(index));
}

TextAnswer EngineResult::getStringByText(int32_t textId, std::u16string_view text)
{
    if (textId != id::kAbsoluteUrl)
        return std::nullopt;
    // The first call fills m_linkBase and setString may drop it, so the lock covers the resolving
    // as well.
    std::lock_guard lock(m_changing);
    return linkBase().resolve(text);
}

} // namespace qx::engine
