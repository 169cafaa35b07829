// Script values: lifecycle, conversions, tests, division, arrays and string
// sets. Text forms and JSON are in variablestore_text.cpp and
// variablestore_json.cpp.
#include "script/variablestore.h"

#include "script/jyxprogramstore.h"
#include "support/charclass.h"
#include "support/errorstorew.h"
#include "support/numbertext.h"
#include "support/textcompare.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

constexpr char16_t kTagIndexOfText[] = u"2011041203: ";
constexpr char16_t kTagIndexOfTextStore[] = u"2013010900: ";
constexpr char16_t kTagCountTextMatches[] = u"2017063001: ";
constexpr char16_t kErrorNullKey[] = u"2012052500";
constexpr char16_t kErrorDestructType[] = u"VariableStore::destruct_DATATYPE_100(): not updated for new type?";
constexpr char16_t kErrorMoveType[] = u"VariableStore::moveFrom(): not updated for new type?";

// Keys of an array get a hash index once there are this many.
constexpr uint32_t kKeyIndexThreshold = 16;

const StrStoreW &emptyText()
{
    static const StrStoreW empty;
    return empty;
}

// The text an array element is searched by, or null when it has none.
const StrStoreW *elementText(VariableStore *element)
{
    if (!element)
        return nullptr;
    if (element->isString())
        return &element->stringText();
    return element->getNumberText();
}

bool textMatches(const StrStoreW &candidate, const char16_t *text, uint32_t length, bool exact)
{
    if (candidate.getStringLength() != length)
        return false;
    const std::u16string_view a = candidate.view();
    const std::u16string_view b(text, length);
    return exact ? a == b : qx::support::equalsNoCase(a, b);
}

} // namespace

// ---- ArrayData ----

struct VariableStore::ArrayData::KeyIndex {
    std::unordered_map<std::u16string_view, int> byText;
};

VariableStore::ArrayData::ArrayData() = default;
VariableStore::ArrayData::~ArrayData() = default;

int VariableStore::ArrayData::findKey(const char16_t *text, uint32_t length) const
{
    if (!text)
        return -1;
    if (length == 0)
        length = uint32_t(std::char_traits<char16_t>::length(text));
    return findKey(text, length, true);
}

int VariableStore::ArrayData::findKey(const char16_t *text, uint32_t length, bool) const
{
    if (!keys)
        return -1;
    if (m_index) {
        const auto found = m_index->byText.find(std::u16string_view(text, length));
        return found == m_index->byText.end() ? -1 : found->second;
    }
    const std::u16string_view wanted(text, length);
    for (uint32_t i = 0; i < keys->inarray; ++i) {
        const StrStoreExW *entry = keys->items[i];
        if (entry && entry->view() == wanted)
            return int(entry->ownerValue);
    }
    return -1;
}

int VariableStore::ArrayData::findOrAddKey(const char16_t *text, uint32_t length)
{
    if (!text)
        throw JyxException(std::u16string_view(kErrorNullKey));
    if (length == 0)
        length = uint32_t(std::char_traits<char16_t>::length(text));
    const int found = findKey(text, length, true);
    if (found >= 0)
        return found;
    return addKey(std::make_unique<StrStoreExW>(std::u16string_view(text, length)));
}

int VariableStore::ArrayData::findOrAddKey(const StrStoreW &key)
{
    return findOrAddKey(key.getString(), key.getStringLength());
}

int VariableStore::ArrayData::addKey(std::unique_ptr<StrStoreExW> entry)
{
    if (!keys)
        keys = std::make_unique<PointerArrayManagerT<StrStoreExW>>();
    const uint32_t index = count;
    entry->ownerValue = index;
    StrStoreExW *raw = entry.get();
    keys->appendPointer(entry.release());
    elementAt(index);
    indexKey(raw);
    return int(index);
}

void VariableStore::ArrayData::indexKey(const StrStoreExW *entry)
{
    if (!m_index) {
        if (keys->inarray < kKeyIndexThreshold)
            return;
        m_index = std::make_unique<KeyIndex>();
        for (uint32_t i = 0; i < keys->inarray; ++i) {
            const StrStoreExW *k = keys->items[i];
            m_index->byText.emplace(k->view(), int(k->ownerValue));
        }
        return;
    }
    m_index->byText.emplace(entry->view(), int(entry->ownerValue));
}

const StrStoreExW *VariableStore::ArrayData::findKeyOfElement(uint32_t index) const
{
    if (!keys)
        return nullptr;
    for (uint32_t i = 0; i < keys->inarray; ++i) {
        if (keys->items[i] && keys->items[i]->ownerValue == index)
            return keys->items[i];
    }
    return nullptr;
}

VariableStore *VariableStore::ArrayData::elementAt(uint32_t index)
{
    if (index >= values.allocated)
        values.updateArrayLength(index + 1);
    if (!values.items[index])
        values.items[index] = new VariableStore();
    if (index >= count)
        count = index + 1;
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
    return qx::support::compareNoCase(a.c_str(), b.c_str()) < 0;
}

// ---- lifecycle ----

VariableStore::VariableStore(const VariableStore &source) : VariableStore()
{
    *this = source;
}

VariableStore::~VariableStore()
{
    delete text;
    if (type >= kFirstPayloadType)
        destruct_DATATYPE_100();
}

void VariableStore::setType(uint8_t newType)
{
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
    default:
        break;
    }
}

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
        ensureText().setStringAndStringLength_NoTerminatingNull(source.stringText().getString(),
                                                                source.stringText().getStringLength());
        break;
    case kInteger:
        value.i = source.value.i;
        break;
    case kFloat:
        value.f = source.value.f;
        break;
    case kArray:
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

void VariableStore::copyArrayFrom(const ArrayData &source)
{
    // Copy into a fresh payload first: the source may be an element of this
    // very array, which the copy replaces.
    auto copy = std::make_unique<ArrayData>();
    jyxWrapExceptions(qx::support::pointerarray::kTagCopyFrom, [&] {
        copy->values.updateArrayLength(source.count);
        for (uint32_t i = 0; i < source.count; ++i) {
            const VariableStore *element = source.at(i);
            if (element)
                copy->values.items[i] = clone(element);
        }
        copy->count = source.count;
        copy->values.inarray = source.count;
        if (source.keys) {
            copy->keys = std::make_unique<PointerArrayManagerT<StrStoreExW>>();
            copy->keys->updateArrayLength(source.keys->inarray);
            for (uint32_t i = 0; i < source.keys->inarray; ++i) {
                const StrStoreExW *key = source.keys->items[i];
                auto entry = std::make_unique<StrStoreExW>(key->view());
                entry->ownerValue = key->ownerValue;
                copy->keys->appendPointer(entry.release());
            }
            if (copy->keys->inarray >= kKeyIndexThreshold)
                copy->indexKey(nullptr);
        }
    });
    delete static_cast<ArrayData *>(value.p);
    value.p = copy.release();
}

VariableStore *VariableStore::clone(const VariableStore *source)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<VariableStore>();
    *copy = *source;
    return copy.release();
}

void VariableStore::moveFrom(VariableStore &source)
{
    if (&source == this)
        return;
    // The old payload is freed last: the source may live inside it.
    VariableStore old;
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
        delete text;
        text = source.text;
        source.text = nullptr;
        type = kString;
        source.type = kUndefined;
        break;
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
        source.value.p = nullptr;
        source.type = kUndefined;
        break;
    default:
        throw JyxException(std::u16string_view(kErrorMoveType));
    }
}

StrStoreW &VariableStore::ensureText()
{
    if (!text)
        text = new StrStoreW();
    return *text;
}

StrStoreW *VariableStore::setEmptyString()
{
    if (type != kString)
        setType(kString);
    ensureText().clear();
    return text;
}

void VariableStore::setString(const char16_t *chars, uint32_t length)
{
    if (type != kString)
        setType(kString);
    if (!text) {
        text = new StrStoreW(0, size_t(length) + 1);
    }
    text->setStringAndStringLength_NoTerminatingNull(chars, length);
}

JyxProgramStore *VariableStore::setNewProgram()
{
    setType(kProgram);
    auto store = std::make_shared<JyxProgramStore>();
    JyxProgramStore *raw = store.get();
    getProgramHolder()->program = std::move(store);
    return raw;
}

SpecificLocationW *VariableStore::getLocation()
{
    if (type != kLocation)
        setType(kLocation);
    return static_cast<SpecificLocationW *>(value.p);
}

const StrStoreW &VariableStore::stringText() const
{
    return text ? *text : emptyText();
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
        return &ensureText();
    case kInteger: {
        const int32_t v = value.i;
        formatInteger(ensureText(), v, false);
        break;
    }
    case kFloat: {
        const double v = value.f;
        formatFloat6(ensureText(), v, false);
        break;
    }
    default:
        if (type >= kFirstPayloadType)
            destruct_DATATYPE_100();
        ensureText().clear();
        break;
    }
    type = kString;
    return text;
}

StrStoreW *VariableStore::getAsText()
{
    switch (type) {
    case kString:
        return &ensureText();
    case kInteger:
        formatInteger(ensureText(), value.i, false);
        break;
    case kFloat:
        formatFloat6(ensureText(), value.f, false);
        break;
    default:
        ensureText().clear();
        break;
    }
    return text;
}

StrStoreW *VariableStore::getNumberText()
{
    if (type == kInteger)
        formatInteger(ensureText(), value.i, false);
    else if (type == kFloat)
        formatFloat6(ensureText(), value.f, false);
    else
        return nullptr;
    return text;
}

// ---- tests ----

bool VariableStore::isEmpty() const
{
    switch (type) {
    case kUndefined:
        return true;
    case kString:
        return !text || text->isEmpty();
    case kInteger:
        return value.i == 0;
    case kFloat:
        return value.f == 0.0;
    case kArray:
        return getArray()->count == 0;
    default:
        return false;
    }
}

bool VariableStore::isZero() const
{
    switch (type) {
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
    default:
        return false;
    }
}

int32_t VariableStore::incrementBy(int32_t step)
{
    if (type == kFloat) {
        setFloat(value.f + double(step));
        return doubleToInteger(value.f);
    }
    const int32_t current = type == kInteger ? value.i : integerValue();
    setInteger(int32_t(uint32_t(current) + uint32_t(step)));
    return value.i;
}

// ---- division ----

void VariableStore::divideBy(const VariableStore &divisor, ErrorStoreW *errors)
{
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
    for (; *list && **list; ++list) {
        if (type == kArray && indexOfText(*list, 0, exact) >= 0)
            return true;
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
    for (uint32_t i = 0; i < array->count; ++i) {
        VariableStore *element = array->at(i);
        if (!element)
            continue;
        if (element->isString() && element->text) {
            if (mode == 1)
                element->text->trim();
            else
                element->text->trimAsciiWhiteSpace();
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
