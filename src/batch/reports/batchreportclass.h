/*
 * BatchReportClass: the HTML report of one batch run. The job owns one; it
 * holds the page model (a single file, or a summary page, numbered target
 * pages and the job-wide pages "_MLR", "_imsgs", "_DPT" and "_DMD"), the
 * page being written, the master link report lines and the page texts of
 * the duplicate reports, and writes every page:
 *
 *   batchreportclass.cpp  names, pages, compiling, writing, opening
 *   reportframe.cpp       head, style sheet, navigation bar, page end
 *   reportsummary.cpp     grand totals and the summary
 *   masterlinkreport.cpp  the master link report
 *   jobwidereports.cpp    important messages, duplicate titles/descriptions
 *   targetreport.cpp      per-target sections (targetreport.h)
 *
 * Pages are UTF-8 with a byte-order mark and CR LF line ends, written in
 * pieces of about 1000 lines through a ReportPageFile, so a report of many
 * targets never sits in memory whole and a page appears whole or not at
 * all. Every text from a document, a server or a user is HTML-escaped.
 *
 * Compiling runs on the job thread once the engine work is done; the
 * per-target sections are written by the engine work thread before.
 */
#pragma once

#include "batch/reports/batchreportport.h"
#include "batch/reports/reportpagefile.h"
#include "support/filestorew.h"
#include "support/jyxexception.h"
#include "support/strstorew.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Ends a run quietly (the reason was reported already).
class ReportSilentAbort : public JyxException {
public:
    using JyxException::JyxException;
};

class BatchReportClass {
public:
    // Pages by number.
    static constexpr int kPageSingleFile = -1;
    static constexpr int kPageSummary = 0;
    static constexpr int kPageMasterLinks = -2;
    static constexpr int kPageImportantMessages = -3;
    static constexpr int kPageDuplicateTitles = -4;
    static constexpr int kPageDuplicateDescriptions = -5;
    // Flags of getReportPageName.
    static constexpr uint32_t kNameLinkForm = 0x1;
    static constexpr uint32_t kNameWildcard = 0x2;
    static constexpr uint32_t kNameAnchorInSingleFile = 0x4;
    // Flags of reports_AppendSectionLinks.
    static constexpr uint32_t kSectionLinkMasterLinks = 0x1;
    static constexpr uint32_t kSectionLinkImportantMessages = 0x2;
    // Job types with a report.
    static constexpr int kJobValidate = 1;
    static constexpr int kJobLinkCheck = 7;
    static constexpr int kJobSpellCheck = 8;
    // The buffer is written out above this many lines.
    static constexpr int kBufferLines = 1000;
    // Master link report lines are turned into HTML this many at a time.
    static constexpr uint32_t kLinkListChunk = 200;

    // The master link report's lines (one per bad or warning link per
    // document: status text, link, document and count, joined by CR LF) and
    // the occurrence counts.
    class MLRDataClass {
    public:
        // Adds line to lines (badLines or warningLines) unless an equal
        // line is there already.
        void addLine(FileStoreW &lines, const StrStoreW &line);

        FileStoreW badLines;
        FileStoreW warningLines;
        uint32_t badLinkCount = 0;
        uint32_t warningLinkCount = 0;

    private:
        // Hashes of the lines held, so a run's many lines are not compared
        // one by one.
        std::unordered_set<uint64_t> m_hashes;
    };

    // The title and meta description of one validated document.
    class PageVariableClass {
    public:
        std::unique_ptr<StrStoreW> description; // null: the document has none
        std::unique_ptr<StrStoreW> title;       // null: the document has none
        BatchWizTargetClass *target = nullptr;  // not owned
    };

    // The page being written.
    class ReportPageClass {
    public:
        FileStoreW footerStore;             // the page end being built
        FileStoreW *reportBuffer = nullptr; // lines not yet written (the wizard's)
        StrStoreW titlePrefix;
        StrStoreW navBar;
        StrStoreW pageEndText;
        StrStoreW pageTitle;
        StrStoreW pageFileName;             // empty: the page is not written
        bool externalStyleSheet = false;
        bool headWritten = false;
        ReportPageFile file;
    };

    BatchReportClass(BatchReportPort &port, BatchReportRun run);
    ~BatchReportClass();
    BatchReportClass(const BatchReportClass &) = delete;
    BatchReportClass &operator=(const BatchReportClass &) = delete;

    BatchReportPort &port() { return m_port; }
    // The wizard options (the run's, else the program's); never null.
    BatchWizClass &wizard() const;
    // The run's engine configuration, else the program's (loaded when
    // needed); -1 when there is none.
    int32_t engineConfiguration() const;

    // ---- names and pages (batchreportclass.cpp) ----

    // Sets _JOB.report.filename (raising "2012061500" when it cannot), the
    // base name and extension, _JOB.report.folder when user functions are in
    // use (raising "2012062615"). Whether the base has a folder part. A
    // failure is reported ("2012091111 in setReportFilename(): ...") and
    // raised again.
    bool setReportFilename(const StrStoreW *file);
    // Gives a target without a page its page (0 in a single-file report).
    void assignReportPage(BatchWizTargetClass *target);
    // Makes the target's anchor unique in the report: its own while no other
    // target holds it, else its own with "-2", "-3"... (the first free). A
    // target keeps what it claimed.
    void claimAnchorId(BatchWizTargetClass &target);
    void updateReportPageCount();
    // The file name of a page (kName* flags), with its extension when
    // withExtension is 1; empty for the master link report page when that
    // report is not made. Returns out.
    StrStoreW *getReportPageName(StrStoreW *out, int page, int withExtension, uint32_t flags);
    // Whether the target's section goes into the report.
    bool targetHasReportSection(const BatchWizTargetClass *target);
    // Whether the master link report is made (link checking and its option).
    bool wantsMasterLinkReport();
    bool isMultiplePageReport() const;

    // ---- compiling (batchreportclass.cpp) ----

    // Compiles and writes the whole report, then opens it.
    void compileReport();
    // Compiles and writes the page reportPageNumber.
    void reports_Compile2();
    // Writes lines to the page file (append: at its end; else a new file
    // with a byte-order mark) and empties them; nothing without a page file
    // name. A failure adds an error line and the run goes on.
    void writeReportFile(FileStoreW *lines, int append);
    void openReportWhenDone();

    // ---- the page frame (reportframe.cpp) ----

    void reports_WritePageHead();
    void reports_BuildHead(StrStoreW *out);
    void reports_BuildNavBar(StrStoreW *out, int page);
    void reports_AppendSectionLinks(FileStoreW *lines, uint32_t flags);
    void reports_AppendPageEnd();
    StrStoreW *getReportScriptsBlock();
    // Appends the _JOB member's text (escaped when it holds ", &, < or >);
    // nothing when it does not exist.
    void appendJobMemberText(const char16_t *name, StrStoreW *out);

    // ---- summary (reportsummary.cpp) ----

    void reports_CompileGrandTotals(StrStoreW *out, int page);
    void reports_CompileSummary();

    // ---- job-wide reports (masterlinkreport.cpp, jobwidereports.cpp) ----

    void reports_CompileMasterLinkReport_HTML();
    void reports_WriteMasterLinkList(int which);
    void reports_CompileImportantMessages_HTML();
    // mode 1 duplicate titles, 2 duplicate descriptions; any other raises.
    void reports_CompileDup_Work(int mode);
    void reports_CompileDup_Aux(int mode, FileStoreW *lines, uint32_t first, int count);
    void removeDuplicatePageTargets();
    // A new page-variable record for the target.
    PageVariableClass *addPageVariables(BatchWizTargetClass *target);
    // The target's record (made on first use).
    PageVariableClass *pageVariablesOf(BatchWizTargetClass *target);
    // The master link data, made when missing.
    MLRDataClass &ensureMasterLinkData();

    // ---- state ----
    BatchReportRun run;
    BatchRunTotals totals;
    int reportPageNumber = kPageSingleFile;
    int reportPageCount = 1;
    int reportCount = 0;
    int reportedTargets = 0;
    uint64_t reportStartTick = 0;
    StrStoreW reportBase;
    StrStoreW reportBaseName;
    StrStoreW reportExtension;
    ReportPageClass currentPage;
    std::unique_ptr<StrStoreW> reportScriptsBlock;
    std::unique_ptr<MLRDataClass> masterLinkData;
    std::vector<std::unique_ptr<PageVariableClass>> pageVariables;
    int duplicateTitleGroups = -1;
    int duplicateDescriptionGroups = -1;
    bool titlesDeduplicated = false;
    bool compiling = false;                 // jobFlags 0x40 of the job
    BatchWizTargetClass *currentTarget = nullptr;
    // The engine's fast and slow response times (ms) of the link tables,
    // read on first use.
    std::optional<std::pair<int32_t, int32_t>> responseTimeLimits;
    // The first page that could not be written, with the reason; empty
    // while every page was.
    QString writeFailure;
    // The pages put in place, in the order they were (a page written twice
    // is named twice).
    QStringList writtenPages;

private:
    friend class BatchReportTest;
    void beginReport();
    // Anchors claimed so far and their targets.
    std::unordered_map<std::u16string, const BatchWizTargetClass *> m_anchorOwners;
    // Numbers the pages anew over the targets that have a section, in list
    // order, so no page is linked that is not written.
    void renumberReportPages();
    // The pages whose file is one of the user's that a page never replaces:
    // no page links them.
    void findUnwritablePages();
    std::set<int> m_unwritablePages;
    void compileDuplicatesPages();
    void compileTargetPages();
    void compileMessagesAndLinkPages();
    // Sets up and compiles one job-wide page; failures reported with the
    // page's tag and text.
    void compileJobWidePage(int page, const char16_t *tag, const char16_t *failure);
    void compileTargetLoop();
    void addTargetSection(BatchWizTargetClass *target, bool &first);
    void finishPage();
    // The write error line of a page file, and the reason when known.
    void reportWriteFailure(const char16_t *lead, const StrStoreW &file, const QString &why);
    // The number of job-wide pages the settings ask for.
    int jobWidePageCount();
    void addMessage(int level, const StrStoreW &text, uint32_t flags);
    void reportException(const char16_t *tag, const std::exception &e);
    bool duplicateReportWanted(uint32_t bit) const;

    BatchReportPort &m_port;
    std::string m_bytes; // the encoding buffer of writeReportFile
};

// Appends text to out HTML-escaped by setHtmlEscaped's options.
void appendHtmlEscaped(StrStoreW &out, const StrStoreW &text, uint32_t options);
void appendHtmlEscaped(StrStoreW &out, std::u16string_view text, uint32_t options);
// Whether an address may be written as a link in a report: http, https,
// ftp and file URLs, local paths and addresses without a scheme (never a
// "javascript:" or "data:" address of a checked page).
bool isSafeLinkAddress(std::u16string_view address);
// Appends the rules of the report's internal style sheet, one a line.
void appendReportStyleRules(StrStoreW &out);
// Appends address as the value of an href attribute: a local path (drive
// or "/...") as a file URL, what may not stand in a URL percent-encoded
// (as UTF-8), "&" escaped.
void appendHtmlHref(StrStoreW &out, std::u16string_view address);
// Appends text escaped, as a link to itself when link is set and the
// address is safe to link.
void appendLinkedText(StrStoreW &out, std::u16string_view text, bool link);
// Appends text escaped (setHtmlEscaped options) with every http:// and
// https:// address in it a link that opens a new window.
void appendEscapedWithLinks(StrStoreW &out, std::u16string_view text, uint32_t escapeOptions);
// Adds text (whose "\n" end lines) to lines.
void addReportText(FileStoreW &lines, std::u16string_view text);
void addReportText(FileStoreW &lines, const StrStoreW &text);
inline void addReportText(FileStoreW &lines, const char16_t *text)
{
    addReportText(lines, std::u16string_view(text));
}
