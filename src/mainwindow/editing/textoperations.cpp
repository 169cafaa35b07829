#include "mainwindow/editing/textoperations.h"

#include "support/encoders.h"
#include "support/filestorew.h"
#include "support/strstorew.h"

#include <iterator>

namespace qx::editing {

namespace {

constexpr char16_t kCrLf[] = u"\r\n";

// What a transform made of the text: the count the status text reports and
// whether the text changed.
struct Transformed {
    StrStoreW text;
    int count = 0;
    bool changed = false;
    bool failed = false;
};

using Transform = Transformed (*)(const QString &);
using Message = QString (*)(int count);

struct OperationRow {
    SelectionOperation op;
    Transform transform;
    Message success;
    const char16_t *noChange; // null: the selection is replaced every time
    bool linewise;            // works on CR LF line breaks
};

StrStoreW store(const QString &text) { return StrStoreW(text); }

Transformed counted(StrStoreW text, int count) { return {std::move(text), count, count > 0, false}; }

Transformed capitalize(const QString &in)
{
    StrStoreW s = store(in);
    s.capitalizeWords();
    const bool changed = s.toQStringView() != QStringView(in);
    return {std::move(s), 0, changed, false};
}

Transformed lowerCase(const QString &in)
{
    StrStoreW s = store(in);
    const int count = s.toLowerCase();
    return counted(std::move(s), count);
}

Transformed upperCase(const QString &in)
{
    StrStoreW s = store(in);
    const int count = s.toUpperCase();
    return counted(std::move(s), count);
}

Transformed invertCase(const QString &in)
{
    StrStoreW s = store(in);
    const int count = s.invertCase();
    return counted(std::move(s), count);
}

Transformed toEntities(const QString &in)
{
    StrStoreW out;
    uint32_t count = 0;
    out.setHtmlEscaped(store(in), &count, 4);
    return counted(std::move(out), int(count));
}

// Replaces pattern by replacement until none is left; the total count.
int replaceRepeatedly(StrStoreW &s, const char16_t *pattern, const char16_t *replacement)
{
    int total = 0;
    for (int n = s.replaceAll(pattern, replacement); n > 0; n = s.replaceAll(pattern, replacement))
        total += n;
    return total;
}

Transformed removeAllBlankLines(const QString &in)
{
    StrStoreW s = store(in);
    const int count = replaceRepeatedly(s, u"\r\n\r\n", kCrLf);
    return counted(std::move(s), count);
}

Transformed removeExtraBlankLines(const QString &in)
{
    StrStoreW s = store(in);
    const int count = replaceRepeatedly(s, u"\r\n\r\n\r\n", u"\r\n\r\n");
    return counted(std::move(s), count);
}

Transformed removeDoubleLineBreaks(const QString &in)
{
    StrStoreW s = store(in);
    int count = s.replaceAll(u"\r\r\n", kCrLf);
    if (count == 0)
        count = s.replaceAll(u"\r\n\r\n", kCrLf);
    return counted(std::move(s), count);
}

Transformed removeDuplicateLines(const QString &in)
{
    FileStoreW lines;
    const StrStoreW text = store(in);
    lines.addStringAsLines(text.view(), 0);
    const int removed = lines.removeDuplicateLines();
    Transformed out;
    lines.getAllText(out.text, FileStoreW::kAllTextCrLf);
    if (text.endsWith(kCrLf))
        out.text.append(kCrLf);
    out.count = removed;
    out.changed = true;
    return out;
}

Transformed removeTags(const QString &in)
{
    StrStoreW s = store(in);
    const int count = s.removeTags();
    return counted(std::move(s), count);
}

Transformed removeAllWhiteSpace(const QString &in)
{
    StrStoreW s = store(in);
    s.collapseWhiteSpace(StrStoreW::kCollapseRemove);
    return {std::move(s), 0, true, false};
}

// One reference per code point; line breaks stay line breaks, so that a CR
// LF document and an LF one give the same counts.
Transformed toReferences(const QString &in, uint32_t options)
{
    StrStoreW out;
    uint32_t count = 0;
    out.setNumericReferences(reinterpret_cast<const char16_t *>(in.utf16()), int(in.size()), &count,
                             options | StrStoreW::kRefPerCodePoint | StrStoreW::kRefKeepLineBreaks);
    return counted(std::move(out), int(count));
}

Transformed toReferencesNonAscii(const QString &in) { return toReferences(in, StrStoreW::kRefNonAsciiOnly); }
Transformed toReferencesAll(const QString &in) { return toReferences(in, 0); }

Transformed referencesToCharacters(const QString &in)
{
    StrStoreW s = store(in);
    const int count = s.decodeCharacterReferences(0x10);
    return counted(std::move(s), count);
}

Transformed normalizeFormC(const QString &in)
{
    const StrStoreW source = store(in);
    StrStoreW out;
    if (!out.normalizeUnicode(source, StrStoreW::kNormFormC))
        return {StrStoreW(), 0, false, true};
    const bool changed = out.view() != source.view();
    return {std::move(out), 0, changed, false};
}

Transformed urlDecode(const QString &in)
{
    StrStoreW s = store(in);
    s.urlDecode(0);
    return {std::move(s), 0, true, false};
}

Transformed urlEncode(const QString &in)
{
    StrStoreW out;
    const StrStoreW source = store(in);
    out.setUrlEncoded(source.getString(), 1);
    return {std::move(out), 0, true, false};
}

QString referencesMessage(int count)
{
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
auto withCrLfBreaks(const QString &selection, Fn fn)
{
    if (selectionLineBreak(selection) != u"\n")
        return fn(selection);
    QString crlf = selection;
    crlf.replace(u'\n', QStringLiteral("\r\n"));
    auto result = fn(crlf);
    result.text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

} // namespace

QString countMessage(int count, const char16_t *noun, const char16_t *closing)
{
    return QString::number(unsigned(count)) + pluralize(noun, count).toQString() + QString::fromUtf16(closing);
}

QString selectionLineBreak(const QString &selection)
{
    if (selection.contains(QStringLiteral("\r\n")))
        return QStringLiteral("\r\n");
    return selection.contains(u'\n') ? QStringLiteral("\n") : QStringLiteral("\r\n");
}

TextOperationResult applySelectionOperation(SelectionOperation op, const QString &selection)
{
    TextOperationResult result;
    if (selection.isEmpty()) {
        if (op == SelectionOperation::UrlEncode)
            result.status = QStringLiteral("Nothing to URL encode.");
        else if (op == SelectionOperation::UrlDecode)
            result.status = QStringLiteral("Nothing to URL decode.");
        return result;
    }
    const OperationRow &row = rowOf(op);
    auto run = [&row](const QString &text) {
        Transformed t = row.transform(text);
        TextOperationResult r;
        r.text = t.text.toQString();
        r.failed = t.failed;
        r.replace = !t.failed && (t.changed || !row.noChange);
        if (t.failed)
            r.status = QStringLiteral("Failed to normalize string (unknown error).");
        else
            r.status = r.replace ? row.success(t.count) : QString::fromUtf16(row.noChange);
        return r;
    };
    return row.linewise ? withCrLfBreaks(selection, run) : run(selection);
}

TextOperationResult sortSelectedText(const QString &selection, int mode)
{
    TextOperationResult result;
    if (selection.isEmpty())
        return result;
    const QString lineBreak = selectionLineBreak(selection);
    const StrStoreW text = store(selection);
    FileStoreW lines;
    lines.addStringAsLines(text.view(), 0);
    const int count = lines.lineCount();
    using Sort = void (*)(PointerArrayManagerT<StrStoreW> &);
    static constexpr Sort kSorts[] = {sortStringArrayAscendingNoCase, sortStringArrayAscendingCase,
                                      sortStringArrayDescendingNoCase, sortStringArrayDescendingCase};
    kSorts[mode & 3](lines.lines());
    StrStoreW joined;
    lines.getAllText(joined, lineBreak == u"\r\n" ? FileStoreW::kAllTextCrLf : 0);
    result.text = joined.toQString();
    if (selection.endsWith(lineBreak))
        result.text += lineBreak;
    result.replace = true;
    result.status = countMessage(count, u" line", u" sorted.");
    return result;
}

} // namespace qx::editing
