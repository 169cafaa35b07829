/*
 * Turns the results of one checked target into its section of the report, with a heading, a
 * message table and a link table. processValResults reads the counts from the engine, writes the
 * messages if the target is to be shown, and then gives up the handles; ProcessLinkReport adds the
 * links. Both go through report_Prepare, which creates the section once and marks the target so
 * that a second call does nothing. Source lines may be copied beforehand with keepSourceLines,
 * after which the message rows read the copies and not the job. While a link table is written, bad
 * and warning links are also gathered for the master link report.
 */
#include "batch/reports/targetreport.h"

#include "core/batchwizclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/prgclass.h"
#include "documents/links/editorlinkstore.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "support/encoders.h"
#include "support/intstorew.h"
#include "support/jyxunicode.h"
#include "support/linkpaths.h"
#include "support/urllinker.h"

#include <QFile>

#include <algorithm>
#include <map>

namespace id = qx::engine::id;

namespace {

using T = BatchWizTargetClass;
using W = BatchWizClass;

// Text is escaped as attribute values are, double quotes included.
constexpr uint32_t kEscapeText = 0;
// Run mode bit that makes releaseHandles leave the result handle open.
constexpr uint32_t kOpenDocumentsRun = 0x1;

constexpr const char16_t *kMessageTableHead =
    u"  <table class=\"validatormsgs\">\n   <thead>\n    <tr><th scope=\"col\" class=\"locationcell\">Line:Char</th>"
    u"<th scope=\"col\" class=\"msgtypecell\">Type</th><th scope=\"col\" class=\"msgdesccell\">Message "
    u"Description</th></tr>\n   </thead>\n   <tbody>\n";
// Closes the message table and the link table alike, so both heads must end with an open tbody.
constexpr const char16_t *kTableEnd = u"   </tbody>\n  </table>\n";

// How each message kind is shown: row class, type span class, the wizard's
// source-lines bit.
struct MessageKindRow {
    int32_t kind;
    const char16_t *rowClass;
    const char16_t *typeClass;
    uint32_t sourceBit;
};
// A source bit of 0 matches no option, so comment messages are shown without their source line.
constexpr MessageKindRow kMessageKinds[] = {
    {id::kMsgKindError, u" class=\"error\"", u" errormsgtype", W::kSourceLinesErrors},
    {id::kMsgKindWarning, u" class=\"warning\"", u" warningmsgtype", W::kSourceLinesWarnings},
    {id::kMsgKindMessage, u" class=\"message\"", u" messagemsgtype", W::kSourceLinesMessages},
    {id::kMsgKindComment, u" class=\"comment\"", u" commentmsgtype", 0},
};

// Gives null for a kind that is not in the table. The message row then goes without its classes
// and source line, but is still written.
const MessageKindRow *kindRow(int32_t kind)
{
    for (const MessageKindRow &row : kMessageKinds) {
        if (row.kind == kind)
            return &row;
    }
    return nullptr;
}

// The link columns a wizard option adds, in table order.
struct LinkColumn {
    uint32_t flags2Bit;
    const char16_t *head;
};
constexpr uint32_t kColumnOrder = W::kLinkColumnOrder;
constexpr uint32_t kColumnLineChar = W::kLinkColumnLineChar;
constexpr uint32_t kColumnBytes = W::kLinkColumnBytes;
constexpr uint32_t kColumnTime = W::kLinkColumnResponseTime;
constexpr uint32_t kColumnContentType = W::kLinkColumnContentType;

// Status filter bits (job's optionFlags1) and status spans by link status.
struct LinkStatusRow {
    int8_t status;
    uint32_t filterBit;
    const char16_t *span;
};
// The filter bit decides whether links of a status are listed, and the span is the opening tag
// that appendLinkRow closes.
constexpr LinkStatusRow kLinkStatuses[] = {
    {linkstatus::kNotChecked, W::kLinkReportNotChecked, u"<span class=\"linkstatus notcheckedlinkstatus\">"},
    {linkstatus::kGood, W::kLinkReportOk, u"<span class=\"linkstatus oklinkstatus\">"},
    {linkstatus::kBad, W::kLinkReportErrors, u"<span class=\"linkstatus badlinkstatus\">"},
    {linkstatus::kWarning, W::kLinkReportWarnings, u"<span class=\"linkstatus warninglinkstatus\">"},
};

const LinkStatusRow *statusRow(int8_t status)
{
    for (const LinkStatusRow &row : kLinkStatuses) {
        if (row.status == status)
            return &row;
    }
    return nullptr;
}

// Engine calls that tolerate an unbound engine; texts are copied at once.
int32_t engineInt(int32_t handle, int32_t which)
{
    return pyx.PYXGetIntegerEZ ? pyx.PYXGetIntegerEZ(handle, which) : 0;
}

int32_t engineInt2(int32_t handle, int32_t which, int32_t index)
{
    return pyx.PYXGetInteger2EZ ? pyx.PYXGetInteger2EZ(handle, which, index) : 0;
}

StrStoreW engineText2(int32_t handle, int32_t which, int32_t index, bool *present = nullptr)
{
    const char16_t *text = pyx.PYXGetString2W ? pyx.PYXGetString2W(handle, which, index) : nullptr;
    // Tells a text that is missing from one that is merely empty, which the returned string alone
    // cannot show.
    if (present)
        *present = text != nullptr;
    return StrStoreW(text);
}

} // namespace

// Copies the source lines that the message table will quote, then resets the job. Negative handles
// make it return without touching the target.
void keepSourceLines(const BatchReportClass &report, BatchWizTargetClass &target, int32_t resultHandle)
{
    const int32_t job = target.jobHandle;
    if (job < 0 || resultHandle < 0)
        return;
    const uint32_t wanted = report.wizard().flags;
    uint32_t sourceBits = 0;
    for (const MessageKindRow &row : kMessageKinds)
        sourceBits |= row.sourceBit;
    auto lines = std::make_unique<std::map<int32_t, StrStoreW>>();
    // A report that shows no source line asks nothing of the messages.
    const int32_t n = (wanted & sourceBits) ? engineInt(resultHandle, id::kResMessageCount) : 0;
    for (int32_t i = 1; i <= n; ++i) {
        const MessageKindRow *k = kindRow(engineInt2(resultHandle, id::kMsgKind, i));
        // Uses the same option bits as appendMessageRow, so the lines kept here are the ones asked
        // for later.
        if (!k || !(wanted & k->sourceBit))
            continue;
        const int32_t line = engineInt2(resultHandle, id::kMsgLine, i);
        if (line < 1 || lines->count(line - 1))
            continue;
        bool present = false;
        StrStoreW text = engineText2(job, id::kJobSourceLine, line - 1, &present);
        if (present)
            lines->emplace(line - 1, std::move(text));
    }
    // The map is handed over even when empty. Its presence tells appendMessageRow to look here and
    // not ask the job, which is reset next.
    target.sourceLines = std::move(lines);
    if (pyx.PYXSetInteger)
        pyx.PYXSetInteger(job, id::kJobReset, 0);
}

namespace {

StrStoreW engineText6(int32_t which, int32_t value)
{
    return StrStoreW(pyx.PYXGetString6W ? pyx.PYXGetString6W(which, value) : nullptr);
}

// Element 0 of a named array of the result; false when there is none.
bool resultArrayText(int32_t result, const char16_t *name, StrStoreW &out)
{
    if (!pyx.PYXGetInteger4EZW || !pyx.PYXGetString4W)
        return false;
    const int32_t array = pyx.PYXGetInteger4EZW(result, id::kArrayIdByName, name);
    // A negative id means that the result has no array of that name. The output string is left
    // untouched on this and the other failure paths.
    if (array < 0)
        return false;
    const char16_t *text = pyx.PYXGetString4W(result, id::kArrayText, array, 0);
    if (!text)
        return false;
    out.setString(text);
    out.collapseWhiteSpace(0);
    out.trim();
    return true;
}

void appendNumber(StrStoreW &out, int32_t value)
{
    out += StrStoreW(value);
}

void appendUnsigned(StrStoreW &out, uint32_t value)
{
    out += StrStoreW(value);
}

// Escaped and cleaned characters of a source line.
void appendSourcePiece(StrStoreW &out, std::u16string_view piece)
{
    // Works on a separate string so that escaping and cleaning touch this piece alone, not the
    // markup already in the output.
    StrStoreW text;
    appendHtmlEscaped(text, piece, kEscapeText);
    replaceInvalidXmlCharacters(text, nullptr);
    out += text;
}

void reportTargetFailure(BatchReportClass &report, const char16_t *tag, const std::exception &e, bool withJob)
{
    StrStoreW line(tag);
    if (withJob) {
        line += u"ptr:";
        // Shows the low 32 bits of the report object's address as an identifying number. The
        // closing bracket that follows matches the one opened in the caller's tag.
        line += StrStoreW(uint32_t(reinterpret_cast<uintptr_t>(&report)));
        line += u"): ";
    }
    // This exception type brings its own text formatting; for others the standard message is read
    // as UTF-8.
    if (const auto *jyx = dynamic_cast<const JyxException *>(&e))
        line.appendExceptionText(*jyx);
    else
        line += StrStoreW(QString::fromUtf8(e.what()));
    report.port().addMessage(1, line, reportline::kFailure);
}

// The location cell, type cell and description of message i.
void appendMessageRow(BatchReportClass &report, BatchWizTargetClass &target, int32_t i, const StrStoreW &note,
                      StrStoreW &row)
{
    const int32_t result = target.resultHandle;
    const int32_t kind = engineInt2(result, id::kMsgKind, i);
    const uint32_t group = uint32_t(engineInt2(result, id::kMsgGroup, i));
    const int32_t line = engineInt2(result, id::kMsgLine, i);
    const int32_t character = engineInt2(result, id::kMsgCharacter, i);
    const int32_t span = engineInt2(result, id::kMsgSpan, i);
    const MessageKindRow *k = kindRow(kind);

    row.setString(u"    <tr");
    if (k)
        row += k->rowClass;
    row += u"><td class=\"locationcell\">";
    if (line < 1) {
        row += u"&nbsp;";
    } else {
        appendNumber(row, line);
        if (character > 0) {
            row += u':';
            appendNumber(row, character);
        }
    }
    row += u"</td>";

    const StrStoreW groupName = engineText6(id::kGroupName, int32_t(group));
    row += u"<td class=\"msgtypecell\"><span class=\"msgtype";
    if (k)
        row += k->typeClass;
    row += u"\">";
    if (!groupName.isEmpty()) {
        appendHtmlEscaped(row, groupName, kEscapeText);
        // A short group name is tied to the type name by a non-breaking space, while one of more
        // than 6 characters may wrap in the narrow cell.
        row += groupName.getStringLength() > 6 ? u" " : u"&nbsp;";
    }
    appendHtmlEscaped(row, engineText6(id::kMessageTypeName, kind), kEscapeText);
    const int32_t combined = engineInt2(result, id::kMsgCombined, i);
    // The engine's number counts the further messages merged into this one, so 2 is shown as
    // "(x3)".
    if (combined > 0) {
        row += u"&nbsp;(x";
        appendNumber(row, combined + 1);
        row += u")";
    }
    row += u"</span>";
    const StrStoreW category = engineText2(result, id::kMsgCategory, i);
    if (!category.isEmpty()) {
        row += u" (";
        appendHtmlEscaped(row, category, kEscapeText);
        row += u")";
    }
    row += u"</td>";

    StrStoreW description;
    appendEscapedWithLinks(description, engineText2(result, id::kMsgText, i).view(), kEscapeText);
    if (report.wizard().flags2 & W::kAppendMessageIds) {
        const int32_t messageId = engineInt2(result, id::kMsgId, i);
        // A negative id is reported as NONE, so the reader can tell it from a real number.
        if (messageId < 0) {
            description += u" [MSGID:NONE]";
        } else {
            description += u" [MSGID:";
            appendNumber(description, messageId);
            description += u"]";
        }
    }
    replaceInvalidXmlCharacters(description, nullptr);
    row += u"<td class=\"msgdesccell\"><span class=\"msgdescription\">";
    row += description;
    row += u"</span>";
    // The result's note is repeated under the messages whose group carries the note bit.
    if ((group & id::kGroupNote) && !note.isEmpty()) {
        row += u'\n';
        row += note;
    }
    const bool wantsSource = k && (report.wizard().flags & k->sourceBit);
    if (line > 0 && wantsSource) {
        bool present = false;
        StrStoreW read;
        // This view points into the kept map or into the string declared above, so that string has
        // to live until the extract is written.
        std::u16string_view source;
        if (target.sourceLines) {
            const auto kept = target.sourceLines->find(line - 1);
            // A line missing from the kept map is left out of the report; the job is not asked for
            // it.
            present = kept != target.sourceLines->end();
            if (present)
                source = kept->second.view();
        } else {
            read = engineText2(target.jobHandle, id::kJobSourceLine, line - 1, &present);
            source = read.view();
        }
        if (present) {
            row += u"<p class=\"docsource htmlsource\">";
            appendSourceExtract(row, source, character, span, report.run.sourceSpread);
            row += u"<br>&nbsp;</p>";
        }
    }
    row += u"</td></tr>\n";
}

// A table needs at least one message. Errors or warnings are enough to show it; otherwise it
// depends on whether reports are limited to problem documents, and there a spell check with
// findings still counts as a problem.
bool wantsMessageTable(BatchReportClass &report, const BatchWizTargetClass &target, int32_t n)
{
    if (n <= 0)
        return false;
    if (target.errors > 0 || target.warnings > 0)
        return true;
    if (!(report.wizard().flags & W::kReportsOnlyWithProblems))
        return true;
    return report.run.jobType == BatchReportClass::kJobSpellCheck
           && (target.misspellings > 0 || target.repeatedWords > 0);
}

// Needs the section that report_Prepare creates, so that call has to come first.
void writeMessageTable(BatchReportClass &report, BatchWizTargetClass &target)
{
    const int32_t n = engineInt(target.resultHandle, id::kResMessageCount);
    if (!wantsMessageTable(report, target, n))
        return;
    FileStoreW &section = *target.reportSection;
    addReportText(section, kMessageTableHead);
    // The note belongs to the whole result, so it is fetched once and passed to the rows.
    const StrStoreW note(pyx.PYXGetStringW ? pyx.PYXGetStringW(target.resultHandle, id::kResNote) : nullptr);
    StrStoreW row;
    for (int32_t i = 1; i <= n; ++i) {
        appendMessageRow(report, target, i, note, row);
        addReportText(section, row);
    }
    addReportText(section, kTableEnd);
}

// Keeps the title and description of validated pages for the duplicate reports, and just those
// that are switched on. It reads from the result handle, so it must run before the handles are
// released.
void readPageTexts(BatchReportClass &report, BatchWizTargetClass &target)
{
    const uint32_t options = report.run.optionFlags2;
    if (report.run.jobType != BatchReportClass::kJobValidate)
        return;
    StrStoreW text;
    if ((options & W::kDuplicateTitlesReport) && resultArrayText(target.resultHandle, u"documenttitletext", text))
        report.pageVariablesOf(&target)->title = std::make_unique<StrStoreW>(text);
    if ((options & W::kDuplicateDescriptionsReport) && resultArrayText(target.resultHandle, u"metadesctext", text))
        report.pageVariablesOf(&target)->description = std::make_unique<StrStoreW>(text);
}

bool decideShow(BatchReportClass &report, BatchWizTargetClass &target)
{
    // Other job types get their section regardless of the findings.
    if (report.run.jobType != BatchReportClass::kJobValidate)
        return true;
    bool show = true;
    if ((report.run.optionFlags1 & W::kReportsOnlyWithProblems) && target.getInfo(T::kInfoClean) > 0)
        show = false;
    // The line is put together only when messages of this level are shown, which saves the work
    // for the rest.
    if (report.port().isMessageLevelEnabled(3)) {
        StrStoreW line;
        appendNumber(line, target.errors);
        line += pluralize(u" error", target.errors);
        line += u", ";
        appendNumber(line, target.warnings);
        line += pluralize(u" warning", target.warnings);
        line += u". ";
        line += show ? u"Generating validation report..."
                     : u"Not generating validation report because there are no errors or warnings.";
        report.port().addMessage(3, line, reportline::kInfo);
    }
    return show;
}

void releaseHandles(BatchReportClass &report, BatchWizTargetClass &target)
{
    auto release = [](int32_t &handle) {
        // The handle is marked as gone only after the engine confirms the release; on failure or
        // without an engine it keeps its number.
        if (pyx.PYXFreeHandle && pyx.PYXFreeHandle(handle, id::kFreeOne) >= 0)
            handle = -1;
    };
    if (!(report.run.runMode & kOpenDocumentsRun))
        release(target.resultHandle);
    release(target.jobHandle);
}

// A redirected target keeps its request. Otherwise the downloaded body file is deleted first,
// because its path is lost once the request is dropped.
void releaseWebRequest(BatchWizTargetClass &target)
{
    if ((target.flags & T::kRedirected) || !target.webRequest)
        return;
    target.stateFlags |= T::kStateRequestReleased;
    if (!target.webRequest->bodyFilePath.isEmpty())
        QFile::remove(target.webRequest->bodyFilePath.toQString());
    target.webRequest.reset();
}

} // namespace

// Writes a source line with m characters highlighted from position c, counted from 1, and up to w
// characters of context on either side. A w below 1 means the whole line. For "abcdefghij" with c
// 5, m 2 and w 2 the result is "...cd", highlighted "ef", then "gh...".
void appendSourceExtract(StrStoreW &out, std::u16string_view s, int c, int m, int w)
{
    const int len = int(s.size());
    if (c >= 1 && c <= len) {
        // A negative length highlights one character. A length running past the end is cut: in a
        // line of 10, c 9 with m 5 leaves 2.
        if (m < 0)
            m = 1;
        if (c + m - 1 > len)
            m = len - c + 1;
        // When w equals the number of characters before the highlight, all of them fit and no dots
        // are needed.
        if (w >= 1 && w < c - 1) {
            out += u"...";
            appendSourcePiece(out, s.substr(size_t(c - 1 - w), size_t(w)));
        } else {
            appendSourcePiece(out, s.substr(0, size_t(c - 1)));
        }
        out += u"<span class=\"docsourcehighlight htmlsourcehighlight\">";
        appendSourcePiece(out, s.substr(size_t(c - 1), size_t(m)));
        out += u"</span>";
        const int restStart = c + m - 1;
        const int rest = len - restStart;
        if (w >= 1 && w <= rest) {
            appendSourcePiece(out, s.substr(size_t(restStart), size_t(w)));
            out += u"...";
        } else {
            appendSourcePiece(out, s.substr(size_t(restStart)));
        }
        return;
    }
    // Without a usable position nothing is highlighted and the end of the line is shown: 10
    // characters with w 3 give "...hij".
    if (w >= 1 && w < len) {
        out += u"...";
        appendSourcePiece(out, s.substr(size_t(len - w)));
    } else {
        appendSourcePiece(out, s);
    }
}

// Takes a checked target from engine result to report section, then frees what it held. A failure
// is marked on the target, reported and thrown on to the caller.
void processValResults(BatchReportClass &report, BatchWizTargetClass &target)
{
    try {
        if (target.resultHandle < 0 || target.jobHandle < 0)
            throw JyxException(std::u16string_view(u"bad valresults or jobhandle"));
        // The port hears of the target before its counts are read below.
        report.port().targetProcessed(target);
        target.errors = engineInt(target.resultHandle, id::kResErrors);
        target.warnings = engineInt(target.resultHandle, id::kResWarnings);
        target.misspellings = engineInt(target.resultHandle, id::kResMisspellings);
        target.repeatedWords = engineInt(target.resultHandle, id::kResRepeatedWords);
        readPageTexts(report, target);
        if (decideShow(report, target)) {
            // The heading must exist before the table, which is written into the section made
            // here.
            report_Prepare(report, target);
            writeMessageTable(report, target);
        }
        // Cleaning up comes after the last engine read and also runs for targets that are not
        // shown. The copied source lines have served their purpose once the table is written.
        releaseHandles(report, target);
        target.sourceLines.reset();
        releaseWebRequest(target);
    } catch (const std::exception &e) {
        // The summary skips targets with this flag, so a failed one is not counted among the clean
        // documents.
        target.stateFlags |= T::kStateFailed;
        reportTargetFailure(report, u"2011032402 in processValResults() (jobconfig: ", e, true);
        throw;
    }
}

// Creates the section with its heading, at most once for a target as long as the state flag stays
// set. Both the message path and the link path may call it in either order. The return value is 0;
// failures are reported and thrown on.
int report_Prepare(BatchReportClass &report, BatchWizTargetClass &target)
{
    if (target.stateFlags & T::kStateHeadingWritten)
        return 0;
    try {
        target.reportSection = std::make_unique<FileStoreW>();
        StrStoreW name;
        target.getDisplayName(name);
        // The anchor id is claimed before it is used, since the heading and the links of the
        // summary refer to it.
        report.claimAnchorId(target);
        StrStoreW heading(u"  <h3 class=\"target\"><a class=\"target\" id=\"");
        heading += target.getAnchorId();
        heading += u"\" href=\"";
        // An address that fails the check is not made clickable as it stands; the heading then
        // links to its own anchor.
        if (isSafeLinkAddress(name.view())) {
            appendHtmlHref(heading, name.view());
        } else {
            heading += u'#';
            heading += target.getAnchorId();
        }
        heading += u"\">";
        appendHtmlEscaped(heading, name, kEscapeText);
        heading += u"</a></h3>\n";
        addReportText(*target.reportSection, heading);
        report.assignReportPage(&target);
        // Set last, so after a failure the next call starts again with a fresh section and does
        // not rely on a half-written one.
        target.stateFlags |= T::kStateHeadingWritten;
    } catch (const std::exception &e) {
        reportTargetFailure(report, u"2011032403 in report_Prepare(): ", e, false);
        throw;
    }
    return 0;
}

void ProcessLinkReport(BatchReportClass &report, BatchWizTargetClass &target)
{
    if (!report.port().isLinkCheckRequested() || !target.linkTable)
        return;
    // Without bad links the table is written just when the always option is set, a rule the
    // summary relies on when it links clean documents.
    if (target.badLinks <= 0 && !(report.run.optionFlags1 & W::kAlwaysLinkReport))
        return;
    // The target may have no section yet, for instance a clean document whose validation report
    // was held back.
    report_Prepare(report, target);
    writeLinkTable(report, target);
}

namespace {

// Which optional columns are shown, whether addresses become links, and the limits in milliseconds
// for colouring response times.
struct LinkTableOptions {
    bool order, lineChar, bytes, time, contentType, linkEach;
    int32_t fast = 0, slow = 0;

    // The 4 fixed columns are address, status, type and comment. With order and bytes switched on
    // the closing row spans 6. A new column has to be added here, in the table head and in the
    // rows.
    uint32_t columns() const { return 4u + order + lineChar + bytes + time + contentType; }
};

// The column order has to match the cells written by appendLinkRow.
void appendLinkTableHead(StrStoreW &t, const LinkTableOptions &o)
{
    t.setString(u"\n  <table class=\"linkcheck\">\n   <thead>\n    <tr>");
    if (o.order)
        t += u"<th scope=\"col\" style=\"min-width:3em\">Order</th>";
    if (o.lineChar)
        t += u"<th scope=\"col\" style=\"min-width:5em\">Line:Char</th>";
    t += u"<th scope=\"col\">Absolute URL</th><th scope=\"col\" class=\"status\">Status</th><th scope=\"col\" "
         u"style=\"min-width:6em\">Type</th>";
    if (o.bytes)
        t += u"<th scope=\"col\" class=\"bytes\">Bytes</th>";
    if (o.time)
        t += u"<th scope=\"col\" class=\"rtime\">Time (ms)</th>";
    if (o.contentType)
        t += u"<th scope=\"col\" style=\"min-width:10em\">Content-Type</th>";
    t += u"<th scope=\"col\">Comment</th></tr>\n   </thead>\n   <tbody>\n";
}

void appendOptionalText(StrStoreW &t, const StrStoreW *text)
{
    if (text)
        appendHtmlEscaped(t, *text, kEscapeText);
}

void appendLinkRow(StrStoreW &t, const EditorLinkStore_Loc &loc, uint32_t k, const LinkTableOptions &o)
{
    const EditorLinkStore_Main &link = *loc.link;
    t += u"    <tr>";
    if (o.order) {
        t += u"<td class=\"linkordercell\">";
        appendUnsigned(t, k);
        t += u"</td>";
    }
    if (o.lineChar) {
        t += u"<td class=\"linkloc\">";
        if (loc.line != 0) {
            appendUnsigned(t, loc.line);
            t += u':';
            appendUnsigned(t, loc.character);
        } else {
            t += u"&nbsp;";
        }
        t += u"</td>";
    }
    t += u"<td>";
    // When the absolute address could not be worked out, the field holds an error text, which must
    // not become a link.
    const bool linked = o.linkEach && !link.absoluteURL.view().starts_with(EditorLinkStore::kErrorComputingPath);
    appendLinkedText(t, link.absoluteURL.view(), linked);
    t += u"</td><td>";
    const LinkStatusRow *status = statusRow(link.status);
    t += status ? status->span : u"<span class=\"linkstatus\">";
    // Status and type texts come from servers and documents: escaped.
    appendOptionalText(t, link.statusText);
    t += u"</span></td><td>";
    appendOptionalText(t, link.linkType);
    t += u"</td>";
    if (o.bytes) {
        t += u"<td class=\"bytes\">";
        // A size of 0 is shown as "-", the same sign that a negative response time gets below.
        if (link.bytes == 0)
            t += u"-";
        else
            appendUnsigned(t, uint32_t(link.bytes));
        t += u"</td>";
    }
    if (o.time) {
        t += u"<td class=\"rtime\">";
        if (link.responseTime < 0) {
            t += u"-";
        } else {
            // With limits of 200 and 1000, a time of 199 is fast, 200 is normal and 1000 is slow,
            // because both comparisons exclude the limit itself.
            t += link.responseTime < o.fast   ? u"<span class=\"rtime rtime_fast\">"
                 : link.responseTime < o.slow ? u"<span class=\"rtime\">"
                                              : u"<span class=\"rtime rtime_slow\">";
            appendNumber(t, link.responseTime);
            t += u"</span>";
        }
        t += u"</td>";
    }
    if (o.contentType) {
        t += u"<td>";
        appendOptionalText(t, link.contentType);
        t += u"</td>";
    }
    // Joins the link's detail and its own comment with "; ". The separator is left out when either
    // is empty, and escaping follows once for the joined text.
    StrStoreW comment;
    if (const StrStoreW *detail = link.detail())
        comment = *detail;
    if (const StrStoreW *own = link.comment(); own && !own->isEmpty()) {
        if (!comment.isEmpty())
            comment += u"; ";
        comment += *own;
    }
    t += u"<td>";
    appendHtmlEscaped(t, comment, kEscapeText);
    t += u"</td></tr>\n";
}

// Gives -1 when the table has no such counter, which keeps that case apart from a real count of 0.
int32_t linkCounter(const LinkOccurrenceArray &table, int which)
{
    if (!table.counters || int(table.counters->getCount()) <= which)
        return -1;
    return (*table.counters)[which];
}

} // namespace

// A status that is not in the table is not listed, whatever the options say.
bool linkTableListsStatus(uint32_t optionFlags1, int8_t status)
{
    const LinkStatusRow *row = statusRow(status);
    return row && (optionFlags1 & row->filterBit);
}

// Builds the whole table in memory and adds it to the section in one step, so nothing is written
// if it turns out to have no rows to show. The section must already exist.
void writeLinkTable(BatchReportClass &report, BatchWizTargetClass &target)
{
    const uint32_t flags2 = report.wizard().flags2;
    const uint32_t job1 = report.run.optionFlags1;
    LinkTableOptions o{bool(flags2 & kColumnOrder), bool(flags2 & kColumnLineChar), bool(flags2 & kColumnBytes),
                       bool(flags2 & kColumnTime),  bool(flags2 & kColumnContentType), bool(job1 & W::kLinkEachLink)};
    if (o.time) {
        // Read once per run: the configuration does not change while it runs.
        if (!report.responseTimeLimits) {
            const int32_t configuration = report.engineConfiguration();
            report.responseTimeLimits = std::make_pair(engineInt(configuration, id::kCfgFastResponseMs),
                                                       engineInt(configuration, id::kCfgSlowResponseMs));
        }
        o.fast = report.responseTimeLimits->first;
        o.slow = report.responseTimeLimits->second;
    }
    StrStoreW table;
    appendLinkTableHead(table, o);
    // Done before the filters and the early return below, so the status options do not thin out
    // the master link report.
    collectMasterLinkReportData(report, target);

    const LinkOccurrenceArray &links = *target.linkTable;
    const bool hook = report.port().hasLinkReportHook();
    uint32_t listed = 0, excluded = 0;
    for (uint32_t i = 0; i < links.inarray; ++i) {
        const EditorLinkStore_Loc *loc = links.items[i];
        if (!loc || !loc->link)
            continue;
        // Comes before the exclusion test, so the excluded count covers just links whose status
        // would have been listed.
        if (!linkTableListsStatus(job1, loc->link->status))
            continue;
        if (!(loc->link->flags & EditorLinkStore_Main::kHookAccepted)) {
            ++excluded;
            continue;
        }
        // The hook can drop a link by returning 0. Such a link counts neither as excluded nor as
        // listed.
        if (hook && report.port().linkReportAdding(target, *loc->link) == 0)
            continue;
        appendLinkRow(table, *loc, loc->placeAt(i), o);
        ++listed;
    }
    const bool always = job1 & W::kAlwaysLinkReport;
    // The finished head is thrown away here unless the always option asks for a table without
    // rows.
    if (listed == 0 && !always)
        return;
    table += u"    <tr><td class=\"linksummary\" colspan=\"";
    appendUnsigned(table, o.columns());
    table += u"\">";
    // These figures describe the target's links as a whole, while excluded and listed come from
    // the loop above, so the numbers need not add up.
    const uint32_t extracted = target.extractedLinkCount();
    appendUnsigned(table, extracted);
    table += pluralize(u" link", int(extracted));
    table += u" extracted; ";
    appendNumber(table, target.badLinks);
    table += u" bad, ";
    appendNumber(table, target.warningLinks);
    table += u" warning, ";
    appendNumber(table, linkCounter(links, linkcounter::kGood));
    table += u" good, ";
    appendNumber(table, linkCounter(links, linkcounter::kNotChecked));
    table += u" not checked, ";
    appendUnsigned(table, excluded);
    table += u" excluded, ";
    appendUnsigned(table, listed);
    table += u" in this link report</td></tr>\n";
    table += kTableEnd;
    addReportText(*target.reportSection, table);
}

namespace {

// One distinct link of a target and how many times it occurs there.
struct MLRInfo {
    const EditorLinkStore_Main *link;
    uint32_t count;
};

void countLink(std::vector<MLRInfo> &list, const EditorLinkStore_Main *link)
{
    // Links are matched by address of the shared link object, not by comparing URLs. The search is
    // linear and keeps the order of first appearance.
    for (MLRInfo &info : list) {
        if (info.link == link) {
            ++info.count;
            return;
        }
    }
    list.push_back({link, 1});
}

void addMasterLines(BatchReportClass::MLRDataClass &data, const std::vector<MLRInfo> &list,
                    const BatchWizTargetClass &target, FileStoreW &lines)
{
    StrStoreW line, page;
    for (const MLRInfo &info : list) {
        line.clear();
        // A missing status text still leaves its empty part, so the other three keep their
        // positions.
        if (info.link->statusText)
            line += *info.link->statusText;
        line += u"\r\n";
        line += info.link->absoluteURL;
        line += u"\r\n";
        // The third part names a page: for a local link the linked file without its fragment,
        // otherwise the target in which the link was found.
        if (info.link->isLocal) {
            setWithoutFragment(page, info.link->absoluteURL);
            line += page;
        } else {
            line += target.targetText;
        }
        line += u"\r\n";
        appendUnsigned(line, info.count);
        // One line of the store holds the four parts with their CR LF.
        data.addLine(lines, line);
    }
}

} // namespace

// Gathers the bad and warning links of one target for the master link report, and does nothing
// when that report is not wanted or has no data object.
void collectMasterLinkReportData(BatchReportClass &report, BatchWizTargetClass &target)
{
    if (!report.wantsMasterLinkReport() || !report.masterLinkData || !target.linkTable)
        return;
    BatchReportClass::MLRDataClass &data = *report.masterLinkData;
    std::vector<MLRInfo> bad, warning;
    const LinkOccurrenceArray &links = *target.linkTable;
    for (uint32_t i = 0; i < links.inarray; ++i) {
        const EditorLinkStore_Loc *loc = links.items[i];
        if (!loc || !loc->link)
            continue;
        if (loc->link->status == linkstatus::kBad) {
            // The run's total counts occurrences, while the list merges them: a bad link found 3
            // times adds 3 here but gives one record with the count 3.
            ++data.badLinkCount;
            countLink(bad, loc->link);
        } else if (loc->link->status == linkstatus::kWarning) {
            ++data.warningLinkCount;
            countLink(warning, loc->link);
        }
    }
    // Written after the loop, because a record carries its final count and a stored line is not
    // updated later.
    addMasterLines(data, bad, target, data.badLines);
    addMasterLines(data, warning, target, data.warningLines);
}
