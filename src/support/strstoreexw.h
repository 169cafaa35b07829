/*
 * StrStoreExW: a StrStoreW that carries more than its text: the source
 * location of its characters (line and character in the file they came
 * from), a list of sub-strings, child rich strings, a number list, a read
 * cursor and three integers for its owner. The XML node files keep names,
 * attribute values and texts in it and ask it where a text came from; the
 * text-file store reads lines through its cursor; settings keep lists of
 * numbers in its number-list text form ("1,<count>,<n>,...,").
 *
 * Locations are sparse: slot i of the location table holds the location of
 * character i or nothing, the first location stands for character 0, and a
 * character without a record takes its location from the nearest located
 * character before it. A lookup that had to walk more than 255 characters
 * caches its result as a record, bounding later walks.
 *
 * Any change of the text drops the locations. The members here do so; an
 * owner that changes the text through the StrStoreW members must call
 * dropLocations() itself.
 *
 * A rich string owns all its parts; copies are deep. It belongs to one
 * thread at a time.
 */
#pragma once

#include "support/intstorew.h"
#include "support/pointerarraymanager.h"
#include "support/specificlocationw.h"
#include "support/strstorew.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <string_view>

class StrStoreExW : public StrStoreW {
public:
    // Location kinds of getLocation.
    enum LocationKind : int {
        kLocationOfChar = 0,       // the character's own location
        kRunWithoutTrailingSpace = 1, // span to the end of its run on the line, trailing white space left out
        kRunOnLine = 2,            // span to the end of its run on the line
        kFirstLocatedRun = 3,      // from the first located character at or after it
        kRunAfterWhiteSpace = 4,   // kind 2 at the first character that is not white space
    };

    // Empty text (capacity 32), no parts, the four integers 0.
    StrStoreExW();
    // The text (NUL units included) with capacity exactly length + 1, no
    // parts: one allocation for a string that will not grow.
    explicit StrStoreExW(std::u16string_view text);
    // Deep copy: the text by the StrStoreW copy rule, the number list, the
    // integers, the first location (not the spare), the children (exact), the
    // sub-strings (exact) and the location table (at most length + 1 slots).
    StrStoreExW(const StrStoreExW &source);
    // The same, the text copied with StrStoreW(const StrStoreW &, flags).
    StrStoreExW(const StrStoreExW &source, flags_t flags);
    ~StrStoreExW();
    // Deep assignment (self-assignment does nothing); this string's first
    // location record is reused, and becomes the spare when the source has
    // none.
    StrStoreExW &operator=(const StrStoreExW &source);

    // Empties the text, sets the four integers to 0 and drops the locations;
    // with all, also empties the number list, the sub-strings and the
    // children.
    void clear(bool all = false);
    // Drops the locations after a change of the text: the first location
    // becomes the spare record and the location table is freed.
    void dropLocations() noexcept;

    // ---- locations ----

    // The location of the character at index (0..length) by kind: *out is
    // set to the unset location first and stays so when the string has no
    // locations. May cache a record (see the module comment). Raises
    // JyxException "20110411116: ..." wrapping "9806043: ..." for an index
    // beyond the length.
    void getLocation(SpecificLocationW *out, int32_t index, int kind = kLocationOfChar);
    // The same for a pointer into the text (the terminator included).
    // Raises "9806044: ..." for null and "9806045: ..." for a pointer outside
    // the text.
    void getLocation(SpecificLocationW *out, const char16_t *ptr, int kind = kLocationOfChar);

    // ---- sub-strings, numbers and reading ----

    // Stores a copy (exact capacity) of text as sub-string index, creating
    // and lengthening the list as needed and freeing the string there.
    void setSubString(int index, const QString &text);
    // The text of sub-string index, null when there is none.
    const char16_t *getSubString(int index) const;
    // clear(true), then the text "1,<count>," and "<value>," for each value
    // (for 10, -1, 7: "1,3,10,-1,7,"). Returns true.
    bool setFromIntList(const IntStoreW &values);
    // Empties *out and reads the text written by setFromIntList back into
    // it. Returns the count, or -1 when the text does not have that form
    // (*out then holds what was read).
    int parseIntList(IntStoreW *out) const;
    // Clears target; returns 0 at the end of the text. Otherwise target gets
    // the characters from the read cursor to the next CR or LF (or the end),
    // the cursor moves behind the line end, *lineEndKind (when given) gets 1
    // for CR, 2 for LF, 3 for CR LF (untouched for a last line without one),
    // and the result is 1.
    int getNextLine(StrStoreW *target, int *lineEndKind = nullptr);
    // From the read cursor, the index of the next delimiter outside single
    // or double quotes (the cursor then stands behind it), or -1 at the end.
    // *quoteState carries the quote state across calls: bit 0 inside single
    // quotes, bit 1 inside double quotes.
    int findNextUnquotedChar(char16_t delimiter, uint32_t *quoteState);

    // ---- parts (owned; absent until used) ----
    // Few strings ever have one, so they share one block made on first use
    // by a non-const accessor; the const accessors never make it.

    std::unique_ptr<PointerArrayManagerT<StrStoreW>> &subStrings() { return parts().subStrings; }
    const std::unique_ptr<PointerArrayManagerT<StrStoreW>> &subStrings() const { return partsOrNone().subStrings; }
    std::unique_ptr<PointerArrayManagerT<StrStoreExW>> &children() { return parts().children; }
    const std::unique_ptr<PointerArrayManagerT<StrStoreExW>> &children() const { return partsOrNone().children; }
    // Slot i: the location of character i, or null; slot 0 is not used.
    std::unique_ptr<PointerArrayManagerT<SpecificLocationW>> &locationTable() { return parts().locationTable; }
    const std::unique_ptr<PointerArrayManagerT<SpecificLocationW>> &locationTable() const
    {
        return partsOrNone().locationTable;
    }
    std::unique_ptr<IntStoreW> &numberList() { return parts().numberList; }
    const std::unique_ptr<IntStoreW> &numberList() const { return partsOrNone().numberList; }
    // The location of character 0.
    std::unique_ptr<SpecificLocationW> &firstLocation() { return parts().firstLocation; }
    const std::unique_ptr<SpecificLocationW> &firstLocation() const { return partsOrNone().firstLocation; }
    // A former first-location record kept for reuse.
    std::unique_ptr<SpecificLocationW> &spareLocation() { return parts().spareLocation; }
    const std::unique_ptr<SpecificLocationW> &spareLocation() const { return partsOrNone().spareLocation; }

    uint32_t ownerValue = 0;  // free for the owner (script tokens keep a token number)
    int32_t ownerValue2 = 0;  // free for the owner
    int32_t ownerValue3 = 0;  // free for the owner
    int32_t readCursor = 0;   // next character getNextLine and findNextUnquotedChar read

private:
    struct Parts {
        std::unique_ptr<PointerArrayManagerT<StrStoreW>> subStrings;
        std::unique_ptr<PointerArrayManagerT<StrStoreExW>> children;
        std::unique_ptr<PointerArrayManagerT<SpecificLocationW>> locationTable;
        std::unique_ptr<IntStoreW> numberList;
        std::unique_ptr<SpecificLocationW> firstLocation;
        std::unique_ptr<SpecificLocationW> spareLocation;
    };
    Parts &parts();
    const Parts &partsOrNone() const noexcept;

    void copyPartsFrom(const StrStoreExW &source);
    void copyLocationTableFrom(const StrStoreExW &source);
    SpecificLocationW locationOfChar(uint32_t index);
    SpecificLocationW runOnLine(uint32_t index, bool dropTrailingWhiteSpace);
    SpecificLocationW firstLocatedRun(uint32_t index);
    // The record standing for character j (slot 0: the first location).
    const SpecificLocationW *recordAt(uint32_t j) const noexcept;
    uint32_t slotCount() const noexcept;

    std::unique_ptr<Parts> m_parts;
};
