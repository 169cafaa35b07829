/*
 * Operations on every line of the selection at once: enclose each line in
 * an element, end each line with an element, put a prefix before each line
 * (indenting) after trimming white space at its start, end or both, and
 * unindent each line. The selection is replaced in one edit, so one undo
 * restores the lines, and the status bar tells how many lines changed.
 *
 * The rewritten lines end with the selection's own line break (CR LF, or LF
 * for a selection that has LF breaks only).
 */
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

class EditDocument;
class QsciScintilla;
class TPYXQEForm;

namespace qx::editing {

// Mode flags of processSelectedLines.
inline constexpr uint32_t kLinesEnclose = 0x0;   // "<" + text + ">" + line + end tag
inline constexpr uint32_t kLinesEnd = 0x1;       // line + "<" + text + ">" (" />" in XHTML)
inline constexpr uint32_t kLinesPrefix = 0x2;    // text + line
inline constexpr uint32_t kLinesTrimEnd = 0x4;   // with kLinesPrefix: trim ASCII white space at the end
inline constexpr uint32_t kLinesTrimStart = 0x8; // with kLinesPrefix: ... at the start
inline constexpr uint32_t kLinesUnindent = 0x10; // a TAB, or up to tab-width spaces, off each line
inline constexpr uint32_t kLinesTrimBoth = 0x20; // with kLinesPrefix: ... at both ends

struct LinesResult {
    QString text;
    int changed = 0;
    int lines = 0;
};

// The rewritten selection (which must not be empty). tabWidth bounds the
// spaces an unindent removes; xhtml makes kLinesEnd write " />". Lines end
// at CR, LF, CR LF or LF CR; a final break has no empty line after it.
LinesResult rewriteSelectedLines(QStringView selection, const QString &text, uint32_t flags, int tabWidth,
                                 bool xhtml);
// The same on a UTF-8 selection: the rewritten bytes go to out, the
// result's text stays empty.
LinesResult rewriteSelectedLinesUtf8(std::string_view selection, const QString &text, uint32_t flags,
                                     int tabWidth, bool xhtml, std::string &out);

// The status text of a rewrite: changed " out of " lines " line(s)" and
// " affected." (" enclosed." for enclosing).
QString selectedLinesMessage(const LinesResult &result, uint32_t flags);

// Joining lines: every line break of the text becomes one space, except a
// final one, which stays. The break is CR LF when the text holds one, else
// LF. count: the breaks replaced.
struct JoinedLines {
    QString text;
    int count = 0;
};
JoinedLines joinLineBreaks(const QString &text);

// "No line breaks removed." or the count, " line break(s)" and " removed
// (changed to spaces).".
QString joinedLinesMessage(int count);

// Whether one of the document's first two lines begins with "<!doctype"
// and contains "xhtml" (case ignored).
bool isXHTMLDoctype(const EditDocument *doc);

// The command: rewrites the selected lines of view (null: the form's
// current editor view) and reports in the status bar. Nothing without a
// view or a selection.
void processSelectedLines(TPYXQEForm &form, QsciScintilla *view, const QString &text, uint32_t flags);

// Block indenting with the TAB character: a TAB before each selected line,
// or one indent off each (unindent). The rewritten lines stay selected, so
// the next indent or unindent takes all of them again.
void indentSelectedLines(TPYXQEForm &form, QsciScintilla *view, bool unindent);

} // namespace qx::editing
