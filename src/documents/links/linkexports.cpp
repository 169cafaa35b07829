// Message and link exports.
#include "documents/links/linkexports.h"

#include "documents/editor/editdocument.h"
#include "documents/editor/editoradapter.h"
#include "documents/fileinfoclass.h"
#include "support/filestorew.h"
#include "support/proxysettings.h"
#include "support/qtext.h"

#include <QClipboard>
#include <QGuiApplication>

namespace linkexport {

namespace {

// Key given to getString() for the name of the document in the heading of both text exports.
constexpr uint32_t kPathOrUrl = 0xA;

// The link at position i of the document's list, null for an empty slot or
// a position past the slots.
EditorLinkStore_Main *linkAtPosition(const fileinfoclass &doc, uint32_t i)
{
    // Callers loop up to the document's linkCount, which is kept apart from the list, so the
    // position is checked against the list's own limits as well.
    if (!doc.links || i >= doc.links->allocated || i >= doc.links->logicalLength())
        return nullptr;
    EditorLinkStore_Loc *loc = doc.links->items[i];
    return loc ? loc->link : nullptr;
}

QString text(const StrStoreW *s) { return s ? s->toQString() : QString(); }

// Doubles inner quotes and wraps the field, so commas and line breaks inside it stay in one CSV
// field: a "b" c becomes "a ""b"" c".
QString quoted(const QString &field)
{
    QString out = field;
    out.replace(u'"', u"\"\""_qs);
    return u'"' + out + u'"';
}

// With kBadOnly, links with a warning are dropped too; the "only bad" filter of the link list
// keeps them.
bool keep(const EditorLinkStore_Main &link, uint32_t options)
{
    return !(options & kBadOnly) || link.status == linkstatus::kBad;
}

} // namespace

QString banner() { return QString::fromUtf16(kBannerStart) + QString::fromUtf16(kMakerWebSite) + u')'; }

// One pass fills both sections: absolute URLs go straight to the entries, the texts as written
// wait in a second list. A link without link text appears only in the first section, so the two
// need not match line by line.
QStringList linkTextEntries(fileinfoclass &doc, uint32_t options)
{
    QStringList entries;
    entries << u"\n"_qs + ((options & kBadOnly) ? u"Error"_qs : u"All"_qs) + u" link export for \""_qs +
                   doc.getString(kPathOrUrl).toQString() + u"\":"_qs;
    entries << banner() << QString() << u"Absolute URLs:"_qs << u"-----"_qs;
    QStringList written;
    for (uint32_t i = 0; i < doc.linkCount; ++i) {
        const EditorLinkStore_Main *link = linkAtPosition(doc, i);
        if (!link || !keep(*link, options))
            continue;
        entries << link->absoluteURL.toQString();
        if (link->hasLinkText())
            written << qx::support::toQString(link->linkText());
    }
    entries << QString() << u"Links as used in the document:"_qs << u"-----"_qs;
    entries << written << QString();
    return entries;
}

// The first field is the link's position in the document, not a row count. If only links 1 and 3
// pass the filter, the rows are numbered 1 and 3.
QStringList linkCsvLines(fileinfoclass &doc, uint32_t options)
{
    QStringList lines{QString::fromUtf16(kCsvHeader)};
    StrStoreW comment;
    for (uint32_t i = 0; i < doc.linkCount; ++i) {
        const EditorLinkStore_Main *link = linkAtPosition(doc, i);
        if (!link || !keep(*link, options))
            continue;
        link->getComment(comment);
        const QStringList fields{QString::number(i + 1),
                                 quoted(qx::support::toQString(link->linkText())),
                                 quoted(link->absoluteURL.toQString()),
                                 quoted(text(link->statusText)),
                                 quoted(text(link->linkType)),
                                 QString::number(uint32_t(link->bytes)),
                                 quoted(text(link->contentType)),
                                 quoted(comment.toQString())};
        lines << fields.join(u',');
    }
    return lines;
}

void messageTextEntries(fileinfoclass &doc, FileStoreW &entries)
{
    // Each entry is a heap copy whose pointer is handed to the list; nothing here deletes it.
    auto add = [&entries](const QString &entry) { entries.lines().appendPointer(new StrStoreW(entry)); };
    add(u"Validator message export for \""_qs + doc.getString(kPathOrUrl).toQString() + u"\":"_qs);
    add(banner() + u"\n\n"_qs);
    StrStoreW line;
    const int32_t count = doc.counter(0);
    for (int32_t n = 0; n < count; ++n) {
        // The count comes from the document's counter, not from the list, so each position is
        // checked first. A skipped slot keeps its number, leaving a gap in the numbering.
        msginfoclass *m = uint32_t(n) < doc.messages->logicalLength() ? doc.messages->items[n] : nullptr;
        if (!m)
            continue;
        fileinfoclass::formatMessageForExport(&doc, m, n, line);
        add(line.toQString());
    }
}

} // namespace linkexport

using namespace linkexport;

namespace {

// Ends an export into a target: its undo history starts after it.
void appendEntries(fileinfoclass *target, const QStringList &entries, bool compound)
{
    EditDocument *doc = target->document;
    if (!doc)
        return;
    // The begin and end calls must be of the same kind, which is why the flag is tested again
    // after the loop.
    if (compound)
        doc->beginCompoundEdit();
    else
        doc->beginUpdate();
    for (const QString &entry : entries)
        doc->appendLine(entry);
    if (compound)
        doc->endCompoundEdit();
    else
        doc->endUpdate();
    doc->clearUndo();
}

} // namespace

// Bit 0 must be set or nothing is exported. Results are loaded before either format is built,
// because the line builders only read what the document holds. Bit 0x20 picks CSV.
void fileinfoclass::exportLinks(fileinfoclass *doc, fileinfoclass *target, uint32_t options)
{
    if (!doc || !target || !(options & 1))
        return;
    doc->loadResultsFromEngine(1);
    if (options & 0x20) {
        exportLinksAsCSV(doc, target, options);
        return;
    }
    appendEntries(target, linkTextEntries(*doc, options), true);
}

// Does not load results itself; a direct caller gets the links the document holds at that moment.
void fileinfoclass::exportLinksAsCSV(fileinfoclass *doc, fileinfoclass *target, uint32_t options)
{
    if (!doc || !target)
        return;
    appendEntries(target, linkCsvLines(*doc, options), false);
}

void fileinfoclass::formatMessageForExport(fileinfoclass *, msginfoclass *message, int32_t number, StrStoreW &out)
{
    out.clear();
    if (!message)
        return;
    if (number >= 0) {
        out.setQString(QString::number(number + 1));
        out += u". ";
    }
    out += message->kindName;
    if (message->line > 0)
        out += StrStoreW(u" in line "_qs + QString::number(message->line));
    if (message->character > 0)
        out += StrStoreW(u" at character "_qs + QString::number(message->character));
    out += u": ";
    message->getTextWithGroup(out, true);
    out += number >= 0 ? u"\n\n" : u"\n";
}

// Options 2 and 0x20 take ready lines from the engine, with 2 winning if both are set. Option 8
// exports just the current message, and otherwise all messages are listed. False means there is
// nothing to export.
bool fileinfoclass::buildMessageExport(fileinfoclass *doc, FileStoreW &entries, uint32_t options)
{
    if (!doc)
        return false;
    if (options & (2 | 0x20))
        return doc->copyEngineExportLines(&entries, doc->resultHandle, (options & 2) ? 1 : 2) >= 0;
    doc->loadResultsFromEngine(8);
    if (options & 8) {
        msginfoclass *current = doc->currentMessage;
        // The current message is looked up in the list by its address before it is read, since a
        // pointer no longer in the list must not be followed.
        if (!current || doc->messages->indexOfPointer(current) < 0)
            return false;
        StrStoreW line;
        formatMessageForExport(doc, current, -1, line);
        entries.lines().appendPointer(new StrStoreW(line));
        return true;
    }
    messageTextEntries(*doc, entries);
    return true;
}

void fileinfoclass::exportMessages(fileinfoclass *doc, fileinfoclass *target, uint32_t options)
{
    FileStoreW entries;
    if (!buildMessageExport(doc, entries, options))
        return;
    // With a target the lines go into its document; without one they go to the clipboard as a
    // single text. A failed build has already returned, leaving both as they were.
    if (target) {
        setDocumentLines(target->document, entries.lines());
        return;
    }
    StrStoreW all;
    entries.getAllText(all, 7);
    QGuiApplication::clipboard()->setText(all.toQString());
}
