/*
 * Writes the closing parts of a batch report: a totals table built from the run's counters, and a
 * summary that sorts the processed targets into HTML lists. The totals go into the caller's
 * string, while the summary is gathered in a local store and appended to the current page's buffer
 * at the end. The summary walks the targets once, filling the lists before any list heading is
 * written, because the headings carry the final counts. The row anchors of the totals table repeat
 * heading ids of the summary, so the two must change together.
 */
#include "batch/reports/batchreportclass.h"

#include "core/batchwizclass.h"
#include "core/engine/engineentrypoints.h"
#include "core/globalconfigclass.h"
#include "core/prgclass.h"
#include "engine_ids.h"
#include "support/datetimetexts.h"
#include "support/encoders.h"

#include <cstdio>

namespace id = qx::engine::id;

namespace {

using T = BatchWizTargetClass;
using W = BatchWizClass;

constexpr uint32_t kEscapeNoQuotes = 4;

StrStoreW number(int32_t value)
{
    return StrStoreW(value);
}

StrStoreW unsignedNumber(uint32_t value)
{
    return StrStoreW(value);
}

// One row of the grand totals.
struct TotalsRow {
    // The label goes into the table as HTML without escaping, so it has to be plain fixed text.
    const char16_t *label;
    const char16_t *anchor;
    int32_t documents;
    StrStoreW total; // "-" for the clean documents
    bool written;
    bool unsignedDocuments;
};

// Gives the share of the validated documents with one decimal: 1 of 3 becomes "33.3%". With
// nothing validated it writes "-" and so avoids a division by zero.
void appendPercentage(StrStoreW &out, int32_t documents, int32_t validated)
{
    if (validated == 0) {
        out += u"-";
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", double(documents) / double(validated) * 100.0);
    out.appendA(text);
    out += u"%";
}

// The lists of the summary.
struct SummaryLists {
    FileStoreW bad, err, warn, none, nobad, spell, nospell;
    uint32_t badCount = 0, errCount = 0, warnCount = 0, noneCount = 0, nobadCount = 0, spellCount = 0,
             nospellCount = 0;
    uint32_t unlistedClean = 0, unlistedNoBad = 0;
};

void addItem(FileStoreW &list, uint32_t &count, const StrStoreW &item)
{
    addReportText(list, item);
    ++count;
}

// Leaves the list item open so that the caller can add counts before its own closing tag. Both
// link and name must arrive escaped, since they are copied as they are.
StrStoreW linkedItem(const StrStoreW &link, const StrStoreW &name, bool linked)
{
    StrStoreW item(u"<li>");
    if (linked) {
        item += u"<a href=\"";
        item += link;
        item += u"\">";
    }
    item += name;
    if (linked)
        item += u"</a>";
    return item;
}

// An empty list writes nothing at all, which avoids a list element without items.
void appendList(FileStoreW &out, FileStoreW &list)
{
    if (list.lineCount() == 0)
        return;
    addReportText(out, u"<ul>");
    out.appendLinesFrom(list);
    addReportText(out, u"</ul>");
}

// Adds the note straight to the store and not through addItem, so the "listed" count stays
// unchanged. With 5 clean documents left out, the heading says "0 listed" and the list still
// appears, holding this one line.
void addNotListed(FileStoreW &list, uint32_t count)
{
    if (count == 0)
        return;
    StrStoreW item(u"<li>");
    item += unsignedNumber(count);
    item += pluralize(u" document", int(count));
    item += u" not listed here because the reporting option to do so was not enabled.</li>";
    addReportText(list, item);
}

StrStoreW countedHeading(const char16_t *before, uint32_t count, const char16_t *after)
{
    StrStoreW text(before);
    text += unsignedNumber(count);
    text += after;
    return text;
}

} // namespace

// Clears the caller's string first, so an empty result means that the totals were not asked for or
// do not belong on this page.
void BatchReportClass::reports_CompileGrandTotals(StrStoreW *out, int page)
{
    out->clear();
    if (!(run.optionFlags1 & W::kGrandTotalsReport) || (page != kPageSummary && page != kPageSingleFile))
        return;
    const bool summaryPage = page == kPageSummary;
    // Validation results are the point of other job types, so their rows appear even at zero. A
    // link or spell check shows them when there is something to tell, such as an error total above
    // 0 or a document that is not clean.
    const bool reportTypes = run.jobType != kJobLinkCheck && run.jobType != kJobSpellCheck;
    const BatchRunTotals &t = totals;
    *out += u"\n<h2><a id=\"grandtotalsreport\">Grand Totals Report</a></h2>\n\n";
    *out += u"<table class=\"grandtotal\">\n";
    // The headings read on into the row labels ("# of docs with" Errors).
    *out += u"<tr><th scope=\"col\">&nbsp;</th><th scope=\"col\"># of docs with</th><th scope=\"col\">% of docs "
            u"with</th><th scope=\"col\">Total number of</th></tr>\n";
    const TotalsRow rows[] = {
        {u"Errors", u"docswitherrors", t.documentsWithErrors, number(t.errorTotal), reportTypes || t.errorTotal > 0,
         false},
        {u"Warnings", u"docswithwarnings", t.documentsWithWarnings, number(t.warningTotal),
         reportTypes || t.warningTotal > 0, false},
        {u"No errors or warnings", u"docswithnoerrorsorwarnings", t.documentsClean, StrStoreW(u"-"),
         reportTypes || t.documentsClean != t.validatedCount, true},
        {u"Bad links", u"docswithbadlinks", t.badLinkTargets, number(t.badLinkTotal),
         m_port.isLinkCheckRequested() || t.badLinkTotal > 0, false},
    };
    for (const TotalsRow &row : rows) {
        if (!row.written)
            continue;
        *out += u"<tr><td>";
        // On the summary page the label jumps to the matching summary heading; in the single-file
        // report it stays plain text.
        if (summaryPage) {
            *out += u"<a href=\"#";
            *out += row.anchor;
            *out += u"\">";
        }
        *out += row.label;
        if (summaryPage)
            *out += u"</a>";
        *out += u"</td><td class=\"grandtotaldata1\">";
        *out += row.unsignedDocuments ? unsignedNumber(uint32_t(row.documents)) : number(row.documents);
        *out += u"</td><td class=\"grandtotaldata1\">";
        appendPercentage(*out, row.documents, t.validatedCount);
        *out += u"</td><td class=\"grandtotaldata1\">";
        *out += row.total;
        *out += u"</td></tr>\n";
    }
    // This sets the end of the run as a side effect, and it must come before the elapsed time is
    // worked out below. A later call that gets this far moves the end again.
    totals.endTick = tickCount64();
    *out += u"<tr><td>Total documents processed</td><td class=\"grandtotaldata2\" colspan=\"3\">";
    *out += unsignedNumber(uint32_t(t.validatedCount));
    *out += pluralize(u" document", t.validatedCount);
    *out += u" in ";
    StrStoreW elapsed;
    formatElapsedTime(&elapsed, int32_t(totals.endTick - totals.startTick));
    *out += elapsed;
    *out += u"</td></tr>\n";
    if (!t.cutShort.isEmpty()) {
        *out += u"<tr><td>Run ended early</td><td class=\"grandtotaldata2\" colspan=\"3\">";
        appendHtmlEscaped(*out, t.cutShort, 0);
        *out += u"; the targets after that point were not checked.</td></tr>\n";
    }
    // When the report was made: the run may have taken long.
    char16_t date[128];
    char16_t time[128];
    getCurrentDateText(nullptr, date, 128);
    getCurrentTimeText(nullptr, time, 128);
    *out += u"<tr><td>Report created</td><td class=\"grandtotaldata2\" colspan=\"3\">";
    appendHtmlEscaped(*out, std::u16string_view(date), 0);
    *out += u" at ";
    appendHtmlEscaped(*out, std::u16string_view(time), 0);
    *out += u"</td></tr>\n";
    *out += u"</table>\n";
}

namespace {

// Whether the engine checks repeated words (for the spell-check headings).
bool checksRepeatedWords(BatchReportClass &report)
{
    // Without a bound engine function the answer is no, and the headings then leave out repeated
    // words.
    return pyx.PYXGetFlag && pyx.PYXGetFlag(report.engineConfiguration(), id::kFlagsSpelling, 0x20) > 0;
}

} // namespace

// Builds the summary for the current report page. A page number below 1 takes in the targets of
// all pages; a positive one keeps the targets assigned to that page. Page 1 still counts as
// complete when the page count is 2.
void BatchReportClass::reports_CompileSummary()
{
    const int p = reportPageNumber;
    const bool complete = p < 1 || (p == 1 && reportPageCount == 2);
    const bool linkCheck = m_port.isLinkCheckRequested();
    const bool m = wantsMasterLinkReport();
    const bool i = run.optionFlags2 & W::kImportantMessagesReport;
    const bool t = duplicateReportWanted(W::kDuplicateTitlesReport);
    const bool d = duplicateReportWanted(W::kDuplicateDescriptionsReport);
    FileStoreW out;
    StrStoreW text, name;

    // Adds one entry to the list of other reports. A negative count leaves out the number, and an
    // empty page name gives a plain label without a link.
    auto otherItem = [&](int page, const char16_t *label, int count) {
        getReportPageName(&name, page, 1, kNameLinkForm | kNameAnchorInSingleFile);
        text.setString(u"<li>");
        if (!name.isEmpty()) {
            text += u"<a href=\"";
            appendHtmlEscaped(text, name, 0);
            text += u"\">";
        }
        text += label;
        if (count >= 0) {
            text += u" (";
            text += number(count);
            text += u")";
        }
        if (!name.isEmpty())
            text += u"</a>";
        text += u"</li>";
        addReportText(out, text);
    };
    if (complete && (m || i || t || d)) {
        addReportText(out, u"\n<h2><a id=\"otherreports\">Other Reports</a></h2>\n");
        addReportText(out, u"<ul>");
        if (d)
            otherItem(kPageDuplicateDescriptions, u"Duplicate Meta Descriptions Report", duplicateDescriptionGroups);
        if (t)
            otherItem(kPageDuplicateTitles, u"Duplicate Page Titles Report", duplicateTitleGroups);
        if (m)
            otherItem(kPageMasterLinks, u"Master Link Report", -1);
        if (i) {
            uint32_t count = 0;
            // The message list is touched just inside the callback, and its size is what gets
            // carried out. The count stays 0 if the callback does not run.
            m_port.readImportantMessages([&](const StringArrayStoreW &list) { count = uint32_t(list.count()); });
            StrStoreW label(u"Important Messages/Errors From Job Run (");
            label += unsignedNumber(count);
            label += u")";
            // The label already holds its count, so -1 keeps a second number from being added.
            otherItem(kPageImportantMessages, label.getString(), -1);
        }
        addReportText(out, u"</ul>");
    }
    text.setString(u"\n<h2><a id=\"summaryreport\">Summary Report ");
    // A page of a multiple-page report stays partial; the run's own summary
    // says when the run ended early.
    if (complete && !totals.cutShort.isEmpty()) {
        text += u"(Incomplete: ";
        appendHtmlEscaped(text, totals.cutShort, 0);
        text += u")";
    } else {
        text += complete ? u"(Complete)" : u"(Partial)";
    }
    text += u"</a></h2>\n\n";
    addReportText(out, text);

    SummaryLists lists;
    const uint32_t job1 = run.optionFlags1;
    const bool always = job1 & W::kAlwaysLinkReport;
    const bool listsClean = job1 & W::kSummaryListsCleanDocuments;
    // A clean document has a section to link to if reports are not limited to problem documents,
    // or if a link report is written for it regardless. This has to agree with decideShow and
    // ProcessLinkReport, or links would lead nowhere.
    const bool linkable = !(job1 & W::kReportsOnlyWithProblems) || (linkCheck && always);
    // Clean documents are listed by request, or on a numbered page when they have sections there.
    // Otherwise they are merely counted for the note.
    const bool listed = listsClean || (p > 0 && linkable);
    for (uint32_t k = 0; run.tempTargets && k < run.tempTargets->inarray; ++k) {
        const BatchWizTargetClass *target = run.tempTargets->items[k];
        // Folders, unprocessed targets and those that stopped or failed have no result to sort, so
        // they appear in no list and no count.
        if (!target || (p > 0 && target->reportPage != p) || !(target->flags & T::kProcessed)
            || (target->stateFlags & (T::kStateDownloadStopped | T::kStateFailed)) || (target->flags & T::kKindFolder))
            continue;
        StrStoreW link;
        // A page that could not be written is not linked.
        bool onPage = true;
        // A target on the page being written needs the bare "#anchor"; one on another page gets
        // that page's name in front. The single file holds all sections, so it uses the bare form
        // too.
        if (p != kPageSingleFile && p != target->reportPage) {
            getReportPageName(&name, target->reportPage, 1, kNameLinkForm);
            appendHtmlEscaped(link, name, 0);
            onPage = !name.isEmpty();
        }
        link += u"#";
        link += target->getAnchorId();
        // The same variable held the page name until now, so onPage has to be settled before this
        // call overwrites it.
        target->getDisplayName(name);
        StrStoreW shown;
        appendHtmlEscaped(shown, name, kEscapeNoQuotes);

        // Bad links are sorted apart from the other results, so one document can stand here and in
        // the error or warning list as well.
        if (target->badLinks > 0) {
            text = linkedItem(link, shown, onPage);
            text += u" (";
            text += number(target->badLinks);
            text += u")</li>";
            addItem(lists.bad, lists.badCount, text);
        }
        if (run.jobType == kJobSpellCheck) {
            if (target->misspellings > 0 || target->repeatedWords > 0) {
                text = linkedItem(link, shown, onPage);
                text += u" (";
                text += number(target->misspellings);
                text += u" unique ";
                text += pluralize(u"misspelling", target->misspellings);
                // A negative number leaves out the repeated-word part, while 0 is still printed.
                if (target->repeatedWords >= 0) {
                    text += u", ";
                    text += number(target->repeatedWords);
                    text += u" repeated ";
                    text += pluralize(u"word", target->repeatedWords);
                }
                text += u")</li>";
                addItem(lists.spell, lists.spellCount, text);
            } else {
                text = linkedItem(link, shown, onPage && linkable);
                text += u"</li>";
                addItem(lists.nospell, lists.nospellCount, text);
            }
            // A spell check ends here, so its targets do not reach the error, warning and clean
            // lists.
            continue;
        }
        if (run.jobType == kJobLinkCheck && target->badLinks <= 0) {
            if (listsClean || (p > 0 && always)) {
                // In a link check, a document without bad links gets its section from the
                // always-on link report, so the link depends on that option.
                text = linkedItem(link, shown, onPage && always);
                text += u"</li>";
                addItem(lists.nobad, lists.nobadCount, text);
            } else {
                ++lists.unlistedNoBad;
            }
        }
        // Errors take precedence over warnings: a document with 2 errors and 3 warnings goes into
        // the error list alone, with the warnings mentioned in brackets.
        if (target->errors >= 1) {
            text = linkedItem(link, shown, onPage);
            text += u" (";
            text += number(target->errors);
            text += u"), [and ";
            text += number(target->warnings);
            text += pluralize(u" warning", target->warnings);
            text += u"]</li>";
            addItem(lists.err, lists.errCount, text);
        } else if (target->warnings >= 1) {
            text = linkedItem(link, shown, onPage);
            text += u" (";
            text += number(target->warnings);
            text += u")</li>";
            addItem(lists.warn, lists.warnCount, text);
        } else if (listed) {
            text = linkedItem(link, shown, onPage && linkable);
            text += u"</li>";
            addItem(lists.none, lists.noneCount, text);
        } else {
            ++lists.unlistedClean;
        }
    }

    // The job type picks which of the filled lists are written and how they are numbered. Types
    // not named here get the summary heading without lists.
    switch (run.jobType) {
    case kJobValidate:
        addReportText(out, countedHeading(u"<h3><a id=\"docswitherrors\">1. Documents with errors (", lists.errCount,
                                          u" listed)</a></h3>\n"));
        appendList(out, lists.err);
        addReportText(out, countedHeading(u"<h3><a id=\"docswithwarnings\">2. Documents with warnings (",
                                          lists.warnCount, u" listed)</a></h3>"));
        appendList(out, lists.warn);
        addReportText(out, countedHeading(u"\n<h3><a id=\"docswithnoerrorsorwarnings\">3. Documents with no errors "
                                          u"or warnings (",
                                          lists.noneCount, u" listed)</a></h3>\n"));
        // The note must be added before appendList, which copies the store's lines at that moment
        // and skips an empty store.
        addNotListed(lists.none, lists.unlistedClean);
        appendList(out, lists.none);
        if (linkCheck) {
            addReportText(out, countedHeading(u"\n<h3><a id=\"docswithbadlinks\">4. Documents with bad links (",
                                              lists.badCount, u" listed)</a></h3>\n"));
            appendList(out, lists.bad);
        }
        addReportText(out, u"");
        break;
    case kJobLinkCheck:
        addReportText(out, countedHeading(u"<h3><a id=\"docswithbadlinks\">1. Documents with bad links (",
                                          lists.badCount, u" listed)</a></h3>\n"));
        appendList(out, lists.bad);
        addReportText(out, u"\n<h3><a id=\"docswithnobadlinks\">2. Documents that do not have bad links</a></h3>\n");
        addNotListed(lists.nobad, lists.unlistedNoBad);
        appendList(out, lists.nobad);
        addReportText(out, u"");
        break;
    case kJobSpellCheck: {
        // Asked once, so that both headings agree on whether repeated words were looked for.
        const bool r = checksRepeatedWords(*this);
        addReportText(out, r ? u"<h3><a id=\"docswithmisspellings\">1. Documents with possible misspellings or "
                               u"repeated words</a></h3>\n"
                             : u"<h3><a id=\"docswithmisspellings\">1. Documents with possible "
                               u"misspellings</a></h3>\n");
        appendList(out, lists.spell);
        addReportText(out, r ? u"\n<h3><a id=\"docswithnomisspellings\">2. Documents with no found possible "
                               u"misspellings or repeated words</a></h3>\n"
                             : u"\n<h3><a id=\"docswithnomisspellings\">2. Documents with no found possible "
                               u"misspellings</a></h3>\n");
        appendList(out, lists.nospell);
        if (linkCheck) {
            addReportText(out, u"\n<h3><a id=\"docswithbadlinks\">3. Documents with bad links</a></h3>\n");
            appendList(out, lists.bad);
            addReportText(out, u"");
        }
        break;
    }
    default:
        break;
    }
    currentPage.reportBuffer->appendLinesFrom(out);
}
