/*
 * Builds the bodies of the job-wide pages: the list of important messages and the two duplicate
 * reports, on titles and on descriptions. The duplicate reports share the pageVariables records:
 * these are first cut to one per final address, then sorted by the text in question, so equal
 * texts become neighbours and one walk finds the groups. Both the cut and the sort reorder or
 * shrink that shared list, so positions in it hold only until the next of these steps. Finished
 * lines go into the buffer of the current page, which has to be set before a compile method runs.
 */
#include "batch/reports/batchreportclass.h"

#include "core/batchwizclass.h"
#include "support/encoders.h"
#include "support/jyxunicode.h"
#include "support/stringarraystorew.h"
#include "support/textcompare.h"
#include "support/urllinker.h"

#include <algorithm>

namespace {

constexpr uint32_t kEscapeNoQuotes = 4;

// The W3C's page of the WCAG 2.0 technique F25 (titles that do not
// identify the page).
constexpr const char16_t *kWcagF25 = u"https://www.w3.org/TR/WCAG20-TECHS/F25.html";

// The texts of the two duplicate reports, by mode (1 titles, 2 descriptions).
struct DuplicateMode {
    const char16_t *singleFileHeading;
    const char16_t *listOpen;
    // Ends inside an open parenthesis; reports_CompileDup_Work adds the number of texts, the noun
    // and the closing words.
    const char16_t *noneFound;
    const char16_t *noun;
    const char16_t *label;
    const char16_t *spanClass;
    const char16_t *listClass;
    // Also left open, for the number of groups.
    const char16_t *heading;
};
// Indexed by mode - 1, so titles have to stay first and descriptions second.
constexpr DuplicateMode kDuplicateModes[] = {
    {u"\n<h1 class=\"title\"><a id=\"duppagetitlereport\">Duplicate Page Titles</a></h1>\n",
     u"<ul class=\"dpt_titles\">", u"<li>No duplicate page titles to report (out of ", u" title", u"Title: ",
     u"dpt_title", u"dpt_targets", u"\n<h2 class=\"dpt_header\">Duplicate Page Titles ("},
    {u"\n<h1 class=\"title\"><a id=\"dupmetadescreport\">Duplicate Meta Descriptions</a></h1>\n",
     u"<ul class=\"dmd_descriptions\">", u"<li>No duplicate meta descriptions to report (out of ", u" description",
     u"Description: ", u"dmd_desc", u"dmd_targets", u"\n<h2 class=\"dmd_header\">Duplicate Meta Descriptions ("},
};

using Record = BatchReportClass::PageVariableClass;

// Null means the document has no such text, which differs from a text that is present but empty:
// the first is left out of the report, the second can form a group.
const StrStoreW *textOf(const Record &record, int mode)
{
    return mode == 1 ? record.title.get() : record.description.get();
}

// Records with the text first, texts without regard to case.
bool textBefore(const Record *a, const Record *b, int mode)
{
    const StrStoreW *x = textOf(*a, mode);
    const StrStoreW *y = textOf(*b, mode);
    // With a null on either side, only "a has text, b has none" sorts before. Two nulls compare as
    // equal, which keeps the ordering valid for the sort.
    if (!x || !y)
        return x && !y;
    return qx::support::compareNoCase(x->getString(), y->getString()) < 0;
}

// Groups are looked for only among neighbours, so this has to ignore case just as textBefore does.
bool sameText(const StrStoreW &a, const StrStoreW &b)
{
    return qx::support::equalsNoCase(a.view(), b.view());
}

const DuplicateMode &modeTexts(int mode, const char16_t *error)
{
    // Checked before the table is indexed; the caller passes its own error text so that the
    // exception names it.
    if (mode != 1 && mode != 2)
        throw JyxException(std::u16string_view(error));
    return kDuplicateModes[mode - 1];
}

} // namespace

// The list owns the record. The returned pointer survives growth and sorting of the list, since
// only the owning pointers move, but not the removal of the record in removeDuplicatePageTargets.
BatchReportClass::PageVariableClass *BatchReportClass::addPageVariables(BatchWizTargetClass *target)
{
    auto record = std::make_unique<PageVariableClass>();
    record->target = target;
    pageVariables.push_back(std::move(record));
    return pageVariables.back().get();
}

BatchReportClass::PageVariableClass *BatchReportClass::pageVariablesOf(BatchWizTargetClass *target)
{
    // The engine work adds a target's record right after its predecessor's.
    for (auto it = pageVariables.rbegin(); it != pageVariables.rend(); ++it) {
        if ((*it)->target == target)
            return it->get();
    }
    return addPageVariables(target);
}

void BatchReportClass::reports_CompileImportantMessages_HTML()
{
    FileStoreW &buffer = *currentPage.reportBuffer;
    const bool single = reportPageNumber == kPageSingleFile;
    if (single) {
        addReportText(buffer, u"\n<h1 class=\"title\"><a id=\"importantmsgs\">Important Messages/Errors From Job "
                              u"Run</a></h1>\n");
    }
    try {
        // The list is only used inside this callback, so all the output from it, including the
        // writes in between, happens here.
        m_port.readImportantMessages([&](const StringArrayStoreW &list) {
            const int n = list.count();
            StrStoreW text(u"\n<h2 class=\"impmsgs_header\">Important Messages/Errors From Job Run (");
            text += StrStoreW(uint32_t(n));
            text += u")</h2>\n";
            addReportText(buffer, text);
            // The return leaves only the callback; an empty list gets this paragraph in place of
            // the list and its section links.
            if (n == 0) {
                addReportText(buffer, u"\n<p>No important messages/errors to report.</p>\n");
                return;
            }
            addReportText(buffer, u"<ol class=\"importantmessages\">");
            for (int i = 0; i < n; ++i) {
                const StrStoreW *message = list.item(i);
                if (!message || message->isEmpty())
                    continue;
                text.setString(u"<li>");
                StrStoreW shown;
                appendEscapedWithLinks(shown, message->view(), kEscapeNoQuotes);
                replaceInvalidXmlCharacters(shown, nullptr);
                text += shown;
                text += u"</li>";
                addReportText(buffer, text);
                // Writing empties the buffer, so the loop goes on filling the same one and a long
                // list stays bounded in memory.
                if (buffer.lineCount() > kBufferLines)
                    writeReportFile(&buffer, 1);
            }
            addReportText(buffer, u"</ol>\n");
            reports_AppendSectionLinks(&buffer, single ? kSectionLinkImportantMessages : 0);
        });
    } catch (const JyxException &e) {
        // The error ends only this section; the exception is not passed on, and lines already
        // added stay in the buffer.
        reportException(u"2015090102 in reports_CompileImportantMessages_HTML(): ", e);
    }
}

// Keeps one record per final address, so that two targets redirected to the same page are not
// reported as duplicates of each other. Addresses are compared exactly, case included. Records
// have to be complete before this runs, because the flag keeps reports_CompileDup_Work from
// calling it again.
void BatchReportClass::removeDuplicatePageTargets()
{
    titlesDeduplicated = true;
    auto finalUrl = [](const PageVariableClass &record) {
        // Records without a target share the empty address, so at most one of them remains.
        return record.target ? record.target->getTargetWithRedirect().view() : std::u16string_view();
    };
    // Brings equal addresses together, as std::unique drops only adjacent repeats. The sort is
    // stable, so the record that came first in the list is the one kept.
    std::stable_sort(pageVariables.begin(), pageVariables.end(), [&](const auto &a, const auto &b) {
        return finalUrl(*a) < finalUrl(*b);
    });
    auto last = std::unique(pageVariables.begin(), pageVariables.end(),
                            [&](const auto &a, const auto &b) { return finalUrl(*a) == finalUrl(*b); });
    pageVariables.erase(last, pageVariables.end());
}

void BatchReportClass::reports_CompileDup_Work(int mode)
{
    const DuplicateMode &texts = modeTexts(mode, u"BatchWizardJobClass::reports_CompileDup_Work(): bad mode");
    // Has to come before the sort by text, since it leaves the list in address order.
    if (!titlesDeduplicated)
        removeDuplicatePageTargets();
    std::stable_sort(pageVariables.begin(), pageVariables.end(),
                     [mode](const auto &a, const auto &b) { return textBefore(a.get(), b.get(), mode); });
    const bool single = reportPageNumber == kPageSingleFile;
    if (single)
        addReportText(*currentPage.reportBuffer, texts.singleFileHeading);

    // Collected apart from the page buffer because the heading above these lines needs the number
    // of groups, known only after the walk.
    FileStoreW lines;
    addReportText(lines, texts.listOpen);
    uint32_t extracted = 0, groups = 0, first = 0;
    int run = 0;
    // A run of one is a unique text and adds nothing.
    auto closeRun = [&] {
        if (run >= 2) {
            reports_CompileDup_Aux(mode, &lines, first, run);
            ++groups;
        }
    };
    // Example for titles "Home", "home", "News" and one null: the first two form a run with first
    // = 0 and run = 2, "News" closes it as group 1 and starts a run of one, and the null ends the
    // walk with extracted = 3.
    for (uint32_t i = 0; i < pageVariables.size(); ++i) {
        const StrStoreW *text = textOf(*pageVariables[i], mode);
        // Records without the text are sorted last, so none after this one has any.
        if (!text)
            break;
        ++extracted;
        if (run > 0 && sameText(*text, *textOf(*pageVariables[first], mode))) {
            ++run;
            continue;
        }
        closeRun();
        first = i;
        run = 1;
    }
    // The last run is ended by the end of the walk, not by a differing text; without this call a
    // group at the end would be lost.
    closeRun();
    if (groups == 0) {
        StrStoreW text(texts.noneFound);
        text += StrStoreW(extracted);
        text += pluralize(texts.noun, int(extracted));
        text += u" extracted)</li>";
        addReportText(lines, text);
    }
    addReportText(lines, u"</ul>\n\n");
    if (mode == 1 && groups > 0) {
        StrStoreW note(u"<div class=\"note\"><p><strong>NOTE:</strong> If page titles are the same, then they "
                       u"cannot be used to distinguish pages. Consider changing the page titles so that every page "
                       u"has a unique title.</p><p>This is also a WCAG 2.0 Level A accessibility issue (see <a "
                       u"href=\"");
        note += kWcagF25;
        note += u"\">F25</a>) [A, 2.4.2; F25].</p></div>";
        addReportText(lines, note);
    }
    reports_AppendSectionLinks(&lines, single ? kSectionLinkImportantMessages : 0);
    (mode == 1 ? duplicateTitleGroups : duplicateDescriptionGroups) = int(groups);
    // Counts groups, not documents: three pages sharing one title count as 1.
    StrStoreW heading(texts.heading);
    heading += StrStoreW(groups);
    heading += u")</h2>\n";
    addReportText(*currentPage.reportBuffer, heading);
    currentPage.reportBuffer->appendLinesFrom(lines);
}

// Adds one group as a list item with a nested list of its documents. first and count are positions
// in pageVariables, valid only in the order reports_CompileDup_Work has just sorted.
void BatchReportClass::reports_CompileDup_Aux(int mode, FileStoreW *lines, uint32_t first, int count)
{
    const DuplicateMode &texts = modeTexts(mode, u"BatchWizardJobClass::reports_CompileDup_Aux(): bad mode");
    // The texts of a group may differ in case; the spelling of its first record stands for all.
    const StrStoreW *groupText = textOf(*pageVariables[first], mode);
    StrStoreW shown;
    if (groupText)
        appendHtmlEscaped(shown, *groupText, kEscapeNoQuotes);
    StrStoreW text(u"<li><span class=\"");
    text += texts.spanClass;
    text += u"\">";
    text += texts.label;
    text += u"\"";
    text += shown;
    text += u"\"";
    if (shown.isEmpty())
        text += u" (empty/missing)";
    text += u"</span>";
    addReportText(*lines, text);
    text.setString(u"<ul class=\"");
    text += texts.listClass;
    text += u"\">";
    addReportText(*lines, text);

    PointerArrayManagerT<StrStoreW> items;
    StrStoreW name;
    for (uint32_t i = first; i < first + uint32_t(count) && i < pageVariables.size(); ++i) {
        const BatchWizTargetClass *target = pageVariables[i]->target;
        if (!target)
            continue;
        target->getDisplayName(name);
        auto item = std::make_unique<StrStoreW>(u"<li>");
        appendLinkedText(*item, name.view(), true);
        *item += u"</li>";
        // Handed over only once complete, so an exception while the text is built does not leak
        // the string.
        items.appendPointer(item.release());
    }
    // Whole items are sorted, markup included; they all begin with the same list tag, so what
    // follows it decides the order.
    sortStringArrayAscendingCase(items);
    for (uint32_t i = 0; i < items.inarray; ++i)
        addReportText(*lines, *items.items[i]);
    addReportText(*lines, u"</ul>");
    addReportText(*lines, u"</li>");
}
