/*
 * Runs the selection operations as table lookups: applySelectionOperation finds the operation's
 * row, runs its transform on the text in place and turns the outcome into a replace flag and a
 * status text. Rows marked linewise go through withCrLfBreaks, so their transforms can search for
 * CR LF alone. The case changes also have a UTF-8 form, which maps the bytes directly and returns
 * nothing when the caller has to use the UTF-16 form instead. Both forms take their messages from
 * the same rows. Sorting stands apart from the table and rebuilds the text from a list of lines.
 */
#include "mainwindow/editing/textoperations.h"

#include "support/charclass.h"
#include "support/encoders.h"
#include "support/filestorew.h"
#include "support/strstorew.h"

#include <iterator>
#include <optional>
#include <string>

namespace qx::editing {

namespace {

constexpr char16_t kCrLf[] = u"\r\n";

// What a transform made of the text (which it changed in place): the count
// the status text reports and whether the text changed.
struct Transformed {
    int count = 0;
    bool changed = false;
    // Set by normalizeFormC alone; applySelectionOperation then withholds the replacement and
    // reports the failure.
    bool failed = false;
};

using Transform = Transformed (*)(StrStoreW &);
using Message = QString (*)(int count);

// Ties an operation to its transform and its texts. Rows are found by op, so their order matters
// only for the first one, the fallback of rowOf.
struct OperationRow {
    SelectionOperation op;
    Transform transform;
    Message success;
    const char16_t *noChange; // null: the selection is replaced every time
    bool linewise;            // works on CR LF line breaks
};

// For transforms whose count tells everything: a count of zero means that the text stayed as it
// was.
Transformed counted(int count) { return {count, count > 0, false}; }

// The text becomes `result`.
void take(StrStoreW &text, StrStoreW &result) { text.swap(result); }

Transformed capitalize(StrStoreW &s)
{
    // The change is found by comparing with a copy, as no count is taken here. The 0 returned is
    // harmless because this row's message ignores its argument.
    const StrStoreW before(s);
    s.capitalizeWords();
    return {0, s.view() != before.view(), false};
}

Transformed lowerCase(StrStoreW &s) { return counted(s.toLowerCase()); }
Transformed upperCase(StrStoreW &s) { return counted(s.toUpperCase()); }
Transformed invertCase(StrStoreW &s) { return counted(s.invertCase()); }

Transformed toEntities(StrStoreW &s)
{
    StrStoreW out;
    uint32_t count = 0;
    out.setHtmlEscaped(s, &count, 4);
    take(s, out);
    return counted(int(count));
}

// Replaces pattern by replacement until none is left; the total count.
int replaceRepeatedly(StrStoreW &s, const char16_t *pattern, const char16_t *replacement)
{
    // One pass can leave new matches behind, hence the loop. It ends because the callers pass a
    // replacement shorter than the pattern; one that contained the pattern would loop forever.
    // Each replacement in removeAllBlankLines takes away one break, so four breaks in a row become
    // one and the total is 3.
    int total = 0;
    for (int n = s.replaceAll(pattern, replacement); n > 0; n = s.replaceAll(pattern, replacement))
        total += n;
    return total;
}

Transformed removeAllBlankLines(StrStoreW &s) { return counted(replaceRepeatedly(s, u"\r\n\r\n", kCrLf)); }

Transformed removeExtraBlankLines(StrStoreW &s)
{
    // Three breaks become two, which keeps one blank line between paragraphs: a run of five breaks
    // ends as two, with a count of 3.
    return counted(replaceRepeatedly(s, u"\r\n\r\n\r\n", u"\r\n\r\n"));
}

Transformed removeDoubleLineBreaks(StrStoreW &s)
{
    // Two kinds of doubling are handled, one per call: CR CR LF is tried first, and doubled CR LF
    // breaks are touched only when the first search found nothing. There is no repetition here,
    // unlike in the two functions above.
    int count = s.replaceAll(u"\r\r\n", kCrLf);
    if (count == 0)
        count = s.replaceAll(u"\r\n\r\n", kCrLf);
    return counted(count);
}

Transformed removeDuplicateLines(StrStoreW &s)
{
    FileStoreW lines;
    lines.addStringAsLines(s.view(), 0);
    const int removed = lines.removeDuplicateLines();
    StrStoreW out;
    lines.getAllText(out, FileStoreW::kAllTextCrLf);
    // The final break is looked up in s, which still holds the original text, so this has to come
    // before take().
    if (s.endsWith(kCrLf))
        out.append(kCrLf);
    take(s, out);
    // Reported as changed even when nothing was removed, because the text was rebuilt from its
    // lines; the row has no noChange text to match.
    return {removed, true, false};
}

Transformed removeTags(StrStoreW &s) { return counted(s.removeTags()); }

Transformed removeAllWhiteSpace(StrStoreW &s)
{
    s.collapseWhiteSpace(StrStoreW::kCollapseRemove);
    return {0, true, false};
}

// One reference per code point; line breaks stay line breaks, so that a CR
// LF document and an LF one give the same counts.
Transformed toReferences(StrStoreW &s, uint32_t options)
{
    // The result needs a string of its own, since the call below reads from the buffer of s while
    // it writes.
    StrStoreW out;
    uint32_t count = 0;
    out.setNumericReferences(s.getString(), int(s.getStringLength()), &count,
                             options | StrStoreW::kRefPerCodePoint | StrStoreW::kRefKeepLineBreaks);
    take(s, out);
    return counted(int(count));
}

Transformed toReferencesNonAscii(StrStoreW &s) { return toReferences(s, StrStoreW::kRefNonAsciiOnly); }
Transformed toReferencesAll(StrStoreW &s) { return toReferences(s, 0); }

Transformed referencesToCharacters(StrStoreW &s) { return counted(s.decodeCharacterReferences(0x10)); }

Transformed normalizeFormC(StrStoreW &s)
{
    StrStoreW out;
    // On failure s keeps its original text, because the strings are swapped only after a
    // successful normalisation.
    if (!out.normalizeUnicode(s, StrStoreW::kNormFormC))
        return {0, false, true};
    // Has to be compared before take(), which exchanges the two strings.
    const bool changed = out.view() != s.view();
    take(s, out);
    return {0, changed, false};
}

Transformed urlDecode(StrStoreW &s)
{
    s.urlDecode(0);
    return {0, true, false};
}

Transformed urlEncode(StrStoreW &s)
{
    StrStoreW out;
    out.setUrlEncoded(s.getString(), 1);
    take(s, out);
    return {0, true, false};
}

QString referencesMessage(int count)
{
    // countMessage does not fit here, as the verb and the closing words change with the count too,
    // not just the noun.
    if (count == 1)
        return QStringLiteral("1 character was changed to a character reference.");
    return QString::number(count) + QStringLiteral(" characters were changed to character references.");
}

QString charactersMessage(int count)
{
    if (count == 1)
        return QStringLiteral("1 character reference was changed to a character.");
    return QString::number(count) + QStringLiteral(" character references were changed to characters.");
}

// A row with a null noChange is reported through its success text even for a count of zero, so
// that text must read well then, as in "0 duplicate lines removed.". The lambdas capture nothing,
// which lets them convert to the plain function pointers of Message.
const OperationRow kOperations[] = {
    {SelectionOperation::Capitalize, capitalize,
     [](int) { return QStringLiteral("Each word of the selected text was capitalized."); },
     u"No characters were changed.", false},
    {SelectionOperation::LowerCase, lowerCase,
     [](int n) { return countMessage(n, u" character", u" changed to lowercase."); },
     u"No characters were changed to lowercase.", false},
    {SelectionOperation::UpperCase, upperCase,
     [](int n) { return countMessage(n, u" character", u" changed to uppercase."); },
     u"No characters were changed to uppercase.", false},
    {SelectionOperation::InvertCase, invertCase,
     [](int n) { return countMessage(n, u" character", u" inverted."); }, u"No characters were inverted.", false},
    {SelectionOperation::ToEntities, toEntities,
     [](int n) { return countMessage(n, u" character", u" changed to entities."); },
     u"No characters were changed to entities.", false},
    {SelectionOperation::RemoveAllBlankLines, removeAllBlankLines,
     [](int n) { return countMessage(n, u" blank line", u" removed."); }, u"No blank lines removed.", true},
    {SelectionOperation::RemoveExtraBlankLines, removeExtraBlankLines,
     [](int n) { return countMessage(n, u" blank line", u" removed."); }, u"No blank lines removed.", true},
    {SelectionOperation::RemoveDoubleLineBreaks, removeDoubleLineBreaks,
     [](int n) { return countMessage(n, u" blank line", u" removed."); }, u"No blank lines removed.", true},
    {SelectionOperation::RemoveDuplicateLines, removeDuplicateLines,
     [](int n) { return countMessage(n, u" duplicate line", u" removed."); }, nullptr, true},
    {SelectionOperation::RemoveTags, removeTags, [](int n) { return countMessage(n, u" tag", u" removed."); },
     u"No tags removed.", false},
    {SelectionOperation::RemoveAllWhiteSpace, removeAllWhiteSpace,
     [](int) { return QStringLiteral("Whitespace characters removed."); }, nullptr, false},
    {SelectionOperation::ToReferencesNonAscii, toReferencesNonAscii, referencesMessage,
     u"No characters were changed to character references.", false},
    {SelectionOperation::ToReferencesAll, toReferencesAll, referencesMessage,
     u"No characters were changed to character references.", false},
    {SelectionOperation::ReferencesToCharacters, referencesToCharacters, charactersMessage,
     u"No character references were changed to characters.", false},
    {SelectionOperation::NormalizeFormC, normalizeFormC,
     [](int) { return QStringLiteral("Normalization successful."); }, u"Already normalized; no change.", false},
    {SelectionOperation::UrlDecode, urlDecode, [](int) { return QStringLiteral("URL decode complete."); }, nullptr,
     false},
    {SelectionOperation::UrlEncode, urlEncode, [](int) { return QStringLiteral("URL encode complete."); }, nullptr,
     false},
};

// A new enumerator needs a row of its own in kOperations; without one it would run as the first
// row, Capitalize.
const OperationRow &rowOf(SelectionOperation op)
{
    for (const OperationRow &row : kOperations) {
        if (row.op == op)
            return row;
    }
    return kOperations[0];
}

// Runs fn on the text with CR LF breaks when the selection breaks lines
// with LF alone, and gives the result back with LF.
template <typename Fn>
TextOperationResult withCrLfBreaks(StrStoreW &text, Fn fn)
{
    if (QStringView(selectionLineBreak(text.toQStringView())) != u"\n")
        return fn(text);
    // No CR LF is in the text at this point, so no break can end up with two CRs. For
    // removeAllBlankLines, "a\n\nb" becomes "a\r\n\r\nb", is reduced to "a\r\nb" with a count of 1
    // and returns as "a\nb".
    text.replaceAll(u"\n", kCrLf);
    TextOperationResult result = fn(text);
    text.replaceAll(kCrLf, u"\n");
    return result;
}

// ---- case changes on the editor's UTF-8 bytes ----

// One unit's new value and whether it counts, as StrStoreW's case changes
// map and count it.
struct CaseStep {
    char16_t to;
    // Summed up by mapCaseUtf8; a total of zero means that the selection is not replaced.
    bool counted;
};

CaseStep lowerStep(char16_t c)
{
    // ASCII letters are settled by arithmetic: 'A' is 0x41, and adding 0x20 gives 0x61, 'a'.
    if (c < 0x80)
        return c >= u'A' && c <= u'Z' ? CaseStep{char16_t(c + 0x20), true} : CaseStep{c, false};
    // Above ASCII the count follows the class of the unit, not a comparison of the old and new
    // values.
    return {qx::support::toLowerCase(c), qx::support::isUpperCase(c)};
}

CaseStep upperStep(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? CaseStep{char16_t(c - 0x20), true} : CaseStep{c, false};
    return {qx::support::toUpperCase(c), qx::support::isLowerCase(c)};
}

CaseStep invertStep(char16_t c)
{
    // The two cases of an ASCII letter differ in bit 0x20 alone, so the XOR works both ways: 0x61
    // becomes 0x41 and 0x41 becomes 0x61.
    if (c < 0x80)
        return qx::support::isAsciiLetter(c) ? CaseStep{char16_t(c ^ 0x20), true} : CaseStep{c, false};
    const char16_t swapped = qx::support::isUpperCase(c)   ? qx::support::toLowerCase(c)
                             : qx::support::isLowerCase(c) ? qx::support::toUpperCase(c)
                                                           : c;
    // Unlike in the two steps above, a unit counts here when its value really changes.
    return {swapped, swapped != c};
}

// Tests for the bit pattern 10xxxxxx: 0xA9 & 0xC0 is 0x80 and passes, while 0x41 gives 0x40 and
// does not.
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Maps every character of well-formed UTF-8 in place, as the UTF-16 case
// changes map each unit (a character outside the BMP is two surrogates,
// which no case change touches). None when the text is not well-formed or
// a character would change its UTF-8 length: the caller then takes the
// UTF-16 way. Otherwise the count.
template <typename Step>
std::optional<int> mapCaseUtf8(std::string &bytes, Step step)
{
    // Unsigned, because a plain char may be signed, and bytes from 0x80 up would then pass the b <
    // 0x80 test as negative numbers.
    auto *p = reinterpret_cast<unsigned char *>(bytes.data());
    const size_t n = bytes.size();
    int count = 0;
    // Characters are written back as the loop goes, so a return without a count can leave the
    // first part already changed.
    for (size_t i = 0; i < n;) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            const CaseStep s = step(b);
            p[i] = static_cast<unsigned char>(s.to);
            count += s.counted;
            ++i;
        } else if ((b & 0xE0) == 0xC0) {
            if (i + 1 >= n || !isContinuation(p[i + 1]))
                return std::nullopt;
            // Joins 5 and 6 payload bits: C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, é. If the step
            // returns 0xC9, É, it is written back as C3 89.
            const char16_t c = char16_t(((b & 0x1F) << 6) | (p[i + 1] & 0x3F));
            const CaseStep s = step(c);
            // Two bytes hold 0x80 to 0x7FF. A smaller c is an overlong form, such as C1 81 for
            // 'A'; a result outside the range, such as 'I' for U+0131, would need another length
            // and shift the rest of the text.
            if (c < 0x80 || s.to < 0x80 || s.to >= 0x800)
                return std::nullopt;
            p[i] = static_cast<unsigned char>(0xC0 | (s.to >> 6));
            p[i + 1] = static_cast<unsigned char>(0x80 | (s.to & 0x3F));
            count += s.counted;
            i += 2;
        } else if ((b & 0xF0) == 0xE0) {
            if (i + 2 >= n || !isContinuation(p[i + 1]) || !isContinuation(p[i + 2]))
                return std::nullopt;
            const char16_t c = char16_t(((b & 0x0F) << 12) | ((p[i + 1] & 0x3F) << 6) | (p[i + 2] & 0x3F));
            const CaseStep s = step(c);
            // The same limits for three bytes, with surrogates refused because UTF-8 may not
            // encode them. No upper bound is needed, as each 16-bit value fits in three bytes.
            if (c < 0x800 || QChar::isSurrogate(c) || s.to < 0x800 || QChar::isSurrogate(s.to))
                return std::nullopt;
            p[i] = static_cast<unsigned char>(0xE0 | (s.to >> 12));
            p[i + 1] = static_cast<unsigned char>(0x80 | ((s.to >> 6) & 0x3F));
            p[i + 2] = static_cast<unsigned char>(0x80 | (s.to & 0x3F));
            count += s.counted;
            i += 3;
        } else if ((b & 0xF8) == 0xF0 && b <= 0xF4) {
            if (i + 3 >= n || !isContinuation(p[i + 1]) || !isContinuation(p[i + 2]) || !isContinuation(p[i + 3]))
                return std::nullopt;
            // The last two bytes are left out: they supply the low 12 bits, and both limits fall
            // on multiples of 0x1000. F4 90 gives 0x110000 and is refused, F0 8F gives 0xF000 and
            // is refused as overlong. An accepted character keeps its bytes and adds nothing to
            // the count.
            const uint32_t c = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12);
            if (c < 0x10000 || c > 0x10FFFF)
                return std::nullopt;
            i += 4;
        } else {
            // A continuation byte without a lead byte, or a lead byte from 0xF5 up.
            return std::nullopt;
        }
    }
    return count;
}

using Utf8Transform = std::optional<int> (*)(std::string &);

struct Utf8Row {
    SelectionOperation op;
    Utf8Transform transform;
};

// The operations that have a UTF-8 form; each counts as its UTF-16 form.
const Utf8Row kUtf8Operations[] = {
    {SelectionOperation::LowerCase, [](std::string &s) { return mapCaseUtf8(s, lowerStep); }},
    {SelectionOperation::UpperCase, [](std::string &s) { return mapCaseUtf8(s, upperStep); }},
    {SelectionOperation::InvertCase, [](std::string &s) { return mapCaseUtf8(s, invertStep); }},
};

} // namespace

QString countMessage(int count, const char16_t *noun, const char16_t *closing)
{
    // Nothing is put between the pieces, so noun and closing bring their own leading space, as in
    // u" tag" and u" removed.".
    return QString::number(unsigned(count)) + pluralize(noun, count).toQString() + QString::fromUtf16(closing);
}

const char16_t *selectionLineBreak(QStringView selection)
{
    // One CR LF decides for a mixed selection: "a\nb\r\nc" counts as CR LF, and withCrLfBreaks
    // then leaves its lone LF as it is. The results point to static text, so they outlive the
    // selection; callers compare them by content.
    if (selection.contains(u"\r\n"))
        return kCrLf;
    return selection.contains(u'\n') ? u"\n" : kCrLf;
}

TextOperationResult applySelectionOperation(SelectionOperation op, StrStoreW &text)
{
    TextOperationResult result;
    if (text.isEmpty()) {
        if (op == SelectionOperation::UrlEncode)
            result.status = QStringLiteral("Nothing to URL encode.");
        else if (op == SelectionOperation::UrlDecode)
            result.status = QStringLiteral("Nothing to URL decode.");
        return result;
    }
    const OperationRow &row = rowOf(op);
    auto run = [&row](StrStoreW &s) {
        const Transformed t = row.transform(s);
        TextOperationResult r;
        r.failed = t.failed;
        // Lowercasing a text without capitals gives changed = false and has a noChange text, so
        // nothing is replaced. A row with a null noChange replaces whenever it did not fail, which
        // also keeps the null pointer from being used as a status below.
        r.replace = !t.failed && (t.changed || !row.noChange);
        if (t.failed)
            r.status = QStringLiteral("Failed to normalize string (unknown error).");
        else
            r.status = r.replace ? row.success(t.count) : QString::fromUtf16(row.noChange);
        return r;
    };
    return row.linewise ? withCrLfBreaks(text, run) : run(text);
}

TextOperationResult applySelectionOperation(SelectionOperation op, const QString &selection)
{
    StrStoreW text(selection);
    TextOperationResult result = applySelectionOperation(op, text);
    if (result.replace)
        result.text = text.toQString();
    return result;
}

std::optional<TextOperationResult> applySelectionOperationUtf8(SelectionOperation op, std::string &bytes)
{
    if (bytes.empty())
        return std::nullopt;
    for (const Utf8Row &utf8 : kUtf8Operations) {
        if (utf8.op != op)
            continue;
        const std::optional<int> count = utf8.transform(bytes);
        if (!count)
            return std::nullopt;
        const OperationRow &row = rowOf(op);
        TextOperationResult result;
        // Matches the UTF-16 form, where counted() also derives the change from the count. The
        // noChange text is used without a check, so an operation added to kUtf8Operations must
        // have one in its row.
        result.replace = *count > 0;
        result.status = result.replace ? row.success(*count) : QString::fromUtf16(row.noChange);
        return result;
    }
    return std::nullopt;
}

TextOperationResult sortSelectedText(StrStoreW &text, int mode)
{
    TextOperationResult result;
    if (text.isEmpty())
        return result;
    const char16_t *lineBreak = selectionLineBreak(text.toQStringView());
    const bool crlf = QStringView(lineBreak) == u"\r\n";
    FileStoreW lines;
    lines.addStringAsLines(text.view(), 0);
    const int count = lines.lineCount();
    using Sort = void (*)(PointerArrayManagerT<StrStoreW> &);
    // The order follows the mode bits: bit 0 is kSortCaseSensitive and bit 1 kSortDescending, so
    // mode 3 picks index 3, descending with case. The mask below keeps other bits from reaching
    // past the array.
    static constexpr Sort kSorts[] = {sortStringArrayAscendingNoCase, sortStringArrayAscendingCase,
                                      sortStringArrayDescendingNoCase, sortStringArrayDescendingCase};
    kSorts[mode & 3](lines.lines());
    StrStoreW joined;
    lines.getAllText(joined, crlf ? FileStoreW::kAllTextCrLf : 0);
    // Asks the original text, before the swap, so that "b\na\n" becomes "a\nb\n" with its final
    // break.
    if (text.endsWith(lineBreak))
        joined.append(lineBreak);
    text.swap(joined);
    result.replace = true;
    result.status = countMessage(count, u" line", u" sorted.");
    return result;
}

TextOperationResult sortSelectedText(const QString &selection, int mode)
{
    StrStoreW text(selection);
    TextOperationResult result = sortSelectedText(text, mode);
    if (result.replace)
        result.text = text.toQString();
    return result;
}

} // namespace qx::editing
