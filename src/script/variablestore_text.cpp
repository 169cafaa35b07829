// Text forms of script values: the plain form (joined into strings and
// printed), the display form of error messages, the list form of the value
// checks, and the splitting of a text into an array of pieces.
#include "script/variablestore.h"

#include <charconv>

namespace {

// Turns script values into text and splits text back into an array value. The plain form starts in
// writeValueText and recurses through nested arrays in writePlainText; the display and list forms
// are separate writers that do not descend into nested arrays. The writers work on a buffer the
// caller owns and append to it, except that the list form clears it first unless told to append.
// setFromSplitText goes the other way, replacing the value with an array of string pieces.
void appendAscii(StrStoreW &out, const char *chars, size_t n)
{
    // Widening goes through a fixed stack buffer, so 150 characters leave as appends of 64, 64 and
    // 22.
    char16_t wide[64];
    while (n > 0) {
        const size_t chunk = n < 64 ? n : 64;
        // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended into
        // 0xFFxx.
        for (size_t i = 0; i < chunk; ++i)
            wide[i] = char16_t(static_cast<unsigned char>(chars[i]));
        out.append(wide, int(chunk));
        chars += chunk;
        n -= chunk;
    }
}

// "%.2f" in the C locale.
void appendFloat2(StrStoreW &out, double v)
{
    // The longest finite double needs 313 characters here: a sign, 309 digits, the point and two
    // decimals. If the conversion fails, nothing is appended.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 2);
    if (result.ec == std::errc())
        appendAscii(out, buffer, size_t(result.ptr - buffer));
}

// A string element of the plain form: quoted, with \t \n \r \" \\ escaped.
void appendQuotedElement(StrStoreW &out, const StrStoreW &text)
{
    out.append(u'"');
    // Unescaped characters are copied in runs: for a"b the run a goes out, then a backslash and
    // the quote, and the final append after the loop writes b.
    const char16_t *p = text.getString();
    const char16_t *runStart = p;
    const char16_t *end = p + text.getStringLength();
    for (; p < end; ++p) {
        char16_t escaped = 0;
        switch (*p) {
        case u'\t':
            escaped = u't';
            break;
        case u'\n':
            escaped = u'n';
            break;
        case u'\r':
            escaped = u'r';
            break;
        case u'"':
            escaped = u'"';
            break;
        case u'\\':
            escaped = u'\\';
            break;
        default:
            // This continues the for loop, so an ordinary character just lengthens the current
            // run.
            continue;
        }
        out.append(runStart, int(p - runStart));
        out.append(u'\\');
        out.append(escaped);
        runStart = p + 1;
    }
    out.append(runStart, int(end - runStart));
    out.append(u'"');
}

} // namespace

StrStoreW &VariableStore::writeValueText(StrStoreW &out, const VariableStore &value)
{
    writePlainText(out, value, 0);
    return out;
}

// A string at the top level is written bare, while one inside an array is quoted, so an array of 1
// and a gives array(1, "a"). Types without a case write nothing.
void VariableStore::writePlainText(StrStoreW &out, const VariableStore &v, int depth)
{
    switch (v.type) {
    case kString:
        out.append(v.stringText());
        break;
    case kInteger:
        formatInteger(out, v.value.i, true);
        break;
    case kFloat:
        appendFloat2(out, v.value.f);
        break;
    case kArray: {
        // Bounds the recursion: an array nested this deep contributes no text, not even its
        // parentheses.
        if (depth >= kMaxNesting)
            break;
        const ArrayData *array = v.getArray();
        out.append(u"array(");
        for (uint32_t i = 0; i < array->count; ++i) {
            // The separator comes before the null check, so an empty slot keeps its place: 1,
            // null, 3 gives array(1, , 3).
            if (i > 0)
                out.append(u", ", 2);
            const VariableStore *element = array->at(i);
            if (!element)
                continue;
            if (element->isString())
                appendQuotedElement(out, element->stringText());
            else
                writePlainText(out, *element, depth + 1);
        }
        out.append(u')');
        break;
    }
    case kLocation: {
        const SpecificLocationW *location = v.getLocationPayload();
        formatInteger(out, location->line, true);
        out.append(u':');
        formatInteger(out, location->character, true);
        break;
    }
    default:
        break;
    }
}

// Strings are wrapped in single quotes without escaping, and arrays and locations appear only as a
// type word, so a message never lists an array's contents.
StrStoreW &VariableStore::appendDisplayText(StrStoreW &out) const
{
    switch (type) {
    case kString:
        out.append(u'\'');
        out.append(stringText());
        out.append(u'\'');
        break;
    case kInteger:
        formatInteger(out, value.i, true);
        break;
    case kFloat:
        appendFloat2(out, value.f);
        break;
    case kArray:
        out.append(u"(array)");
        break;
    case kLocation:
        out.append(u"(location)");
        break;
    default:
        out.append(u"(undefined)");
        break;
    }
    return out;
}

// With kListOr, the strings a, b, c give "a", "b", or "c", and two strings give "a" or "b".
StrStoreW &VariableStore::appendListText(StrStoreW &out, uint32_t options) const
{
    // Clearing precedes the array check, so without kListAppend a value that has no array leaves
    // an empty text, not the old one.
    if (!(options & kListAppend))
        out.clear();
    const ArrayData *array = getArray();
    if (!array)
        return out;
    const uint32_t count = array->count;
    const bool skipFirst = (options & kListSkipFirst) != 0;
    // The test for zero keeps the unsigned subtraction from wrapping on an empty array.
    const uint32_t n = skipFirst && count != 0 ? count - 1 : count;
    const bool conjunction = (options & (kListAnd | kListOr)) != 0;
    // kListAnd wins when both conjunction flags are set.
    const char16_t *word = (options & kListAnd) ? u"and " : u"or ";
    for (uint32_t i = skipFirst ? 1 : 0; i < count; ++i) {
        const VariableStore *element = array->at(i);
        if (!element || !element->isString())
            continue;
        if (i == count - 1 && conjunction && n > 1)
            out.append(word);
        if (!(options & kListNoQuotes))
            out.append(u'"');
        out.append(element->stringText());
        if (!(options & kListNoQuotes))
            out.append(u'"');
        if (i != count - 1) {
            // Two listed items are joined by the conjunction alone, so only a space goes between
            // them instead of a comma.
            if (n == 2 && i == count - 2 && conjunction)
                out.append(u' ');
            else
                out.append(u", ", 2);
        }
    }
    return out;
}

void VariableStore::setFromSplitText(const char16_t *textPtr, const StrStoreW &separator)
{
    // The type changes before the arguments are checked, so a null text or an empty separator
    // still leaves an array, with no piece added.
    setType(kArray);
    ArrayData *array = getArray();
    const uint32_t sepLength = separator.getStringLength();
    if (sepLength == 0 || !textPtr)
        return;
    const char16_t *sep = separator.getString();
    const char16_t *p = textPtr;
    const char16_t *pieceStart = p;
    for (; *p; ++p) {
        if (*p != sep[0])
            continue;
        uint32_t matched = 1;
        // The text's NUL differs from every separator unit, so this never
        // reads past the text.
        while (matched < sepLength && p[matched] == sep[matched])
            ++matched;
        if (matched < sepLength)
            continue;
        array->append()->setString(pieceStart, uint32_t(p - pieceStart));
        // Skips the matched separator, less the one unit the loop itself adds. Matches therefore
        // never overlap: aaa split at aa gives an empty piece and a.
        p += sepLength - 1;
        pieceStart = p + 1;
    }
    // The rest after the last separator is a piece even when empty: "a,b," split at a comma gives
    // three pieces, and an empty text gives one.
    array->append()->setString(pieceStart, uint32_t(p - pieceStart));
}
