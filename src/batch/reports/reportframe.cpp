/*
 * Builds the HTML around the content of a report page: the head with its style sheet, the
 * navigation bar, the links below a section, and the page end with footer and scripts.
 * reports_WritePageHead has to run before any content is added, because it empties the report
 * buffer. It also stores the navigation bar in currentPage, where reports_AppendPageEnd finds it
 * again for the bottom of the page. The page end is only added to the buffer; writing it out is
 * left to the caller.
 */
#include "batch/reports/batchreportclass.h"

#include "batch/targets/batchwizclass2.h"
#include "core/batchwizclass.h"
#include "support/stringarraystorew.h"

namespace {

// The product's web site, named in every page.
constexpr const char16_t *kProductWebAddress = u"https://quillox.example/";
// Between the items of the navigation bar.
constexpr const char16_t *kNavSeparator = u"&#x2009;&bull;&#x2009;";
// Bit of run.runMode that makes getReportScriptsBlock take the scripts from the wizard instead of
// from the list options.
constexpr uint32_t kOpenDocumentsRun = 0x1;

// The internal style sheet: group, selector, declarations.
struct StyleRule {
    // Compared only with the group of the row before, to decide where a blank line goes; the
    // number itself is not written. Rows of one group must therefore stay together.
    int group;
    const char16_t *selector;
    const char16_t *declarations;
};
// The rows are written in this order, and in CSS the later of two equally specific rules wins. So
// span.rtime_fast has to stay below span.rtime: an element with both classes gets the dark green
// background, not the yellow one.
constexpr StyleRule kStyleRules[] = {
    {1, uR"(body)", uR"(background-color: white; font-family: arial, helvetica, sans-serif; font-size: small; color: black;)"},
    {1, uR"(a:link:hover, a:visited:hover)", uR"(color: red;)"},
    {2, uR"(*.reportfooter)", uR"(text-align: right;)"},
    {3, uR"(h1)", uR"(font-weight: bold; font-size: x-large;)"},
    {3, uR"(h1.title)", uR"(font-weight: bold; font-size: x-large; color: #202070;)"},
    {3, uR"(h2)", uR"(font-size: large;)"},
    {3, uR"(h3)", uR"(font-size: medium;)"},
    {3, uR"(h3.target, a.target)", uR"(color: #202070; text-decoration: none;)"},
    {4, uR"(th)", uR"(padding: .3em; background-color: navy; color: white; font-weight: bold; text-align: left; font-size: 1.1em;)"},
    {4, uR"(td)", uR"(padding: .3em; background-color: #f2f2fd; color: black;)"},
    {5, uR"(td.grandtotaldata1)", uR"(padding-right: .5em; text-align: right;)"},
    {5, uR"(td.grandtotaldata2)", uR"(padding-right: .5em; text-align: right; font-weight: bold;)"},
    {6, uR"(table.validatormsgs)", uR"(width: 100%;)"},
    {6, uR"(table.linkcheck)", uR"(margin-top: 10px; width: 100%;)"},
    {7, uR"(*.msgdescription)", uR"(color: black;)"},
    {7, uR"(*.docsource)", uR"(margin-bottom: .1em; font-family: consolas, "courier new", monospace; color: blue; font-size:1.1em;)"},
    {7, uR"(*.docsourcehighlight)", uR"(padding: .1em; background-color: black; color: #88ff88; font-weight: bold;)"},
    {8, uR"(th.locationcell)", uR"(width: 5em;)"},
    {8, uR"(th.msgtypecell)", uR"(width: 12em;)"},
    {8, uR"(td.locationcell)", uR"(text-align: center; font-weight: bold;)"},
    {8, uR"(td.msgdesccell)", uR"(vertical-align: top;)"},
    {8, uR"(td.msgtypecell)", uR"(text-align: center; vertical-align: top;)"},
    {8, uR"(td.linkordercell)", uR"(text-align: center;)"},
    {8, uR"(td.linkloc)", uR"(text-align: center;)"},
    {8, uR"(td.linksummary)", uR"(font-weight: bold;)"},
    {9, uR"(span[class="mlr_status"])", uR"(font-weight: bold)"},
    {9, uR"(ul[class="mlr_errors"] li span[class="mlr_status"])", uR"(color: maroon;)"},
    {9, uR"(ul[class="mlr_warnings"] li span[class="mlr_status"])", uR"(color: black;)"},
    {10, uR"(*.linkstatus)", uR"(display: block; padding: .1em .2em; margin: .1em; font-weight: bold; font-size: 1em; text-align: center;)"},
    {10, uR"(*.badlinkstatus)", uR"(color: white; background-color: maroon; border: 1px solid black;)"},
    {10, uR"(*.warninglinkstatus)", uR"(color: black; background-color: yellow; border: 1px solid #bfbf00;)"},
    {10, uR"(*.notcheckedlinkstatus)", uR"(color: white; background-color: navy; border: 1px solid black;)"},
    {10, uR"(*.oklinkstatus)", uR"(color: white; background-color: darkgreen; border: 1px solid black;)"},
    {11, uR"(*.msgtype)", uR"(display: block; padding: .3em .5em; margin: .1em 0 .3em; font-weight: bold; font-size: 1.1em; text-align: center;)"},
    {11, uR"(*.errormsgtype)", uR"(color: white; background-color: maroon; border: 1px solid black;)"},
    {11, uR"(*.warningmsgtype)", uR"(color: black; background-color: yellow; border: 1px solid #bfbf00;)"},
    {11, uR"(*.messagemsgtype)", uR"(color: white; background-color: navy; border: 1px solid black;)"},
    {11, uR"(*.commentmsgtype)", uR"(color: white; background-color: darkgreen; border: 1px solid black;)"},
    {12, uR"(p.cloud)", uR"(font-family: consolas, arial, helvetica, sans-serif; margin: .8em 0; color: navy;)"},
    {12, uR"(span.cloudword)", uR"(padding: .1em .2em;)"},
    {12, uR"(span.cloudword:hover)", uR"(background-color: black; color: yellow;)"},
    {13, uR"(p.navbar)", uR"(font-weight: bold; background: #e6f6e6; padding: .3em .4em; line-height: 2;)"},
    {13, uR"(p.navbar a, p.navbar a:link)", uR"(text-decoration: none;)"},
    {13, uR"(*.navbarlink)", uR"(padding: .15em .4em; margin: 0em; color: navy; background-color: white; border: 1px solid #c4c4cc;)"},
    {13, uR"(*.navbarlink:hover)", uR"(padding: .15em .4em; margin: 0em; color: black; background-color: #fdfdbf; border: 1px solid #bbbb89;)"},
    {13, uR"(*.navbarnolink)", uR"(padding: .15em .4em; margin: 0em; color: white; background-color: #444444; border: 1px solid black;)"},
    {14, uR"(*.footer)", uR"(font-family: tahoma, verdana, sans-serif; font-size: small;)"},
    {15, uR"(div.note)", uR"(background-color: #EEEEEE; max-width: 50em; padding: 0 1em; border: 3px #36648B solid; box-shadow: .1em .2em .5em #aaaaaa;)"},
    {15, uR"(span.dpt_title, span.dmd_desc)", uR"(color: navy; font-weight: bold;)"},
    {15, uR"(li)", uR"(margin: .5em 0;)"},
    {15, uR"(th.status)", uR"(min-width: 9em; text-align: center;)"},
    {15, uR"(th.bytes)", uR"(min-width: 4em; padding-right: .5em; text-align: right;)"},
    {15, uR"(th.rtime)", uR"(min-width: 4em; text-align: center;)"},
    {15, uR"(td.bytes)", uR"(padding-right: .5em; text-align: right;)"},
    {15, uR"(td.rtime)", uR"(text-align: center; font-size: 1em;)"},
    {15, uR"(span.rtime)", uR"(color: black; background-color: yellow; border: 1px solid #bfbf00; display: block; padding: .1em .2em; margin: .1em; font-weight: bold;)"},
    {15, uR"(span.rtime_fast)", uR"(color: white; background-color: darkgreen; border: 1px solid black;)"},
    {15, uR"(span.rtime_slow)", uR"(color: white; background-color: maroon; border: 1px solid black;)"},
};

// The title prefix of each page kind (target pages say "[Page n] ").
struct TitlePrefix {
    // Matched against reportPageNumber in reports_WritePageHead; a page below 1 without a row here
    // gets no prefix.
    int page;
    const char16_t *prefix;
};
constexpr TitlePrefix kTitlePrefixes[] = {
    {BatchReportClass::kPageDuplicateDescriptions, u"[Duplicate Meta Descriptions Report] "},
    {BatchReportClass::kPageDuplicateTitles, u"[Duplicate Page Titles Report] "},
    {BatchReportClass::kPageImportantMessages, u"[Important Messages Report] "},
    {BatchReportClass::kPageMasterLinks, u"[Master Link Report] "},
    {BatchReportClass::kPageSummary, u"[Summary Page] "},
};

} // namespace

// Writes each rule as "selector { declarations }" on its own line, with an empty line wherever the
// group changes. Starting with the first row's group keeps an empty line from leading the output.
// The style element itself is added by appendStyleSheet, so the bare rules can be used without it.
void appendReportStyleRules(StrStoreW &out)
{
    int group = kStyleRules[0].group;
    for (const StyleRule &rule : kStyleRules) {
        if (rule.group != group) {
            out += u'\n';
            group = rule.group;
        }
        out += rule.selector;
        out += u" { ";
        out += rule.declarations;
        out += u" }\n";
    }
}

namespace {

void appendStyleSheet(StrStoreW &out)
{
    out += u"<style type=\"text/css\">\n";
    appendReportStyleRules(out);
    out += u"  </style>\n";
}

} // namespace

void BatchReportClass::reports_WritePageHead()
{
    ReportPageClass &page = currentPage;
    if (page.headWritten)
        return;
    // Set before the work starts, so a later call does nothing, even if this one is left by an
    // exception half way.
    page.headWritten = true;
    page.titlePrefix.clear();
    for (const TitlePrefix &row : kTitlePrefixes) {
        if (row.page == reportPageNumber)
            page.titlePrefix.setString(row.prefix);
    }
    // Numbered pages override whatever the table gave: page 3 gets "[Page 3] ".
    if (reportPageNumber >= 1) {
        page.titlePrefix.setString(u"[Page ");
        page.titlePrefix += StrStoreW(int32_t(reportPageNumber));
        page.titlePrefix += u"] ";
    }
    StrStoreW title(u"Batch Wizard Report");
    if (!run.targetListName.isEmpty()) {
        title += u" for ";
        title += run.targetListName;
    }
    title += u" - PYX Quillox Pro";
    // The title is put together as plain text and escaped once as a whole, so a target list name
    // with "&" or "<" cannot break the title element. reports_BuildHead then inserts it as it is;
    // escaping it there again would show the entities.
    page.pageTitle.setHtmlEscaped(title, nullptr, 0);
    // Has to be set before reports_BuildHead, which reads it from currentPage to choose between a
    // link and the internal style sheet.
    page.externalStyleSheet = run.externalStyleSheet;

    FileStoreW head;
    StrStoreW text;
    reports_BuildHead(&text);
    addReportText(head, text);
    // Kept in the page and not in a local, because reports_AppendPageEnd puts the same bar at the
    // bottom. It stays empty when the report does not have multiple pages.
    reports_BuildNavBar(&page.navBar, reportPageNumber);
    if (!page.navBar.isEmpty())
        addReportText(head, page.navBar);
    reports_CompileGrandTotals(&text, reportPageNumber);
    if (!text.isEmpty())
        addReportText(head, text);
    // Everything the buffer held before is dropped here, so the head is the first thing in it.
    page.reportBuffer->clear();
    page.reportBuffer->appendLinesFrom(head);
    writeReportFile(page.reportBuffer, 0);
}

void BatchReportClass::reports_BuildHead(StrStoreW *out)
{
    // ReportPageFile::mayReplace recognizes a report page by this opening, up to "Created by PYX
    // Quillox ". If the wording changes here and not in kPageSignature, pages written with it are
    // no longer accepted as replaceable and the next report over them is refused.
    out->setString(u"<!DOCTYPE html>\n\n<!-- Created by PYX Quillox Professional v17.04 (17.0400). Visit ");
    *out += kProductWebAddress;
    *out += u" for more information. -->\n\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    *out += currentPage.pageTitle;
    *out += u"</title>\n";
    if (currentPage.externalStyleSheet) {
        *out += u"<link rel=\"stylesheet\" href=\"";
        appendHtmlEscaped(*out, run.cssPath, 0);
        *out += u"\" type=\"text/css\">\n";
    } else {
        // The internal rules are written into each page that has no external style sheet, so such
        // a page needs no other file for its looks.
        appendStyleSheet(*out);
    }
    *out += u"</head>\n<body>\n<h1 class=\"title\"><a id=\"top\">";
    *out += currentPage.titlePrefix;
    *out += u"Batch Wizard Report</a></h1>\n\n<div id=\"customareatop\"><!-- user customization area --></div>\n";
}

// Builds the bar for page a, where 0 is the summary and 1 to n - 1 are the numbered pages. From
// left to right it has Prev, Summary, First, a jump into the pages before the window, the window
// of pages around a, a jump into the pages after it, Last and Next. An entry for the current page,
// or for a page without a name, is shown as a plain span instead of a link.
void BatchReportClass::reports_BuildNavBar(StrStoreW *out, int a)
{
    out->clear();
    if (!isMultiplePageReport())
        return;
    // Brings reportPageCount up to date before it is read on the next line.
    updateReportPageCount();
    const int n = reportPageCount;
    // The count includes the summary page, so with n = 21 the last numbered page is 20, and n = 1
    // means there is only the summary.
    const int last = n - 1;
    // Number of pages shown on each side of a; a negative setting counts as 0, since the window
    // loop below works with twice this value.
    const int spread = std::max(0, wizard().navSpread);
    if (n == 1) {
        out->setString(u"<p class=\"navbar\">0 page report (summary page only)</p>");
        return;
    }
    StrStoreW name;
    // The name is escaped for the href, but the label and the suffix go in as they are: labels
    // hold entities such as &laquo; that must survive, and the suffix is a fragment that belongs
    // after the file name.
    auto link = [&](int page, const char16_t *label, const char16_t *suffix = u"") {
        getReportPageName(&name, page, 1, kNameLinkForm);
        *out += u"<a href=\"";
        appendHtmlEscaped(*out, name, 0);
        *out += suffix;
        *out += u"\"><span class=\"navbarlink\">";
        *out += label;
        *out += u"</span></a>";
    };
    auto inactive = [&](const char16_t *label) {
        *out += u"<span class=\"navbarnolink\">";
        *out += label;
        *out += u"</span>";
    };
    // Asks for the page name first, because an empty one turns the entry into plain text even when
    // active is set. The separator follows each item, which is why the final Next entry is added
    // without this helper.
    auto item = [&](bool active, int page, const char16_t *label, const char16_t *suffix = u"") {
        if (active)
            getReportPageName(&name, page, 1, kNameLinkForm);
        if (active && !name.isEmpty())
            link(page, label, suffix);
        else
            inactive(label);
        *out += kNavSeparator;
    };
    // Returns a temporary, so the pointer from getString() may be used only within the statement
    // that makes it, as the item calls below do.
    auto number = [](int value) { return StrStoreW(int32_t(value)); };

    out->setString(u"<p class=\"navbar\">");
    *out += number(last);
    *out += u" page report: ";
    // On page 1 this leads to page 0, the summary; on the summary itself it is inactive.
    item(a - 1 >= 0, a - 1, u"&laquo;&nbsp;Prev");
    item(a != 0, 0, u"Summary", u"#top");
    item(a != 1, 1, u"First");

    int lo = a - spread > 0 ? a - spread : 1;
    int hi = last < a + spread ? last : a + spread;
    // Widens a window cut off at one end toward the other, so that it spans 2 * spread + 1 pages
    // where there are enough. With last = 20 and spread = 3, page 2 starts with 1 to 5 and grows
    // to 1 to 7; page 19 starts with 16 to 20 and grows to 14 to 20; page 10 has its 7 to 13 from
    // the start. Each round adds one page or breaks, so the loop ends.
    while (hi - lo < 2 * spread) {
        if (lo == 1)
            ++hi;
        else if (hi == last)
            --lo;
        else
            break;
    }
    // While lo is 1 the loop raises hi without looking at last, so a short report overshoots: with
    // last = 4, spread = 3 and a = 2, hi reaches 7 and is cut back to 4 here.
    if (last < hi)
        hi = last;
    // When the window starts beyond page 5, one extra link leads halfway into the pages before it:
    // with lo = 14 that is page 7.
    if (lo > 5) {
        const int middle = lo / 2;
        item(true, middle, number(middle).getString());
    }
    for (int i = lo; i <= hi; ++i)
        item(i != a, i, number(i).getString());
    // The same for the pages after the window: with n = 21 and hi = 7 it is 7 + 14 / 2 = 14. The
    // result stays below n, so the page is within the count.
    if (n - hi > 5) {
        const int middle = hi + (n - hi) / 2;
        item(true, middle, number(middle).getString());
    }
    StrStoreW lastLabel(u"Last&nbsp;(");
    lastLabel += number(last);
    lastLabel += u")";
    item(a != last, last, lastLabel.getString());
    // The name is looked up before the range check and may belong to no page; a + 1 < n is what
    // stops the last page from linking onward. The master link page gets no Next link whatever its
    // number is.
    getReportPageName(&name, a + 1, 1, kNameLinkForm);
    if (a + 1 < n && a != kPageMasterLinks && !name.isEmpty())
        link(a + 1, u"Next&nbsp;&raquo;");
    else
        inactive(u"Next&nbsp;&raquo;");
    *out += u"</p>";
}

// Adds the small line of links that closes a section. The link to the top is written in each case
// and relies on the "top" anchor from reports_BuildHead; the Summary link appears only in a
// multiple page report whose summary has a name. The flags must name only sections present on the
// same page, because their links are bare fragments.
void BatchReportClass::reports_AppendSectionLinks(FileStoreW *lines, uint32_t flags)
{
    StrStoreW links;
    StrStoreW name;
    if (isMultiplePageReport())
        getReportPageName(&name, kPageSummary, 1, kNameLinkForm);
    if (!name.isEmpty()) {
        links += u"[ <a href=\"";
        appendHtmlEscaped(links, name, 0);
        links += u"#top\">Summary</a> ] ";
    }
    if (flags & kSectionLinkMasterLinks)
        links += u"[ <a href=\"#masterlinkreport\">Master Link Report</a> ] ";
    if (flags & kSectionLinkImportantMessages)
        links += u"[ <a href=\"#importantmsgs\">Important Messages Report</a> ] ";
    StrStoreW text(u"\n<p class=\"reportfooter\">");
    text += links;
    text += u"[ <a href=\"#top\">To the top</a> ]</p>\n\n";
    addReportText(*lines, text);
}

void BatchReportClass::reports_AppendPageEnd()
{
    ReportPageClass &page = currentPage;
    page.footerStore.clear();
    // The page end reaches the buffer even when a step below fails.
    struct Flush {
        ReportPageClass &page;
        ~Flush() { page.reportBuffer->appendLinesFrom(page.footerStore); }
    } flush{page};

    // Reuses the bar built by reports_WritePageHead; without that call, or in a report without
    // multiple pages, no bar is added.
    page.pageEndText = page.navBar;
    if (!page.pageEndText.isEmpty())
        addReportText(page.footerStore, page.pageEndText);
    StrStoreW text;
    // A footer that exists but is empty still counts: it suppresses the default one, and nothing
    // is written in its place. The text goes in as HTML, without escaping.
    if (m_port.getMemberText(true, u"footer", text)) {
        // The user's own footer (from the footer file or user functions).
        if (!text.isEmpty())
            addReportText(page.footerStore, text);
    } else {
        text.setString(u"\n<!-- Begin default footer (can be changed in the Batch Wizard Options) -->\n<p "
                       u"class=\"footer\">Report created by <a href=\"");
        text += kProductWebAddress;
        text += u"\">PYX Quillox Professional v17.0400</a>.<br>\n";
        // This name is already HTML, hence no escaping, unlike run.targetListName in the page
        // title.
        if (!run.targetListNameHtml.isEmpty()) {
            text += u"  Target list: ";
            text += run.targetListNameHtml;
            text += u"<br>\n";
        }
        text += u"  Created ";
        appendJobMemberText(u"startdate", &text);
        text += u" at ";
        appendJobMemberText(u"starttime", &text);
        text += u".</p>\n<!-- End default footer -->\n";
        addReportText(page.footerStore, text);
    }
    // Comes in addition to either footer above, and only when it has text.
    if (m_port.getMemberText(true, u"footer2", text) && !text.isEmpty()) {
        addReportText(page.footerStore, u"");
        addReportText(page.footerStore, text);
    }
    const StrStoreW *scripts = getReportScriptsBlock();
    if (!scripts->isEmpty()) {
        addReportText(page.footerStore, u"");
        addReportText(page.footerStore, *scripts);
    }
    // Stays the last step, since footer and scripts belong inside the body.
    addReportText(page.footerStore, u"\n</body>\n</html>");
}

// Builds the script elements once and hands out the same block for later pages. The object keeps
// ownership, so callers must not delete the result. A change of the options after the first call
// has no effect while the block exists.
StrStoreW *BatchReportClass::getReportScriptsBlock()
{
    if (reportScriptsBlock)
        return reportScriptsBlock.get();
    // Created before the options are read, so a report without scripts also has a block, and the
    // caller can test it with isEmpty() and need not check for null.
    reportScriptsBlock = std::make_unique<StrStoreW>();
    const bool openDocuments = run.runMode & kOpenDocumentsRun;
    StrStoreW option;
    if (openDocuments)
        option = wizard().defaultScripts;
    else if (const batchwizclass2 *list = currentListOptions())
        option = list->reportScripts;
    // kDefaultScripts in the list options refers to the wizard's setting. In an open documents run
    // the text already comes from that setting, so the marker would refer to itself and is taken
    // as no scripts.
    if (option.view() == batchwizclass2::kDefaultScripts) {
        if (openDocuments)
            option.clear();
        else
            option = wizard().defaultScripts;
    }
    StringArrayStoreW parts;
    // "a.js;b.js" gives two script elements in that order; empty parts are skipped below.
    parts.splitString(option.getString(), u';', 1 | 4);
    for (int i = 0; i < parts.count(); ++i) {
        const StrStoreW *part = parts.item(i);
        if (!part || part->isEmpty())
            continue;
        *reportScriptsBlock += u"<script src=\"";
        appendHtmlEscaped(*reportScriptsBlock, *part, 0);
        *reportScriptsBlock += u"\"></script>\n";
    }
    return reportScriptsBlock.get();
}

// Adds nothing when the member has no text, so the words around it in the footer stay as they are.
// The value is escaped, unlike the footer texts, which are HTML already.
void BatchReportClass::appendJobMemberText(const char16_t *name, StrStoreW *out)
{
    StrStoreW text;
    if (!m_port.getMemberText(false, name, text))
        return;
    appendHtmlEscaped(*out, text, 0);
}
