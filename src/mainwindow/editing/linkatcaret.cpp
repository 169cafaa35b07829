/*
 * Finds the web address around the caret, then copies it or has the engine open it. runStart walks
 * back to where the run of URL characters begins and beginsLink tests what stands there;
 * getLinkAtCaret instead walks on to the end and tidies the address. Both commands start from
 * getLinkAtCaret and do nothing when it returns an empty string. The line is read afresh on each
 * call, so no state is shared.
 */
#include "mainwindow/editing/linkatcaret.h"

#include "core/engine/engineentrypoints.h"
#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "engine_ids.h"
#include "mainwindow/statusbarmessages.h"
#include "mainwindow/tpyxqeform.h"
#include "support/strstorew.h"
#include "support/urlcodepoints.h"

#include <QApplication>
#include <QClipboard>

#include <Qsci/qsciscintilla.h>

namespace qx::editing {

namespace {

bool isUrlCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 && (c.isLetterOrNumber() || u == u'%' || u == u'#'))
        return true;
    // The apostrophe is ruled out so that an address in single quotes ends at its closing quote.
    // The test sees one UTF-16 unit at a time, so the halves of a surrogate pair are judged
    // separately.
    return u != u'\'' && isURLCodePoint(u);
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// The caret's line and the start of the run of URL characters that ends at
// or goes through the caret: the walk back from the caret stops after the
// first character that is not a URL character. -1 when the caret is not
// inside the line.
qsizetype runStart(QObject *component, QString &line)
{
    const CaretPosition caret = editorGetCaretPosition(component);
    line = editorGetLineText(component, caret.line);
    if (caret.character < 0 || caret.character >= line.size())
        return -1;
    qsizetype i = caret.character;
    // The character at the caret is tested first. With a quote at index 5 and the address from 6
    // on, a caret at 10 walks back to 5 and one at 5 stops at once; both give 6.
    while (i > 0 && isUrlCharacter(line.at(i)))
        --i;
    // The loop ends at index 0 without having tested that character, so it is tested here.
    if (i == 0)
        return isUrlCharacter(line.at(0)) ? 0 : 1;
    return i + 1;
}

bool beginsLink(const QString &line, qsizetype start)
{
    const QStringView rest = QStringView(line).mid(start);
    if (rest.startsWith(u"http:", Qt::CaseInsensitive) || rest.startsWith(u"https:", Qt::CaseInsensitive))
        return true;
    // Requiring the quote keeps a code comment's slashes from passing as an address. The start > 0
    // test must come before the access to the character in front.
    return rest.startsWith(u"//") && start > 0 && isQuote(line.at(start - 1));
}

bool showsStyleSheet(QObject *component)
{
    const EditDocument *doc = EditDocument::ofView(qobject_cast<QsciScintilla *>(component));
    return doc && doc->tag() && doc->tag()->getType() == doctype::kCss;
}

} // namespace

bool isLinkAtCaret(QObject *component)
{
    if (!component)
        return false;
    QString line;
    const qsizetype start = runStart(component, line);
    // The start may equal the line's length, when the caret is on a last character that does not
    // belong in a URL; the rest is then empty and no link is found.
    return start >= 0 && start <= line.size() && beginsLink(line, start);
}

QString getLinkAtCaret(QObject *component, uint32_t flags)
{
    if (!component)
        return {};
    QString line;
    const qsizetype start = runStart(component, line);
    if (start < 0 || start > line.size())
        return {};
    qsizetype end = start;
    while (end < line.size() && isUrlCharacter(line.at(end)))
        ++end;
    QString link = line.mid(start, end - start);
    const bool quoted = end < line.size() && isQuote(line.at(end));
    if (link.startsWith(u"//"))
        link.prepend(u"https:");
    else if (!link.startsWith(u"http:", Qt::CaseInsensitive) && !link.startsWith(u"https:", Qt::CaseInsensitive))
        return {};
    if (!quoted) {
        // The order matters: a run ending in ")." loses both characters, one ending in ".)" only
        // the parenthesis. A quote right after the run marks its end exactly, so nothing is cut
        // then.
        if (link.endsWith(u'.'))
            link.chop(1);
        if (link.endsWith(u')'))
            link.chop(1);
    }
    // In markup an ampersand in an address is often written as a character reference, which has to
    // become the plain character. Style sheets have no such references, so their text stays as
    // written.
    if (!(flags & kLinkKeepReferences) && !showsStyleSheet(component)) {
        StrStoreW decoded(link);
        decoded.decodeCharacterReferences(0);
        link = decoded.toQString();
    }
    return link;
}

void copyLinkAtCaret(TPYXQEForm &form, QObject *component, uint32_t flags)
{
    const QString link = getLinkAtCaret(component, flags);
    if (link.isEmpty())
        return;
    QApplication::clipboard()->setText(link);
    form.setStatusBarText(QStringLiteral("Copied: ") + link, 0);
}

void openLinkAtCaret(TPYXQEForm &form, QObject *component, uint32_t flags)
{
    const QString link = getLinkAtCaret(component, flags);
    if (link.isEmpty() || !pyx.PYXDisplayHelpW)
        return;
    // The UTF-16 copy is a named local so that the pointer passed below stays valid during the
    // call.
    const std::u16string text = link.toStdU16String();
    pyx.PYXDisplayHelpW(form.mainWindowHandle(), qx::engine::id::kHelpOpenUrl, text.c_str(), 0);
}

} // namespace qx::editing
