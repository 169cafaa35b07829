/*
 * Gathers the lines of the master link report without duplicates and turns them into two HTML
 * lists, bad links and warnings. A stored line holds status, link, document and count, separated
 * by CR LF; addLine keeps it as given and reports_WriteMasterLinkList takes it apart again.
 * Headings go through the page buffer while list items go out in chunks of their own, so the
 * buffer has to be written before a list starts.
 */
#include "batch/reports/batchreportclass.h"

#include "core/batchwizclass.h"

#include <charconv>
#include <functional>

namespace {

constexpr uint32_t kEscapeAll = 0;

// The part of a line up to the next CR LF from `from`; false when there is
// no further separator.
bool nextPart(std::u16string_view line, size_t &from, std::u16string_view &part)
{
    // With "a", CR LF, "b" and from at 0, part becomes "a" and from becomes 3, the start of "b".
    // On false both stay as they were.
    const size_t at = line.find(u"\r\n", from);
    if (at == std::u16string_view::npos)
        return false;
    part = line.substr(from, at - from);
    from = at + 2;
    return true;
}

int32_t readCount(std::u16string_view text)
{
    std::string ascii;
    for (char16_t c : text) {
        if (c >= 0x80)
            break;
        ascii += char(c);
    }
    int32_t value = 0;
    const char *begin = ascii.data();
    while (begin < ascii.data() + ascii.size() && (*begin == ' ' || *begin == '\t'))
        ++begin;
    // from_chars leaves value alone when it finds no number or one too big for 32 bits, so such
    // text counts as 0; " 12 x" gives 12.
    std::from_chars(begin, ascii.data() + ascii.size(), value);
    return value;
}

// x escaped, as a link to itself when linked and safe to link.
void appendShown(StrStoreW &out, std::u16string_view x, bool linked)
{
    appendLinkedText(out, x, linked);
}

uint64_t hashOf(const StrStoreW &line)
{
    return std::hash<std::u16string_view>()(line.view());
}

} // namespace

// m_hashes serves both lists, so a known hash may stem from the other list or from a different
// line with the same hash; only then is this list searched. A new hash skips the search.
void BatchReportClass::MLRDataClass::addLine(FileStoreW &lines, const StrStoreW &line)
{
    // A line may be in either list; the hash only says where to look.
    if (!m_hashes.insert(hashOf(line)).second && stringArrayContains(lines.lines(), line.view()))
        return;
    lines.lines().appendPointer(new StrStoreW(line));
}

void BatchReportClass::reports_CompileMasterLinkReport_HTML()
{
    FileStoreW &buffer = *currentPage.reportBuffer;
    const bool single = reportPageNumber == kPageSingleFile;
    MLRDataClass &data = ensureMasterLinkData();
    try {
        if (single)
            addReportText(buffer, u"\n<h1 class=\"title\"><a id=\"masterlinkreport\">Master Link Report</a></h1>\n");
        addReportText(buffer, u"\n<p>NOTE: One line listed per link per document.</p>\n");
        StrStoreW text(u"\n<h2 class=\"mlr_header\"><a id=\"mlr_bad\">Bad Links (");
        text += StrStoreW(data.badLinkCount);
        text += u")</a></h2>\n";
        addReportText(buffer, text);
        auto list = [&](int which, FileStoreW &lines, const char16_t *open, const char16_t *none) {
            if (lines.lines().inarray == 0) {
                addReportText(buffer, none);
                return;
            }
            addReportText(buffer, open);
            // The list writer passes its chunks straight to writeReportFile, so the heading and
            // the opening ul must go out first or they would land after their items.
            writeReportFile(&buffer, 1);
            reports_WriteMasterLinkList(which);
            addReportText(buffer, u"</ul>\n");
            // The masterlinkreport anchor is written only in the single-file report, so only there
            // may a link point to it.
            reports_AppendSectionLinks(&buffer, single ? kSectionLinkMasterLinks : 0);
        };
        list(1, data.badLines, u"\n<ul class=\"mlr_errors\">\n", u"\n<ul><li>No bad links to report.</li></ul>\n");
        text.setString(u"\n<h2><a class=\"mlr_header\" id=\"mlr_warning\">Warning Links (");
        text += StrStoreW(data.warningLinkCount);
        text += u")</a></h2>\n";
        addReportText(buffer, text);
        list(2, data.warningLines, u"\n<ul class=\"mlr_warnings\">\n",
             u"\n<ul><li>No warning links to report.</li></ul>\n\n");
    } catch (const JyxException &e) {
        reportException(u"2015090100 in reports_CompileMasterLinkReport_HTML(): ", e);
        data.badLines.clear();
        data.warningLines.clear();
    }
}

void BatchReportClass::reports_WriteMasterLinkList(int which)
{
    MLRDataClass &data = ensureMasterLinkData();
    FileStoreW &lines = which == 1 ? data.badLines : data.warningLines;
    PointerArrayManagerT<StrStoreW> &items = lines.lines();
    // Sorts the stored list itself; since the status leads each line, items with the same status
    // end up together.
    sortStringArrayAscendingNoCase(items);
    const bool linked = run.optionFlags1 & BatchWizClass::kLinkEachLink;
    FileStoreW chunk;
    StrStoreW item;
    for (uint32_t i = 0; i < items.inarray; ++i) {
        if (!items.items[i])
            continue;
        const std::u16string_view line = items.items[i]->view();
        size_t from = 0;
        std::u16string_view status, link, document;
        // A line with fewer than three separators is left out of the list.
        if (!nextPart(line, from, status) || !nextPart(line, from, link) || !nextPart(line, from, document))
            continue;
        const int32_t count = readCount(line.substr(from));
        item.setString(u"<li><span class=\"mlr_status\">");
        appendHtmlEscaped(item, status, kEscapeAll);
        item += u"</span>, ";
        appendShown(item, link, linked);
        item += u"<span class=\"mlr_linkedfrom\"> (linked from ";
        appendShown(item, document, linked);
        item += u")";
        // A count of 0 or 1 is not shown; 3 adds " (3)" after the document.
        if (count > 1) {
            item += u" (";
            item += StrStoreW(count);
            item += u")";
        }
        item += u"</span></li>";
        addReportText(chunk, item);
        if ((i + 1) % kLinkListChunk == 0)
            writeReportFile(&chunk, 1);
    }
    // Sends what was gathered since the last full chunk.
    writeReportFile(&chunk, 1);
}
