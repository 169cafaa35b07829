/*
 * StrStoreW storage: constructors, setters, the append family with its
 * growth policy, and the capacity operations.
 */
#include "support/strstorew.h"

#include "support/jyxmemory.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <utility>

using qx::support::jyxFree;
using qx::support::jyxMalloc;
using qx::support::jyxRealloc;

namespace {

// Failure messages: the signature of the member whose allocation failed.
namespace msg {
// Keeps a UTF-16 text in one heap block, with its length and a capacity that counts the
// terminating NUL. Constructors fill the block through initFrom, and the append family ends in
// appendUnits, which enlarges it through growForAppend when needed. Where a block exists, the
// setters leave a NUL at buffer[length]; a string without a block has length and capacity 0.
// Incoming text may point into the string's own buffer, so several methods copy before they free
// or recompute the pointer after a move. Sizes are computed in 64 bits and checked against the
// 32-bit limit, and a failed allocation raises EOutOfMemoryError with one of the messages below.
constexpr char16_t ctorVoid[] = u"StrStoreW::StrStoreW(void)";
constexpr char16_t ctorSizeText[] = u"StrStoreW::StrStoreW(size_t, const wchar_t *)";
constexpr char16_t ctorIntSize[] = u"StrStoreW::StrStoreW(int, size_t)";
constexpr char16_t ctorAnsi[] = u"StrStoreW::StrStoreW(const char *)";
constexpr char16_t ctorText[] = u"StrStoreW::StrStoreW(const wchar_t *)";
constexpr char16_t ctorTextFlags[] = u"StrStoreW::StrStoreW(const wchar_t *, flags_t)";
constexpr char16_t ctorRange[] = u"StrStoreW::StrStoreW(const wchar_t *start, const wchar_t *end, flags_t)";
constexpr char16_t ctorDoubleOrChar[] = u"StrStoreW::StrStoreW(int)";
constexpr char16_t ctorInt32[] = u"StrStoreW::StrStoreW(__int32)";
constexpr char16_t ctorUInt32[] = u"StrStoreW::StrStoreW(unsigned __int32)";
constexpr char16_t ctorPointerFlags[] = u"StrStoreW::StrStoreW(const StrStoreW *, flags_t)";
constexpr char16_t ctorCopy[] = u"StrStoreW::StrStoreW(const StrStoreW &)";
constexpr char16_t ctorQString[] = u"StrStoreW::StrStoreW(const UnicodeString &)";
constexpr char16_t ctorCopyFlags[] = u"StrStoreW::StrStoreW(const StrStoreW &, flags_t)";
constexpr char16_t append[] = u"StrStoreW::append()";
constexpr char16_t setString[] = u"StrStoreW::setString()";
constexpr char16_t setStringAndStringLength[] = u"StrStoreW::setStringAndStringLength()";
constexpr char16_t setStringLength[] = u"StrStoreW::setStringLength()";
constexpr char16_t unAllocate[] = u"StrStoreW::unAllocate()";
constexpr char16_t noTerminatingNull[] =
    u"StrStoreW::setStringAndStringLength_NoTerminatingNull(): string is NULL";
constexpr char16_t prepend[] = u"StrStoreW::prepend()";
constexpr char16_t shrinkToFit[] = u"StrStoreW::shrinkToFit()";
} // namespace msg

// Slack added by append's growth, chosen by the length before the append.
struct SlackStep {
    uint32_t maxLength;
    uint32_t slack;
};
// slackFor takes the first entry that fits, so the entries must stay in ascending order: length
// 100 gets 64, length 101 gets 200. The last entry has the largest uint32_t and so matches
// whatever is left.
constexpr SlackStep kSlackSteps[] = {
    {100, 64},
    {1000, 200},
    {10000, 1000},
    {100000, 10000},
    {std::numeric_limits<uint32_t>::max(), 100000},
};

uint32_t slackFor(uint32_t length)
{
    for (const SlackStep &step : kSlackSteps) {
        if (length <= step.maxLength)
            return step.slack;
    }
    return kSlackSteps[std::size(kSlackSteps) - 1].slack;
}

// A buffer that shrinks back from a long text to this when a short one is set.
constexpr uint32_t kFallbackCapacity = 1024;
// Counts the terminator, while kShortTextBelow does not; the two must change together. A text of
// 126 units needs 127 and passes both tests, one of 127 needs 128 and fails both.
constexpr uint32_t kFallbackNeededBelow = 128;
constexpr int64_t kShortTextBelow = 127;

// Capacity is stored in 32 bits and includes the terminator, so the longest text is one unit
// shorter than this.
constexpr uint64_t kMaxCapacity = std::numeric_limits<uint32_t>::max();

uint64_t textLength(const char16_t *text)
{
    return std::char_traits<char16_t>::length(text);
}

// end is exclusive and a null pointer is in no range. The std function objects order unrelated
// pointers too, which the built-in operators do not guarantee.
bool inRange(const char16_t *p, const char16_t *begin, const char16_t *end)
{
    return p && begin && std::less_equal<>()(begin, p) && std::less<>()(p, end);
}

[[noreturn]] void outOfMemory(const char16_t *message)
{
    throw EOutOfMemoryError(std::u16string_view(message));
}

// Reports a zero or oversized request as null, the same as a failed allocation, so callers need a
// single test. The limit also keeps the multiplication to bytes from overflowing.
char16_t *allocUnits(uint64_t units)
{
    if (units == 0 || units > kMaxCapacity)
        return nullptr;
    return static_cast<char16_t *>(jyxMalloc(units * sizeof(char16_t)));
}

} // namespace

// ---- construction ----

void StrStoreW::initFrom(const char16_t *text, uint32_t count, uint64_t newCapacity, const char16_t *failMessage)
{
    // Overwrites buffer without freeing it, so it is meant for a string that has no block yet.
    // newCapacity must be at least count + 1, and text may be null if count is 0.
    buffer = allocUnits(newCapacity);
    if (!buffer) {
        // Set before the throw so that the object does not keep a length or capacity without a
        // block.
        length = capacity = 0;
        outOfMemory(failMessage);
    }
    capacity = uint32_t(newCapacity);
    if (count)
        std::memcpy(buffer, text, count * sizeof(char16_t));
    buffer[count] = 0;
    length = count;
}

void StrStoreW::initFromAscii(std::string_view ascii, const char16_t *failMessage)
{
    initFrom(nullptr, 0, std::max<uint64_t>(kDefaultCapacity, ascii.size() + 1), failMessage);
    // The cast through unsigned char keeps a byte of 0x80 or above from being sign-extended into a
    // different UTF-16 unit.
    for (char c : ascii)
        buffer[length++] = char16_t(static_cast<unsigned char>(c));
    buffer[length] = 0;
}

StrStoreW::StrStoreW()
{
    initFrom(nullptr, 0, kDefaultCapacity, msg::ctorVoid);
}

StrStoreW::StrStoreW(size_t size, const char16_t *text)
{
    const uint64_t n = text ? textLength(text) : 0;
    // A size of 0 still needs room for the terminator. The text wins over a smaller size: "hello"
    // with size 3 gets capacity 6. A text beyond the limit makes the capacity too large, and
    // initFrom raises before it copies.
    const uint64_t requested = size == 0 ? 1 : size;
    initFrom(text, n <= kMaxCapacity ? uint32_t(n) : 0, std::max<uint64_t>(requested, n + 1), msg::ctorSizeText);
}

StrStoreW::StrStoreW(int, size_t size)
{
    initFrom(nullptr, 0, size == 0 ? 1 : size, msg::ctorIntSize);
}

StrStoreW::StrStoreW(const char *text)
{
    initFrom(nullptr, 0, kDefaultCapacity, msg::ctorAnsi);
    // A constructor that throws does not get its destructor run, so the block made above has to be
    // freed by hand.
    try {
        setStringAndStringLength(text, -1);
    } catch (...) {
        release();
        throw;
    }
}

StrStoreW::StrStoreW(const char16_t *text)
{
    const uint64_t n = text ? textLength(text) : 0;
    initFrom(text, uint32_t(std::min(n, kMaxCapacity)), std::max<uint64_t>(n + 1, kDefaultCapacity), msg::ctorText);
}

StrStoreW::StrStoreW(const char16_t *text, flags_t flags)
{
    const uint64_t n = text ? textLength(text) : 0;
    // kExact leaves no slack; otherwise a short text gets the default capacity, so that small
    // appends need no new block.
    const uint64_t cap = (flags & kExact) ? n + 1 : std::max<uint64_t>(n + 1, kDefaultCapacity);
    initFrom(text, uint32_t(std::min(n, kMaxCapacity)), cap, msg::ctorTextFlags);
}

StrStoreW::StrStoreW(const char16_t *start, const char16_t *end, flags_t flags)
{
    // end points at the last character, not behind it: start equal to end gives one character. A
    // null pointer or an end before start gives an empty text.
    const uint64_t count = (start && end && !std::less<>()(end, start)) ? uint64_t(end - start) + 1 : 0;
    const uint64_t cap = (flags & kExact) ? count + 1 : std::max<uint64_t>(count + 1, kDefaultCapacity);
    initFrom(start, uint32_t(std::min(count, kMaxCapacity)), cap, msg::ctorRange);
    // The range may hold a NUL: the text ends there.
    length = uint32_t(textLength(buffer));
}

StrStoreW::StrStoreW(double value)
{
    // "%lf" in the C locale: fixed notation, six decimals. Large magnitudes
    // need more than 32 units; the buffer is sized to the text.
    char text[400];
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // is 317 characters, so 400 suffice. to_chars does not depend on the locale.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    initFromAscii(std::string_view(text, size_t(result.ptr - text)), msg::ctorDoubleOrChar);
}

StrStoreW::StrStoreW(char16_t ch)
{
    initFrom(&ch, 1, kDefaultCapacity, msg::ctorDoubleOrChar);
}

StrStoreW::StrStoreW(int32_t value)
{
    // The longest value, -2147483648, takes 11 characters. No terminator is written; the length
    // follows from result.ptr.
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    initFromAscii(std::string_view(text, size_t(result.ptr - text)), msg::ctorInt32);
}

StrStoreW::StrStoreW(uint32_t value)
{
    char text[16];
    const auto result = std::to_chars(text, text + sizeof text, value);
    initFromAscii(std::string_view(text, size_t(result.ptr - text)), msg::ctorUInt32);
}

StrStoreW::StrStoreW(const StrStoreW *source, flags_t flags)
{
    // Null gives an empty string with a block, whereas a source without a block gives a string
    // without one.
    if (!source) {
        initFrom(nullptr, 0, kDefaultCapacity, msg::ctorPointerFlags);
        return;
    }
    if (!source->buffer)
        return;
    const uint64_t cap = (flags & kExact) ? uint64_t(source->length) + 1 : source->capacity;
    initFrom(source->buffer, source->length, cap, msg::ctorPointerFlags);
}

StrStoreW::StrStoreW(const StrStoreW &source)
{
    if (!source.buffer)
        return;
    const uint64_t len = source.length;
    // Keeps the source's capacity unless less than half of it is used. Length 10 in capacity 32 is
    // copied with capacity 11; length 20 keeps 32.
    const uint64_t cap = len * 2 < source.capacity ? len + 1 : source.capacity;
    initFrom(source.buffer, source.length, cap, msg::ctorCopy);
}

StrStoreW::StrStoreW(const QString &text)
{
    // The size comes from the QString and not from a search for NUL, so NUL units inside the text
    // are kept.
    initFrom(reinterpret_cast<const char16_t *>(text.utf16()), uint32_t(text.size()), uint64_t(text.size()) + 1,
             msg::ctorQString);
}

StrStoreW::StrStoreW(const StrStoreW &source, flags_t flags)
{
    if (!source.buffer)
        return;
    const uint64_t len = source.length;
    // The plain copy rule, which kExact then overrides.
    uint64_t cap = len * 2 < source.capacity ? len + 1 : source.capacity;
    if (flags & kExact)
        cap = len + 1;
    initFrom(source.buffer, source.length, cap, msg::ctorCopyFlags);
}

StrStoreW::StrStoreW(StrStoreW &&source) noexcept
{
    // The source receives this new object's empty state, so its destructor does not free the block
    // that was taken over.
    swap(source);
}

StrStoreW::~StrStoreW()
{
    jyxFree(buffer);
}

StrStoreW &StrStoreW::operator=(const StrStoreW &source)
{
    if (&source == this)
        return *this;
    // Less than, not equal, leaves room for the terminator: 31 units fit capacity 32, 32 do not. A
    // text that fits reuses the block at its present capacity, without the shrinking that assign
    // may do.
    if (source.length < capacity) {
        if (source.length)
            std::memmove(buffer, source.buffer, source.length * sizeof(char16_t));
        buffer[source.length] = 0;
        length = source.length;
        return *this;
    }
    return setStringAndStringLength(source.getString(), int(source.length));
}

StrStoreW &StrStoreW::operator=(StrStoreW &&source) noexcept
{
    // The old text moves into source and lives until source is changed or destroyed. Assigning a
    // string to itself leaves it unchanged.
    swap(source);
    return *this;
}

// ---- internals ----

void StrStoreW::release() noexcept
{
    jyxFree(buffer);
    buffer = nullptr;
    length = capacity = 0;
}

// The members change only after the new block has been checked, so a failure leaves them as they
// were. Callers must not ask for less than length + 1 units, or the text would be cut.
void StrStoreW::reallocExact(uint64_t newCapacity, const char16_t *failMessage)
{
    if (newCapacity == 0 || newCapacity > kMaxCapacity)
        outOfMemory(failMessage);
    void *block = jyxRealloc(buffer, newCapacity * sizeof(char16_t));
    if (!block)
        outOfMemory(failMessage);
    buffer = static_cast<char16_t *>(block);
    capacity = uint32_t(newCapacity);
}

void StrStoreW::swap(StrStoreW &other) noexcept
{
    std::swap(buffer, other.buffer);
    std::swap(length, other.length);
    std::swap(capacity, other.capacity);
}

// ---- setters ----

void StrStoreW::assign(const char16_t *text, int64_t n, const char16_t *failMessage)
{
    // Does the work for setString and setStringAndStringLength. A negative n means that text ends
    // at its NUL; a null text is taken as empty.
    if (!text) {
        text = u"";
        n = 0;
    }
    // A text inside our own text (terminator included): copy it out first.
    if (buffer && !std::less<>()(text, buffer) && !std::less<>()(buffer + length, text)) {
        // n is limited to what is left before the terminator: for "hello" with text at buffer + 2
        // and n of 10, available is 3 and the result is "llo". The old block is freed last because
        // text points into it.
        const uint64_t available = uint64_t(buffer + length - text);
        const uint64_t count = n < 0 ? textLength(text) : std::min<uint64_t>(uint64_t(n), available);
        char16_t *block = allocUnits(std::max<uint64_t>(count + 1, kDefaultCapacity));
        if (!block)
            outOfMemory(failMessage);
        std::memcpy(block, text, count * sizeof(char16_t));
        block[count] = 0;
        jyxFree(buffer);
        buffer = block;
        length = uint32_t(count);
        capacity = uint32_t(std::max<uint64_t>(count + 1, kDefaultCapacity));
        return;
    }
    const uint64_t count = n < 0 ? textLength(text) : uint64_t(n);
    // Grows to exactly the needed size, without slack; the slack is left to the append family.
    if (count + 1 > capacity) {
        reallocExact(count + 1, failMessage);
    } else if (capacity > kFallbackCapacity && int64_t(count) < kShortTextBelow
               && !inRange(text, buffer, buffer + capacity)) {
        // A short text in a block above 1024 units gives the excess back: 10 units in capacity
        // 5000 leave capacity 1024. The inRange test excludes text in the unused tail of the
        // block, which the shrinking could cut off before it is copied.
        unAllocate(uint32_t(count + 1));
    }
    if (count)
        std::memmove(buffer, text, count * sizeof(char16_t));
    buffer[count] = 0;
    length = uint32_t(count);
}

StrStoreW &StrStoreW::setString(const char16_t *text)
{
    // Returns before the text is measured, so a string with a NUL inside is not shortened by being
    // set to itself.
    if (text && text == buffer)
        return *this;
    assign(text, -1, msg::setString);
    return *this;
}

StrStoreW &StrStoreW::setQString(QStringView text)
{
    return setStringAndStringLength_NoTerminatingNull(text.utf16(), uint32_t(text.size()));
}

StrStoreW &StrStoreW::setStringAndStringLength(const char16_t *text, int n)
{
    // Just the unchanged case ends here. A smaller n goes on to assign, which cuts the text:
    // "hello" with n of 3 becomes "hel".
    if (text && text == buffer && (n < 0 || uint32_t(n) == length))
        return *this;
    assign(text, n, msg::setStringAndStringLength);
    return *this;
}

StrStoreW &StrStoreW::setStringAndStringLength_NoTerminatingNull(const char16_t *text, uint32_t n)
{
    // The length comes from n alone, so text needs no terminator and may contain NUL units.
    if (!text)
        n = 0;
    if (uint64_t(n) + 1 > capacity) {
        // A fresh block: the text may not lie in the old one once it moves.
        char16_t *block = allocUnits(uint64_t(n) + 1);
        if (!block) {
            // Unlike reallocExact, a failure here gives up the old text and leaves the string
            // without a block.
            release();
            outOfMemory(msg::noTerminatingNull);
        }
        if (n)
            std::memcpy(block, text, n * sizeof(char16_t));
        // Freed after the copy, since text may lie in the old block.
        jyxFree(buffer);
        buffer = block;
        capacity = n + 1;
    } else if (n) {
        // memmove, because the text may overlap the place it is copied to.
        std::memmove(buffer, text, n * sizeof(char16_t));
    }
    buffer[n] = 0;
    length = n;
    return *this;
}

StrStoreW &StrStoreW::setStringFromRange(const char16_t *start, const char16_t *end)
{
    // A range inside our own buffer would be overwritten by the clear or
    // moved by the shrink: build it apart.
    if (inRange(start, buffer, buffer + capacity)) {
        // The nested call goes no deeper, since start does not lie in temp's buffer. After the
        // swap temp frees the old block.
        StrStoreW temp;
        temp.setStringFromRange(start, end);
        swap(temp);
        return *this;
    }
    clear();
    if (!start || !end || std::less<>()(end, start)) {
        // An invalid range leaves the string empty and also lets a large block shrink.
        unAllocate(1);
        return *this;
    }
    // A range that begins with NUL counts as empty, whatever follows it.
    if (*start == 0)
        return *this;
    const uint64_t count = uint64_t(end - start) + 1;
    if (count > kMaxCapacity)
        outOfMemory(msg::append);
    // Must come before the append, because unAllocate discards the text when it shrinks the block.
    unAllocate(uint32_t(std::min<uint64_t>(count + 1, kMaxCapacity)));
    append(start, int(std::min<uint64_t>(count, uint64_t(std::numeric_limits<int>::max()))), true);
    return *this;
}

// Takes ownership of block, which must come from the jyxMalloc family, as jyxFree releases it
// later. It must have room for len + 1 units, since the terminator is written at block[len], and
// must not be this string's own buffer, which is freed first. A null block just empties the text.
StrStoreW &StrStoreW::adoptBuffer(char16_t *block, uint32_t len)
{
    if (!block) {
        clear();
        return *this;
    }
    jyxFree(buffer);
    buffer = block;
    length = len;
    capacity = len + 1;
    buffer[len] = 0;
    return *this;
}

void StrStoreW::clear() noexcept
{
    // Keeps the block and its capacity for reuse. The test also covers a string without a block,
    // where buffer[0] must not be written.
    if (length != 0) {
        buffer[0] = 0;
        length = 0;
    }
}

// ---- appending ----

void StrStoreW::growForAppend(uint64_t needed)
{
    // Slack depends on the length before the append: 90 units plus 30 need 121 and get 121 + 64 =
    // 185. Near the limit the slack is cut down, and growth fails only if needed itself is too
    // large.
    const uint64_t target = std::min(needed + slackFor(length), kMaxCapacity);
    if (needed > kMaxCapacity)
        outOfMemory(msg::append);
    reallocExact(target, msg::append);
}

void StrStoreW::appendUnits(const char16_t *text, uint32_t n)
{
    const uint64_t needed = uint64_t(length) + n + 1;
    if (needed > capacity) {
        // The text may lie in our own buffer, which may move.
        const bool own = inRange(text, buffer, buffer + capacity);
        // Remembers the position as an offset, because growing may move the block and leave text
        // pointing at freed memory.
        const ptrdiff_t offset = own ? text - buffer : 0;
        growForAppend(needed);
        if (own)
            text = buffer + offset;
    }
    std::memmove(buffer + length, text, n * sizeof(char16_t));
    length = uint32_t(needed - 1);
    buffer[length] = 0;
}

StrStoreW &StrStoreW::appendGeneral(const char16_t *text, int n, bool dropTrailingNulls)
{
    // A NUL in first place means there is nothing to append, even if n is larger. A negative n
    // measures the text.
    if (!text || n == 0 || text[0] == 0)
        return *this;
    uint64_t count = n < 0 ? textLength(text) : uint64_t(n);
    if (dropTrailingNulls) {
        // With "ab" followed by two NULs and n of 4, two units are appended; a NUL between other
        // characters stays.
        while (count > 0 && text[count - 1] == 0)
            --count;
    }
    if (count > kMaxCapacity)
        outOfMemory(msg::append);
    appendUnits(text, uint32_t(count));
    return *this;
}

StrStoreW &StrStoreW::append(const StrStoreW &other)
{
    if (other.length == 0 || other.buffer[0] == 0)
        return *this;
    // other may be this string: the length is passed by value and appendUnits corrects the pointer
    // after a move, so "ab" becomes "abab".
    appendUnits(other.buffer, other.length);
    return *this;
}

StrStoreW &StrStoreW::operator+=(const char *text)
{
    return appendA(text, -1);
}

StrStoreW &StrStoreW::prepend(const char16_t *text)
{
    if (!text)
        return *this;
    const uint64_t n = textLength(text);
    // Builds the result in a new block and frees the old one after both copies, so text may point
    // into this string. The default capacity added here covers the terminator and leaves some
    // slack.
    const uint64_t cap = n + length + kDefaultCapacity;
    char16_t *block = allocUnits(cap);
    if (!block)
        outOfMemory(msg::prepend);
    std::memcpy(block, text, n * sizeof(char16_t));
    if (length)
        std::memcpy(block + n, buffer, length * sizeof(char16_t));
    block[n + length] = 0;
    jyxFree(buffer);
    buffer = block;
    length = uint32_t(n + length);
    capacity = uint32_t(cap);
    return *this;
}

StrStoreW &StrStoreW::appendCommaSeparated(const StrStoreW &item)
{
    static constexpr char16_t kSeparator[] = u", ";
    if (item.isEmpty())
        return *this;
    // "a" and "b" give "a, b". The separator is left out for an empty string or one that already
    // ends with it, and an empty item adds nothing.
    if (!isEmpty() && !view().ends_with(kSeparator))
        append(kSeparator, 2);
    return append(item);
}

StrStoreW &StrStoreW::appendRepeatedChar(char16_t ch, int count)
{
    if (count < 1)
        return *this;
    // Added in 64 bits so that a large count cannot wrap and pass the capacity test.
    const uint64_t needed = uint64_t(length) + uint32_t(count) + 1;
    if (needed > capacity)
        growForAppend(needed);
    std::fill_n(buffer + length, count, ch);
    length = uint32_t(needed - 1);
    buffer[length] = 0;
    return *this;
}

StrStoreW &StrStoreW::appendExceptionText(const JyxException &e)
{
    const std::u16string text = e.classAndMessage();
    if (text.size() > kMaxCapacity)
        outOfMemory(msg::append);
    if (!text.empty())
        appendUnits(text.data(), uint32_t(text.size()));
    return *this;
}

// ---- capacity and length ----

StrStoreW &StrStoreW::setStringLength(uint32_t n)
{
    // n counts the terminator: 5 gives length 4, 1 gives an empty text, and 0 changes nothing.
    if (n == 0)
        return *this;
    if (capacity < n)
        reallocExact(n, msg::setStringLength);
    // When the text gets longer, the new units hold whatever was in the block; the caller has to
    // write them before they are read.
    length = n - 1;
    buffer[length] = 0;
    return *this;
}

StrStoreW &StrStoreW::setStringLength(uint32_t n, char16_t fill)
{
    if (n == 0)
        return *this;
    setStringLength(n);
    // Overwrites the whole text, the old characters included, and not just the added part.
    std::fill_n(buffer, length, fill);
    return *this;
}

void StrStoreW::reserveGrowingByHalf(uint32_t more, uint64_t maxCapacity)
{
    const uint64_t needed = uint64_t(length) + more + 1;
    // A need beyond the limit is not reported here; the string simply stays as it is.
    if (needed <= capacity || needed > kMaxCapacity)
        return;
    // Length 1000 and more of 100 need 1101 and aim for 1601. A maxCapacity of 1200 lowers that to
    // 1200, while one of 500 is overridden, since the needed size is the minimum.
    const uint64_t target = std::max(needed, std::min({needed + length / 2, maxCapacity, kMaxCapacity}));
    reallocExact(target, msg::append);
}

void StrStoreW::unAllocate(uint32_t needed)
{
    // Acts only on a block above 1024 units with a need below 128, so the shrunken block still
    // holds what the caller is about to write.
    if (capacity <= kFallbackCapacity || needed >= kFallbackNeededBelow)
        return;
    void *block = jyxRealloc(buffer, kFallbackCapacity * sizeof(char16_t));
    if (!block) {
        release();
        outOfMemory(msg::unAllocate);
    }
    buffer = static_cast<char16_t *>(block);
    capacity = kFallbackCapacity;
    // The old text may have been cut by the shrinking, so the string is left empty, and callers
    // store the new text afterwards.
    buffer[0] = 0;
    length = 0;
}

StrStoreW &StrStoreW::shrinkToFit()
{
    // Keeps one unit for the terminator: "abc" ends with capacity 4. A string without a block is
    // left without one.
    if (buffer && capacity != length + 1)
        reallocExact(uint64_t(length) + 1, msg::shrinkToFit);
    return *this;
}

StrStoreW &StrStoreW::removeLastChars(int n)
{
    if (n <= 0)
        return *this;
    // Removing as many characters as there are, or more, empties the text. The capacity does not
    // change in either case.
    if (uint32_t(n) < length) {
        length -= uint32_t(n);
        buffer[length] = 0;
    } else {
        clear();
    }
    return *this;
}
