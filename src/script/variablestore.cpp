// Script values: lifecycle, conversions, tests, division, arrays and string
// sets. Text forms and JSON are in variablestore_text.cpp and
// variablestore_json.cpp.
#include "script/variablestore.h"

#include "script/jyxprogramstore.h"
#include "script/scriptstack.h"
#include "support/charclass.h"
#include "support/errorstorew.h"
#include "support/numbertext.h"
#include "support/textcompare.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <new>

namespace {

constexpr std::u16string_view kTagIndexOfText = u"2011041203: ";
constexpr std::u16string_view kTagIndexOfTextStore = u"2013010900: ";
constexpr std::u16string_view kTagCountTextMatches = u"2017063001: ";
constexpr char16_t kErrorNullKey[] = u"2012052500";
constexpr char16_t kErrorDestructType[] = u"VariableStore::destruct_DATATYPE_100(): not updated for new type?";
constexpr char16_t kErrorMoveType[] = u"VariableStore::moveFrom(): not updated for new type?";

constexpr char16_t kErrorNestedTooDeep[] =
    u"array nested too deep to copy or walk: the stack would run out before its innermost level";
// Stack kept free below a copy or walk of nested arrays (a level takes a
// few hundred bytes; the sanitizers' frames more).
constexpr uintptr_t kStackReserve = 256 * 1024;

// Raised by a copy or walk that would run out of stack; passes through
// the levels above unwrapped (a tag per level would make its message as
// long as the array is deep).
class NestedTooDeep : public JyxException {
public:
    NestedTooDeep() : JyxException(std::u16string_view(kErrorNestedTooDeep)) {}
};

// Copies and walks of nested arrays go one call deeper per level: they
// stop with an error while the stack still has room.
void ensureStackRoom()
{
    // The check passes when the range's low end is 0 or this frame lies outside the range, so a
    // stack that cannot be judged does not stop a copy. With 200 KiB left below the frame it
    // throws, with 300 KiB left it goes on.
    const qx::script::StackRange stack = qx::script::currentStackRange();
    const auto here = uintptr_t(__builtin_frame_address(0));
    if (stack.low != 0 && here > stack.low && here <= stack.high && here - stack.low < kStackReserve)
        throw NestedTooDeep();
}

// Keys of an array get a hash index once there are this many.
constexpr uint32_t kKeyIndexThreshold = 16;

// The text an array element is searched by, or null when it has none.
const StrStoreW *elementText(VariableStore *element)
{
    // A number has no stored text: getNumberText formats it into the element's own text member, so
    // a search writes to the number elements it passes, and the pointer returned here holds until
    // that element's text changes. Undefined values, nested arrays and sets give null and so match
    // nothing.
    if (!element)
        return nullptr;
    if (element->isString())
        return &element->stringText();
    return element->getNumberText();
}

bool textMatches(const StrStoreW &candidate, const char16_t *text, uint32_t length, bool exact)
{
    // Lengths must agree even when case is ignored, which rejects most candidates before their
    // characters are read.
    if (candidate.getStringLength() != length)
        return false;
    const std::u16string_view a = candidate.view();
    const std::u16string_view b(text, length);
    return exact ? a == b : qx::support::equalsNoCase(a, b);
}

} // namespace

// ---- KeyTable ----

size_t VariableStore::KeyTable::hashOf(std::u16string_view key) noexcept
{
    return std::hash<std::u16string_view>{}(key);
}

// Returns the element index stored with the key, not the key's own position, or -1. Without an
// index the entries are scanned in order; with one, the slots are probed linearly from the key's
// hash.
int VariableStore::KeyTable::find(std::u16string_view key) const
{
    if (m_index.empty()) {
        for (const Entry &entry : m_entries) {
            if (entry.length == key.size() && text(uint32_t(&entry - m_entries.data())) == key)
                return int(entry.element);
        }
        return -1;
    }
    // rebuildIndex makes the size a power of two, so masking with size - 1 keeps the slot in range
    // and wraps the probe. The loop has no other bound: it ends because add leaves at least half
    // the slots empty.
    const size_t mask = m_index.size() - 1;
    for (size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
        const uint32_t number = m_index[slot];
        // Slots hold the entry number plus one, so that 0 can mark an empty slot and end the
        // search.
        if (number == 0)
            return -1;
        if (text(number - 1) == key)
            return int(m_entries[number - 1].element);
    }
}

// Does not look for an existing key; findOrAddKey does that before it calls here. The texts lie
// one after another in m_texts, each followed by a null: after "ab" and "c" the entries start at 0
// and 3.
void VariableStore::KeyTable::add(std::u16string_view key, uint32_t element)
{
    m_entries.push_back(Entry{uint32_t(m_texts.size()), uint32_t(key.size()), element});
    m_texts.append(key);
    m_texts.push_back(u'\0');
    // The index first appears with the 16th key, when m_index is still empty, and gets 64 slots.
    // It lasts until the 33rd key, where 64 < 66 forces a rebuild to 256 slots.
    if (m_entries.size() < kKeyIndexThreshold)
        return;
    // At most half the slots in use keeps the probe runs short.
    if (m_index.size() < 2 * m_entries.size())
        rebuildIndex();
    else
        indexEntry(uint32_t(m_entries.size() - 1));
}

void VariableStore::KeyTable::clear() noexcept
{
    m_entries.clear();
    m_texts.clear();
    // The index has to go with the entries: find chooses its path by whether m_index is empty, and
    // leftover slots would point at entries that no longer exist.
    m_index.clear();
}

// Order counts: the same keys added in another order are not the same table. The index is not
// compared because it is derived from the entries.
bool VariableStore::KeyTable::sameAs(const KeyTable &other) const noexcept
{
    if (m_entries.size() != other.m_entries.size() || m_texts != other.m_texts)
        return false;
    // Equal text buffers do not prove equal keys, since a key may itself contain a null: "a\0b",
    // "c" and "a", "b\0c" fill m_texts alike and differ only in their lengths. Start offsets
    // follow from the lengths and need no test.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].length != other.m_entries[i].length || m_entries[i].element != other.m_entries[i].element)
            return false;
    }
    return true;
}

// Needs a non-empty index with a free slot, or the probe would not end. Entries are placed in the
// order they were added.
void VariableStore::KeyTable::indexEntry(uint32_t entry) noexcept
{
    const size_t mask = m_index.size() - 1;
    size_t slot = hashOf(text(entry)) & mask;
    while (m_index[slot] != 0)
        slot = (slot + 1) & mask;
    m_index[slot] = entry + 1;
}

void VariableStore::KeyTable::rebuildIndex()
{
    // Starts at 64 slots and doubles until at most a quarter are in use, which leaves room for the
    // entries to double before add has to rebuild again.
    size_t wanted = 4 * kKeyIndexThreshold;
    while (wanted < 4 * m_entries.size())
        wanted *= 2;
    m_index.assign(wanted, 0);
    for (uint32_t i = 0; i < m_entries.size(); ++i)
        indexEntry(i);
}

// ---- SharedKeys ----

VariableStore::SharedKeys::SharedKeys(const SharedKeys &other) noexcept : m_shared(other.m_shared)
{
    // Relaxed order is enough to add a reference: the copied object already holds one, so the
    // table cannot be freed meanwhile.
    if (m_shared)
        m_shared->references.fetch_add(1, std::memory_order_relaxed);
}

VariableStore::SharedKeys::~SharedKeys()
{
    // The holder that takes the count from 1 to 0 deletes the table. Acquire-release order makes
    // the other holders' earlier use of it finish before the delete.
    if (m_shared && m_shared->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_shared;
}

VariableStore::SharedKeys VariableStore::SharedKeys::copyOf(const KeyTable &keys)
{
    SharedKeys made;
    // The count starts at 1 for the reference that the returned object holds.
    made.m_shared = new Shared{{1}, keys};
    return made;
}

// Copy on write: arrays share one key table until one of them changes it. Use the returned
// reference at once and do not keep it, because a SharedKeys copied from this one later shares the
// same table and would see writes made through it.
VariableStore::KeyTable &VariableStore::SharedKeys::modify()
{
    if (!m_shared) {
        m_shared = new Shared();
        return m_shared->table;
    }
    // A count of 1 means no other holder can read the table, so it may be changed in place.
    // Otherwise this object moves to its own copy and the other holders keep the old table.
    if (m_shared->references.load(std::memory_order_acquire) != 1)
        *this = copyOf(m_shared->table);
    return m_shared->table;
}

// ---- ArrayData ----

VariableStore::ArrayData::ArrayData() = default;
VariableStore::ArrayData::~ArrayData()
{
    // Nested arrays are freed one after another from a list: a script can
    // nest them deeper than any thread's stack would let them be freed
    // level by level.
    std::vector<ArrayData *> nested;
    // For arrays nested as a, b, c, freeing a puts b in the list; b is popped and c taken out of
    // it before b is freed, then c follows. Each array is thus freed when it no longer holds an
    // inner one, and the call depth stays flat.
    detachNestedArrays(nested);
    while (!nested.empty()) {
        std::unique_ptr<ArrayData> inner(nested.back());
        nested.pop_back();
        inner->detachNestedArrays(nested);
    }
}

void VariableStore::ArrayData::detachNestedArrays(std::vector<ArrayData *> &nested)
{
    for (uint32_t i = 0; i < values.inarray; ++i) {
        VariableStore *element = values.items[i];
        if (!element || element->type != kArray)
            continue;
        try {
            // The pointer goes into the list before the element is changed: if the list cannot
            // grow, the element still owns its array and frees it the usual way.
            nested.push_back(static_cast<ArrayData *>(element->value.p));
        } catch (const std::bad_alloc &) {
            return; // without room in the list the rest are freed in place
        }
        // The list owns the array now. Clearing the pointer and the type keeps the element's
        // destructor from freeing it a second time.
        element->value.p = nullptr;
        element->type = kUndefined;
    }
}

int VariableStore::ArrayData::findKey(const char16_t *text, uint32_t length) const
{
    if (!text)
        return -1;
    // A length of 0 means the text is null-terminated and is measured here; for a truly empty key
    // the measured length is 0 again.
    if (length == 0)
        length = uint32_t(std::char_traits<char16_t>::length(text));
    return findKey(std::u16string_view(text, length));
}

int VariableStore::ArrayData::findOrAddKey(const char16_t *text, uint32_t length)
{
    if (!text)
        throw JyxException(std::u16string_view(kErrorNullKey));
    if (length == 0)
        length = uint32_t(std::char_traits<char16_t>::length(text));
    const std::u16string_view key(text, length);
    const int found = findKey(key);
    if (found >= 0)
        return found;
    // The new key names the next free element, which need not equal the number of keys, as
    // elements can be added without one. After two append calls, the first key gets index 2 and
    // elementAt raises count to 3.
    const uint32_t index = count;
    keys.modify().add(key, index);
    elementAt(index);
    return int(index);
}

int VariableStore::ArrayData::findOrAddKey(const StrStoreW &key)
{
    return findOrAddKey(key.getString(), key.getStringLength());
}

// Creates the element on demand. Slots skipped on the way are not filled: elementAt(5) on an empty
// array makes count 6 but creates just element 5, which is why loops over elements test for null.
VariableStore *VariableStore::ArrayData::elementAt(uint32_t index)
{
    if (index >= values.allocated)
        values.updateArrayLength(index + 1);
    if (!values.items[index])
        values.items[index] = new VariableStore();
    if (index >= count)
        count = index + 1;
    // inarray must not fall behind count, because detachNestedArrays walks the slots up to
    // inarray.
    if (values.inarray < count)
        values.inarray = count;
    return values.items[index];
}

VariableStore *VariableStore::ArrayData::append()
{
    return elementAt(count);
}

bool VariableStore::NoCaseLess::operator()(const std::u16string &a, const std::u16string &b) const
{
    // The sets treat two strings as the same member when neither sorts before the other, so
    // spellings that differ only in case share one entry.
    return qx::support::compareNoCase(a.c_str(), b.c_str()) < 0;
}

// ---- lifecycle ----

VariableStore::VariableStore(const VariableStore &source) : VariableStore()
{
    *this = source;
}

VariableStore::~VariableStore()
{
    if (type >= kFirstPayloadType)
        destruct_DATATYPE_100();
}

void VariableStore::setType(uint8_t newType)
{
    // The old payload is freed even when the type stays the same, so setType(kArray) on an array
    // leaves it with a new, empty one.
    if (type >= kFirstPayloadType)
        destruct_DATATYPE_100();
    type = newType;
    switch (newType) {
    case kArray:
        value.p = new ArrayData();
        break;
    case kStringSetCase:
        value.p = new StringSetCase();
        break;
    case kStringSetNoCase:
        value.p = new StringSetNoCase();
        break;
    case kLocation:
        value.p = new SpecificLocationW();
        break;
    case kProgram:
        value.p = new ProgramHolder();
        break;
    // The remaining types have no payload. Their text or number is not reset here, so the caller
    // stores the new value next.
    default:
        break;
    }
}

// Frees the payload but leaves type as it was, so a caller must set a new type or payload before
// the value is used again. value.p is untyped, hence the cast in each case to run the right
// destructor.
void VariableStore::destruct_DATATYPE_100()
{
    switch (type) {
    case kArray:
        delete static_cast<ArrayData *>(value.p);
        break;
    case kStringSetCase:
        delete static_cast<StringSetCase *>(value.p);
        break;
    case kStringSetNoCase:
        delete static_cast<StringSetNoCase *>(value.p);
        break;
    case kLocation:
        delete static_cast<SpecificLocationW *>(value.p);
        break;
    case kProgram:
        delete static_cast<ProgramHolder *>(value.p);
        break;
    default:
        throw JyxException(std::u16string_view(kErrorDestructType));
    }
    value.p = nullptr;
}

VariableStore &VariableStore::assignFrom(const VariableStore &source)
{
    if (&source == this)
        return *this;
    // This covers assigning an array's own integer element to the array: setType would free the
    // array, and the element with it, before the number was read.
    if (type != source.type && type >= kFirstPayloadType) {
        // The source may live inside the payload that changing the type
        // frees: copy it out first.
        VariableStore copy(source);
        moveFrom(copy);
        return *this;
    }
    if (type != source.type)
        setType(source.type);
    switch (source.type) {
    case kUndefined:
        break;
    case kString:
        text.setStringAndStringLength_NoTerminatingNull(source.stringText().getString(),
                                                                source.stringText().getStringLength());
        break;
    case kInteger:
        value.i = source.value.i;
        break;
    case kFloat:
        value.f = source.value.f;
        break;
    case kArray:
        // Array to array keeps the type, so setType was not called and the old payload is still
        // there; copyArrayFrom replaces it itself.
        copyArrayFrom(*source.getArray());
        break;
    case kStringSetCase:
        // Sets are copied like every other value: a copy that dropped the
        // members would lose data.
        *getStringSetCase() = *source.getStringSetCase();
        break;
    case kStringSetNoCase:
        *getStringSetNoCase() = *source.getStringSetNoCase();
        break;
    case kLocation:
        *static_cast<SpecificLocationW *>(value.p) = *source.getLocationPayload();
        break;
    case kProgram:
        // The holder is copied but the program is not: both values then share one JyxProgramStore.
        getProgramHolder()->program = source.getProgramHolder()->program;
        break;
    default: {
        std::u16string message = u"VariableStore::operator=(): not updated for new type ";
        for (char c : std::to_string(source.type))
            message += char16_t(c);
        message += u"?";
        throw JyxException(std::u16string_view(message));
    }
    }
    return *this;
}

// Copies all levels: each element goes through clone, which comes back here for a nested array.
// Null elements stay null.
void VariableStore::copyArrayFrom(const ArrayData &source)
{
    ensureStackRoom();
    // Copy into a fresh payload first: the source may be an element of this
    // very array, which the copy replaces.
    auto copy = std::make_unique<ArrayData>();
    try {
        copy->values.updateArrayLength(source.count);
        for (uint32_t i = 0; i < source.count; ++i) {
            const VariableStore *element = source.at(i);
            if (element)
                copy->values.items[i] = clone(element);
        }
        copy->count = source.count;
        copy->values.inarray = source.count;
        // The key table is shared, not copied; the first new key on either array makes that array
        // take its own copy through modify.
        copy->keys = source.keys;
    } catch (const NestedTooDeep &) {
        throw;
    } catch (const JyxException &e) {
        throw JyxException::wrapping(qx::support::pointerarray::kTagCopyFrom, e);
    }
    // The old payload is freed once the copy is complete, so a failed copy leaves this array as it
    // was. From here on source may be gone and must not be read.
    delete static_cast<ArrayData *>(value.p);
    value.p = copy.release();
}

// The caller owns the result. Null gives null, so gaps in an array survive a copy.
VariableStore *VariableStore::clone(const VariableStore *source)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<VariableStore>();
    *copy = *source;
    return copy.release();
}

void VariableStore::moveFromPayload(VariableStore &source)
{
    if (&source == this)
        return;
    // The old payload is freed last: the source may live inside it.
    VariableStore old;
    // old takes over the payload and frees it on return. If source lived inside that payload, it
    // is gone then too, so the caller must not touch it afterwards.
    if (type >= kFirstPayloadType) {
        old.type = type;
        old.value.p = value.p;
    }
    type = kUndefined;
    value.p = nullptr;
    switch (source.type) {
    case kUndefined:
        break;
    case kString:
        // Swapping hands the characters over without copying them; what source receives is this
        // value's former text, which is then cleared.
        text.swap(source.text);
        source.text.clear();
        type = kString;
        source.type = kUndefined;
        break;
    // Numbers are copied and source keeps its own, while a moved string or payload leaves source
    // undefined.
    case kInteger:
    case kFloat:
        type = source.type;
        value = source.value;
        break;
    case kArray:
    case kStringSetCase:
    case kStringSetNoCase:
    case kLocation:
    case kProgram:
        type = source.type;
        value.p = source.value.p;
        // Without this reset both values would free the same payload.
        source.value.p = nullptr;
        source.type = kUndefined;
        break;
    default:
        throw JyxException(std::u16string_view(kErrorMoveType));
    }
}

StrStoreW *VariableStore::setEmptyString()
{
    if (type != kString)
        setType(kString);
    text.clear();
    return &text;
}

void VariableStore::setString(const char16_t *chars, uint32_t length)
{
    if (type != kString)
        setType(kString);
    text.setStringAndStringLength_NoTerminatingNull(chars, length);
}

JyxProgramStore *VariableStore::setNewProgram()
{
    // Called even if the value already holds a program: it gets a fresh holder, and values that
    // share the former program keep it.
    setType(kProgram);
    auto store = std::make_shared<JyxProgramStore>();
    JyxProgramStore *raw = store.get();
    getProgramHolder()->program = std::move(store);
    // The pointer is borrowed. The program lives as long as some value's holder still refers to
    // it.
    return raw;
}

// Unlike a plain getter this changes the value: whatever it held of another type is dropped for a
// new location.
SpecificLocationW *VariableStore::getLocation()
{
    if (type != kLocation)
        setType(kLocation);
    return static_cast<SpecificLocationW *>(value.p);
}

const StrStoreW &VariableStore::stringText() const
{
    return text;
}

// ---- conversions ----

int32_t VariableStore::textToInteger(const char16_t *chars)
{
    return parseInteger(chars);
}

double VariableStore::textToFloat(const char16_t *chars)
{
    if (!chars)
        return 0.0;
    while (qx::support::isCWhiteSpace(*chars))
        ++chars;
    return qx::support::parseDouble(chars, std::char_traits<char16_t>::length(chars));
}

int32_t VariableStore::doubleToInteger(double v) noexcept
{
    // Truncation toward zero that saturates instead of overflowing.
    if (std::isnan(v))
        return 0;
    // The limits are tested before the cast because casting a double outside the int32_t range, or
    // a NaN, is undefined. So 3e9 gives 2147483647 and -2.9 gives -2.
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

int32_t VariableStore::integerValue() const
{
    switch (type) {
    case kInteger:
        return value.i;
    case kFloat:
        return doubleToInteger(value.f);
    case kString:
        return textToInteger(stringText().getString());
    // Undefined values, arrays, sets, locations and programs count as 0.
    default:
        return 0;
    }
}

double VariableStore::floatValue() const
{
    switch (type) {
    case kFloat:
        return value.f;
    case kInteger:
        return double(value.i);
    case kString:
        return textToFloat(stringText().getString());
    default:
        return 0.0;
    }
}

void VariableStore::convertToInteger()
{
    const int32_t v = integerValue();
    setInteger(v);
}

void VariableStore::convertToFloat()
{
    const double v = floatValue();
    setFloat(v);
}

void VariableStore::formatInteger(StrStoreW &out, int32_t v, bool append)
{
    // The longest result, "-2147483648", has 11 characters. No null is written, so the length is
    // passed along.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    char16_t wide[16];
    const int n = int(result.ptr - buffer);
    for (int i = 0; i < n; ++i)
        wide[i] = char16_t(buffer[i]);
    if (append)
        out.append(wide, n);
    else
        out.setStringAndStringLength_NoTerminatingNull(wide, uint32_t(n));
}

void VariableStore::formatFloat6(StrStoreW &out, double v, bool append)
{
    // "%lf": fixed notation, six decimals; the C library writes "inf"/"nan".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 6);
    const int n = result.ec == std::errc() ? int(result.ptr - buffer) : 0;
    std::u16string wide(size_t(n), u'\0');
    for (int i = 0; i < n; ++i)
        wide[size_t(i)] = char16_t(buffer[i]);
    if (append)
        out.append(wide.data(), n);
    else
        out.setStringAndStringLength_NoTerminatingNull(wide.data(), uint32_t(n));
}

StrStoreW *VariableStore::convertToString()
{
    switch (type) {
    case kString:
        return &text;
    case kInteger: {
        const int32_t v = value.i;
        formatInteger(text, v, false);
        break;
    }
    case kFloat: {
        const double v = value.f;
        formatFloat6(text, v, false);
        break;
    }
    // An array, set, location or program turns into an empty string and its payload is lost;
    // getAsText gives the same text without changing the value.
    default:
        if (type >= kFirstPayloadType)
            destruct_DATATYPE_100();
        text.clear();
        break;
    }
    type = kString;
    return &text;
}

// Leaves type and value alone and uses the text member as a buffer for numbers, so the result
// holds until the text is next written.
StrStoreW *VariableStore::getAsText()
{
    switch (type) {
    case kString:
        return &text;
    case kInteger:
        formatInteger(text, value.i, false);
        break;
    case kFloat:
        formatFloat6(text, value.f, false);
        break;
    default:
        text.clear();
        break;
    }
    return &text;
}

StrStoreW *VariableStore::getNumberText()
{
    if (type == kInteger)
        formatInteger(text, value.i, false);
    else if (type == kFloat)
        formatFloat6(text, value.f, false);
    else
        return nullptr;
    return &text;
}

// ---- tests ----

bool VariableStore::isEmpty() const
{
    switch (type) {
    case kUndefined:
        return true;
    case kString:
        return text.isEmpty();
    case kInteger:
        return value.i == 0;
    case kFloat:
        return value.f == 0.0;
    case kArray:
        return getArray()->count == 0;
    // Sets, locations and programs are not looked into: a string set without members still counts
    // as not empty.
    default:
        return false;
    }
}

bool VariableStore::isZero() const
{
    switch (type) {
    // A string is zero when it consists of nothing but the digit 0: "0" and "000" are, while "",
    // "0.0" and " 0" are not.
    case kString: {
        const std::u16string_view t = stringText().view();
        if (t.empty())
            return false;
        for (char16_t c : t) {
            if (c != u'0')
                return false;
        }
        return true;
    }
    case kInteger:
        return value.i == 0;
    case kFloat:
        return value.f == 0.0;
    default:
        return false;
    }
}

// The caller compares the types first. Here just this value's type picks the test, and an
// undefined value answers true whatever the other one is.
bool VariableStore::equalsSameType(const VariableStore &other) const
{
    switch (type) {
    case kUndefined:
        return true;
    case kString:
        return stringText().view() == other.stringText().view();
    case kInteger:
        return value.i == other.integerValue();
    case kFloat:
        return value.f == other.floatValue();
    case kLocation: {
        const SpecificLocationW *a = getLocationPayload();
        const SpecificLocationW *b = other.getLocationPayload();
        return b && *a == *b;
    }
    // Arrays, sets and programs are not compared and give false, even against themselves.
    default:
        return false;
    }
}

int32_t VariableStore::incrementBy(int32_t step)
{
    // A float stays a float and just the returned number is cut: 2.5 with step 1 stores 3.5 and
    // returns 3.
    if (type == kFloat) {
        setFloat(value.f + double(step));
        return doubleToInteger(value.f);
    }
    const int32_t current = type == kInteger ? value.i : integerValue();
    // Adding as unsigned makes overflow wrap instead of being undefined: 2147483647 plus 1 gives
    // -2147483648. A string becomes an integer here.
    setInteger(int32_t(uint32_t(current) + uint32_t(step)));
    return value.i;
}

// ---- division ----

void VariableStore::divideBy(const VariableStore &divisor, ErrorStoreW *errors)
{
    // The division is done in integers unless one side is a float, so two strings are divided as
    // integers too. 7 by 2.0 gives 3.5. On a zero divisor the value keeps both its type and its
    // content.
    if (type != kFloat && divisor.type != kFloat) {
        const int32_t d = divisor.integerValue();
        if (d == 0) {
            if (errors)
                errors->setError(kErrorIntegerDivisionByZero, kTextDivisionByZero);
            return;
        }
        setInteger(divideInt(integerValue(), d));
        return;
    }
    const double d = divisor.floatValue();
    if (d == 0.0) {
        if (errors)
            errors->setError(kErrorFloatDivisionByZero, kTextDivisionByZero);
        return;
    }
    setFloat(floatValue() / d);
}

// ---- arrays ----

int VariableStore::indexOfText(const char16_t *chars, uint32_t startIndex, bool exact) const
{
    return jyxWrapExceptions(kTagIndexOfText, [&] {
        const ArrayData *array = getArray();
        if (!array || array->count == 0 || !chars)
            return -1;
        const uint32_t length = uint32_t(std::char_traits<char16_t>::length(chars));
        // A start at or past count finds nothing. Numbers are matched by their formatted text: the
        // float 0.5 is found by "0.500000", not by "0.5".
        for (uint32_t i = startIndex; i < array->count; ++i) {
            const StrStoreW *t = elementText(array->at(i));
            if (t && textMatches(*t, chars, length, exact))
                return int(i);
        }
        return -1;
    });
}

int VariableStore::indexOfText(const StrStoreW &needle, uint32_t startIndex, bool exact) const
{
    return jyxWrapExceptions(kTagIndexOfTextStore, [&] {
        const ArrayData *array = getArray();
        if (!array || array->count == 0)
            return -1;
        for (uint32_t i = startIndex; i < array->count; ++i) {
            const StrStoreW *t = elementText(array->at(i));
            // The needle brings its own length, so unlike the overload for plain characters it is
            // not cut at a null inside the text.
            if (t && textMatches(*t, needle.getString(), needle.getStringLength(), exact))
                return int(i);
        }
        return -1;
    });
}

int VariableStore::countTextMatches(const StrStoreW &needle, uint32_t startIndex, bool exact) const
{
    return jyxWrapExceptions(kTagCountTextMatches, [&] {
        const ArrayData *array = getArray();
        if (!array)
            return 0;
        int n = 0;
        for (uint32_t i = startIndex; i < array->count; ++i) {
            const StrStoreW *t = elementText(array->at(i));
            if (t && textMatches(*t, needle.getString(), needle.getStringLength(), exact))
                ++n;
        }
        return n;
    });
}

bool VariableStore::containsAnyText(const char16_t *const *list, bool exact) const
{
    if (!list)
        return false;
    // The list ends at a null pointer or at an empty string, so it cannot be used to look for
    // empty text.
    for (; *list && **list; ++list) {
        if (type == kArray && indexOfText(*list, 0, exact) >= 0)
            return true;
        // exact has no effect on a set: whether case counts is fixed by which kind of set this is.
        if (isStringSet() && setContainsText(*list))
            return true;
    }
    return false;
}

void VariableStore::trimStrings(int mode)
{
    ArrayData *array = getArray();
    if (!array || (mode != 1 && mode != 2))
        return;
    // Checked at each level, since nested arrays are trimmed by a further call. Elements that are
    // neither strings nor arrays are left alone, and so are the keys.
    ensureStackRoom();
    for (uint32_t i = 0; i < array->count; ++i) {
        VariableStore *element = array->at(i);
        if (!element)
            continue;
        if (element->isString()) {
            if (mode == 1)
                element->text.trim();
            else
                element->text.trimAsciiWhiteSpace();
        } else if (element->isArray()) {
            element->trimStrings(mode);
        }
    }
}

VariableStore *VariableStore::findElement(const VariableStore &key) const
{
    const ArrayData *array = getArray();
    if (!array)
        return nullptr;
    // A string key is looked up by name, even if it holds digits: "3" means the key "3", not
    // position 3. Other keys are positions, so 2.9 means element 2 and an undefined key element 0.
    if (key.isString()) {
        const int index = array->findKey(key.stringText());
        return index < 0 ? nullptr : array->at(uint32_t(index));
    }
    const int32_t position = key.integerValue();
    if (position < 0)
        return nullptr;
    return array->at(uint32_t(position));
}

// ---- string sets ----

bool VariableStore::setContainsText(const char16_t *chars) const
{
    if (!chars)
        return false;
    if (const StringSetCase *set = getStringSetCase())
        return set->count(std::u16string(chars)) != 0;
    if (const StringSetNoCase *set = getStringSetNoCase())
        return set->count(std::u16string(chars)) != 0;
    return false;
}

// True says that this value is a set, not that the item was new: emplace leaves a member that is
// already there, with its spelling, unchanged.
bool VariableStore::setInsert(const StrStoreW &item)
{
    if (StringSetCase *set = getStringSetCase()) {
        set->emplace(item.view());
        return true;
    }
    if (StringSetNoCase *set = getStringSetNoCase()) {
        set->emplace(item.view());
        return true;
    }
    return false;
}
