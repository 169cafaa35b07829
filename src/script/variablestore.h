/*
 * VariableStore: the one typed value of the script language. Every variable,
 * every intermediate result of an expression, every argument and result of a
 * built-in and every array element is one of these. A value owns everything
 * it points to: its text store (the string itself, or the cached text form of
 * a number) and, for the types above 100, a payload.
 *
 * The arithmetic of the language lives in the evaluator; here are the
 * conversions it uses, equality, division, arrays with optional keys, string
 * sets, locations and program values, and the text forms and JSON
 * (variablestore_text.cpp, variablestore_json.cpp).
 *
 * Integer arithmetic wraps in two's complement; nothing here overflows.
 */
#pragma once

#include "support/pointerarraymanager.h"
#include "support/specificlocationw.h"
#include "support/strstoreexw.h"
#include "support/strstorew.h"
#include "script/elementslots.h"
#include "script/valueblocks.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ErrorStoreW;
class JyxProgramStore;

class VariableStore {
public:
    // Type codes. A code above 100 owns a payload.
    enum Type : uint8_t {
        kUndefined = 0,
        kString = 1,
        kInteger = 2,
        kFloat = 3,
        kArray = 101,
        kStringSetCase = 102,
        kStringSetNoCase = 103,
        kLocation = 104,
        kProgram = 105,
    };
    static constexpr uint8_t kFirstPayloadType = 101;

    // Error codes of divideBy (and of the language's "/" and "%").
    static constexpr int32_t kErrorIntegerDivisionByZero = 2012051803;
    static constexpr int32_t kErrorFloatDivisionByZero = 2013020400;
    static constexpr char16_t kTextDivisionByZero[] = u"division by 0 (zero)";

    // The keys of an array in insertion order, each naming one element. The
    // texts share one buffer (each NUL-terminated) and many keys get a hash
    // index, so a keyed array costs a few blocks instead of several per key
    // (JSON documents are mostly small objects).
    class KeyTable {
    public:
        uint32_t size() const noexcept { return uint32_t(m_entries.size()); }
        std::u16string_view text(uint32_t i) const noexcept
        {
            return {m_texts.data() + m_entries[i].start, m_entries[i].length};
        }
        const char16_t *c_str(uint32_t i) const noexcept { return m_texts.data() + m_entries[i].start; }
        uint32_t element(uint32_t i) const noexcept { return m_entries[i].element; }
        // Element index of the key (case-sensitive), or -1.
        int find(std::u16string_view key) const;
        // Appends a key that is not in the table yet.
        void add(std::u16string_view key, uint32_t element);
        // Forgets every key but keeps the blocks, for reuse.
        void clear() noexcept;
        // The same keys naming the same elements in the same order.
        bool sameAs(const KeyTable &other) const noexcept;

    private:
        struct Entry {
            uint32_t start;
            uint32_t length;
            uint32_t element;
        };
        static size_t hashOf(std::u16string_view key) noexcept;
        void indexEntry(uint32_t entry) noexcept;
        void rebuildIndex();

        std::vector<Entry> m_entries;
        std::u16string m_texts;
        // Open addressing over entry numbers + 1 (0 = free); kept only
        // once there are enough keys for a linear search to cost more.
        std::vector<uint32_t> m_index;
    };

    // A key table shared by the arrays that hold the same keys (copies of
    // one array, the records of one JSON document) until one of them adds a
    // key: reading never changes a table, so sharing is safe across threads.
    class SharedKeys {
    public:
        SharedKeys() noexcept = default;
        SharedKeys(const SharedKeys &other) noexcept;
        SharedKeys(SharedKeys &&other) noexcept : m_shared(other.m_shared) { other.m_shared = nullptr; }
        SharedKeys &operator=(SharedKeys other) noexcept
        {
            std::swap(m_shared, other.m_shared);
            return *this;
        }
        ~SharedKeys();
        // A new table holding a copy of the keys.
        static SharedKeys copyOf(const KeyTable &keys);

        const KeyTable *get() const noexcept { return m_shared ? &m_shared->table : nullptr; }
        const KeyTable *operator->() const noexcept { return get(); }
        explicit operator bool() const noexcept { return m_shared != nullptr; }
        // The table to add keys to: a new one when there is none, a copy of
        // its own while another array shares it.
        KeyTable &modify();

    private:
        struct Shared {
            std::atomic<uint32_t> references{1};
            KeyTable table;
        };
        Shared *m_shared = nullptr;
    };

    // Payload of an array: elements by position (a slot may be a hole) and,
    // optionally, one key per element in insertion order.
    struct ArrayData {
        ArrayData();
        ~ArrayData();
        ElementSlots values;  // owning; slots may be null
        SharedKeys keys;                             // null until the first key
        uint32_t count = 0;  // one more than the highest element index in use

        // Element index of the key (length 0: measured), or -1; in insertion
        // order, case-sensitive.
        int findKey(const char16_t *text, uint32_t length) const;
        int findKey(const StrStoreW &key) const { return findKey(key.view()); }
        int findKey(std::u16string_view key) const { return keys ? keys->find(key) : -1; }
        // Element index of the key (length 0: measured), adding it (with a
        // new undefined element) when missing. A null text raises
        // "2012052500".
        int findOrAddKey(const char16_t *text, uint32_t length);
        int findOrAddKey(const StrStoreW &key);
        // The element at index (null for a hole or past the count).
        VariableStore *at(uint32_t index) const
        {
            return index < count && index < values.allocated ? values.items[index] : nullptr;
        }
        // The element at index, created undefined when missing; the count
        // grows to index + 1.
        VariableStore *elementAt(uint32_t index);
        // Appends a value at index count and returns it.
        VariableStore *append();
        uint32_t keyCount() const { return keys ? keys->size() : 0; }

    private:
        // Moves the payloads of the elements that are arrays into nested,
        // leaving those elements undefined.
        void detachNestedArrays(std::vector<ArrayData *> &nested);
    };

    // Ordinal / case-insensitive order of the two string-set types.
    struct OrdinalLess {
        bool operator()(const std::u16string &a, const std::u16string &b) const { return a < b; }
    };
    struct NoCaseLess {
        bool operator()(const std::u16string &a, const std::u16string &b) const;
    };
    using StringSetCase = std::set<std::u16string, OrdinalLess>;
    using StringSetNoCase = std::set<std::u16string, NoCaseLess>;

    // Payload of a program value: shares one compiled program.
    struct ProgramHolder {
        std::shared_ptr<const JyxProgramStore> program;
    };

    // Values on the heap share chunks (valueblocks.h): arrays hold many.
    static void *operator new(std::size_t size) { return valueblocks::allocate(size); }
    static void *operator new(std::size_t, void *place) noexcept { return place; }
    static void operator delete(void *block, std::size_t size) noexcept { valueblocks::release(block, size); }

    VariableStore() noexcept { value.i = 0; }
    VariableStore(const VariableStore &source);
    VariableStore &operator=(const VariableStore &source)
    {
        // Numbers into a value without a payload: the common case, inline.
        if ((source.type == kInteger || source.type == kFloat) && type < kFirstPayloadType) {
            type = source.type;
            value = source.value;
            return *this;
        }
        return assignFrom(source);
    }
    // Not virtual: an array element is one of these, and a table pointer
    // would make every element a quarter bigger. Named variables are only
    // ever deleted as what they are.
    ~VariableStore();

    // ---- lifecycle ----
    // Frees the payload of a type above 100, takes the new type and makes its
    // empty payload; numbers keep the value field as it was.
    void setType(uint8_t newType);
    // Frees the payload of the current type (the type code stays).
    void destruct_DATATYPE_100();
    // A new value assigned from source; null for null.
    static VariableStore *clone(const VariableStore *source);
    // Takes over the source's content (see the rules in the .cpp). Numbers
    // and undefined into a value without a payload, the common case, inline.
    [[gnu::always_inline]] void moveFrom(VariableStore &source)
    {
        if (type < kFirstPayloadType) {
            if (source.type == kInteger || source.type == kFloat) {
                type = source.type;
                value = source.value;
                return;
            }
            if (source.type == kUndefined) {
                if (&source != this) {
                    type = kUndefined;
                    value.p = nullptr;
                }
                return;
            }
        }
        moveFromPayload(source);
    }
    // Becomes an empty string; returns its text store.
    StrStoreW *setEmptyString();
    // Becomes a string holding text.
    void setString(const char16_t *text, uint32_t length);
    void setString(const StrStoreW &text) { setString(text.getString(), text.getStringLength()); }
    [[gnu::always_inline]] void setInteger(int32_t v)
    {
        if (type >= kFirstPayloadType)
            setType(kInteger);
        type = kInteger;
        value.i = v;
    }
    void setFloat(double v)
    {
        if (type >= kFirstPayloadType)
            setType(kFloat);
        type = kFloat;
        value.f = v;
    }
    [[gnu::always_inline]] void reset()
    {
        if (type >= kFirstPayloadType)
            destruct_DATATYPE_100();
        type = kUndefined;
    }
    // Becomes a program value holding a new, empty program store.
    JyxProgramStore *setNewProgram();
    // Becomes a location when it is not one; returns it.
    SpecificLocationW *getLocation();

    // ---- reading ----
    uint8_t getType() const noexcept { return type; }
    bool isUndefined() const noexcept { return type == kUndefined; }
    bool isString() const noexcept { return type == kString; }
    bool isInteger() const noexcept { return type == kInteger; }
    bool isFloat() const noexcept { return type == kFloat; }
    bool isArray() const noexcept { return type == kArray; }
    bool isStringSet() const noexcept { return type == kStringSetCase || type == kStringSetNoCase; }
    int32_t getInteger() const noexcept { return value.i; }
    double getFloat() const noexcept { return value.f; }
    // The text store: a string's text, or a number's cached text form.
    StrStoreW *getTextStore() const noexcept { return const_cast<StrStoreW_NoPreAlloc *>(&text); }
    // A string's own text (the empty text when it has no store).
    const StrStoreW &stringText() const;
    ArrayData *getArray() const noexcept { return type == kArray ? static_cast<ArrayData *>(value.p) : nullptr; }
    StringSetCase *getStringSetCase() const noexcept
    {
        return type == kStringSetCase ? static_cast<StringSetCase *>(value.p) : nullptr;
    }
    StringSetNoCase *getStringSetNoCase() const noexcept
    {
        return type == kStringSetNoCase ? static_cast<StringSetNoCase *>(value.p) : nullptr;
    }
    const SpecificLocationW *getLocationPayload() const noexcept
    {
        return type == kLocation ? static_cast<SpecificLocationW *>(value.p) : nullptr;
    }
    ProgramHolder *getProgramHolder() const noexcept
    {
        return type == kProgram ? static_cast<ProgramHolder *>(value.p) : nullptr;
    }

    // ---- conversions ----
    // The value as the language reads it as an integer / a float, without
    // changing it: integer as is, float truncated toward zero (saturating;
    // NaN 0), string by its leading decimal integer, other types 0.
    int32_t integerValue() const;
    double floatValue() const;
    void convertToInteger();
    void convertToFloat();
    // A string stays as it is; an integer "%d", a float "%lf"; every other
    // type the empty string. Returns the text store.
    StrStoreW *convertToString();
    // The text form in the value's own text store without changing the type:
    // a string its own text, an integer "%d", a float "%lf", others empty.
    StrStoreW *getAsText();
    // The number's text ("%d" / "%lf") in the text store; null for others.
    StrStoreW *getNumberText();
    // Text readers used by every conversion.
    static int32_t textToInteger(const char16_t *text);
    static double textToFloat(const char16_t *text);
    static int32_t doubleToInteger(double v) noexcept;
    // "%d" and "%lf" (six decimals) in the C locale.
    static void formatInteger(StrStoreW &out, int32_t v, bool append);
    static void formatFloat6(StrStoreW &out, double v, bool append);

    // ---- tests ----
    bool isEmpty() const;
    // A string of one or more '0' and nothing else, integer 0 or float 0.0.
    bool isZero() const;
    bool equalsSameType(const VariableStore &other) const;
    // Strict equality ("==="): same type and equalsSameType.
    bool strictEquals(const VariableStore &other) const { return type == other.type && equalsSameType(other); }

    // ++ and --: an integer changes by step; undefined, a string (its
    // leading integer) or any structured value first becomes an integer; a
    // float stays a float. Returns the new integer value.
    int32_t incrementBy(int32_t step);

    // ---- division ----
    // The "/" operator: the quotient replaces this value; a zero divisor
    // sets the error (when errors is given) and leaves this value.
    void divideBy(const VariableStore &divisor, ErrorStoreW *errors);
    // Two's complement division and remainder (INT_MIN / -1 is INT_MIN).
    static int32_t divideInt(int32_t a, int32_t b) noexcept { return (b == -1) ? int32_t(0u - uint32_t(a)) : a / b; }
    static int32_t remainderInt(int32_t a, int32_t b) noexcept { return (b == -1) ? 0 : a % b; }

    // ---- arrays ----
    // The element texts searched by these: a string's own text, a number's
    // text form; other elements and holes are skipped.
    int indexOfText(const char16_t *text, uint32_t startIndex, bool exact) const;
    int indexOfText(const StrStoreW &text, uint32_t startIndex, bool exact) const;
    int countTextMatches(const StrStoreW &text, uint32_t startIndex, bool exact) const;
    // Whether the array (or string set) holds any text of a list ended by an
    // empty text or null.
    bool containsAnyText(const char16_t *const *list, bool exact) const;
    // Trims every string element in place, recursing into nested arrays
    // (mode 1: C white space, 2: ASCII white space).
    void trimStrings(int mode);
    // Read-mode element lookup: a key or a position below the count.
    VariableStore *findElement(const VariableStore &key) const;

    // ---- string sets ----
    bool setContainsText(const char16_t *text) const;
    // Adds the text unless the set already holds it; false for other types.
    bool setInsert(const StrStoreW &text);

    // ---- text forms and JSON (variablestore_text.cpp, variablestore_json.cpp) ----
    // Options of appendListText.
    static constexpr uint32_t kListNoQuotes = 0x1;
    static constexpr uint32_t kListSkipFirst = 0x2;
    static constexpr uint32_t kListAnd = 0x4;
    static constexpr uint32_t kListAppend = 0x8;
    static constexpr uint32_t kListOr = 0x10;
    // The deepest nesting the JSON reader and the writers follow.
    static constexpr int kMaxNesting = 512;

    // Appends the plain text form of value to out.
    static StrStoreW &writeValueText(StrStoreW &out, const VariableStore &value);
    // Appends the display form ('text', 5, 1.50, (array), ...).
    StrStoreW &appendDisplayText(StrStoreW &out) const;
    // The list form of an array's string elements ("a", "b", or "c").
    StrStoreW &appendListText(StrStoreW &out, uint32_t options) const;
    // The JSON text of this value (emptied first unless append). Arrays
    // nested deeper than kMaxNesting are written as null; whole (when
    // given) tells whether none was.
    StrStoreW &writeJson(StrStoreW &out, bool append, bool *whole = nullptr) const;

    // Reader state of readJson.
    struct JsonReader {
        const char16_t *pos = nullptr;       // current character (NUL-terminated text); advanced
        StrStoreExW *source = nullptr;       // for locations
        uint32_t options = 0;                // bit 0: record locations
        int depth = 0;
        bool tooDeep = false;                // the read stopped at kMaxNesting
    };
    static constexpr uint32_t kJsonLocations = 1;
    // Reads one JSON value at the reader's position; true on success. On
    // failure the value keeps what was read so far.
    bool readJson(JsonReader &reader, bool key = false);
    // Convenience: reads a whole text; true on success.
    bool readJsonText(const char16_t *text, uint32_t length);
    // Becomes the array of the pieces of text split at separator.
    void setFromSplitText(const char16_t *textPtr, const StrStoreW &separator);

protected:
    // The string, or a number's cached text; held in place (no block of
    // its own) since every string value has one.
    StrStoreW_NoPreAlloc text;
    uint8_t type = kUndefined;
    union {
        int32_t i;
        double f;
        void *p;
    } value;

private:
    void moveFromPayload(VariableStore &source);
    VariableStore &assignFrom(const VariableStore &source);
    void copyArrayFrom(const ArrayData &source);
    bool readJsonValue(JsonReader &reader, bool key);
    bool readJsonArray(JsonReader &reader);
    bool readJsonObject(JsonReader &reader);
    // False when a part was nested too deep to be written.
    bool writeJsonTo(StrStoreW &out, int depth) const;
    static void writePlainText(StrStoreW &out, const VariableStore &value, int depth);
};

// A variable of the symbol table: a value with its name (without "$").
class VariableStoreWithName final : public VariableStore {
public:
    VariableStoreWithName(const char16_t *nameText, uint32_t length) : name(0, size_t(length) + 1)
    {
        name.setStringAndStringLength_NoTerminatingNull(nameText, length);
    }
    // Assigning sets the value; the name stays.
    using VariableStore::operator=;
    StrStoreW name;
};
