/*
 * Rewrites the selected text line by line and reports the outcome in the status bar.
 * processSelectedLines fetches the selection as UTF-8 bytes where the view offers them, else as
 * UTF-16; both paths run the same templates, piecesOf for the strings to add and rewriteLines for
 * the loop, and the result replaces the selection. indentSelectedLines builds on that command and
 * selects the result again. Joining line breaks is separate and works on plain strings, without a
 * view.
 */
#include "mainwindow/editing/selectedlines.h"

#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "mainwindow/editing/selectiontext.h"
#include "mainwindow/editing/textoperations.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "support/charclass.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace qx::editing {

namespace {

using qx::support::isAsciiWhiteSpace;

// The rewriting works alike on the program's UTF-16 text and on the
// editor's UTF-8 bytes: every byte it looks at (white space, TAB, line
// breaks) is ASCII, which UTF-8 never uses inside a longer character.
template <typename Ch>
using TextView = std::basic_string_view<Ch>;

template <typename Ch>
bool isBlank(Ch c)
{
    // Where char is signed, a byte such as 0xC3 would widen to 0xFFC3; going through the unsigned
    // type keeps it at 0x00C3.
    return isAsciiWhiteSpace(char16_t(std::make_unsigned_t<Ch>(c)));
}

template <typename Ch>
TextView<Ch> trimmedStart(TextView<Ch> s)
{
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.substr(i);
}

template <typename Ch>
TextView<Ch> trimmedEnd(TextView<Ch> s)
{
    size_t n = s.size();
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

// The line after the prefix mode's trimming.
template <typename Ch>
TextView<Ch> trimForPrefix(TextView<Ch> line, uint32_t flags)
{
    // This flag takes precedence over the two single ones, which set together have the same
    // effect.
    if (flags & kLinesTrimBoth)
        return trimmedEnd(trimmedStart(line));
    if (flags & kLinesTrimStart)
        line = trimmedStart(line);
    if (flags & kLinesTrimEnd)
        line = trimmedEnd(line);
    return line;
}

template <typename Ch>
TextView<Ch> unindented(TextView<Ch> line, int tabWidth)
{
    if (!line.empty() && line[0] == Ch('\t'))
        return line.substr(1);
    size_t n = 0;
    // With a tab width of 4, six leading spaces leave two, and two spaces before a TAB are removed
    // while the TAB stays. A width of 0 or less removes no spaces.
    while (n < line.size() && int(n) < tabWidth && line[n] == Ch(' '))
        ++n;
    return line.substr(n);
}

int configuredTabWidth()
{
    // The width is 4 as long as there is no program object or no configuration.
    return prg && prg->cfg ? int(prg->cfg->tabWidth) : 4;
}

// Calls fn with each line of text (without its break), in the manner of a
// line list: CR LF and LF CR are one break each, and a final break has no
// empty line after it.
template <typename Ch, typename Fn>
int forEachLine(TextView<Ch> text, Fn fn)
{
    int count = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != Ch('\r') && text[end] != Ch('\n'))
            ++end;
        fn(text.substr(pos, end - pos));
        ++count;
        if (end == text.size())
            break;
        pos = end + 1;
        // Only a different second character belongs to the same break. CR LF LF is therefore one
        // break and then an empty line, and LF LF is two breaks.
        if (pos < text.size() && (text[pos] == Ch('\r') || text[pos] == Ch('\n')) && text[pos] != text[end])
            ++pos;
    }
    return count;
}

// What the rewrite puts around the lines, in the text's own units.
template <typename Ch>
struct LinePieces {
    std::basic_string<Ch> name;       // the prefix, or the element's name and attributes
    std::basic_string<Ch> startTag;   // "<" name ">"
    std::basic_string<Ch> endTag;     // "</" first word of name ">"
    std::basic_string<Ch> endElement; // "<" name ">" or " />"
    std::basic_string<Ch> lineBreak;
};

std::u16string utf16Of(const QString &s)
{
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}
std::string utf8Of(const QString &s) { return s.toStdString(); }

template <typename Ch, typename Convert>
LinePieces<Ch> piecesOf(const QString &text, uint32_t flags, bool xhtml, QStringView lineBreak, Convert convert)
{
    // Compared as whole values because kLinesEnclose is 0 and has no bit to test. Only element
    // names are trimmed; trimming a prefix would wipe out the TAB that indenting passes.
    const bool element = flags == kLinesEnclose || flags == kLinesEnd;
    const QString name = element ? text.trimmed() : text;
    LinePieces<Ch> pieces;
    pieces.name = convert(name);
    pieces.startTag = convert(u'<' + name + u'>');
    // The end tag takes the name up to the first space: the text li class="a" is closed as li.
    pieces.endTag = convert(QStringLiteral("</") + name.section(u' ', 0, 0) + u'>');
    pieces.endElement = convert(u'<' + name + (xhtml ? QStringLiteral(" />") : QStringLiteral(">")));
    pieces.lineBreak = convert(lineBreak.toString());
    return pieces;
}

template <typename Ch>
LinesResult rewriteLines(TextView<Ch> selection, const LinePieces<Ch> &pieces, uint32_t flags, int tabWidth,
                         std::basic_string<Ch> &out)
{
    LinesResult result;
    out.clear();
    out.reserve(selection.size() + selection.size() / 8 + 64);
    result.lines = forEachLine<Ch>(selection, [&](TextView<Ch> line) {
        // Empty lines get nothing but their break. They count among the lines, not among the
        // changed ones.
        if (line.empty()) {
            out += pieces.lineBreak;
            return;
        }
        // The order of the tests sets the precedence when several mode flags are given: unindent,
        // prefix, end. Enclosing has no bit of its own and so is what remains.
        if (flags & kLinesUnindent) {
            const TextView<Ch> rest = unindented(line, tabWidth);
            result.changed += rest.size() != line.size();
            out += rest;
        } else if (flags & kLinesPrefix) {
            const TextView<Ch> rest = trimForPrefix(line, flags);
            // With an empty prefix a line counts as changed only if trimming took something off
            // it.
            result.changed += rest.size() != line.size() || !pieces.name.empty();
            out += pieces.name;
            out += rest;
        } else if (flags & kLinesEnd) {
            ++result.changed;
            out += line;
            out += pieces.endElement;
        } else {
            ++result.changed;
            out += pieces.startTag;
            out += line;
            out += pieces.endTag;
        }
        out += pieces.lineBreak;
    });
    // The selection must not be empty here; both callers return early for an empty one.
    const Ch last = selection.back();
    // Every line was given a break, the last one too. If the selection had none at its end, that
    // one is taken off again: a LF b with a TAB prefix gives TAB a LF TAB b. At least one line was
    // written, so the size cannot go below zero.
    if (last != Ch('\n') && last != Ch('\r'))
        out.resize(out.size() - pieces.lineBreak.size());
    return result;
}

// The line break of a UTF-8 selection, as selectionLineBreak tells it.
QStringView utf8LineBreak(std::string_view selection)
{
    // One CR LF anywhere decides for the whole selection, so mixed breaks come out uniform.
    // Without any LF the answer is CR LF, also for lone CRs.
    if (selection.find("\r\n") != std::string_view::npos)
        return u"\r\n";
    return selection.find('\n') != std::string_view::npos ? u"\n" : u"\r\n";
}

} // namespace

LinesResult rewriteSelectedLines(QStringView selection, const QString &text, uint32_t flags, int tabWidth,
                                 bool xhtml)
{
    if (selection.isEmpty())
        return {};
    const auto pieces = piecesOf<char16_t>(text, flags, xhtml, selectionLineBreak(selection), utf16Of);
    std::u16string out;
    LinesResult result = rewriteLines<char16_t>(TextView<char16_t>(selection.utf16(), size_t(selection.size())),
                                                pieces, flags, tabWidth, out);
    result.text = QString::fromUtf16(out.data(), qsizetype(out.size()));
    return result;
}

LinesResult rewriteSelectedLinesUtf8(std::string_view selection, const QString &text, uint32_t flags,
                                     int tabWidth, bool xhtml, std::string &out)
{
    // Cleared before the selection is read, so the selection must not be a view into out.
    out.clear();
    if (selection.empty())
        return {};
    const auto pieces = piecesOf<char>(text, flags, xhtml, utf8LineBreak(selection), utf8Of);
    return rewriteLines<char>(selection, pieces, flags, tabWidth, out);
}

QString selectedLinesMessage(const LinesResult &result, uint32_t flags)
{
    const char16_t *closing = flags == kLinesEnclose ? u" enclosed." : u" affected.";
    return QString::number(unsigned(result.changed)) + QStringLiteral(" out of ") +
           countMessage(result.lines, u" line", closing);
}

JoinedLines joinLineBreaks(const QString &text)
{
    const QString lineBreak = text.contains(u"\r\n"_qs) ? u"\r\n"_qs : u"\n"_qs;
    QStringView body(text);
    // The final break is set aside first, so it is neither counted nor turned into a space. From a
    // LF b LF c LF, the result is "a b c" and LF, with a count of 2.
    const bool finalBreak = body.endsWith(lineBreak);
    if (finalBreak)
        body.chop(lineBreak.size());
    JoinedLines joined;
    joined.count = int(body.count(lineBreak));
    joined.text = body.toString().replace(lineBreak, u" "_qs);
    if (finalBreak)
        joined.text += lineBreak;
    return joined;
}

QString joinedLinesMessage(int count)
{
    if (count == 0)
        return QStringLiteral("No line breaks removed.");
    return countMessage(count, u" line break", u" removed (changed to spaces).");
}

bool isXHTMLDoctype(const EditDocument *doc)
{
    if (!doc)
        return false;
    // The bound covers documents of fewer than two lines. The doctype must stand at the very start
    // of its line; white space in front prevents the match.
    for (int i = 0; i < std::min(2, doc->lineCount()); ++i) {
        const QString line = doc->lineText(i);
        if (line.startsWith(u"<!doctype", Qt::CaseInsensitive) && line.contains(u"xhtml", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void processSelectedLines(TPYXQEForm &form, QsciScintilla *view, const QString &text, uint32_t flags)
{
    // A null view means the form's current one, which may itself be missing, so the check below
    // covers both cases.
    if (!view)
        view = form.currentEditView();
    if (!view || !view->hasSelectedText())
        return;
    // Only the end mode uses the XHTML form, so the document's lines are not read for the others.
    const bool xhtml = (flags & kLinesEnd) && isXHTMLDoctype(EditDocument::ofView(view));
    LinesResult result;
    // A UTF-8 view's own bytes are rewritten as they are: a selection of
    // many megabytes is neither converted nor copied on the way.
    if (const std::optional<std::string_view> bytes = selectedUtf8Of(view)) {
        // The result is built in a string of its own, and the view is changed only after the last
        // use of bytes, which refers to the view's text.
        std::string out;
        result = rewriteSelectedLinesUtf8(*bytes, text, flags, configuredTabWidth(), xhtml, out);
        replaceSelectionUtf8(view, out);
    } else {
        const StrStoreW selection = selectedTextOf(view);
        if (selection.isEmpty())
            return;
        result = rewriteSelectedLines(selection.toQStringView(), text, flags, configuredTabWidth(), xhtml);
        replaceSelection(view, result.text);
    }
    form.setStatusBarText(selectedLinesMessage(result, flags), StatusBarMessages::kGreen);
}

void indentSelectedLines(TPYXQEForm &form, QsciScintilla *view, bool unindent)
{
    // Settled here and not left to processSelectedLines, because the selection start is read from
    // the view before that call.
    if (!view)
        view = form.currentEditView();
    if (!view || !view->hasSelectedText())
        return;
    // Read before the rewriting, which replaces the selection and leaves just a caret behind it.
    const long start = view->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    // Unindenting adds nothing to the lines, so its text is empty; for indenting the TAB is the
    // prefix.
    processSelectedLines(form, view, unindent ? QString() : QStringLiteral("\t"),
                         unindent ? kLinesUnindent : kLinesPrefix);
    // The replacement leaves the caret after the rewritten lines.
    const long end = view->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS);
    // The caret ends up after the lines whichever way the selection was made. A final break that
    // was selected is selected again, so repeating the command covers the same lines.
    view->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
}

} // namespace qx::editing
