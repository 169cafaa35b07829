/*
 * StrStoreExW: copies of the parts, the sparse location lookup with its
 * cache, the number-list text form and the read cursor.
 */
#include "support/strstoreexw.h"

#include "support/charclass.h"
#include "support/numbertext.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace {

// Extends a text with optional parts kept in one separate block: sub-strings, child strings, a
// number list and sparse source locations. Copying and assigning let the base class handle the
// text, then clone what the source's block holds. A location query enters through getLocation,
// which checks the position and hands it to runOnLine, firstLocatedRun or locationOfChar; the
// first two build on the third. Because locationOfChar may store a new record in the table, a
// query can modify the string. getNextLine and findNextUnquotedChar share readCursor, so one
// carries on where the other stopped.
constexpr char16_t kLookupTag[] = u"20110411116: ";
constexpr char16_t kBadIndex[] =
    u"9806043: StrStoreExW::getLocation(): (index<0) || (index>=getLength()), string is ";
constexpr char16_t kNullPointer[] = u"9806044: StrStoreExW::getLocation(const wchar_t *): ptr is NULL";
constexpr char16_t kBadPointer[] = u"9806045: StrStoreExW::getLocation(const wchar_t *): (ptr<string) || "
                                   u"(ptr>(string+getLength()-1)), ptr is ";

// A lookup that walked further than this caches its result.
constexpr uint32_t kCacheDistance = 255;

// These three are plain functions so that copyList can take them as its copyItem pointer.
SpecificLocationW *cloneLocation(const SpecificLocationW *l) { return new SpecificLocationW(*l); }
StrStoreW *copyExact(const StrStoreW *s) { return new StrStoreW(*s, StrStoreW::kExact); }
StrStoreExW *copyRichExact(const StrStoreExW *s) { return new StrStoreExW(*s, StrStoreW::kExact); }

// A missing list stays missing in the copy instead of becoming an empty one, so copying does not
// create lists the source lacked.
template <class T>
std::unique_ptr<PointerArrayManagerT<T>> copyList(const std::unique_ptr<PointerArrayManagerT<T>> &source,
                                                  T *(*copyItem)(const T *), uint32_t maximum = 0)
{
    if (!source)
        return nullptr;
    auto list = std::make_unique<PointerArrayManagerT<T>>();
    list->copyFrom(*source, copyItem, maximum);
    return list;
}

void appendUnsigned(StrStoreW &s, uint32_t v) { s.append(StrStoreW(v)); }

// The address of a pointer as text: a pointer outside the string is never
// read.
void appendAddress(StrStoreW &s, const void *p)
{
    // Room for "0x" and two hex digits per byte of a pointer, 18 characters with 8-byte pointers.
    // to_chars writes no terminator, so the length is taken from res.ptr.
    char digits[2 + 2 * sizeof(void *)] = {'0', 'x'};
    const auto res = std::to_chars(digits + 2, digits + sizeof digits, uintptr_t(p), 16);
    s.appendA(digits, int(res.ptr - digits));
}

} // namespace

StrStoreExW::StrStoreExW() = default;

// The base starts without a buffer, so the setter makes the one block at exactly the needed size:
// "abc" gets capacity 4.
StrStoreExW::StrStoreExW(std::u16string_view text) : StrStoreW(NoAllocation{})
{
    setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
}

StrStoreExW::StrStoreExW(const StrStoreExW &source) : StrStoreW(source)
{
    copyPartsFrom(source);
}

StrStoreExW::StrStoreExW(const StrStoreExW &source, flags_t flags) : StrStoreW(source, flags)
{
    copyPartsFrom(source);
}

StrStoreExW::~StrStoreExW() = default;

StrStoreExW::Parts &StrStoreExW::parts()
{
    if (!m_parts)
        m_parts = std::make_unique<Parts>();
    return *m_parts;
}

// Lets const readers ask for a part without testing m_parts: a string without a block answers from
// one shared, constant and empty Parts, so its pointers read as null and nothing is allocated.
const StrStoreExW::Parts &StrStoreExW::partsOrNone() const noexcept
{
    static const Parts none;
    return m_parts ? *m_parts : none;
}

void StrStoreExW::copyPartsFrom(const StrStoreExW &source)
{
    ownerValue = source.ownerValue;
    ownerValue2 = source.ownerValue2;
    ownerValue3 = source.ownerValue3;
    readCursor = source.readCursor;
    // Leaving here keeps a copy of a plain string free of a parts block; parts() below would
    // create one.
    if (!source.m_parts)
        return;
    const Parts &from = *source.m_parts;
    Parts &to = parts();
    if (from.numberList)
        to.numberList = std::make_unique<IntStoreW>(*from.numberList);
    if (from.firstLocation)
        to.firstLocation = std::make_unique<SpecificLocationW>(*from.firstLocation);
    to.children = copyList(from.children, &copyRichExact);
    to.subStrings = copyList(from.subStrings, &copyExact);
    copyLocationTableFrom(source);
}

void StrStoreExW::copyLocationTableFrom(const StrStoreExW &source)
{
    const auto &table = source.locationTable();
    // The non-const accessor creates the block, so it is called only if there is a table to copy
    // or this string already has a block. In the second case a null source table replaces, and so
    // frees, the old one. The limit is one slot per character plus one for the terminator: 4 slots
    // for "abc".
    if (table || m_parts)
        locationTable() = copyList(table, &cloneLocation, source.getStringLength() + 1);
}

// The self test must come first, since the lists are reset further down before the source's lists
// are read.
StrStoreExW &StrStoreExW::operator=(const StrStoreExW &source)
{
    if (&source == this)
        return *this;
    StrStoreW::operator=(source);
    ownerValue = source.ownerValue;
    ownerValue2 = source.ownerValue2;
    ownerValue3 = source.ownerValue3;
    readCursor = source.readCursor;
    // If just this string has a block, the code goes on with the empty Parts as source, which
    // clears the old parts. With no block on either side there is nothing to clear or copy.
    if (!source.m_parts && !m_parts)
        return *this;
    const Parts &from = source.partsOrNone();
    Parts &to = parts();
    if (from.numberList) {
        if (to.numberList)
            *to.numberList = *from.numberList;
        else
            to.numberList = std::make_unique<IntStoreW>(*from.numberList);
    } else {
        to.numberList.reset();
    }
    to.children.reset();
    to.subStrings.reset();
    to.children = copyList(from.children, &copyRichExact);
    to.subStrings = copyList(from.subStrings, &copyExact);
    copyLocationTableFrom(source);
    if (from.firstLocation) {
        // Takes the spare record before allocating a new one. Its old contents do not matter,
        // because the next statement overwrites the whole record.
        if (!to.firstLocation)
            to.firstLocation = to.spareLocation ? std::move(to.spareLocation) : std::make_unique<SpecificLocationW>();
        *to.firstLocation = *from.firstLocation;
    } else if (to.firstLocation) {
        to.spareLocation = std::move(to.firstLocation);
    }
    return *this;
}

void StrStoreExW::dropLocations() noexcept
{
    if (!m_parts)
        return;
    // Moving the pointer allocates nothing, which fits noexcept, and frees a spare that was
    // already there. Without a first location the existing spare is kept.
    if (m_parts->firstLocation)
        m_parts->spareLocation = std::move(m_parts->firstLocation);
    m_parts->locationTable.reset();
}

void StrStoreExW::clear(bool all)
{
    StrStoreW::clear();
    ownerValue = 0;
    ownerValue2 = 0;
    ownerValue3 = 0;
    readCursor = 0;
    dropLocations();
    // Without all, the numbers, sub-strings and children survive although the text is gone. With
    // it, the list objects themselves stay and are merely emptied.
    if (!all || !m_parts)
        return;
    if (m_parts->numberList)
        m_parts->numberList->removeLast(int(m_parts->numberList->getCount()));
    if (m_parts->subStrings)
        m_parts->subStrings->clear();
    if (m_parts->children)
        m_parts->children->clear();
}

// ---- locations ----

uint32_t StrStoreExW::slotCount() const noexcept
{
    const auto &table = locationTable();
    return table ? table->logicalLength() : 0;
}

// The one place that maps character 0 to firstLocation, so the walks below can treat it like other
// slots. Positions past the table's end give null, not an out-of-range read.
const SpecificLocationW *StrStoreExW::recordAt(uint32_t j) const noexcept
{
    if (j == 0)
        return firstLocation().get();
    return j < slotCount() ? locationTable()->items[j] : nullptr;
}

// Starts at index, or at the last slot if the table is shorter, and walks back to a record. That
// record's line is kept and its character moved on by the distance: a record at slot 10 with
// character 5 gives character 9 for index 14. Without a record the result is the unset location.
SpecificLocationW StrStoreExW::locationOfChar(uint32_t index)
{
    const uint32_t slotTotal = slotCount();
    uint32_t j = slotTotal > 0 ? std::min(index, slotTotal - 1) : 0;
    const SpecificLocationW *record = recordAt(j);
    while (!record && j > 0)
        record = recordAt(--j);
    if (!record)
        return SpecificLocationW::unset();

    SpecificLocationW result = *record;
    const uint32_t distance = index - j;
    // A character that is not positive is passed on unchanged. The sum is made in 64 bits so that
    // a value beyond INT32_MAX is seen and becomes -1 instead of wrapping.
    if (result.character > 0) {
        const int64_t character = int64_t(result.character) + distance;
        result.character = character < 1 || character > INT32_MAX ? -1 : int32_t(character);
    }
    // The distance also counts positions beyond the table's end. With just a first location, index
    // 300 has distance 300 and is stored, while index 255 is not.
    if (distance > kCacheDistance) {
        auto &table = locationTable();
        if (!table)
            table = std::make_unique<PointerArrayManagerT<SpecificLocationW>>();
        auto cached = std::make_unique<SpecificLocationW>(result);
        // The list owns the record once replacePointer returns true; release() then prevents a
        // second delete. Otherwise the unique_ptr still frees it.
        if (table->replacePointer(cached.get(), int(index), true, 0))
            cached.release();
    }
    return result;
}

SpecificLocationW StrStoreExW::runOnLine(uint32_t index, bool dropTrailingWhiteSpace)
{
    SpecificLocationW result = locationOfChar(index);
    if (length == 0)
        return result;
    if (length == 1) {
        result.span = 1;
        return result;
    }

    // One past the last located slot (1 with only a first location), at
    // most the length, where it falls back to the nearest located slot.
    uint32_t last = 1;
    for (uint32_t j = slotCount(); j-- > 1;) {
        if (recordAt(j)) {
            last = j + 1;
            break;
        }
    }
    if (last > length) {
        last = length;
        while (last > 0 && !recordAt(last))
            --last;
    }

    int64_t end;
    // Compared as signed 64-bit values because last can be 0 here, and 0 - 1 in uint32_t would
    // wrap to a huge number.
    if (int64_t(index) + 1 > int64_t(last) - 1) {
        end = int64_t(length) - 1;
    } else {
        end = last;
        for (uint32_t j = index + 1; j <= last; ++j) {
            const SpecificLocationW *r = recordAt(j);
            if (r && r->line != result.line) {
                end = int64_t(j) - 1;
                break;
            }
        }
    }
    if (dropTrailingWhiteSpace) {
        // Stops at index, so the span keeps at least that character even if the rest of the run is
        // white space.
        while (end > int64_t(index) && qx::support::isCWhiteSpace(buffer[end]))
            --end;
    }
    result.span = int32_t(end - int64_t(index) + 1);
    return result;
}

// Moves from record to record until one has a positive line. If the last character of the text is
// on that line too, the span comes from the character numbers: 3 to 9 gives 7. Otherwise runOnLine
// measures it.
SpecificLocationW StrStoreExW::firstLocatedRun(uint32_t index)
{
    uint32_t j = index;
    for (;;) {
        SpecificLocationW result = locationOfChar(j);
        if (result.line > 0) {
            // Guards the length - 1 below, which would wrap for an empty text.
            if (length == 0)
                return runOnLine(j, false);
            const SpecificLocationW lastChar = locationOfChar(length - 1);
            if (lastChar.line != result.line)
                return runOnLine(j, false);
            const int64_t span = int64_t(lastChar.character) - result.character + 1;
            result.span = span < 1 ? -1 : int32_t(span);
            return result;
        }
        // Computed anew in each round because locationOfChar may have added a record. k starts
        // behind j, so the search moves forward and ends.
        const uint32_t limit = std::min(slotCount(), length);
        uint32_t k = j + 1;
        while (k < limit && !recordAt(k))
            ++k;
        if (k >= limit || recordAt(k)->line < 0)
            return runOnLine(index, false);
        j = k;
    }
}

void StrStoreExW::getLocation(SpecificLocationW *out, int32_t index, int kind)
{
    *out = SpecificLocationW::unset();
    // This comes before the range check, so a string without locations accepts an out-of-range
    // index and leaves *out unset.
    if (!m_parts || (!m_parts->firstLocation && !m_parts->locationTable))
        return;
    *out = jyxWrapExceptions(kLookupTag, [&] {
        // index equal to length is valid and means the terminator. A negative index appears in the
        // message as unsigned, -1 as 4294967295.
        if (index < 0 || uint32_t(index) > length) {
            StrStoreW message(kBadIndex);
            message.append(*this).append(u", index is ");
            appendUnsigned(message, uint32_t(index));
            throw JyxException(message.view());
        }
        const auto i = uint32_t(index);
        switch (kind) {
        case kRunWithoutTrailingSpace:
            return runOnLine(i, true);
        case kRunOnLine:
            return runOnLine(i, false);
        case kFirstLocatedRun:
            return firstLocatedRun(i);
        case kRunAfterWhiteSpace: {
            // For "  ab" and index 0 the run starts at 2. If nothing but white space follows, the
            // original index is used.
            uint32_t k = i;
            while (k < length && qx::support::isCWhiteSpace(buffer[k]))
                ++k;
            return runOnLine(k < length ? k : i, false);
        }
        default:
            return locationOfChar(i);
        }
    });
}

void StrStoreExW::getLocation(SpecificLocationW *out, const char16_t *ptr, int kind)
{
    *out = SpecificLocationW::unset();
    if (!ptr)
        throw JyxException(std::u16string_view(kNullPointer));
    const char16_t *start = getString();
    // std::less gives a total order even for pointers into unrelated objects, where the built-in <
    // does not. This check runs before the other overload's test for locations, so a bad pointer
    // raises even when there are none.
    const std::less<const char16_t *> before;
    if (before(ptr, start) || before(start + length, ptr)) {
        StrStoreW message(kBadPointer);
        appendAddress(message, ptr);
        message.append(u", string is ").append(*this).append(u", stringlength is ");
        appendUnsigned(message, length);
        throw JyxException(message.view());
    }
    getLocation(out, int32_t(ptr - start), kind);
}

// ---- sub-strings, numbers and reading ----

void StrStoreExW::setSubString(int index, const QString &text)
{
    auto &list = subStrings();
    if (!list)
        list = std::make_unique<PointerArrayManagerT<StrStoreW>>();
    auto copy = std::make_unique<StrStoreW>(text);
    // Ownership passes as in locationOfChar: released on success, freed here otherwise.
    if (list->replacePointer(copy.get(), index, true, 0))
        copy.release();
}

// The pointer belongs to the stored string and must not be used after that string is replaced,
// changed or freed.
const char16_t *StrStoreExW::getSubString(int index) const
{
    const auto &list = subStrings();
    if (!list || index < 0 || uint32_t(index) >= list->logicalLength())
        return nullptr;
    const StrStoreW *s = list->items[index];
    return s ? s->getString() : nullptr;
}

bool StrStoreExW::setFromIntList(const IntStoreW &values)
{
    // Also empties this string's own number list, so values must not be that list: it would be
    // read as empty afterwards.
    clear(true);
    append(u"1,");
    appendUnsigned(*this, values.getCount());
    append(u',');
    for (uint32_t k = 0; k < values.getCount(); ++k) {
        append(StrStoreW(values[int(k)]));
        append(u',');
    }
    return true;
}

int StrStoreExW::parseIntList(IntStoreW *out) const
{
    out->removeLast(int(out->getCount()));
    const char16_t *p = getString();
    const char16_t *const textEnd = p + length;
    // One number followed by its comma.
    auto next = [&p](int32_t *value) {
        // p moves on only after a number and its comma have both been found, so a failed read
        // leaves it at the start of the bad item.
        const char16_t *end = nullptr;
        *value = parseInteger(p, &end);
        if (end == p || *end != u',')
            return false;
        p = end + 1;
        return true;
    };
    int32_t version = 0, count = 0;
    // The leading 1 is the form's version; another value, or a negative count, is rejected before
    // a value is read.
    if (!next(&version) || version != 1 || !next(&count) || count < 0)
        return -1;
    for (int32_t k = 0; k < count; ++k) {
        int32_t value = 0;
        if (!next(&value))
            return -1;
        out->setLength(int(out->getCount()) + 1, value);
    }
    // Text behind the last counted value is an error too: "1,2,5,6,7," returns -1 with 5 and 6 in
    // *out.
    return p == textEnd ? count : -1;
}

int StrStoreExW::getNextLine(StrStoreW *target, int *lineEndKind)
{
    target->clear();
    if (length == 0 || readCursor < 0 || uint32_t(readCursor) >= length)
        return 0;
    const std::u16string_view v = view();
    const size_t start = size_t(readCursor);
    // find_first_of returns npos, the largest size_t, when there is no line end; min turns that
    // into the text's end.
    const size_t end = std::min(v.find_first_of(u"\r\n", start), v.size());
    target->setStringAndStringLength_NoTerminatingNull(v.data() + start, uint32_t(end - start));
    if (end == v.size()) {
        // A cursor at length makes the next call return 0. A text that ends with a line end
        // therefore yields no extra empty line: "a\n" gives "a" and then 0.
        readCursor = int32_t(length);
        return 1;
    }
    int kind = v[end] == u'\n' ? 2 : 1;
    size_t after = end + 1;
    // Looks one unit further to take CR LF as one line end. For "a\r\nb" the cursor goes to 3, and
    // the next call reads "b".
    if (kind == 1 && after < v.size() && v[after] == u'\n') {
        kind = 3;
        ++after;
    }
    if (lineEndKind)
        *lineEndKind = kind;
    readCursor = int32_t(after);
    return 1;
}

// Jumps over quoted stretches in one step. In a,'b,c',d with a comma as delimiter, the calls
// return 1, then 7, then -1; the comma at 4 is skipped.
int StrStoreExW::findNextUnquotedChar(char16_t delimiter, uint32_t *quoteState)
{
    const std::u16string_view v = view();
    size_t i = readCursor > 0 ? size_t(readCursor) : 0;
    auto atEnd = [&] {
        readCursor = int32_t(length);
        return -1;
    };
    // Skips to behind the quote that closes the one at i - 1 (or the one the
    // state says we are in); false when the text ends first.
    auto skipQuoted = [&](char16_t quote) {
        const size_t close = v.find(quote, i);
        if (close == std::u16string_view::npos)
            return false;
        i = close + 1;
        *quoteState &= ~3u;
        return true;
    };
    // An earlier call may have ended inside quotes; the rest of that quoted stretch is skipped
    // before delimiters count again.
    if (*quoteState & 3u) {
        if (!skipQuoted((*quoteState & 1u) ? u'\'' : u'"'))
            return atEnd();
    }
    while (i < v.size()) {
        const char16_t c = v[i];
        // Tested before the quotes, so a quote character passed as delimiter is found as a
        // delimiter.
        if (c == delimiter) {
            readCursor = int32_t(i + 1);
            return int(i);
        }
        ++i;
        if (c == u'\'' || c == u'"') {
            *quoteState |= c == u'\'' ? 1u : 2u;
            // If the closing quote is missing, the state bit stays set, which lets a later call on
            // the following text resume inside the quotes.
            if (!skipQuoted(c))
                return atEnd();
        }
    }
    return atEnd();
}
