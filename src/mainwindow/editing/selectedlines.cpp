#include "mainwindow/editing/selectedlines.h"

#include "core/prgclass.h"
#include "documents/editor/editdocument.h"
#include "mainwindow/editing/textoperations.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "support/charclass.h"
#include "support/filestorew.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace qx::editing {

namespace {

using qx::support::isAsciiWhiteSpace;

QStringView trimmedStart(QStringView s)
{
    qsizetype i = 0;
    while (i < s.size() && isAsciiWhiteSpace(s[i].unicode()))
        ++i;
    return s.mid(i);
}

QStringView trimmedEnd(QStringView s)
{
    qsizetype n = s.size();
    while (n > 0 && isAsciiWhiteSpace(s[n - 1].unicode()))
        --n;
    return s.first(n);
}

// The line after the prefix mode's trimming.
QStringView trimForPrefix(QStringView line, uint32_t flags)
{
    if (flags & kLinesTrimBoth)
        return trimmedEnd(trimmedStart(line));
    if (flags & kLinesTrimStart)
        line = trimmedStart(line);
    if (flags & kLinesTrimEnd)
        line = trimmedEnd(line);
    return line;
}

QStringView unindented(QStringView line, int tabWidth)
{
    if (line.startsWith(u'\t'))
        return line.mid(1);
    qsizetype n = 0;
    while (n < line.size() && n < tabWidth && line[n] == u' ')
        ++n;
    return line.mid(n);
}

int configuredTabWidth()
{
    return prg && prg->cfg ? int(prg->cfg->tabWidth) : 4;
}

} // namespace

LinesResult rewriteSelectedLines(const QString &selection, const QString &text, uint32_t flags, int tabWidth,
                                 bool xhtml)
{
    LinesResult result;
    const bool element = flags == kLinesEnclose || flags == kLinesEnd;
    const QString name = element ? text.trimmed() : text;
    const QString endTag = QStringLiteral("</") + name.section(u' ', 0, 0) + u'>';
    const QString lineBreak = selectionLineBreak(selection);
    const StrStoreW selected(selection);
    FileStoreW lines;
    lines.addStringAsLines(selected.view(), 0);
    result.lines = lines.lineCount();
    QString &out = result.text;
    out.reserve(selection.size() + result.lines * (name.size() + endTag.size() + 4));
    for (int i = 0; i < result.lines; ++i) {
        const QStringView line = lines.lines().items[i]->toQStringView();
        if (line.isEmpty()) {
            out += lineBreak;
            continue;
        }
        if (flags & kLinesUnindent) {
            const QStringView rest = unindented(line, tabWidth);
            result.changed += rest.size() != line.size();
            out += rest;
        } else if (flags & kLinesPrefix) {
            const QStringView rest = trimForPrefix(line, flags);
            result.changed += rest.size() != line.size() || !name.isEmpty();
            out += name;
            out += rest;
        } else if (flags & kLinesEnd) {
            ++result.changed;
            out += line;
            out += u'<' + name + (xhtml ? QStringLiteral(" />") : QStringLiteral(">"));
        } else {
            ++result.changed;
            out += u'<' + name + u'>';
            out += line;
            out += endTag;
        }
        out += lineBreak;
    }
    if (!selection.endsWith(u'\n') && !selection.endsWith(u'\r'))
        out.chop(lineBreak.size());
    return result;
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
    for (int i = 0; i < std::min(2, doc->lineCount()); ++i) {
        const QString line = doc->lineText(i);
        if (line.startsWith(u"<!doctype", Qt::CaseInsensitive) && line.contains(u"xhtml", Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void processSelectedLines(TPYXQEForm &form, QsciScintilla *view, const QString &text, uint32_t flags)
{
    if (!view)
        view = form.currentEditView();
    if (!view)
        return;
    const QString selection = view->selectedText();
    if (selection.isEmpty())
        return;
    const bool xhtml = (flags & kLinesEnd) && isXHTMLDoctype(EditDocument::ofView(view));
    const LinesResult result = rewriteSelectedLines(selection, text, flags, configuredTabWidth(), xhtml);
    view->replaceSelectedText(result.text);
    form.setStatusBarText(selectedLinesMessage(result, flags), StatusBarMessages::kGreen);
}

} // namespace qx::editing
