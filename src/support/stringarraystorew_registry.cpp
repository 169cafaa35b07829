// StringArrayStoreW: the registry form of a list. One key holds
// "NumberOfStrings" (count mode -2), "Version", "FormatVersion" and one
// string value "String<i>" per item; an item with numbers is stored as
// "::<n>,<v1>,...,<vn>::<text>", scrambled as a whole when asked.
#include "support/stringarraystorew.h"

#include "support/jyxregistryexw.h"
#include "support/numbertext.h"
#include "support/strstorew.h"

#include <string_view>

namespace {

// Converts list items to registry values and back. Saving asks getStoredText for each item's text
// and writes it; loading reads each value, adds an empty item and has setFromStoredText fill it.
// These two must stay mirror images: scrambling is the last step on the way out and unscrambling
// the first on the way in, because it covers the number prefix too. Both registry methods gather
// failures in ok and carry on, but handle String values only when the key opened.
constexpr char16_t kNumberOfStrings[] = u"NumberOfStrings";
constexpr char16_t kVersion[] = u"Version";
constexpr char16_t kFormatVersion[] = u"FormatVersion";
constexpr char16_t kStringPrefix[] = u"String";
constexpr char16_t kNumbersMark[] = u"::";
constexpr char16_t kUnsetNumberPrefix[] = u"::1,-1::";
constexpr int32_t kStoredFormatVersion = 1;

QString valueName(int index)
{
    return QString::fromUtf16(kStringPrefix) + QString::number(index);
}

bool allUnset(const IntStoreW &numbers)
{
    // An empty list also counts as all unset, so the caller tests the count first.
    for (uint32_t i = 0; i < numbers.getCount(); ++i)
        if (numbers[int(i)] != -1)
            return false;
    return true;
}

// Reads a decimal number (leading white space and a sign allowed) at
// text[pos]; false when there is no digit. pos moves behind the digits.
bool readNumber(const StrStoreW &text, size_t &pos, int32_t &value)
{
    const char16_t *start = text.getString() + pos;
    const char16_t *end = start;
    value = parseInteger(start, &end);
    // An end that has not moved means no digit was found; pos then stays where it was.
    if (end == start)
        return false;
    pos += size_t(end - start);
    return true;
}

bool skipMark(std::u16string_view v, size_t &pos, std::u16string_view mark)
{
    // pos may equal the length, where substr gives an empty view and the mark does not match;
    // beyond the length substr would throw.
    if (v.substr(pos, mark.size()) != mark)
        return false;
    pos += mark.size();
    return true;
}

} // namespace

bool StringArrayStoreObject::setFromStoredText(const StrStoreW &stored, uint32_t options)
{
    StrStoreW text(stored);
    if (options & StringArrayStoreW::kRegistryScrambled) {
        StrStoreW plain;
        stored.unscrambleStoredString(plain);
        if (!plain.isEmpty())
            text.swap(plain);
    }
    numbers.reset();
    // Taken only after the possible swap, since the view points into text's buffer; text must not
    // change from here on.
    const std::u16string_view v = text.view();
    const std::u16string_view mark(kNumbersMark);
    size_t pos = 0;
    if (!skipMark(v, pos, mark)) {
        setStringAndStringLength_NoTerminatingNull(v.data(), uint32_t(v.size()));
        return true;
    }
    int32_t count = 0;
    // For "::2,5,-1::abc" this reads the 2 and its comma; the loop then reads 5 and -1, and "abc"
    // is left as the text. A count below 1 is malformed.
    bool wellFormed = readNumber(text, pos, count) && count >= 1 && skipMark(v, pos, u",");
    if (wellFormed) {
        numbers = std::make_unique<IntStoreW>();
        for (int32_t k = 0; k < count && wellFormed; ++k) {
            int32_t value = 0;
            wellFormed = readNumber(text, pos, value);
            if (!wellFormed)
                break;
            // The list grows with each value read instead of being sized from count, so a huge
            // stored count reserves nothing for values that are not there.
            numbers->setLength(k + 1, -1);
            (*numbers)[k] = value;
            // A comma must follow each value but the last, which needs the closing "::". The value
            // is already stored, so it survives a fault found here.
            wellFormed = skipMark(v, pos, k + 1 < count ? std::u16string_view(u",") : mark);
        }
    }
    if (wellFormed) {
        // Just the prefix is cut off, so a text with its own "::" stays whole: "::1,-1::::x" gives
        // "::x".
        const std::u16string_view rest = v.substr(pos);
        setStringAndStringLength_NoTerminatingNull(rest.data(), uint32_t(rest.size()));
        return true;
    }
    // Malformed: the text after the last "::"; the numbers read so far stay.
    if (numbers && numbers->getCount() == 0)
        numbers.reset();
    // rfind succeeds because the text is known to begin with the mark. "::2,5::x" breaks off after
    // the 5 and leaves the text "x" with the single number 5.
    const std::u16string_view rest = v.substr(v.rfind(mark) + mark.size());
    setStringAndStringLength_NoTerminatingNull(rest.data(), uint32_t(rest.size()));
    return false;
}

bool StringArrayStoreW::getStoredText(JyxRegistryExW *, StrStoreW &target, int index, uint32_t options)
{
    target.clear();
    StringArrayStoreObject *it = item(index);
    if (!it)
        return false;
    // Loading a text guarded by "::1,-1::" leaves one unset number on the item. Dropping it here,
    // which changes the item itself, lets the next save choose the same guard again.
    if (it->numbers && it->numbers->getCount() > 0 && allUnset(*it->numbers))
        it->numbers.reset();
    if (!it->numbers || it->numbers->getCount() == 0) {
        // A text that itself begins with "::" would be read as a number
        // prefix and lose its start; one unset number keeps it whole.
        if (std::u16string_view(it->view()).substr(0, 2) == kNumbersMark)
            target.append(kUnsetNumberPrefix);
    } else {
        target.append(kNumbersMark);
        target.append(StrStoreW(int32_t(it->numbers->getCount())));
        for (uint32_t i = 0; i < it->numbers->getCount(); ++i) {
            target.append(u',');
            target.append(StrStoreW((*it->numbers)[int(i)]));
        }
        target.append(kNumbersMark);
    }
    target.append(*it);
    // Done after the prefix and the text are joined, as loading unscrambles before it looks for
    // the mark.
    if (options & kRegistryScrambled) {
        StrStoreW scrambled;
        target.scrambleStoredString(scrambled);
        target.swap(scrambled);
    }
    return true;
}

bool StringArrayStoreW::saveToRegistry(JyxRegistryExW *registry, qx::platform::RegistryRoot root, QStringView path,
                                       int32_t count, uint32_t options)
{
    if (!registry)
        return false;
    registry->closeKeyAndSetMirror(false);
    registry->registry().setRootKey(root);
    const bool opened = registry->openKey(path, true);
    bool ok = opened;
    // A negative maxCount makes n negative, so the loop below runs zero times.
    int32_t n = count == kCountMaximum ? maxCount : count;
    if (count == kCountStored) {
        n = this->count();
        ok &= registry->writeInteger(kNumberOfStrings, n);
    }
    ok &= registry->writeInteger(kVersion, Version);
    ok &= registry->writeInteger(kFormatVersion, kStoredFormatVersion);
    // A count of 5 with three items writes String0 to String2 and deletes String3 and String4.
    // With kCountStored no value past the end is deleted; the stored number keeps loading from
    // reaching those.
    for (int32_t i = 0; opened && i < n; ++i) {
        const QString name = valueName(i);
        StrStoreW stored;
        if (getStoredText(registry, stored, i, options)) {
            ok &= registry->writeString(name, stored);
        } else {
            // Stale values of a longer list go; one that is not there is
            // already as it should be.
            ok &= registry->deleteValue(name) || !registry->valueExists(name);
        }
    }
    if (!(options & kRegistryKeepOpen))
        registry->closeKey();
    return ok;
}

bool StringArrayStoreW::loadFromRegistry(JyxRegistryExW *registry, qx::platform::RegistryRoot root, QStringView path,
                                         int32_t count, uint32_t options)
{
    if (!registry)
        return false;
    registry->closeKeyAndSetMirror(true);
    registry->registry().setRootKey(root);
    const bool opened = registry->openKey(path, true);
    bool ok = opened;
    // The old items go even when the key did not open; only a null accessor leaves the list as it
    // was.
    clear();
    int32_t n = count == kCountMaximum ? maxCount : count;
    if (count == kCountStored)
        ok &= registry->readInteger(kNumberOfStrings, n, JyxRegistryExW::kWriteBack);
    ok &= registry->readInteger(kVersion, Version, JyxRegistryExW::kWriteBack);
    ok &= registry->readInteger(kFormatVersion, FormatVersion, JyxRegistryExW::kWriteBack);
    for (int32_t i = 0; opened && i < n; ++i) {
        // Read whole: a stored item is never cut.
        StrStoreW stored;
        ok &= registry->readString(valueName(i), stored, 0);
        // Skipped values leave no gap: if only String0 and String2 hold text, they become items 0
        // and 1.
        if (stored.isEmpty())
            continue;
        int index = -1;
        // The item starts out empty so that setFromStoredText can set text and numbers together;
        // without kAcceptEmpty it would be refused. A malformed prefix does not make the load
        // fail, as that result is not used.
        addStringEx2(u"", &index, kAtEnd | kAcceptEmpty | kNoMaximum);
        if (StringArrayStoreObject *it = item(index))
            it->setFromStoredText(stored, options & kRegistryScrambled);
    }
    registry->closeKey();
    // The maximum is applied once, after all values are read; a list loaded with kCountStored may
    // stay longer than maxCount.
    if (maxCount >= 0 && count != kCountStored && removeFrom(maxCount) < 0)
        return false;
    return ok;
}
