// JSON for script values: the writer behind json_encode and the lenient
// reader behind json_decode (trailing commas accepted, a repeated key keeps
// its first place, a failed read keeps what was read so far). Both follow at
// most kMaxNesting levels, so a deeply nested text fails instead of
// exhausting the stack, and both tell when they stopped there.
#include "script/variablestore.h"

#include "support/charclass.h"
#include "support/numbertext.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <vector>

namespace {

void appendAscii(StrStoreW &out, const char *chars, size_t n)
{
    char16_t wide[64];
    for (size_t i = 0; i < n && i < 64; ++i)
        wide[i] = char16_t(static_cast<unsigned char>(chars[i]));
    out.append(wide, int(n < 64 ? n : 64));
}

bool needsJsonEscape(char16_t c)
{
    switch (c) {
    case u'\\':
    case u'"':
    case u'/':
    case u'\b':
    case u'\f':
    case u'\n':
    case u'\r':
    case u'\t':
        return true;
    default:
        return false;
    }
}

// Room for a text of many escapes at once: the store's own slack is small
// for long texts, and appending two units at a time would copy the whole
// output again and again.
void makeRoomForJson(StrStoreW &out, std::u16string_view text)
{
    const uint64_t escapes = uint64_t(std::count_if(text.begin(), text.end(), needsJsonEscape));
    const uint64_t more = text.size() + escapes + 2; // the quotes
    if (escapes > 0 && more <= std::numeric_limits<uint32_t>::max())
        out.reserveGrowingByHalf(uint32_t(more), std::numeric_limits<uint64_t>::max());
}

// The JSON string form: backslash, quote, '/', backspace, form feed, LF, CR
// and tab escaped; every other unit written as it is.
void appendJsonString(StrStoreW &out, std::u16string_view text)
{
    makeRoomForJson(out, text);
    out.append(u'"');
    const char16_t *p = text.data();
    const char16_t *end = p + text.size();
    const char16_t *runStart = p;
    for (; p < end; ++p) {
        char16_t escaped;
        switch (*p) {
        case u'\\':
            escaped = u'\\';
            break;
        case u'"':
            escaped = u'"';
            break;
        case u'/':
            escaped = u'/';
            break;
        case u'\b':
            escaped = u'b';
            break;
        case u'\f':
            escaped = u'f';
            break;
        case u'\n':
            escaped = u'n';
            break;
        case u'\r':
            escaped = u'r';
            break;
        case u'\t':
            escaped = u't';
            break;
        default:
            continue;
        }
        if (p > runStart)
            out.append(runStart, int(p - runStart));
        const char16_t pair[2] = {u'\\', escaped};
        out.append(pair, 2);
        runStart = p + 1;
    }
    if (end > runStart)
        out.append(runStart, int(end - runStart));
    out.append(u'"');
}

void skipWhiteSpace(const char16_t *&p)
{
    while (qx::support::isCWhiteSpace(*p))
        ++p;
}

bool matchWord(const char16_t *&p, std::u16string_view word)
{
    for (size_t i = 0; i < word.size(); ++i) {
        if (p[i] != word[i])
            return false;
    }
    p += word.size();
    return true;
}

bool isNumberChar(char16_t c)
{
    return qx::support::isDecimalDigit(c) || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-';
}

// A plain decimal ("-12.75") of at most 15 digits: an integer below 2^53
// divided by a power of ten, both exact, so the one division rounds as the
// full reader does. False for any other form, which the full reader takes.
bool readShortDecimal(const char16_t *p, const char16_t *end, double &out)
{
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    const bool negative = *p == u'-';
    if (negative)
        ++p;
    uint64_t mantissa = 0;
    int digits = 0;
    int whole = -1;  // digits before the point, once it is met
    for (; p < end; ++p) {
        if (*p == u'.') {
            if (whole >= 0)
                return false;
            whole = digits;
            continue;
        }
        if (!qx::support::isDecimalDigit(*p) || ++digits > 15)
            return false;
        mantissa = mantissa * 10 + uint64_t(*p - u'0');
    }
    if (whole <= 0 || whole == digits)
        return false;
    const double value = double(mantissa) / kPowersOfTen[digits - whole];
    out = negative ? -value : value;
    return true;
}

// Line and column of ptr counted in the text itself, for a source that
// carries no location records.
SpecificLocationW lineAndColumn(const char16_t *text, const char16_t *ptr)
{
    SpecificLocationW where;
    where.line = 1;
    const char16_t *lineStart = text;
    for (const char16_t *p = text; p < ptr; ++p) {
        if (*p == u'\n') {
            ++where.line;
            lineStart = p + 1;
        }
    }
    where.character = int32_t(ptr - lineStart) + 1;
    return where;
}

// The key tables made by one read: a document's many objects with the same
// keys (its records) share one table instead of each holding a copy.
class SharedKeyTables {
public:
    VariableStore::SharedKeys share(const VariableStore::KeyTable &keys)
    {
        VariableStore::SharedKeys &slot = m_slots[hashOf(keys) % kSlots];
        if (!slot || !slot->sameAs(keys))
            slot = VariableStore::SharedKeys::copyOf(keys);
        return slot;
    }
    // The table of the last object read at depth: the next one there (the
    // next record) mostly has the same keys.
    const VariableStore::SharedKeys &lastAt(int depth) const noexcept { return m_last[depth]; }
    void setLastAt(int depth, const VariableStore::SharedKeys &keys)
    {
        m_last[depth] = keys;
        if (depth > m_deepest)
            m_deepest = depth;
    }
    void clear() noexcept
    {
        for (VariableStore::SharedKeys &slot : m_slots)
            slot = VariableStore::SharedKeys();
        for (int depth = 0; depth <= m_deepest; ++depth)
            m_last[depth] = VariableStore::SharedKeys();
        m_deepest = -1;
    }

private:
    static constexpr size_t kSlots = 64;
    static size_t hashOf(const VariableStore::KeyTable &keys) noexcept
    {
        uint32_t hash = 2166136261u;
        for (uint32_t i = 0; i < keys.size(); ++i) {
            for (const char16_t c : keys.text(i))
                hash = (hash ^ c) * 16777619u;
            hash = (hash ^ 0xFFFFu) * 16777619u;
        }
        return hash;
    }
    VariableStore::SharedKeys m_slots[kSlots];
    VariableStore::SharedKeys m_last[VariableStore::kMaxNesting + 1];
    int m_deepest = -1;
};

thread_local SharedKeyTables g_keyTables;

// Lets go of the shared tables when the outermost read ends.
struct KeyTablesScope {
    bool outermost;
    ~KeyTablesScope()
    {
        if (outermost)
            g_keyTables.clear();
    }
};

} // namespace

StrStoreW &VariableStore::writeJson(StrStoreW &out, bool append, bool *whole) const
{
    if (!append)
        out.clear();
    const bool written = writeJsonTo(out, 0);
    if (whole)
        *whole = written;
    return out;
}

bool VariableStore::writeJsonTo(StrStoreW &out, int depth) const
{
    switch (type) {
    case kString:
        appendJsonString(out, stringText().view());
        return true;
    case kInteger:
        formatInteger(out, value.i, true);
        return true;
    case kFloat: {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.f, std::chars_format::general, 15);
        appendAscii(out, buffer, size_t(result.ptr - buffer));
        return true;
    }
    case kArray:
        break;
    default:
        out.append(u"null", 4);
        return true;
    }
    const ArrayData *array = getArray();
    if (depth >= kMaxNesting) {
        out.append(u"null", 4);
        return false;
    }
    bool whole = true;
    if (const KeyTable *keys = array->keys.get()) {
        out.append(u'{');
        for (uint32_t i = 0; i < keys->size(); ++i) {
            if (i > 0)
                out.append(u',');
            appendJsonString(out, keys->text(i));
            out.append(u':');
            const VariableStore *element = array->at(keys->element(i));
            if (element)
                whole = element->writeJsonTo(out, depth + 1) && whole;
            else
                out.append(u"null", 4);
        }
        out.append(u'}');
        return whole;
    }
    out.append(u'[');
    for (uint32_t i = 0; i < array->count; ++i) {
        if (i > 0)
            out.append(u',');
        const VariableStore *element = array->at(i);
        if (element)
            whole = element->writeJsonTo(out, depth + 1) && whole;
        else
            out.append(u"null", 4);
    }
    out.append(u']');
    return whole;
}

bool VariableStore::readJsonText(const char16_t *chars, uint32_t)
{
    JsonReader reader;
    reader.pos = chars;
    return readJson(reader, false);
}

bool VariableStore::readJson(JsonReader &reader, bool key)
{
    const KeyTablesScope keyTables{reader.depth == 0};
    reset();
    if (!reader.pos)
        return false;
    if (!(reader.options & kJsonLocations) || !reader.source || key)
        return readJsonValue(reader, key);

    // Located form: [value, location of its first character].
    skipWhiteSpace(reader.pos);
    const char16_t *start = reader.pos;
    setType(kArray);
    VariableStore *inner = getArray()->append();
    const bool ok = inner->readJsonValue(reader, false);
    SpecificLocationW *location = getArray()->append()->getLocation();
    SpecificLocationW where;
    reader.source->getLocation(&where, start);
    if (where.line <= 0)
        where = lineAndColumn(reader.source->getString(), start);
    location->line = where.line;
    location->character = where.character;
    const bool bracketed = *start == u'[' || *start == u'{';
    const int32_t length = int32_t(reader.pos - (bracketed ? start + 1 : start));
    location->span = length > 0 ? length : -1;
    return ok;
}

namespace {

// Reads the JSON string at p (the opening quote). A run without escapes is
// given as it stands in the source; otherwise the text is decoded into a
// scratch buffer (valid until the next call). A bad escape keeps its
// backslash, as the support library's reader does. False for a control
// character or the end of the text before the closing quote; the text read
// so far is given all the same.
bool readJsonString(const char16_t *&p, std::u16string_view &out)
{
    const char16_t *start = ++p;
    while (*p != u'"' && *p != u'\\' && *p >= 0x20 && !(*p >= 0x7F && *p <= 0x9F))
        ++p;
    if (*p == u'"') {
        out = std::u16string_view(start, size_t(p - start));
        ++p;
        return true;
    }
    static thread_local std::u16string text;
    text.assign(start, size_t(p - start));
    for (;;) {
        const char16_t c = *p;
        if (c == u'"') {
            out = text;
            ++p;
            return true;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            out = text;
            return false;
        }
        if (c != u'\\') {
            text += c;
            ++p;
            continue;
        }
        const char16_t e = p[1];
        char16_t unit = 0;
        int used = 2;
        switch (e) {
        case u'"': unit = u'"'; break;
        case u'/': unit = u'/'; break;
        case u'\\': unit = u'\\'; break;
        case u'b': unit = u'\b'; break;
        case u'f': unit = u'\f'; break;
        case u'n': unit = u'\n'; break;
        case u'r': unit = u'\r'; break;
        case u't': unit = u'\t'; break;
        case u'u': {
            int value = 0;
            int digits = 0;
            for (; digits < 4; ++digits) {
                const char16_t h = p[2 + digits];
                const int d = h >= u'0' && h <= u'9'   ? h - u'0'
                              : h >= u'a' && h <= u'f' ? h - u'a' + 10
                              : h >= u'A' && h <= u'F' ? h - u'A' + 10
                                                       : -1;
                if (d < 0)
                    break;
                value = value * 16 + d;
            }
            if (digits == 4) {
                unit = char16_t(value);
                used = 6;
                if (unit == 0) {
                    p += used;
                    continue;
                }
            } else {
                used = 1;
                unit = u'\\';
            }
            break;
        }
        default:
            used = 1;
            unit = u'\\';
            break;
        }
        text += unit;
        p += used;
    }
}

bool readJsonString(VariableStore &target, const char16_t *&p)
{
    std::u16string_view text;
    const bool ok = readJsonString(p, text);
    target.setString(text.data(), uint32_t(text.size()));
    return ok;
}

// What a container gathers before it is placed: its elements (and an
// object's keys), so the payload is allocated once at its exact size
// instead of growing. One per nesting level, reused; sized once, so a
// nested read never moves the levels above.
struct JsonScratch {
    std::vector<std::unique_ptr<VariableStore>> values;
    VariableStore::KeyTable keys;
};

JsonScratch &scratchAt(int depth)
{
    static thread_local std::vector<JsonScratch> levels(size_t(VariableStore::kMaxNesting) + 1);
    JsonScratch &scratch = levels[size_t(depth)];
    scratch.values.clear();
    scratch.keys.clear();
    return scratch;
}

// Moves the gathered elements into the array's slots.
void placeElements(VariableStore::ArrayData &array, std::vector<std::unique_ptr<VariableStore>> &read)
{
    array.values.reserveSlots(uint32_t(read.size()));
    for (std::unique_ptr<VariableStore> &element : read)
        array.values.items[array.values.inarray++] = element.release();
    array.count = uint32_t(read.size());
    read.clear();
}

} // namespace

bool VariableStore::readJsonValue(JsonReader &reader, bool key)
{
    const char16_t *&p = reader.pos;
    skipWhiteSpace(p);
    const char16_t c = *p;
    if (c == u'"')
        return readJsonString(*this, p);
    if (key)
        return false;
    if (c == u'-' || qx::support::isDecimalDigit(c)) {
        const char16_t *start = p;
        bool allDigits = true;
        ++p;
        for (; isNumberChar(*p); ++p)
            allDigits = allDigits && qx::support::isDecimalDigit(*p);
        if (allDigits)
            setInteger(textToInteger(start));
        else if (double shortValue; readShortDecimal(start, p, shortValue))
            setFloat(shortValue);
        else
            setFloat(qx::support::parseDouble(start, size_t(p - start)));
        return true;
    }
    switch (c) {
    case u't':
        if (!matchWord(p, u"true"))
            return false;
        setInteger(1);
        return true;
    case u'f':
        if (!matchWord(p, u"false"))
            return false;
        setInteger(0);
        return true;
    case u'n':
        return matchWord(p, u"null");
    case u'[':
        return readJsonArray(reader);
    case u'{':
        return readJsonObject(reader);
    default:
        return false;
    }
}

bool VariableStore::readJsonArray(JsonReader &reader)
{
    if (reader.depth >= kMaxNesting) {
        reader.tooDeep = true;
        return false;
    }
    const char16_t *&p = reader.pos;
    ++p;
    setType(kArray);
    std::vector<std::unique_ptr<VariableStore>> &read = scratchAt(reader.depth).values;
    ++reader.depth;
    bool ok = false;
    for (;;) {
        skipWhiteSpace(p);
        if (*p == u']') {
            ++p;
            ok = true;
            break;
        }
        read.push_back(std::make_unique<VariableStore>());
        if (!read.back()->readJson(reader, false))
            break;
        skipWhiteSpace(p);
        if (*p == u',') {
            ++p;
            continue;
        }
        if (*p == u']') {
            ++p;
            ok = true;
        }
        break;
    }
    --reader.depth;
    placeElements(*getArray(), read);
    return ok;
}

bool VariableStore::readJsonObject(JsonReader &reader)
{
    if (reader.depth >= kMaxNesting) {
        reader.tooDeep = true;
        return false;
    }
    const char16_t *&p = reader.pos;
    ++p;
    setType(kArray);
    const int depth = reader.depth;
    JsonScratch &scratch = scratchAt(depth);
    // While the keys repeat those of the object before at this depth, they
    // are only compared; the first one that differs starts a table of its own.
    const SharedKeys expected = g_keyTables.lastAt(depth);
    const KeyTable *predicted = expected.get();
    uint32_t matched = 0;
    auto stopPredicting = [&] {
        for (uint32_t i = 0; i < matched; ++i)
            scratch.keys.add(predicted->text(i), i);
        predicted = nullptr;
    };
    ++reader.depth;
    bool ok = false;
    for (;;) {
        skipWhiteSpace(p);
        if (*p == u'}') {
            ++p;
            ok = true;
            break;
        }
        if (*p != u'"')
            break;
        std::u16string_view key;
        if (!readJsonString(p, key))
            break;
        skipWhiteSpace(p);
        if (*p != u':')
            break;
        ++p;
        int index;
        if (predicted && matched < predicted->size() && predicted->text(matched) == key) {
            index = int(matched++);
            scratch.values.push_back(std::make_unique<VariableStore>());
        } else {
            if (predicted)
                stopPredicting();
            // A repeated key keeps its first place and takes the later value.
            index = scratch.keys.find(key);
            if (index < 0) {
                index = int(scratch.values.size());
                scratch.keys.add(key, uint32_t(index));
                scratch.values.push_back(std::make_unique<VariableStore>());
            }
        }
        if (!scratch.values[size_t(index)]->readJson(reader, false))
            break;
        skipWhiteSpace(p);
        if (*p == u',') {
            ++p;
            continue;
        }
        if (*p == u'}') {
            ++p;
            ok = true;
        }
        break;
    }
    --reader.depth;
    ArrayData *array = getArray();
    if (predicted && matched == predicted->size()) {
        array->keys = expected;
    } else {
        if (predicted)
            stopPredicting();
        if (scratch.keys.size() > 0) {
            array->keys = g_keyTables.share(scratch.keys);
            g_keyTables.setLastAt(depth, array->keys);
        }
    }
    placeElements(*array, scratch.values);
    return ok;
}
