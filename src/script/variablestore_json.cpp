// JSON for script values: the writer behind json_encode and the lenient
// reader behind json_decode (trailing commas accepted, a repeated key keeps
// its first place, a failed read keeps what was read so far). Both follow at
// most kMaxNesting levels, so a deeply nested text fails instead of
// exhausting the stack.
#include "script/variablestore.h"

#include "support/charclass.h"
#include "support/numbertext.h"

#include <charconv>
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

// The JSON string form: backslash, quote, '/', backspace, form feed, LF, CR
// and tab escaped; every other unit written as it is.
void appendJsonString(StrStoreW &out, const StrStoreW &text)
{
    out.append(u'"');
    const char16_t *p = text.getString();
    const char16_t *end = p + text.getStringLength();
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

} // namespace

StrStoreW &VariableStore::writeJson(StrStoreW &out, bool append) const
{
    if (!append)
        out.clear();
    writeJsonTo(out, 0);
    return out;
}

void VariableStore::writeJsonTo(StrStoreW &out, int depth) const
{
    switch (type) {
    case kString:
        appendJsonString(out, stringText());
        return;
    case kInteger:
        formatInteger(out, value.i, true);
        return;
    case kFloat: {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.f, std::chars_format::general, 15);
        appendAscii(out, buffer, size_t(result.ptr - buffer));
        return;
    }
    case kArray:
        break;
    default:
        out.append(u"null", 4);
        return;
    }
    const ArrayData *array = getArray();
    if (depth >= kMaxNesting) {
        out.append(u"null", 4);
        return;
    }
    if (array->keys) {
        out.append(u'{');
        for (uint32_t i = 0; i < array->keys->inarray; ++i) {
            const StrStoreExW *key = array->keys->items[i];
            if (i > 0)
                out.append(u',');
            appendJsonString(out, *key);
            out.append(u':');
            const VariableStore *element = array->at(key->ownerValue);
            if (element)
                element->writeJsonTo(out, depth + 1);
            else
                out.append(u"null", 4);
        }
        out.append(u'}');
        return;
    }
    out.append(u'[');
    for (uint32_t i = 0; i < array->count; ++i) {
        if (i > 0)
            out.append(u',');
        const VariableStore *element = array->at(i);
        if (element)
            element->writeJsonTo(out, depth + 1);
        else
            out.append(u"null", 4);
    }
    out.append(u']');
}

bool VariableStore::readJsonText(const char16_t *chars, uint32_t)
{
    JsonReader reader;
    reader.pos = chars;
    return readJson(reader, false);
}

bool VariableStore::readJson(JsonReader &reader, bool key)
{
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

// Reads the JSON string at p (the opening quote) into target. Runs without
// escapes are copied whole; a bad escape keeps its backslash, as the
// support library's reader does. False for a control character or the end
// of the text before the closing quote.
bool readJsonString(VariableStore &target, const char16_t *&p)
{
    const char16_t *start = ++p;
    while (*p != u'"' && *p != u'\\' && *p >= 0x20 && !(*p >= 0x7F && *p <= 0x9F))
        ++p;
    if (*p == u'"') {
        target.setString(start, uint32_t(p - start));
        ++p;
        return true;
    }
    static thread_local std::u16string text;
    text.assign(start, size_t(p - start));
    for (;;) {
        const char16_t c = *p;
        if (c == u'"') {
            target.setString(text.data(), uint32_t(text.size()));
            ++p;
            return true;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            target.setString(text.data(), uint32_t(text.size()));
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

// Elements read but not yet placed, one list per nesting level, reused.
// Sized once: a nested read must not move the lists of the levels above.
std::vector<std::unique_ptr<VariableStore>> &scratchList(int depth)
{
    static thread_local std::vector<std::vector<std::unique_ptr<VariableStore>>> lists(
        size_t(VariableStore::kMaxNesting) + 1);
    lists[size_t(depth)].clear();
    return lists[size_t(depth)];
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
    if (reader.depth >= kMaxNesting)
        return false;
    const char16_t *&p = reader.pos;
    ++p;
    setType(kArray);
    // Elements are gathered first and placed once, so the slot array is
    // allocated exactly instead of growing.
    std::vector<std::unique_ptr<VariableStore>> &read = scratchList(reader.depth);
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
    ArrayData *array = getArray();
    array->values.reserveSlots(uint32_t(read.size()));
    for (std::unique_ptr<VariableStore> &element : read)
        array->values.items[array->values.inarray++] = element.release();
    array->count = uint32_t(read.size());
    read.clear();
    return ok;
}

bool VariableStore::readJsonObject(JsonReader &reader)
{
    if (reader.depth >= kMaxNesting)
        return false;
    const char16_t *&p = reader.pos;
    ++p;
    setType(kArray);
    ArrayData *array = getArray();
    ++reader.depth;
    bool ok = false;
    VariableStore key;
    for (;;) {
        skipWhiteSpace(p);
        if (*p == u'}') {
            ++p;
            ok = true;
            break;
        }
        if (!key.readJson(reader, true))
            break;
        skipWhiteSpace(p);
        if (*p != u':')
            break;
        ++p;
        const int index = array->findOrAddKey(key.stringText());
        if (!array->elementAt(uint32_t(index))->readJson(reader, false))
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
    return ok;
}
