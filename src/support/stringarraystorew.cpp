/*
 * StringArrayStoreW: the add rules of addStringEx2, searches, joins, splits
 * and list copies.
 */
#include "support/stringarraystorew.h"

#include "support/charclass.h"
#include "support/textcompare.h"

#include <string_view>
#include <vector>

using qx::support::isAsciiWhiteSpace;

namespace {

// Keeps an ordered list of owned string items in which a slot may also be null, so the loops over
// the slots check for null before they read an item. Adding goes through addStringEx2: appending,
// splitting and copying from a string array choose option bits and leave duplicates, empty texts
// and the maximum to it. The two extended searches share searchItems, and comparisons that may
// ignore case go through textsEqual. Pointers returned by the find methods still belong to the
// list.
constexpr char16_t kBadPointerKind[] = u"2015123100";

bool textsEqual(std::u16string_view a, std::u16string_view b, bool caseSensitive)
{
    return caseSensitive ? a == b : qx::support::equalsNoCase(a, b);
}

// An empty slot reads as an empty text, which lets equals treat it like an item without text.
std::u16string_view textOf(const StringArrayStoreObject *item)
{
    return item ? item->view() : std::u16string_view();
}

// The part of the new text that kCompareBeforeParen compares: up to its
// first "(", or npos (the whole text) when it has none or begins with one.
size_t parenPrefix(std::u16string_view text)
{
    // "Report (2)" gives 7, the blank included. A text starting with "(" gives npos, because a
    // prefix of length 0 would match every item.
    const size_t paren = text.find(u'(');
    return paren == 0 ? std::u16string_view::npos : paren;
}

// Whether other equals the new text under the kCaseSensitive and
// kCompareBeforeParen rules.
bool equalForRemoval(std::u16string_view newText, std::u16string_view other, uint32_t options)
{
    const bool caseSensitive = options & StringArrayStoreW::kCaseSensitive;
    if (options & StringArrayStoreW::kCompareBeforeParen) {
        const size_t prefix = parenPrefix(newText);
        // Only the new text decides the prefix. A new "Ab (1)" compares "Ab ", so ignoring case it
        // equals "ab (2)" and also "ab cd". An item shorter than the prefix cannot match.
        if (prefix != std::u16string_view::npos)
            return other.size() >= prefix && textsEqual(newText.substr(0, prefix), other.substr(0, prefix),
                                                        caseSensitive);
    }
    return textsEqual(newText, other, caseSensitive);
}

} // namespace

StringArrayStoreObject::StringArrayStoreObject(const StringArrayStoreObject &other) : StrStoreW_NoPreAlloc()
{
    // An item without a buffer is copied as one without a buffer.
    if (other.hasBuffer())
        setStringAndStringLength_NoTerminatingNull(other.getString(), other.getStringLength());
    // The copy gets its own number list, so changing one item's numbers leaves the other's alone.
    if (other.numbers)
        numbers = std::make_unique<IntStoreW>(*other.numbers);
}

StringArrayStoreObject *StringArrayStoreW::item(int index) const noexcept
{
    // The sign is tested before the cast, which would turn a negative index into a large one. A
    // slot in range can still be null.
    if (index < 0 || uint32_t(index) >= logicalLength())
        return nullptr;
    return items[index];
}

// Works in a fixed order: checks, duplicate search, building the item, insertion, removal of equal
// items, maximum. A refusal therefore comes before the list or the caller's string is touched.
bool StringArrayStoreW::addStringEx2(const void *text, int pointerKind, int *outIndex, uint32_t options)
{
    // Set first so that each early return, and the exception too, reports that nothing was added.
    if (outIndex)
        *outIndex = -1;
    if (!text)
        return false;
    if (pointerKind != kWideText && pointerKind != kStrStoreW)
        throw JyxException(std::u16string_view(kBadPointerKind));

    // The const is cast away only for kTakeBuffer, which swaps the caller's string; otherwise the
    // string is just read.
    auto *store = pointerKind == kStrStoreW ? static_cast<StrStoreW *>(const_cast<void *>(text)) : nullptr;
    const std::u16string_view given = store ? store->view() : std::u16string_view(static_cast<const char16_t *>(text));
    // This tests the text as given; trimming and collapsing happen later, on the new item.
    if (given.empty() && !(options & kAcceptEmpty))
        return (options & kEmptyRefusedIsTrue) != 0;

    if (options & kSkipIfPresent) {
        const bool caseSensitive = options & kCaseSensitive;
        for (uint32_t i = 0; i < logicalLength(); ++i) {
            if (items[i] && textsEqual(items[i]->view(), given, caseSensitive))
                return false;
        }
    }

    auto fresh = std::make_unique<StringArrayStoreObject>();
    // After the swap the caller's string has changed, so given must not be used below this point;
    // later steps read the new item instead.
    if (store && (options & kTakeBuffer))
        fresh->swap(*store);
    else
        fresh->setStringAndStringLength_NoTerminatingNull(given.data(), uint32_t(given.size()));
    if (options & kTrim)
        fresh->trim(0);
    if (options & kCollapseWhiteSpace)
        fresh->collapseWhiteSpace(0);

    // The front is the default, which puts the newest entry of a most-recently-used list first.
    int position = (options & kAtEnd) ? int(inarray) : 0;
    StringArrayStoreObject *added = fresh.release();
    insertPointerAt(added, position);

    // Equal items go only after the insert, so position has to follow the removals. Adding "B"
    // with kAtEnd to "b", "A" first gives "b", "A", "B" with position 2; removing "b" leaves "A",
    // "B" and position 1.
    if (options & kRemoveEqual) {
        for (int j = 0; j < int(inarray);) {
            StringArrayStoreObject *other = items[j];
            // The new item equals itself, so it has to be skipped by position.
            if (j == position || !other || !equalForRemoval(added->view(), other->view(), options)) {
                ++j;
                continue;
            }
            // The text must be taken over before removePointerAt drops the old item. The cast
            // limits the copy to the string, so the old item's numbers are not carried over, and
            // later comparisons use the text taken over.
            if (options & kKeepOlderText)
                *static_cast<StrStoreW *>(added) = *other;
            // j stays where it is, since the following item moves into this slot.
            removePointerAt(j);
            if (j < position)
                --position;
        }
    }

    // Where the item stands once the equal ones are gone.
    if (outIndex)
        *outIndex = position;
    if (maxCount < 0 || (options & kNoMaximum))
        return true;
    // With maxCount 3, adding "D" at the front of "A", "B", "C" leaves "D", "A", "B". With kAtEnd
    // the new item itself falls beyond the limit, and *outIndex tells the caller, not the result.
    const bool trimmed = removeFrom(maxCount) >= 0;
    if (outIndex && position >= int(inarray))
        *outIndex = -1; // the maximum cut it off again
    return trimmed;
}

StringArrayStoreW &StringArrayStoreW::appendAll(const StringArrayStoreW &other)
{
    // An empty slot counts as an empty text, which kAtEnd refuses anyway.
    const uint32_t n = other.logicalLength();
    // The length is read once beforehand, so appending a list to itself ends. The item passes
    // through a void pointer and is read back as a StrStoreW, so the string must remain its first
    // part. This list's maxCount applies to each add.
    for (uint32_t i = 0; i < n; ++i)
        if (other.items[i])
            addStringEx2(static_cast<const void *>(other.items[i]), kStrStoreW, nullptr, kAtEnd);
    return *this;
}

StrStoreW &StringArrayStoreW::join(StrStoreW &target, char16_t separator) const
{
    // Cleared before any item is read, so target must not be an item of this list.
    target.clear();
    bool first = true;
    for (uint32_t i = 0; i < logicalLength(); ++i) {
        if (!items[i])
            continue;
        // Testing first rather than the index avoids a separator after leading empty slots. Items
        // with empty text still count: "a", "", "b" with ';' give "a;;b".
        if (!first && separator)
            target.append(separator);
        target.append(*items[i]);
        first = false;
    }
    return target;
}

StrStoreW &StringArrayStoreW::joinAsPhrase(StrStoreW &target, uint32_t options) const
{
    if (!(options & 8))
        target.clear();
    // Collected beforehand so that the count and the last place refer to the items really written,
    // not to slots.
    std::vector<const StringArrayStoreObject *> parts;
    for (uint32_t i = 0; i < logicalLength(); ++i)
        if (items[i])
            parts.push_back(items[i]);
    if ((options & 2) && !parts.empty())
        parts.erase(parts.begin());

    const char16_t *conjunction = (options & 4) ? u"and " : (options & 0x10) ? u"or " : nullptr;
    const size_t n = parts.size();
    for (size_t k = 0; k < n; ++k) {
        // Two items with a conjunction need no comma: "a" and "b". Three give "a", "b", and "c";
        // without a conjunction only commas separate them.
        if (k > 0)
            target.append(conjunction && n == 2 ? u" " : u", ");
        if (k > 0 && k == n - 1 && conjunction)
            target.append(conjunction);
        const bool quote = !(options & 1) && !((options & 0x20) && parts[k]->view().find(u' ') != std::u16string_view::npos);
        if (quote)
            target.append(u'"');
        target.append(*parts[k]);
        if (quote)
            target.append(u'"');
    }
    return target;
}

StringArrayStoreObject *StringArrayStoreW::findText(const char16_t *text) const
{
    if (!text)
        return nullptr;
    const std::u16string_view t(text);
    // An empty text finds an item with empty text, but not an empty slot.
    for (uint32_t i = 0; i < logicalLength(); ++i)
        if (items[i] && items[i]->view() == t)
            return items[i];
    return nullptr;
}

StringArrayStoreObject *StringArrayStoreW::findString(const StrStoreW &s) const
{
    // Compares the whole view of s, whereas findText ends its text at the first NUL.
    for (uint32_t i = 0; i < logicalLength(); ++i)
        if (items[i] && items[i]->view() == s.view())
            return items[i];
    return nullptr;
}

namespace {

int searchItems(const StringArrayStoreW &list, std::u16string_view text, uint32_t options)
{
    const bool caseSensitive = options & 1;
    for (uint32_t i = 0; i < list.logicalLength(); ++i) {
        const StringArrayStoreObject *it = list.items[i];
        if (!it)
            continue;
        // With option 2 the item is looked for inside the text, not the reverse: item "cat"
        // matches text "concatenate".
        const bool match = (options & 2)
                               ? qx::support::findLastText(text, it->view(), !caseSensitive) != qx::support::kNoMatch
                               : textsEqual(it->view(), text, caseSensitive);
        if (match)
            return (options & 4) ? int(i) : 1;
    }
    return (options & 4) ? -1 : 0;
}

} // namespace

int StringArrayStoreW::findTextEx(const char16_t *text, uint32_t options) const
{
    if (!text)
        return (options & 4) ? -1 : 0;
    return searchItems(*this, std::u16string_view(text), options);
}

int StringArrayStoreW::findStringEx(const StrStoreW &s, uint32_t options) const
{
    return searchItems(*this, s.view(), options);
}

bool StringArrayStoreW::findMatchingPattern(const StrStoreW &s, int *outIndex) const
{
    for (uint32_t i = 0; i < logicalLength(); ++i) {
        // The item is the pattern and s the text tested. Without a match *outIndex is left
        // untouched, so callers must go by the result.
        if (items[i] && s.matchesWildcardPattern(items[i]->getString(), 0, 0)) {
            if (outIndex)
                *outIndex = int(i);
            return true;
        }
    }
    return false;
}

int StringArrayStoreW::countTextNoCase(const char16_t *text) const
{
    if (!text)
        return 0;
    const std::u16string_view t(text);
    int n = 0;
    for (uint32_t i = 0; i < logicalLength(); ++i)
        if (items[i] && qx::support::equalsNoCase(items[i]->view(), t))
            ++n;
    return n;
}

int32_t StringArrayStoreW::getItemNumber(int index, int n) const
{
    const StringArrayStoreObject *it = item(index);
    // A stored -1 looks the same to the caller as an absent number.
    if (!it || !it->numbers || n < 0 || uint32_t(n) >= it->numbers->getCount())
        return -1;
    return (*it->numbers)[n];
}

void StringArrayStoreW::setItemNumber(int index, int n, int32_t value)
{
    StringArrayStoreObject *it = item(index);
    if (!it || n < 0)
        return;
    if (!it->numbers)
        it->numbers = std::make_unique<IntStoreW>();
    // Setting number 2 to 7 on an item without numbers gives -1, -1, 7.
    it->numbers->setLength(n + 1, -1);
    (*it->numbers)[n] = value;
}

void StringArrayStoreW::splitString(const char16_t *text, char16_t separator, uint32_t options)
{
    // Clearing comes before text is read, so text must not point into an item of this list.
    if (options & 0x10)
        clear();
    if (!text)
        return;
    const std::u16string_view v(text);
    const bool atWhiteSpace = options & 8;
    auto isSeparator = [&](char16_t c) { return atWhiteSpace ? isAsciiWhiteSpace(c) : (separator && c == separator); };
    size_t pos = 0;
    for (;;) {
        // "a,,b" gives "a", "", "b" without options and "a", "b" with option 2. A separator at the
        // very end still yields an empty last part, which only option 1 drops.
        if (options & 2)
            while (pos < v.size() && isSeparator(v[pos]))
                ++pos;
        size_t end = pos;
        while (end < v.size() && !isSeparator(v[end]))
            ++end;
        StrStoreW part;
        part.setStringAndStringLength_NoTerminatingNull(v.data() + pos, uint32_t(end - pos));
        // Trimming precedes the empty test, so options 1 and 4 together also drop parts of white
        // space only.
        if (options & 4)
            part.trim(0);
        if (!((options & 1) && part.isEmpty()))
            addStringEx2(&part, nullptr, kAtEnd | kNoMaximum | kAcceptEmpty);
        if (end >= v.size())
            return;
        pos = end + 1;
    }
}

void StringArrayStoreW::splitAtWhiteSpace(const char16_t *text)
{
    if (!text)
        return;
    const std::u16string_view v(text);
    size_t pos = 0;
    while (pos < v.size()) {
        while (pos < v.size() && isAsciiWhiteSpace(v[pos]))
            ++pos;
        size_t end = pos;
        while (end < v.size() && !isAsciiWhiteSpace(v[end]))
            ++end;
        StrStoreW word;
        word.setStringAndStringLength_NoTerminatingNull(v.data() + pos, uint32_t(end - pos));
        // White space at the end leaves an empty word here, which is refused because kAcceptEmpty
        // is not given.
        addStringEx2(&word, nullptr, kAtEnd | kNoMaximum);
        pos = end;
    }
}

int StringArrayStoreW::removeDuplicates(bool exact)
{
    int removed = 0;
    const uint32_t n = logicalLength();
    for (uint32_t i = 0; i < n; ++i) {
        if (!items[i])
            continue;
        for (uint32_t j = i + 1; j < n; ++j) {
            if (items[j] && textsEqual(items[i]->view(), items[j]->view(), exact)) {
                // The slot is only emptied, so n and the indexes of both loops stay valid; the
                // gaps are closed once at the end. Ignoring case, "a", "B", "A", "b" become "a",
                // "B" and the result is 2.
                replacePointer(nullptr, int(j), false, qx::support::pointerarray::kKeepMode);
                ++removed;
            }
        }
    }
    if (removed > 0)
        compactArray(qx::support::pointerarray::kCompactToDense);
    return removed;
}

void StringArrayStoreW::trimAll()
{
    for (uint32_t i = 0; i < logicalLength(); ++i)
        if (items[i])
            items[i]->trim(0);
}

bool StringArrayStoreW::equals(const StringArrayStoreW &other) const
{
    if (&other == this)
        return true;
    if (logicalLength() != other.logicalLength())
        return false;
    // Stands in for an absent number list, which makes it equal to an empty one.
    static const IntStoreW kNoNumbers;
    for (uint32_t i = 0; i < logicalLength(); ++i) {
        const StringArrayStoreObject *a = items[i];
        const StringArrayStoreObject *b = other.items[i];
        if (textOf(a) != textOf(b))
            return false;
        const IntStoreW &na = a && a->numbers ? *a->numbers : kNoNumbers;
        const IntStoreW &nb = b && b->numbers ? *b->numbers : kNoNumbers;
        if (!na.equals(nb))
            return false;
    }
    return true;
}

void StringArrayStoreW::setFromStringArray(const QStringList &array)
{
    clear();
    // Limits the elements read, not those added: with maxCount 2, the array "", "a", "b" yields
    // just "a".
    const qsizetype n = maxCount < 0 ? array.size() : std::min<qsizetype>(maxCount, array.size());
    for (qsizetype k = 0; k < n; ++k) {
        StrStoreW text(array[k]);
        addStringEx2(&text, nullptr, kAtEnd);
    }
}

void StringArrayStoreW::copyToStringArray(QStringList &array) const
{
    array.clear();
    array.reserve(qsizetype(logicalLength()));
    // An empty slot becomes a null string, which keeps array positions equal to slot indexes;
    // copyToStrings skips such slots instead.
    for (uint32_t i = 0; i < logicalLength(); ++i)
        array.append(items[i] ? items[i]->toQString() : QString());
}

void StringArrayStoreW::copyToStrings(QStringList &list, uint32_t options) const
{
    if (options & 1)
        list.clear();
    for (uint32_t i = 0; i < logicalLength(); ++i)
        if (items[i])
            list.append(items[i]->toQString());
}
