/*
 * BatchWizClass: the batch wizard's wizard-wide options: the tool, report
 * and link-report switches, limits, default file names, the default
 * link-following lists, remembered folders and the recent target lists. The
 * program object owns one; the settings load and save it.
 *
 * Most file-name options also exist per target list. The current list's
 * texts are reached through BatchListStrings, which the batch wizard's list
 * options implement and publish in batchListOptions while a list is open.
 */
#pragma once

#include "support/filestorew.h"
#include "support/stringarraystorew.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>

// The option texts of the current target list, by selector: 1 report file,
// 2 style sheet, 3 exclude strings, 4 footer file, 5 case-insensitive
// strings, 6 exclude-link strings, 7 check-only-link strings, 8 process-only
// strings, 9 report scripts (set only).
class BatchListStrings {
public:
    virtual ~BatchListStrings() = default;
    virtual const StrStoreW &getString(int selector) const = 0;
    // Nothing for a null text.
    virtual void setString(int selector, const StrStoreW *text) = 0;
};

// The current target list's options; null while none exists (not owned).
extern BatchListStrings *batchListOptions;

class BatchWizClass {
public:
    // flags bits.
    static constexpr uint32_t kSourceLinesErrors = 0x1;
    static constexpr uint32_t kSourceLinesWarnings = 0x2;
    static constexpr uint32_t kSourceLinesMessages = 0x4;
    static constexpr uint32_t kReportsOnlyWithProblems = 0x8;
    static constexpr uint32_t kMultiplePageReport = 0x10;
    static constexpr uint32_t kLinkChecking = 0x20;
    static constexpr uint32_t kLinkReportNotChecked = 0x40;
    static constexpr uint32_t kLinkReportOk = 0x80;
    static constexpr uint32_t kAlwaysLinkReport = 0x100;
    static constexpr uint32_t kVerbose = 0x200;
    static constexpr uint32_t kAutoFollowLinks = 0x400;
    static constexpr uint32_t kSummaryReport = 0x8000;
    static constexpr uint32_t kAutoOpenReport = 0x10000;
    static constexpr uint32_t kAutoDeselect = 0x20000;
    static constexpr uint32_t kAutoSizeColumns = 0x40000;
    static constexpr uint32_t kLinkReportErrors = 0x80000;
    static constexpr uint32_t kLinkEachLink = 0x100000;
    static constexpr uint32_t kDoubleClickOpensInEditor = 0x200000;
    static constexpr uint32_t kAutoSetIFlag = 0x400000;
    static constexpr uint32_t kToolbarVisible = 0x800000;
    static constexpr uint32_t kLinkReportWarnings = 0x1000000;
    static constexpr uint32_t kShowProgressBar = 0x2000000;
    static constexpr uint32_t kSummaryListsCleanDocuments = 0x4000000;
    static constexpr uint32_t kGrandTotalsReport = 0x8000000;
    static constexpr uint32_t kProgressWordWrap = 0x10000000;
    static constexpr uint32_t kLargeToolbarIcons = 0x20000000;
    // flags2 bits.
    static constexpr uint32_t kRedirectAsError = 0x1;
    static constexpr uint32_t kLinkColumnBytes = 0x2;
    static constexpr uint32_t kAutoDeleteReportFiles = 0x4;
    static constexpr uint32_t kCheckMemory = 0x8;
    static constexpr uint32_t kImportantMessagesReport = 0x10;
    static constexpr uint32_t kMasterLinkReport = 0x40;
    static constexpr uint32_t kDuplicateTitlesReport = 0x80;
    static constexpr uint32_t kDuplicateDescriptionsReport = 0x100;
    static constexpr uint32_t kLinkColumnLineChar = 0x200;
    static constexpr uint32_t kLinkColumnOrder = 0x400;
    static constexpr uint32_t kCombineMessages = 0x800;
    static constexpr uint32_t kMinimumVerbosity = 0x1000;
    static constexpr uint32_t kLinkColumnResponseTime = 0x2000;
    static constexpr uint32_t kLinkColumnContentType = 0x10000;
    static constexpr uint32_t kAppendMessageIds = 0x20000;
    // state bit 0: the last report file exists.
    static constexpr uint32_t kLastReportExists = 0x1;

    // Selector bits of getString and setString.
    static constexpr uint32_t kSelDefaultReportFile = 0x1;
    static constexpr uint32_t kSelListOverrides = 0x2;
    static constexpr uint32_t kSelDefaultCssFileSet = 0x4;
    static constexpr uint32_t kSelDefaultCssFileGet = 0x8;
    static constexpr uint32_t kSelDefaultFooterFile = 0x40;
    static constexpr uint32_t kSelLastReportFile = 0x80;
    static constexpr uint32_t kSelDefaultCiStringsGet = 0x100;
    static constexpr uint32_t kSelDefaultCiStringsSet = 0x200;

    // prepareForJob flags.
    static constexpr uint32_t kPrepareReportBuffer = 0x1;
    static constexpr uint32_t kPrepareToolSubtype = 0x2;

    static constexpr const char16_t *kNoStringError = u"2011092700: retval is NULL";

    BatchWizClass();
    ~BatchWizClass();
    BatchWizClass(const BatchWizClass &) = delete;
    BatchWizClass &operator=(const BatchWizClass &) = delete;

    // Copies every option field but reportBuffer, recentLists, defaultScripts
    // and lastReportFile.
    void assignOptions(const BatchWizClass &other);
    // The option text of the first matching selector bit; with
    // kSelListOverrides a wizard default gives way to a non-empty list value.
    // Raises JyxException kNoStringError when nothing matches or a list value
    // is asked for while there is no current list.
    const StrStoreW &getString(uint32_t selector) const;
    // Sets every option text whose selector bit is given (text copied); list
    // values go to the current list (nothing without one).
    void setString(const StrStoreW &text, uint32_t selectors);
    // Copies text into lastReportFile; state bit 0 tells whether it names an
    // existing file.
    void setLastReportFile(const StrStoreW &text);
    // Readies the options for a run. kPrepareReportBuffer: reportBuffer
    // becomes a new empty FileStoreW (the old one is freed).
    // kPrepareToolSubtype: toolSubtypeIndex becomes the index of the first of
    // the engine configuration's validation modes named toolSubtype (any
    // case); -1 when none is, or the engine cannot be reached.
    void prepareForJob(uint32_t flags);
    // 1 Minimum, 2 Moderate, 3 Maximum progress verbosity.
    void setVerbosity(int level);
    // The job-type name of toolType; option 1 adds the subtype to "Validate".
    // Returns out.
    StrStoreW &getJobTypeName(StrStoreW &out, uint32_t options) const;

    int32_t toolType = 1;
    int32_t sortCode = 33;
    int32_t reportsPerPage = 10;
    uint32_t flags = 0x2FFD801F;
    uint32_t flags2 = 0xFFFE;
    uint32_t state = 0;
    int32_t maxHttpRequests = 10;
    StrStoreW currentListFile;
    StrStoreW lastOpenListFile;
    StrStoreW lastOpenDirectory;
    StrStoreW lastAddFilesDirectory;
    StrStoreW lastAddDirectory;
    // Report text of the current run (owned); null outside a run.
    std::unique_ptr<FileStoreW> reportBuffer;
    StringArrayStoreW recentLists;
    uint32_t maxTargets = 1000;
    // maxTargets counts documents only, not folders (a command-line run's
    // limit); never saved.
    bool maxTargetsCountsDocuments = false;
    int32_t urlTimeout = 60;
    int32_t preRequestWaitMs = 0;
    StrStoreW toolSubtype{u"Errors and warnings only"};
    int32_t toolSubtypeIndex = -1;
    uint32_t maxTargetsLimit = 9999;
    int32_t navSpread = 3;
    int32_t sourceSpread = 150;
    StrStoreW defaultReportFile;
    StrStoreW defaultScripts;
    StrStoreW defaultCssFile;
    StrStoreW defaultFooterFile;
    StrStoreW lastReportFile;
    StrStoreW defaultCiStrings;
    StrStoreW followExtensions{u"htm,html,shtm,shtml,asa,asp,aspx,cfm,cfml,css,js,jsp,php,php3,php4,wml"};
    StrStoreW noFollowExtensions{u"au,avi,bmp,exe,gif,jpeg,jpg,mid,mp3,pdf,png,scr,ttf,txt,wav,zip"};
    StrStoreW mimeTypes{u"text/html,text/css,text/javascript,application/javascript,application/x-javascript,"
                        u"application/xhtml+xml,text/cache-manifest,application/json,text/json"};
    // Folder for the run's working files; the settings fill it (the
    // temporary folder when none is stored).
    StrStoreW workingDirectory;

private:
    int32_t findToolSubtypeIndex() const;
};
