/*
 * StringArrayStoreW: the program's ordered list of strings (recent files,
 * search histories, combo-box lists, extension lists, split texts, the batch
 * wizard's option lists). Each item is a string that may carry a list of
 * numbers. Items are added under option bits that decide duplicates,
 * trimming, the insert position and a maximum item count, which is how the
 * most-recently-used lists are kept (addStringEx2).
 *
 * The list owns its items and has no lock: it belongs to one thread at a
 * time. StringArrayStoreExW (stringarraystoreexw.h) is the locked variant
 * used as a pool shared by threads.
 */
#pragma once

#include "support/intstorew.h"
#include "support/pointerarraymanager.h"
#include "support/strstorew.h"

#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <memory>

class JyxRegistryExW;
namespace qx::platform {
enum class RegistryRoot : uint32_t;
}

// One item: its text first (an item can be used wherever a string is
// expected), then its optional numbers.
class StringArrayStoreObject : public StrStoreW_NoPreAlloc {
public:
    StringArrayStoreObject() = default;
    // The text copied with exact capacity, the number list copied when there
    // is one.
    StringArrayStoreObject(const StringArrayStoreObject &other);
    StringArrayStoreObject &operator=(const StringArrayStoreObject &) = delete;

    // The item's numbers; null when it has none.
    std::unique_ptr<IntStoreW> numbers;

    // ---- registry form (stringarraystorew_registry.cpp) ----
    // Sets the item from its stored text: "::<n>,<v1>,...,<vn>::<text>"
    // carries numbers, any other text is the item's text as it is. With
    // StringArrayStoreW::kRegistryScrambled the text is unscrambled first
    // (used as it is when that yields nothing). The number list is replaced.
    // False for a malformed number prefix: the item then gets the text after
    // the last "::" and the numbers read before the fault.
    bool setFromStoredText(const StrStoreW &stored, uint32_t options);
};

class StringArrayStoreW : public PointerArrayManagerT<StringArrayStoreObject> {
public:
    // Pointer kinds of addStringEx2.
    enum PointerKind : int { kWideText = 1, kStrStoreW = 2 };

    // Option bits of addStringEx2.
    static constexpr uint32_t kRemoveEqual = 0x2;        // remove every other item equal to the new one
    static constexpr uint32_t kCaseSensitive = 0x4;      // for kRemoveEqual and kSkipIfPresent
    static constexpr uint32_t kCompareBeforeParen = 0x8; // with kRemoveEqual: compare up to the new text's "("
    static constexpr uint32_t kKeepOlderText = 0x10;     // with kRemoveEqual: take over the removed item's text
    static constexpr uint32_t kAtEnd = 0x20;             // insert at the end (else at the front)
    static constexpr uint32_t kNoMaximum = 0x40;         // do not apply maxCount
    static constexpr uint32_t kSkipIfPresent = 0x80;     // do not add when an equal item is present
    static constexpr uint32_t kEmptyRefusedIsTrue = 0x100; // result for a refused empty text
    static constexpr uint32_t kAcceptEmpty = 0x200;      // accept empty texts
    static constexpr uint32_t kTrim = 0x400;             // trim white space at both ends
    static constexpr uint32_t kTakeBuffer = 0x800;       // (StrStoreW) take over the argument's buffer
    static constexpr uint32_t kCollapseWhiteSpace = 0x1000; // runs of white space become one space

    StringArrayStoreW() = default;

    // The list's version number, stored with it in the registry.
    int32_t Version = 0;
    // The stored form's version; always written as 1.
    int32_t FormatVersion = 1;
    // Maximum number of items, -1 for no limit.
    int32_t maxCount = -1;

    // The item at index (below the logical length), null when there is none.
    StringArrayStoreObject *item(int index) const noexcept;
    // Number of items in use.
    int count() const noexcept { return int(inarray); }

    // Adds text (a NUL-terminated text for kWideText, a StrStoreW* for
    // kStrStoreW) under the option bits above. *outIndex (when given) gets
    // the new item's position, -1 when nothing was added. Returns false for
    // a null text, a refused empty text (true with kEmptyRefusedIsTrue), an
    // equal item present under kSkipIfPresent, or a failure of the maximum.
    // Raises JyxException "2015123100" for another pointer kind.
    bool addStringEx2(const void *text, int pointerKind, int *outIndex, uint32_t options);
    bool addStringEx2(const char16_t *text, int *outIndex, uint32_t options)
    {
        return addStringEx2(text, kWideText, outIndex, options);
    }
    bool addStringEx2(StrStoreW *text, int *outIndex, uint32_t options)
    {
        return addStringEx2(text, kStrStoreW, outIndex, options);
    }

    // Adds the text of every item of other at the end (empty ones are
    // skipped, numbers are not copied). Returns this list.
    StringArrayStoreW &appendAll(const StringArrayStoreW &other);
    // Target becomes the item texts joined, with separator between items
    // unless it is 0. Returns target.
    StrStoreW &join(StrStoreW &target, char16_t separator) const;
    // The item texts as prose: "a", "b", and "c". Options: 1 no quotes; 2 skip
    // the first item; 4 "and " before the last; 8 append to target; 0x10 "or "
    // before the last (without 4); 0x20 do not quote items holding a space.
    StrStoreW &joinAsPhrase(StrStoreW &target, uint32_t options) const;

    // The first item equal to the text (case-sensitive), or null.
    StringArrayStoreObject *findText(const char16_t *text) const;
    // The first item with the same length and text (case-sensitive), or null.
    StringArrayStoreObject *findString(const StrStoreW &s) const;
    // Search with options: 1 case-sensitive; 2 an item matches when it occurs
    // in the text; 4 return the index (-1 when none) instead of 1/0. A null
    // text gives 0 (or -1 with 4).
    int findTextEx(const char16_t *text, uint32_t options) const;
    int findStringEx(const StrStoreW &s, uint32_t options) const;
    // The first item that, read as a wildcard pattern ("*" at either end),
    // matches the string, case ignored; *outIndex gets its index.
    bool findMatchingPattern(const StrStoreW &s, int *outIndex) const;
    // The number of items equal to the text ignoring case.
    int countTextNoCase(const char16_t *text) const;

    // Number n of item index; -1 when the item or the number is absent.
    int32_t getItemNumber(int index, int n) const;
    // Sets number n of item index, creating the number list and lengthening
    // it with -1 entries as needed; nothing for an absent item.
    void setItemNumber(int index, int n, int32_t value);

    // Adds the parts of text split at separator. Options: 1 skip empty parts;
    // 2 a run of separators counts as one; 4 trim each part; 8 split at ASCII
    // white space instead; 0x10 clear the list first. A separator of 0 takes
    // the whole text as one part.
    void splitString(const char16_t *text, char16_t separator, uint32_t options);
    // Adds the words of text (split at runs of ASCII white space) at the end.
    void splitAtWhiteSpace(const char16_t *text);
    // Deletes every later item equal to an earlier one (exact: same length
    // and case, else ignoring case) and closes the gaps. Returns the number
    // removed.
    int removeDuplicates(bool exact);
    // Trims white space at both ends of every item.
    void trimAll();
    // Same items (text, case-sensitive) with equal numbers; an absent number
    // list equals an empty one.
    bool equals(const StringArrayStoreW &other) const;

    // Replaces the items by the non-empty elements of the array (at most
    // maxCount elements are read, all when it is negative).
    void setFromStringArray(const QStringList &array);
    // The array becomes the item texts.
    void copyToStringArray(QStringList &array) const;
    // Adds the item texts to the list (option 1 clears it first).
    void copyToStrings(QStringList &list, uint32_t options) const;

    // ---- registry form (stringarraystorew_registry.cpp) ----
    // One key per list: "NumberOfStrings" (count mode kCountStored),
    // "Version", "FormatVersion" (written as 1) and "String0", "String1", ...
    // Count modes of saveToRegistry and loadFromRegistry: kCountMaximum uses
    // maxCount (no items when it is negative), kCountStored the item count
    // (written to and read from "NumberOfStrings"), 0 or more that many
    // String values.
    static constexpr int32_t kCountMaximum = -1;
    static constexpr int32_t kCountStored = -2;
    // Options: the key stays open after saving (for the caller's further
    // values); the stored texts are scrambled.
    static constexpr uint32_t kRegistryKeepOpen = 2;
    static constexpr uint32_t kRegistryScrambled = 4;

    // Writes the list to the key at path below root (created when missing)
    // with the mirror off; String values beyond the list (up to the count) are
    // deleted. True when every write succeeded. Null accessor: false.
    bool saveToRegistry(JyxRegistryExW *registry, qx::platform::RegistryRoot root, QStringView path, int32_t count,
                        uint32_t options);
    // Replaces the items by the stored ones (key created when missing, mirror
    // on: values missing for the user come from the default user). Missing
    // and empty values add no item; every stored text is read whole. Unless
    // the count came from "NumberOfStrings", items beyond maxCount are
    // dropped. True when the key opened and every read succeeded.
    bool loadFromRegistry(JyxRegistryExW *registry, qx::platform::RegistryRoot root, QStringView path, int32_t count,
                          uint32_t options);
    // target receives the stored text of item index (scrambled with
    // kRegistryScrambled); false when there is no such item. A number list
    // of unset (-1) entries only is dropped from the item.
    bool getStoredText(JyxRegistryExW *registry, StrStoreW &target, int index, uint32_t options);
};
