/*
 * Turns an inserter item into what using it does: itemInsertion makes the texts to put around the
 * caret, expandShellItem the program and arguments to start. An insert text goes through fixed
 * steps, each working on the result of the one before: Shift, the placeholder, the split at the
 * caret marker, the XHTML ending. Shell parameters are split first and expanded argument by
 * argument, "%2" by way of resolveSelection. All arguments share one reason, which keeps the first
 * failure, so a caller has to look at it before it starts the program.
 */
#include "tools/inserteritemuse.h"

#include "support/linkpaths.h"
#include "tools/startendtext.h"
#include "tools/ticlass.h"

#include <QFileInfo>
#include <QProcess>

namespace inserters {
namespace {

// The item flags that pass unchanged into ItemInsertion::flags; the item's other bits are masked
// out there.
constexpr uint32_t kItemInsertionFlags = insertion::kNewLineAfterStart | insertion::kNeverUpperCase |
                                         insertion::kSpaceBefore;
constexpr uint32_t kResolveSeparatorFromBase = 0x84;

// The "%1" and "%2" in these messages are literal text shown to the user; nothing is substituted
// into them.
constexpr const char16_t *kNoDocumentForPath = u"used %1 but no current document";
constexpr const char16_t *kNoDocumentForSelection = u"used %2 but no current document to get selected text from";
constexpr const char16_t *kNoFullPath = u"used %2 but can't calculate full path";

// Turns the first '>' into " />", so "<br>" becomes "<br />". Callers check beforehand that there
// is a '>'.
void emptyTagForXhtml(QString &text) { text.replace(text.indexOf(u'>'), 1, u" />"_qs); }

QString decodedReference(const QString &text)
{
    StrStoreW s(text);
    s.decodeCharacterReferences(0);
    return s.toQString();
}

// The selected text cut at its first line break, as a link resolved
// against the document; empty when it cannot be.
QString resolveSelection(QString text, const ShellContext &context)
{
    text = text.left(text.indexOf(u'\r') < 0 ? text.size() : text.indexOf(u'\r'));
    text = text.left(text.indexOf(u'\n') < 0 ? text.size() : text.indexOf(u'\n'));
    // A link that is already absolute needs no base, so it is returned before the test for an
    // empty base below.
    if (hasSchemeOrDrivePrefix(StrStoreW(text)))
        return text;
    QString base = context.urlOrPath;
    // "//host/path" names a host, not a place below the site root, so it is left to the ordinary
    // resolving.
    const bool rootRelative = text.startsWith(u'/') && !text.startsWith(u"//"_qs);
    const bool localPath = base.startsWith(u'/') || base.contains(u'\\');
    if (rootRelative && localPath && context.rootFolderOf) {
        QString root = context.rootFolderOf(base);
        if (!root.isEmpty()) {
            // A folder: what resolves against it lies inside it.
            const QChar separator = root.contains(u'\\') ? u'\\' : u'/';
            if (!root.endsWith(separator))
                root.append(separator);
            base = root;
            // With the root "C:\site\", "/img/a.png" becomes "./img/a.png" and so resolves inside
            // that folder; the leading slash alone would lead away from it.
            text.prepend(u'.');
        }
    }
    if (base.isEmpty())
        return QString();
    // The link takes the separators of the base, so that both sides are in one notation when they
    // are joined.
    if (base.contains(u'\\'))
        text.replace(u'/', u'\\');
    else if (base.contains(u'/'))
        text.replace(u'\\', u'/');
    StrStoreW out;
    if (resolveLink(out, StrStoreW(base), StrStoreW(text), kResolveSeparatorFromBase) < 0)
        return QString();
    return out.toQString();
}

QString missingFileReason(const QString &path)
{
    if (QFileInfo::exists(path))
        return QString();
    // Only the copy for the message is shortened; the test above used the whole path.
    StrStoreW shown(path);
    shown.shortenWithEllipsis(-60);
    return u"file does not exist: "_qs + shown.toQString();
}

// Expands one argument; sets reason on the first failure.
QString expandArgument(const QString &argument, int32_t shellFlags, const ShellContext &context, QString &reason)
{
    QString out;
    // One pass from left to right: a value put in is not scanned again, so a "%2" inside a path
    // stays as it is, and "%%1" gives "%1". A '%' before any other character, or at the end, is
    // copied.
    for (qsizetype i = 0; i < argument.size(); ++i) {
        const QChar c = argument.at(i);
        const QChar next = i + 1 < argument.size() ? argument.at(i + 1) : QChar();
        if (c != u'%' || (next != u'%' && next != u'1' && next != u'2')) {
            out.append(c);
            continue;
        }
        ++i;
        if (next == u'%') {
            out.append(u'%');
            continue;
        }
        QString value;
        if (next == u'1') {
            // A failure does not stop the expansion; it only fills reason, and only while that is
            // still empty.
            if (!context.hasDocument && reason.isEmpty())
                reason = QString::fromUtf16(kNoDocumentForPath);
            value = context.urlOrPath;
        } else if (!context.hasDocument || !context.selectedText) {
            if (reason.isEmpty())
                reason = QString::fromUtf16(kNoDocumentForSelection);
        } else {
            value = resolveSelection(*context.selectedText, context);
            if (value.isEmpty() && reason.isEmpty())
                reason = QString::fromUtf16(kNoFullPath);
        }
        // Once a reason is set the disk is not asked any more, as nothing will run anyway.
        if ((shellFlags & ticlass::kShellFileMustExist) && reason.isEmpty())
            reason = missingFileReason(value);
        out.append(value);
    }
    return out;
}

} // namespace

std::optional<ItemInsertion> itemInsertion(const ticlass &item, bool xhtml, bool shift, bool selection)
{
    if (!item.insertText || item.insertText->isEmpty())
        return std::nullopt;
    ItemInsertion out;
    out.flags = uint32_t(item.flags) & kItemInsertionFlags;
    // XHTML names are lower case, so such an item must not be upper-cased in an XHTML document,
    // even if its own flags would allow it.
    if (xhtml && (item.flags & ticlass::kNoUpperCaseInXhtml))
        out.flags |= insertion::kNeverUpperCase;
    QString text = item.insertText->toQString();
    if (shift) {
        // A prepend text takes precedence over decoding, which is for items that are one character
        // reference: "&amp;" becomes "&". Both come before the marker is looked for, so a
        // prepended text ends up in start unless it has a '|' of its own.
        if (item.shiftPrependText && !item.shiftPrependText->isEmpty())
            text.prepend(item.shiftPrependText->toQString());
        else if (text.startsWith(u'&') && text.endsWith(u';'))
            text = decodedReference(text);
    }
    if (!selection) {
        // An "x" holds the indentation of an otherwise empty line until the
        // backspace after the insertion removes it.
        bool placeholder = false;
        if (text.contains(u"\t|\r\b"_qs)) {
            text.replace(u"\t|\r\b"_qs, u"\tx|\r\b"_qs);
            placeholder = true;
        } else if (text.contains(u"\r|\r"_qs)) {
            text.replace(u"\r|\r"_qs, u"\rx|\r"_qs);
            placeholder = true;
        }
        // "<p>\r|\r</p>" ends as start "<p>\rx" and end "\r</p>", with this flag asking for the
        // "x" to be removed.
        if (placeholder)
            out.flags |= insertion::kBackspaceAfter;
    }
    const bool emptyTag = (item.flags & ticlass::kXhtmlEmptyTag) && xhtml;
    // Only the first '|' is the caret marker; a later one stays in the end text.
    const qsizetype marker = text.indexOf(u'|');
    if (marker < 0) {
        if (emptyTag && text.contains(u'>'))
            emptyTagForXhtml(text);
        out.start = text;
        return out;
    }
    out.start = text.left(marker);
    out.end = text.mid(marker + 1);
    if (emptyTag) {
        // The end is tried first, because a tag around the caret is closed behind it: in "<img
        // src="|">" the '>' is in the end. The start is used for a marker after the whole tag, as
        // in "<br>|".
        if (out.end.contains(u'>'))
            emptyTagForXhtml(out.end);
        else if (out.start.contains(u'>'))
            emptyTagForXhtml(out.start);
    }
    out.withItem = true;
    return out;
}

ShellCommand expandShellItem(const QString &program, const QString &parameters, int32_t shellFlags,
                             const ShellContext &context)
{
    ShellCommand command;
    command.program = program;
    // Splitting before expanding keeps a path with spaces in one argument, and quotes within a
    // value group nothing. The arguments are filled even when a reason is set.
    for (const QString &argument : QProcess::splitCommand(parameters))
        command.arguments.append(expandArgument(argument, shellFlags, context, command.reason));
    return command;
}

} // namespace inserters
