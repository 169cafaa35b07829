/*
 * Turns the processed targets of a batch run into HTML report files: one single file, or numbered
 * pages beside a summary and job-wide pages. compileReport() drives it: beginReport() settles
 * anchors and page numbers, then reports_Compile2() runs per page, choosing the content by
 * reportPageNumber, collecting lines in the wizard's reportBuffer and passing them to
 * writeReportFile(). All these steps share currentPage, so reportPageNumber and, for some pages,
 * the file name must be set beforehand. Write failures become messages, and the first is kept in
 * writeFailure. The free functions in front escape text and build links.
 */
#include "batch/reports/batchreportclass.h"

#include "batch/reports/targetreport.h"
#include "core/batchwizclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "support/datetimetexts.h"
#include "support/jyxexception.h"
#include "support/linkpaths.h"
#include "support/textwords.h"

#include "support/textcompare.h"
#include "support/urllinker.h"

#include <cctype>
#include <cstring>
#include <cstdio>

namespace {

using T = BatchWizTargetClass;
using W = BatchWizClass;

constexpr const char16_t *kCreatingReport = u"Creating report (this could take awhile for large jobs)...";
constexpr const char16_t *kNoTargets = u"No targets were processed.";
constexpr const char16_t *kNotOpened =
    u"Report file(s) successfully written. The option to automatically open the report is not enabled.";
constexpr const char16_t *kOpening = u"Opening HTML report file...";
// This text and the next end with an open quote: reportWriteFailure() adds the file name, the
// closing quote and the stars.
constexpr const char16_t *kWriteFailed = u"*** Error writing report file \"";
constexpr const char16_t *kAppendFailed = u"*** Error appending to report file \"";
constexpr const char16_t *kArrayNull = u"BatchWizardJobClass::reports_Compile2(): array is NULL";

// The page-name suffix of each job-wide page.
struct PageSuffix {
    int page;
    const char16_t *suffix;
    const char16_t *anchor;
};
// The suffix goes between base name and extension, the anchor replaces the name when all is in one
// file. With "report.html" the master link page is "report_MLR.html", or "#masterlinkreport"
// within a single file.
constexpr PageSuffix kPageSuffixes[] = {
    {BatchReportClass::kPageDuplicateDescriptions, u"_DMD", u"#dupmetadescreport"},
    {BatchReportClass::kPageDuplicateTitles, u"_DPT", u"#duppagetitlereport"},
    {BatchReportClass::kPageImportantMessages, u"_imsgs", u"#importantmsgs"},
    {BatchReportClass::kPageMasterLinks, u"_MLR", u"#masterlinkreport"},
};

// Null means that the page has no suffix of its own, which getReportPageName() takes as a page
// known by its number or by the plain base name.
const PageSuffix *suffixOf(int page)
{
    for (const PageSuffix &row : kPageSuffixes) {
        if (row.page == page)
            return &row;
    }
    return nullptr;
}

// The heading of the target sections by job type.
const char16_t *sectionsHeading(int jobType)
{
    switch (jobType) {
    case BatchReportClass::kJobValidate:
        return u"\n<h2><a id=\"validationreports\">Validation Reports</a></h2>\n\n";
    case BatchReportClass::kJobLinkCheck:
        return u"\n<h2><a id=\"linkreports\">Link Reports</a></h2>\n\n";
    case BatchReportClass::kJobSpellCheck:
        return u"\n<h2><a id=\"spellcheckreports\">Spell Check Reports</a></h2>\n\n";
    default:
        return nullptr;
    }
}

bool usesBackslashes(const StrStoreW &path)
{
    return path.containsChar(u'\\');
}

uint64_t now()
{
    return tickCount64();
}

} // namespace

void appendHtmlEscaped(StrStoreW &out, std::u16string_view text, uint32_t options)
{
    StrStoreW source;
    source.setStringAndStringLength_NoTerminatingNull(text.data(), uint32_t(text.size()));
    appendHtmlEscaped(out, source, options);
}

// Escapes into a store of its own and appends that, so that markup already in out is not escaped a
// second time.
void appendHtmlEscaped(StrStoreW &out, const StrStoreW &text, uint32_t options)
{
    StrStoreW escaped;
    escaped.setHtmlEscaped(text, nullptr, options);
    out += escaped;
}

void openReportWithEngine(intptr_t owner, const StrStoreW &file)
{
    if (pyx.PYXDisplayHelpW)
        pyx.PYXDisplayHelpW(owner, qx::engine::id::kHelpOpenUrl, file.getString(), 0);
}

// Decides by the scheme whether an address may become a link. "java\tscript:x" collects the scheme
// "javascript" and is refused; "page.html" has no colon after its scheme characters and "C:\x" has
// a scheme of one letter, so both are accepted.
bool isSafeLinkAddress(std::u16string_view address)
{
    static constexpr std::u16string_view kSafeSchemes[] = {u"http", u"https", u"ftp", u"file"};
    // Browsers drop leading controls and spaces and every tab and line break
    // of an address, so "java\tscript:" is a scheme too.
    std::u16string scheme;
    size_t i = 0;
    while (i < address.size() && address[i] <= 0x20)
        ++i;
    for (; i < address.size(); ++i) {
        const char16_t c = address[i];
        if (c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        // The range test comes first because std::isalnum is undefined for values beyond an
        // unsigned char, which UTF-16 units can be.
        const bool schemeChar = (c < 0x80 && std::isalnum(int(c))) || c == u'+' || c == u'-' || c == u'.';
        if (!schemeChar)
            break;
        scheme += c;
    }
    // No scheme, or a drive letter.
    if (i == address.size() || address[i] != u':' || scheme.size() <= 1)
        return true;
    // What gets here has a scheme of two or more characters, and one that is not in the list is
    // refused.
    for (std::u16string_view safe : kSafeSchemes) {
        if (qx::support::equalsNoCase(scheme, safe))
            return true;
    }
    return false;
}

// Writes an address for an attribute in double quotes; a single quote passes unchanged, so the
// caller must not use single ones. Encoding works on UTF-8 bytes: U+00E9 is C3 A9 and becomes
// "%C3%A9". A percent sign passes as it is, so that "%20" in an address does not turn into
// "%2520".
void appendHtmlHref(StrStoreW &out, std::u16string_view address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    StrStoreW url;
    url.setStringAndStringLength_NoTerminatingNull(address.data(), uint32_t(address.size()));
    // Local paths need a file URL to work from the report: those with a drive letter and those
    // with one leading slash. An address starting with "//" names a host and is left alone.
    if (hasDriveLetter(url, kDriveLetterColon) || (!address.empty() && address[0] == u'/' && !address.starts_with(u"//")))
        url.toFileUrl();
    std::string bytes;
    appendUtf8(bytes, url.view());
    for (const char byte : bytes) {
        const auto c = uint8_t(byte);
        // What may not stand in a URL is percent-encoded; "&" is escaped for
        // the attribute.
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c)) {
            out += u'%';
            out += char16_t(kHex[c >> 4]);
            out += char16_t(kHex[c & 15]);
        } else if (c == '&') {
            out += u"&amp;";
        } else {
            out += char16_t(c);
        }
    }
}

// Without the link flag, or when isSafeLinkAddress() refuses the text, it still appears in the
// report, but as plain escaped text.
void appendLinkedText(StrStoreW &out, std::u16string_view text, bool link)
{
    if (!link || !isSafeLinkAddress(text)) {
        appendHtmlEscaped(out, text, 0);
        return;
    }
    out += u"<a href=\"";
    appendHtmlHref(out, text);
    out += u"\">";
    appendHtmlEscaped(out, text, 0);
    out += u"</a>";
}

// Walks the text from one found address to the next, escaping the stretch between them. The end
// index is that of the address's last character: an address at 4 to 13 has 13 - 4 + 1 = 10
// characters, and the search goes on at 14.
void appendEscapedWithLinks(StrStoreW &out, std::u16string_view text, uint32_t escapeOptions)
{
    int from = 0;
    for (;;) {
        int end = -1;
        const int start = findNextWebURL(text, from, end);
        // No further address, or an end before its start, closes the walk, so from grows in each
        // round that continues. When an address ended the text, from equals its length and substr
        // gives an empty rest instead of throwing.
        if (start < 0 || end < start) {
            appendHtmlEscaped(out, text.substr(size_t(from)), escapeOptions);
            return;
        }
        appendHtmlEscaped(out, text.substr(size_t(from), size_t(start - from)), escapeOptions);
        const std::u16string_view address = text.substr(size_t(start), size_t(end - start + 1));
        out += u"<a href=\"";
        appendHtmlHref(out, address);
        out += u"\" title=\"Opens in new window\" target=\"_blank\">";
        appendHtmlEscaped(out, address, escapeOptions);
        out += u"</a>";
        from = end + 1;
    }
}

void addReportText(FileStoreW &lines, std::u16string_view text)
{
    lines.addStringAsLines(text, 0);
}

void addReportText(FileStoreW &lines, const StrStoreW &text)
{
    lines.addStringAsLines(text.view(), 0);
}

BatchReportClass::BatchReportClass(BatchReportPort &port, BatchReportRun settings)
    : run(std::move(settings)), m_port(port)
{
}

BatchReportClass::~BatchReportClass() = default;

// The run's own options win over the program's. There is no null result: without either the call
// throws, so callers use the reference unchecked.
BatchWizClass &BatchReportClass::wizard() const
{
    if (run.wizard)
        return *run.wizard;
    if (!prg || !prg->batch)
        throw JyxException(std::u16string_view(u"BatchReportClass: no wizard options"));
    return *prg->batch;
}

void BatchReportClass::addMessage(int level, const StrStoreW &text, uint32_t flags)
{
    m_port.addMessage(level, text, flags);
}

void BatchReportClass::reportException(const char16_t *tag, const std::exception &e)
{
    StrStoreW line(tag);
    if (const auto *jyx = dynamic_cast<const JyxException *>(&e))
        line.appendExceptionText(*jyx);
    else
        line += StrStoreW(QString::fromUtf8(e.what()));
    addMessage(1, line, reportline::kFailure);
}

// Looks for a handle in order of cost: the run's own, the one the program already holds, and last
// a fresh load. A negative value means none, and a load that throws is turned into -1.
int32_t BatchReportClass::engineConfiguration() const
{
    if (run.configHandle >= 0)
        return run.configHandle;
    if (!prg || !prg->vol)
        return -1;
    if (prg->vol->engineConfigHandle >= 0)
        return prg->vol->engineConfigHandle;
    try {
        return prg->vol->loadDLLConfig();
    } catch (const JyxException &) {
        return -1; // the load failure was shown
    }
}

bool BatchReportClass::isMultiplePageReport() const
{
    return run.optionFlags1 & W::kMultiplePageReport;
}

bool BatchReportClass::wantsMasterLinkReport()
{
    return (run.optionFlags2 & W::kMasterLinkReport) && m_port.isLinkCheckRequested();
}

// The duplicate reports exist for validation jobs alone; for other job types the option bit has no
// effect.
bool BatchReportClass::duplicateReportWanted(uint32_t bit) const
{
    return run.jobType == kJobValidate && (run.optionFlags2 & bit);
}

BatchReportClass::MLRDataClass &BatchReportClass::ensureMasterLinkData()
{
    if (!masterLinkData)
        masterLinkData = std::make_unique<MLRDataClass>();
    return *masterLinkData;
}

// ---- names and pages ----

bool BatchReportClass::setReportFilename(const StrStoreW *file)
{
    try {
        const StrStoreW name(file ? *file : StrStoreW());
        if (!m_port.setReportMemberText(u"filename", name))
            throw JyxException(std::u16string_view(u"2012061500"));
        reportBase = name;
        getFileExtension(reportExtension, name, kExtensionAfterSeparator);
        m_port.setReportMemberText(u"filenameext", reportExtension);
        if (!reportExtension.isEmpty()) {
            StrStoreW suffix(u".");
            suffix += reportExtension;
            reportBase.removeSuffixStoreNoCase(suffix);
        } else {
            // A name such as "report." has no extension but would otherwise give page names with a
            // stray dot in the middle.
            reportBase.removeTrailingChar(u'.');
        }
        // One backslash anywhere makes the whole path count as a backslash path, for the folder
        // and for the name part alike.
        const bool backslashes = usesBackslashes(reportBase);
        if (m_port.functionsLoaded()) {
            StrStoreW folder(reportBase);
            folder.removeLastPathPart(backslashes ? StrStoreW::kPathBackslash : StrStoreW::kPathSlash);
            if (!m_port.setReportMemberText(u"folder", folder))
                throw JyxException(std::u16string_view(u"2012062615"));
        }
        return getFileNamePart(reportBaseName, reportBase, !backslashes);
    } catch (const JyxException &e) {
        StrStoreW line(u"2012091111 in setReportFilename(): ");
        line += StrStoreW(e.qMessage());
        addMessage(1, line, reportline::kFailure);
        throw ReportSilentAbort(e.message());
    }
}

// Gives a target its page once; a page of 0 or more is kept, so repeated calls do not raise
// reportCount. With 10 reports a page, c from 0 to 9 gives page 1 and c = 10 gives page 2. Page 0
// is used when there are no numbered pages.
void BatchReportClass::assignReportPage(BatchWizTargetClass *target)
{
    if (!target || target->reportPage >= 0)
        return;
    const int c = reportCount++;
    const int perPage = wizard().reportsPerPage;
    target->reportPage = isMultiplePageReport() && perPage != 0 ? c / perPage + 1 : 0;
}

// Makes anchors unique within the run. The first holder of "a" keeps it, the next target gets
// "a-2", then "a-3"; a candidate that another target holds is passed over. Claiming again for the
// same target changes nothing.
void BatchReportClass::claimAnchorId(BatchWizTargetClass &target)
{
    const std::u16string own(target.getAnchorId().view());
    const auto [holder, added] = m_anchorOwners.try_emplace(own, &target);
    if (added || holder->second == &target)
        return;
    for (int n = 2;; ++n) {
        const std::u16string candidate = own + u'-' + QString::number(n).toStdU16String();
        if (m_anchorOwners.try_emplace(candidate, &target).second) {
            target.setAnchorId(candidate);
            return;
        }
    }
}

// Rounds the sections up to pages and adds one for the summary: 25 sections at 10 a page give 24 /
// 10 + 2 = 4. Without sections the summary alone remains.
void BatchReportClass::updateReportPageCount()
{
    const int perPage = std::max(1, wizard().reportsPerPage);
    reportPageCount = reportCount > 0 ? (reportCount - 1) / perPage + 2 : 1;
}

// Builds the name of a page, as a full path or, in link form, without the folder. Page 3 of
// "report.html" is "report3.html", and a page below 1 without a suffix has the plain base name. An
// empty result tells the caller that there is no such page to write or link to.
StrStoreW *BatchReportClass::getReportPageName(StrStoreW *out, int page, int withExtension, uint32_t flags)
{
    const PageSuffix *special = suffixOf(page);
    if ((flags & kNameAnchorInSingleFile) && reportPageNumber == kPageSingleFile && special) {
        out->setString(special->anchor);
        return out;
    }
    *out = (flags & kNameLinkForm) ? reportBaseName : reportBase;
    if (out->isEmpty())
        return out;
    const bool extension = withExtension == 1 && !reportExtension.isEmpty();
    auto appendExtension = [&] {
        if (extension) {
            *out += u'.';
            *out += reportExtension;
        }
    };
    // Stands before the page tests because the pattern, such as "report*.html", covers the whole
    // set of pages and does not depend on page.
    if (flags & kNameWildcard) {
        *out += u'*';
        appendExtension();
        return out;
    }
    // Unwritable pages are hidden in link form alone: findUnwritablePages() and the failure
    // message in reports_Compile2() still need the real name.
    if ((page == kPageMasterLinks && !wantsMasterLinkReport()) ||
        ((flags & kNameLinkForm) && m_unwritablePages.count(page) > 0)) {
        out->clear();
        return out;
    }
    if (special)
        *out += special->suffix;
    else if (page >= 1)
        *out += StrStoreW(int32_t(page));
    appendExtension();
    return out;
}

// Starts from the target's state and the problems-only option, then lets two cases back in: a
// spell check that found something, and a link table worth showing. A failed target with one bad
// link thus still gets a section when links are checked. The answer depends on linkTable, which
// compileTargetLoop() frees, so ask before that.
bool BatchReportClass::targetHasReportSection(const BatchWizTargetClass *target)
{
    bool r = !(target->stateFlags & (T::kStateFailed | T::kStateDownloadStopped));
    if (run.optionFlags1 & W::kReportsOnlyWithProblems) {
        if (target->errors < 1 && target->warnings < 1 && target->badLinks < 1)
            r = false;
    }
    if (!r && run.jobType == kJobSpellCheck)
        r = target->misspellings > 0 || target->repeatedWords > 0;
    if (!r) {
        r = m_port.isLinkCheckRequested() && target->linkTable
            && (target->badLinks > 0 || (run.optionFlags1 & W::kAlwaysLinkReport));
    }
    return r;
}

// Must count by the same conditions as compileDuplicatesPages() and compileMessagesAndLinkPages(),
// because the progress total in compileTargetPages() is built on it.
int BatchReportClass::jobWidePageCount()
{
    int n = wantsMasterLinkReport() ? 1 : 0;
    n += duplicateReportWanted(W::kDuplicateDescriptionsReport) ? 1 : 0;
    n += duplicateReportWanted(W::kDuplicateTitlesReport) ? 1 : 0;
    n += (run.optionFlags2 & W::kImportantMessagesReport) ? 1 : 0;
    return n;
}

// ---- compiling ----

void BatchReportClass::beginReport()
{
    reportedTargets = 0;
    compiling = true;
    addMessage(1, StrStoreW(kCreatingReport), reportline::kReportStart);
    reportStartTick = now();
    // Targets without a section of their own are linked too: their anchors
    // are claimed after those of the sections, in list order.
    for (uint32_t i = 0; run.tempTargets && i < run.tempTargets->inarray; ++i) {
        if (BatchWizTargetClass *target = run.tempTargets->items[i])
            claimAnchorId(*target);
    }
    if (wantsMasterLinkReport())
        ensureMasterLinkData();
    // Link findings alone can earn a target a section, so such targets get a page here; those that
    // have one keep it.
    if (m_port.isLinkCheckRequested() && run.tempTargets) {
        const bool always = run.optionFlags1 & W::kAlwaysLinkReport;
        for (uint32_t i = 0; i < run.tempTargets->inarray; ++i) {
            BatchWizTargetClass *target = run.tempTargets->items[i];
            if (target && target->linkTable && (target->badLinks > 0 || always))
                assignReportPage(target);
        }
    }
    // The order matters: renumbering sets reportCount, the page count is derived from it, and the
    // last step tests the names of that many pages.
    if (isMultiplePageReport()) {
        renumberReportPages();
        updateReportPageCount();
        findUnwritablePages();
    }
}

// Finds out before any page is written which files may not be replaced, so that links to those
// pages can be left out of the others.
void BatchReportClass::findUnwritablePages()
{
    m_unwritablePages.clear();
    std::vector<int> pages{kPageMasterLinks, kPageImportantMessages, kPageDuplicateTitles, kPageDuplicateDescriptions};
    for (int page = 0; page < reportPageCount; ++page)
        pages.push_back(page);
    StrStoreW name;
    for (int page : pages) {
        getReportPageName(&name, page, 1, 0);
        if (!name.isEmpty() && !ReportPageFile::mayReplace(name.toQString()))
            m_unwritablePages.insert(page);
    }
}

// Closes the gaps that targets without a section left in the numbering, so that pages fill up
// evenly. With 2 a page and targets A, B, C, D of which B has no section, A and C go to page 1, D
// to page 2, and B follows A on page 1. Targets that had no page stay without one.
void BatchReportClass::renumberReportPages()
{
    if (!run.tempTargets)
        return;
    const int perPage = std::max(1, wizard().reportsPerPage);
    int sections = 0;
    // Targets before the first section get this -1 and so belong to no numbered page.
    int lastPage = -1;
    for (uint32_t i = 0; i < run.tempTargets->inarray; ++i) {
        BatchWizTargetClass *target = run.tempTargets->items[i];
        if (!target || target->reportPage < 0)
            continue;
        if ((target->flags & T::kProcessed) && targetHasReportSection(target)) {
            target->reportPage = sections++ / perPage + 1;
            lastPage = target->reportPage;
        } else {
            // Its leftovers are freed with the page before it.
            target->reportPage = lastPage;
        }
    }
    reportCount = sections;
}

void BatchReportClass::compileReport()
{
    beginReport();
    if (isMultiplePageReport()) {
        compileDuplicatesPages();
        compileTargetPages();
        // By now the target loop has freed the sections, link tables and web requests of the
        // targets it handled, so these pages cannot read them from there.
        compileMessagesAndLinkPages();
    } else {
        reportPageNumber = kPageSingleFile;
        currentPage.pageFileName.clear();
        m_port.getMemberText(true, u"filename", currentPage.pageFileName);
        reports_Compile2();
    }
    if (reportedTargets > 0) {
        StrStoreW line(u"Report created in ");
        StrStoreW elapsed;
        formatElapsedTime(&elapsed, int32_t(now() - reportStartTick));
        line += elapsed;
        line += u".";
        addMessage(1, line, reportline::kInfo);
    }
    openReportWhenDone();
    if (reportedTargets == 0)
        addMessage(1, StrStoreW(kNoTargets), reportline::kInfo);
    compiling = false;
}

// Compiles one page outside the target numbering. An exception ends this page and not the report:
// a JyxException is shown behind the tag, any other standard exception as the failure text.
void BatchReportClass::compileJobWidePage(int page, const char16_t *tag, const char16_t *failure)
{
    try {
        reportPageNumber = page;
        getReportPageName(&currentPage.pageFileName, page, 1, 0);
        reports_Compile2();
    } catch (const JyxException &e) {
        reportException(tag, e);
    } catch (const std::exception &) {
        addMessage(1, StrStoreW(failure), reportline::kErrorMarked);
    }
}

void BatchReportClass::compileDuplicatesPages()
{
    if (duplicateReportWanted(W::kDuplicateDescriptionsReport)) {
        compileJobWidePage(kPageDuplicateDescriptions, u"2011120606: ",
                           u"reports_Compile2() failed on the duplicate meta descriptions report, aborting further "
                           u"report compilation.");
    }
    if (duplicateReportWanted(W::kDuplicateTitlesReport)) {
        compileJobWidePage(kPageDuplicateTitles, u"2011120607: ",
                           u"reports_Compile2() failed on the duplicate page title report, aborting further report "
                           u"compilation.");
    }
}

void BatchReportClass::compileMessagesAndLinkPages()
{
    if (run.optionFlags2 & W::kImportantMessagesReport) {
        compileJobWidePage(kPageImportantMessages, u"2011040400: ",
                           u"reports_Compile2() failed on the important messages report, aborting further report "
                           u"compilation.");
    }
    if (wantsMasterLinkReport()) {
        compileJobWidePage(kPageMasterLinks, u"2011020702: ",
                           u"reports_Compile2() failed on the master link report, aborting further report "
                           u"compilation.");
    }
}

// Compiles the numbered pages and then the summary, which takes the last turn. A JyxException is
// reported and the next page follows; another standard exception ends the loop.
void BatchReportClass::compileTargetPages()
{
    const int total = reportPageCount + jobWidePageCount();
    // Progress is shown every 5 pages below a total of 100 and every 10 from there on, and in any
    // case after the last page.
    const int step = total / 10 < 10 ? 5 : 10;
    const int pages = reportPageCount;
    for (int i = 0; i < pages; ++i) {
        m_port.waitWhilePaused();
        const bool last = i == pages - 1;
        reportPageNumber = last ? kPageSummary : i + 1;
        try {
            // addTargetSection() sets the name with the page's first section. Until then the empty
            // name keeps writeReportFile() from creating a file, so a page without sections leaves
            // none.
            if (!last)
                currentPage.pageFileName.clear();
            reports_Compile2();
        } catch (const JyxException &e) {
            reportException(u"2011020700: ", e);
        } catch (const std::exception &) {
            addMessage(1, StrStoreW(u"reports_Compile2() failed, aborting further report compilation."),
                       reportline::kErrorMarked);
            return;
        }
        if (i % step == 0 || last) {
            // Job-wide pages count in both parts of the fraction: with 4 pages and 1 job-wide page
            // the first turn shows 2 / 5 = 40.0, the last 100.0.
            const double percent = double(i + 1 + jobWidePageCount()) / double(total) * 100.0;
            char number[32];
            std::snprintf(number, sizeof number, "%.1f", percent);
            StrStoreW line(u"Report pages are ");
            line.appendA(number);
            line += u"% complete [";
            line += StrStoreW(int32_t(i + 1));
            line += u"<>";
            line += StrStoreW(int32_t(pages));
            line += u"]...";
            addMessage(1, line, reportline::kPageProgress);
            m_port.setPageProgress(i + 1, pages);
        }
    }
}

// Compiles the page that reportPageNumber names, from an emptied page state to the last write. The
// caller handles exceptions; the guard finishes the file in that case as well. An unwritable page
// is reported and left before the guard exists, so no file is begun for it.
void BatchReportClass::reports_Compile2()
{
    if (m_unwritablePages.count(reportPageNumber) > 0) {
        StrStoreW name;
        getReportPageName(&name, reportPageNumber, 1, 0);
        reportWriteFailure(kWriteFailed, name, QString::fromUtf16(ReportPageFile::kNotReplaced));
        return;
    }
    updateReportPageCount();
    wizard().prepareForJob(BatchWizClass::kPrepareReportBuffer);
    // Borrowed from the wizard, which owns the buffer, and taken anew after prepareForJob() for
    // each page.
    currentPage.reportBuffer = wizard().reportBuffer.get();
    currentPage.footerStore.clear();
    currentPage.titlePrefix.clear();
    currentPage.navBar.clear();
    currentPage.pageEndText.clear();
    currentPage.pageTitle.clear();
    currentPage.headWritten = false;
    // Whatever happens, what was written of the page is put in place.
    struct PageGuard {
        BatchReportClass *report;
        ~PageGuard() { report->finishPage(); }
    } guard{this};

    switch (reportPageNumber) {
    case kPageSummary:
        getReportPageName(&currentPage.pageFileName, kPageSummary, 1, 0);
        reports_WritePageHead();
        reports_CompileSummary();
        break;
    case kPageDuplicateDescriptions:
        reports_WritePageHead();
        reports_CompileDup_Work(2);
        break;
    case kPageDuplicateTitles:
        reports_WritePageHead();
        reports_CompileDup_Work(1);
        break;
    case kPageImportantMessages:
        reports_WritePageHead();
        reports_CompileImportantMessages_HTML();
        break;
    case kPageMasterLinks:
        reports_WritePageHead();
        reports_CompileMasterLinkReport_HTML();
        break;
    default:
        compileTargetLoop();
        break;
    }
    // A single file carries the job-wide parts behind its target sections. The target loop writes
    // the head along with a first section, so a file without sections gets its head here.
    if (reportPageNumber == kPageSingleFile) {
        reports_WritePageHead();
        if (wantsMasterLinkReport())
            reports_CompileMasterLinkReport_HTML();
        if (duplicateReportWanted(W::kDuplicateDescriptionsReport))
            reports_CompileDup_Work(2);
        if (duplicateReportWanted(W::kDuplicateTitlesReport))
            reports_CompileDup_Work(1);
        if (run.optionFlags2 & W::kImportantMessagesReport)
            reports_CompileImportantMessages_HTML();
    }
    reports_AppendPageEnd();
    writeReportFile(currentPage.reportBuffer, 1);
}

// Handles the processed targets of the current page, or all of them for a single file, and counts
// those without a section too. What a target held for its section is freed right after its turn,
// which keeps memory down in large jobs; nothing later may rely on it.
void BatchReportClass::compileTargetLoop()
{
    if (!run.tempTargets)
        throw JyxException(std::u16string_view(kArrayNull));
    bool first = true;
    for (uint32_t i = 0; i < run.tempTargets->inarray; ++i) {
        BatchWizTargetClass *target = run.tempTargets->items[i];
        if (!target || !(target->flags & T::kProcessed))
            continue;
        if (reportPageNumber != kPageSingleFile && target->reportPage != reportPageNumber)
            continue;
        ++reportedTargets;
        if (targetHasReportSection(target))
            addTargetSection(target, first);
        target->reportSection.reset();
        target->linkTable.reset();
        target->webRequest.reset();
        if (currentPage.reportBuffer->lineCount() > kBufferLines)
            writeReportFile(currentPage.reportBuffer, 1);
    }
}

// The caller passes the same first flag for the whole page: the target that finds it true names
// the file and writes head, optional summary and heading before its own section.
void BatchReportClass::addTargetSection(BatchWizTargetClass *target, bool &first)
{
    currentTarget = target;
    if (first) {
        first = false;
        getReportPageName(&currentPage.pageFileName, reportPageNumber, 1, 0);
        reports_WritePageHead();
        if (wizard().flags & W::kSummaryReport)
            reports_CompileSummary();
        if (const char16_t *heading = sectionsHeading(run.jobType))
            addReportText(*currentPage.reportBuffer, heading);
        writeReportFile(currentPage.reportBuffer, 1);
    }
    if (!target->reportSection)
        target->reportSection = std::make_unique<FileStoreW>();
    target->reportSection->addStringAsLines(std::u16string_view(), 0);
    if (m_port.isLinkCheckRequested())
        ProcessLinkReport(*this, *target);
    // The section goes to the page as it is, behind what the buffer holds,
    // instead of being copied line by line into the buffer.
    if (!currentPage.pageFileName.isEmpty()) {
        writeReportFile(currentPage.reportBuffer, 1);
        writeReportFile(target->reportSection.get(), 1);
    } else {
        // Without a file name writeReportFile() would return with nothing written, so the lines
        // wait in the buffer.
        currentPage.reportBuffer->appendLinesFrom(*target->reportSection);
    }
    reports_AppendSectionLinks(currentPage.reportBuffer, 0);
}

// Moves lines to the page's file, which is begun at the first write and stays open until
// finishPage(). The store is emptied even when writing fails, so those lines are not tried again.
// With no file name nothing is written and the store keeps its lines.
void BatchReportClass::writeReportFile(FileStoreW *lines, int append)
{
    if (!lines || currentPage.pageFileName.isEmpty())
        return;
    const QString path = currentPage.pageFileName.toQString();
    QString why;
    bool ok = true;
    if (!append || currentPage.file.path() != path || !currentPage.file.isOpen())
        ok = currentPage.file.begin(path, !append, &why);
    if (ok) {
        m_bytes.clear();
        const PointerArrayManagerT<StrStoreW> &items = lines->lines();
        for (uint32_t i = 0; i < items.inarray; ++i) {
            if (items.items[i])
                appendUtf8(m_bytes, items.items[i]->view());
            m_bytes += "\r\n";
        }
        ok = currentPage.file.append(m_bytes);
        // clear() keeps the capacity, so after a block above 1 MiB (1 << 20 bytes) the swap gives
        // the memory back.
        if (m_bytes.capacity() > (size_t(1) << 20))
            std::string().swap(m_bytes);
    }
    lines->clear();
    if (!ok)
        reportWriteFailure(append ? kAppendFailed : kWriteFailed, currentPage.pageFileName, why);
}

void BatchReportClass::reportWriteFailure(const char16_t *lead, const StrStoreW &file, const QString &why)
{
    StrStoreW line(lead);
    line += file;
    line += u"\". ***";
    addMessage(1, line, reportline::kError);
    // The first failure is kept, as later ones often follow from it; all of them are still shown
    // as messages.
    if (writeFailure.isEmpty()) {
        writeFailure = u"cannot write the report file \""_qs + file.toQString() + u"\""_qs;
        if (!why.isEmpty())
            writeFailure += u": "_qs + why;
    }
    if (why.isEmpty())
        return;
    line.setString(u"The report file was not written: ");
    line += StrStoreW(why);
    line += u".";
    addMessage(1, line, reportline::kError);
}

void BatchReportClass::finishPage()
{
    // Asked before finish(), which may close the file. A page that never opened one is not listed
    // in writtenPages.
    const bool writing = currentPage.file.isOpen();
    QString why;
    if (!currentPage.file.finish(&why))
        reportWriteFailure(kWriteFailed, StrStoreW(currentPage.file.path()), why);
    else if (writing)
        writtenPages.append(currentPage.file.path());
}

void BatchReportClass::openReportWhenDone()
{
    int open = (wizard().flags & W::kAutoOpenReport) ? 1 : 0;
    // The port is asked even when the option is off, so its answer can switch the opening on as
    // well as off.
    open = m_port.beforeReportOpen(open);
    if (open == 0) {
        addMessage(1, StrStoreW(kNotOpened), reportline::kInfo);
        return;
    }
    if (m_port.isMessageLevelEnabled(2))
        addMessage(2, StrStoreW(kOpening), reportline::kInfo);
    StrStoreW file;
    m_port.getMemberText(true, u"filename", file);
    // The lambda refers to the local file, so onUiThread() must have run it before it returns.
    m_port.onUiThread([&] { wizard().setString(file, BatchWizClass::kSelLastReportFile); });
    m_port.openReport(file);
}
