/*
 * Decides whether text on the clipboard is HTML worth opening and, if so, opens it in a new tab.
 * onClipboardChanged filters out unwanted changes, passes the text to examine, and acts on the
 * Decision that comes back. A doctype or a watched start tag opens the whole text, while a pyxclip
 * tag goes on to readPyxclip, which cuts the tag off and takes a URL from it. examine touches no
 * window; tabs and the status bar are left to onClipboardChanged.
 */
#include "mainwindow/clipboard/clipboardwatch.h"

#include "core/prgclass.h"
#include "core/prgconfigclass.h"
#include "mainwindow/documents/addnewfiletabparmclass.h"
#include "mainwindow/tpyxqeform.h"
#include "support/strstorew.h"
#include "support/textwords.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace {

using Decision = ClipboardWatch::Decision;

constexpr QStringView kPyxclipStart = u"<pyxclip";
constexpr QStringView kPyxclipName = u"pyxclip";
constexpr QStringView kDoctype = u"<!DOCTYPE html";

// Narrower than QChar::isSpace: a no-break space counts as text, so it is not skipped ahead of a
// tag.
bool isWatchSpace(QChar c) { return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' '; }

// Returns text.size() when nothing but space is left, so a caller must check the result before
// indexing with it.
qsizetype skipSpace(QStringView text, qsizetype i)
{
    while (i < text.size() && isWatchSpace(text[i]))
        ++i;
    return i;
}

bool isWebAddress(QStringView value)
{
    return value.startsWith(u"http:", Qt::CaseInsensitive) || value.startsWith(u"https:", Qt::CaseInsensitive);
}

// A null status leaves d.status empty, which onClipboardChanged takes as a refusal to pass over
// silently.
Decision refuse(Decision::Kind kind, const char16_t *status)
{
    Decision d;
    d.kind = kind;
    if (status)
        d.status = QString::fromUtf16(status);
    return d;
}

// Reads the "<pyxclip" tag at `at`: its URL, and the text after it.
Decision readPyxclip(const QString &text, qsizetype at, Decision accepted)
{
    const qsizetype tagStart = skipSpace(text, at);
    const qsizetype nameEnd = tagStart + kPyxclipStart.size();
    // The attributes are read from a bounded copy: a tag with no end in
    // sight is refused, never read to the end of a huge text.
    const std::u16string tag = QStringView(text).mid(nameEnd, ClipboardWatch::kMostPyxclipTagLength).toString().toStdU16String();
    // The cursor points into tag and moves forward with each attribute read, so tag must stay
    // alive and unchanged until the offset is taken below.
    const char16_t *cursor = tag.c_str();
    StrStoreW name;
    StrStoreW value;
    uint32_t flags = 0;
    while (parseTagAttribute(cursor, name, value, flags)) {
        // An address with another scheme is passed over without refusing the clip, and of several
        // accepted ones the last wins.
        if (name.toQStringView() == u"url" && isWebAddress(value.toQStringView()))
            accepted.url = value.toQString();
    }
    if (!(flags & kTagEnded))
        return refuse(Decision::BadPyxclip, ClipboardWatch::kBadPyxclip);
    // The copy began at nameEnd, so an offset in it is also an offset from there: with nameEnd 8
    // and the cursor 5 units in, the text resumes at 13.
    accepted.text = text.mid(nameEnd + (cursor - tag.c_str()));
    if (accepted.text == QStringView(ClipboardWatch::kPlaceholder))
        return refuse(Decision::Ignore, nullptr);
    return accepted;
}

} // namespace

Decision ClipboardWatch::examine(const QString &text, uint32_t flags, const TagTest &isWatchTag)
{
    const bool pyxclipOnly = flags & kPyxclipOnly;
    // The doctype may stand anywhere in the text, so a clip that begins with the pyxclip tag is
    // kept out; otherwise a page inside it would be opened with the tag still attached.
    if (!pyxclipOnly && !text.startsWith(kPyxclipStart) && text.contains(kDoctype, Qt::CaseInsensitive)) {
        if (text.size() < kShortestDoctypeText)
            return refuse(Decision::Ignore, nullptr);
        Decision d;
        d.kind = Decision::Open;
        d.status = QString::fromUtf16(kFoundDoctype);
        d.text = text;
        return d;
    }
    const qsizetype start = skipSpace(text, 0);
    if (start >= text.size() || text[start] != u'<')
        return refuse(Decision::NotCheckable, kNotCheckable);
    qsizetype end = start + 1;
    while (end < text.size() && !isWatchSpace(text[end]) && text[end] != u'>')
        ++end;
    // For "<div id=x>", start is 0 and end stops at 4, which gives "div"; a slash is not a stop,
    // so "<br/>" gives "br/".
    const QStringView name = QStringView(text).mid(start + 1, end - start - 1);
    const bool pyxclip = name == kPyxclipName;
    if (pyxclipOnly && !pyxclip)
        return refuse(Decision::Ignore, nullptr);
    // With no tag test supplied, every name but pyxclip is refused here.
    if (!pyxclip && !(isWatchTag && isWatchTag(name)))
        return refuse(Decision::NotCheckable, kNotCheckable);
    Decision d;
    d.kind = Decision::Open;
    d.status = u"Found \""_qs + name.toString() + u"\" start tag in clipboard text."_qs;
    if (!pyxclip) {
        d.text = text;
        return d;
    }
    return readPyxclip(text, 0, d);
}

ClipboardWatch::ClipboardWatch(TPYXQEForm &form) : QObject(&form), m_form(form) {}

void ClipboardWatch::onClipboardChanged()
{
    // The order matters: cfg is found non-null before its flags are read.
    if (!m_form.running() || !prg->cfg || !(prg->cfg->editorFlags & kWatch))
        return;
    // A copy made in one of the program's own windows.
    if (QApplication::activeWindow())
        return;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    const QString text = data->text();
    if (text.isEmpty())
        return;
    prgconfigclass &cfg = *prg->cfg;
    // The lambda holds cfg by reference, which is enough because examine calls it only before
    // returning.
    const Decision d = examine(text, cfg.editorFlags, [&cfg](QStringView name) {
        StrStoreW tag;
        tag.setQString(name.toString());
        return cfg.hasClipboardWatchTag(tag);
    });
    if (d.kind != Decision::Open) {
        if (!d.status.isEmpty())
            m_form.setStatusBarText(d.status, 0);
        return;
    }
    AddNewFileTabParmClass parm;
    parm.flags = openflags::kHtml;
    parm.text = std::make_unique<StrStoreExW>();
    parm.text->setQString(d.text);
    if (!d.url.isEmpty()) {
        parm.browserLocation = std::make_unique<StrStoreW>();
        parm.browserLocation->setQString(d.url);
    }
    if (cfg.editorFlags & kValidate)
        parm.options |= openflags::kValidateAfterOpening;
    m_form.AddNewFileTab(parm);
    // Selecting the new tab shows its (empty) message counts: what was found
    // comes after that, unless the validation's counts hold the bar.
    if (!d.status.isEmpty())
        m_form.setStatusBarText(d.status, 0);
    if (cfg.editorFlags & kBringToFront)
        m_form.bringToFront();
}
