/*
 * BatchWizTargetClass: one entry of a batch target list: a file, a folder
 * (with or without its subfolders), a URL (optionally with POST data and
 * credentials) or a document open in the editor. It carries its options of
 * link following, the counts of the last run, the engine handles and report
 * lines of the current run, and the bookkeeping of its row in the Batch
 * Wizard's target list (batchwiztargetextraclass).
 *
 * Target lists are sorted, owning arrays (BatchTargetList, targetlist.h)
 * ordered by compareTargets. A run works on clones (cloneForJob) and writes
 * results back through a clone's origin.
 *
 * Many operations take a selector word instead of separate functions; the
 * first matching bit in the order each one documents decides.
 *
 * Targets of the wizard's list and their rows belong to the UI thread; a
 * run's threads use the run's clones only.
 */
#pragma once

#include "documents/links/editorlinkstore.h"
#include "support/errorstorew.h"
#include "support/filestorew.h"
#include "support/pointerarraymanager.h"
#include "support/strstorew.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

class BatchWizardJobClass;
class BatchWizTargetClass;
class JyxException;
class JyxNodeClassW;
class batchwiztargetextraclass;
class fileinfoclass;
class fileinfoextraclass;
class QString;
namespace qx::platform {
class HttpClient;
}

// A sorted list of targets that owns them; isUnchanged is the list's saved
// flag (true: no unsaved changes).
using BatchTargetList = PointerArrayManagerExT<BatchWizTargetClass>;

// Receives the progress line of a failed text operation of a job's target.
using TargetJobErrorSink = void (*)(BatchWizardJobClass *job, const StrStoreW &line);

class BatchWizTargetClass {
public:
    // ---- flags: kind and options (saved whole in list files) ----
    static constexpr uint32_t kKindFile = 0x1;
    static constexpr uint32_t kKindFolder = 0x2;
    static constexpr uint32_t kKindUrl = 0x4;
    static constexpr uint32_t kKindBits = kKindFile | kKindFolder | kKindUrl;
    static constexpr uint32_t kIncludeSubfolders = 0x8;   // I flag
    static constexpr uint32_t kProcess = 0x10;            // takes part in the next run ("Yes")
    static constexpr uint32_t kProcessed = 0x20;          // processed in the current run
    static constexpr uint32_t kNeverValidate = 0x40;      // N flag
    static constexpr uint32_t kFollowLinks = 0x80;        // L flag
    static constexpr uint32_t kDownloadStarted = 0x100;
    static constexpr uint32_t kRedirected = 0x400;
    static constexpr uint32_t kSkipSpecialFolders = 0x400000; // "_..." and "CVS" folders
    // Also sets the bits 0x800000 to 0x20000000, which travel with the word.
    static constexpr uint32_t kInitialFlags = 0x3FC00010;

    // ---- stateFlags: the state of the current run ----
    static constexpr uint32_t kStateStyleSheet = 0x1;
    static constexpr uint32_t kStateScript = 0x2;
    static constexpr uint32_t kStateRequestReleased = 0x8;
    static constexpr uint32_t kStateHeadingWritten = 0x10;
    static constexpr uint32_t kStateQueued = 0x20;
    static constexpr uint32_t kStateCheckMediaType = 0x40;
    static constexpr uint32_t kStateMediaTypeRefused = 0x80;
    static constexpr uint32_t kStateDownloadStopped = 0x200;
    static constexpr uint32_t kStateFailed = 0x400;

    // ---- selectors of getStringAux, in the order they are tested ----
    static constexpr uint32_t kTextDisplay = 0x1;
    static constexpr uint32_t kTextKind = 0x4;
    static constexpr uint32_t kTextResults = 0x8;
    static constexpr uint32_t kTextDisplayName = 0x10;
    static constexpr uint32_t kTextDisplayName2 = 0x40;
    static constexpr uint32_t kTextParentPath = 0x20;
    static constexpr uint32_t kTextAgent = 0x80;
    static constexpr uint32_t kTextUserName = 0x100;
    static constexpr uint32_t kTextPassword = 0x200;
    static constexpr uint32_t kTextLimitTo = 0x800;
    static constexpr uint32_t kTextReserved = 0x1000;   // raises "2012091000"
    static constexpr uint32_t kTextDiagnostic = 0x2000;
    static constexpr uint32_t kTextAcceptLanguage = 0x4000;
    static constexpr uint32_t kTextProcess = 0x2;        // "Yes" / "No"

    // ---- selectors of setStringValue, in the order they are tested ----
    static constexpr uint32_t kSetTarget = 0x1;
    static constexpr uint32_t kSetAgent = 0x2;
    static constexpr uint32_t kSetUserName = 0x4;
    static constexpr uint32_t kSetPassword = 0x8;
    static constexpr uint32_t kSetLimitTo = 0x10;
    static constexpr uint32_t kSetReserved = 0x20;       // raises "2012091001"
    static constexpr uint32_t kSetError = 0x40;
    static constexpr uint32_t kSetAcceptLanguage = 0x80;

    // ---- selectors of setIntValue ----
    static constexpr uint32_t kIntFlags = 1;
    static constexpr uint32_t kIntSendCredentials = 2;
    static constexpr uint32_t kIntDepthLimit = 4;

    // ---- selectors of getInfo, in the order they are tested ----
    static constexpr uint32_t kInfoIcon = 0x1;
    static constexpr uint32_t kInfoHasErrors = 0x2;
    static constexpr uint32_t kInfoHasWarnings = 0x4;
    static constexpr uint32_t kInfoClean = 0x8;
    static constexpr uint32_t kInfoNone = 0x10;
    static constexpr uint32_t kInfoHasBadLinks = 0x20;
    static constexpr uint32_t kInfoNoProblems = 0x40;
    static constexpr uint32_t kInfoSendCredentials = 0x80;
    static constexpr uint32_t kInfoDepthLimit = 0x100;

    // ---- kind flags of createFromText (and of addTargetToList) ----
    static constexpr uint32_t kMakeFileOrFolder = 0x2; // folder when it names one, else file
    static constexpr uint32_t kMakeFromRequest = 0x4;  // createFromRequest
    static constexpr uint32_t kMakeFile = 0x8;
    static constexpr uint32_t kMakeFolder = 0x10;
    static constexpr uint32_t kMakeUrl = 0x20;
    static constexpr uint32_t kMakeWithSubfolders = 0x40; // with kMakeFolder
    static constexpr uint32_t kMakeFollowedLink = 0x80;   // a link found in a parent target
    static constexpr uint32_t kMakeNoListEntry = 0x100;

    // ---- flags of clone, cloneForJob and copyOptionsFrom ----
    static constexpr uint32_t kCloneForJob = 0x1;        // cloneForJob: required
    static constexpr uint32_t kCloneOptions = 0x2;       // copyOptionsFrom(2)
    static constexpr uint32_t kCloneFollowFlag = 0x4;    // cloneForJob: L flag; copyOptionsFrom: L and I
    static constexpr uint32_t kCloneNoListEntry = 0x10;
    static constexpr uint32_t kCloneResolveUrl = 0x20;

    // ---- flags of resetResults ----
    static constexpr uint32_t kResetCounts = 0x1;
    static constexpr uint32_t kResetForRun = 0x2;        // counts, flags 0x120, state 0x400
    static constexpr uint32_t kResetSetProcess = 0x4;
    static constexpr uint32_t kResetClearProcessed = 0x8;

    // Code under which setStringValue(kSetError) collects error texts.
    static constexpr int32_t kTargetErrorCode = 2008052802;
    static constexpr const char16_t *kReservedGetText = u"2012091000";
    static constexpr const char16_t *kReservedSetText = u"2012091001";
    static constexpr const char16_t *kListEntryFailed = u"Exception 2011050402";
    static constexpr const char16_t *kUntitled = u"[Untitled]";

    // A target of the job (null for the wizard's list): the fields at their
    // empty values, flags kInitialFlags.
    explicit BatchWizTargetClass(BatchWizardJobClass *job);
    // Deletes the row (unless the program is going), report lines, links,
    // the web request record with its downloaded body file (state 0x8 set
    // first), the caches and error list; frees the engine handles.
    ~BatchWizTargetClass();
    BatchWizTargetClass(const BatchWizTargetClass &) = delete;
    BatchWizTargetClass &operator=(const BatchWizTargetClass &) = delete;

    // ---- making targets ----

    // A new target of the same job with the counters, flags, depth and days
    // limits, pooled options and target text copied, a copy of the web
    // request record, origin = this. Unless kCloneNoListEntry, a source with
    // a list entry gives the clone one with the same icon cache (no row).
    // kCloneResolveUrl: a URL's text is put in the URL parser's serialised
    // form.
    std::unique_ptr<BatchWizTargetClass> clone(uint32_t cloneFlags) const;
    // Null unless kCloneForJob; else clone, then kCloneOptions copies the
    // options (copyOptionsFrom 2) and kCloneFollowFlag the L flag.
    std::unique_ptr<BatchWizTargetClass> cloneForJob(uint32_t cloneFlags) const;
    // kCloneOptions: days and depth limits and the pooled options;
    // kCloneFollowFlag: adds the other's L and I flags (never clears).
    void copyOptionsFrom(const BatchWizTargetClass &other, uint32_t cloneFlags);
    // A new target from a text by the first matching kMake* kind flag
    // (kMakeFromRequest is createFromRequest's). Null for a null text, or
    // kMakeFollowedLink without a parent. Unless kMakeNoListEntry the target
    // gets a list entry for the wizard's list view (no row yet).
    static std::unique_ptr<BatchWizTargetClass> createFromText(BatchWizardJobClass *job, const StrStoreW *text,
                                                               BatchWizTargetClass *parent, uint32_t kindFlags);
    // A URL target that takes over a prepared web request record; null for
    // a null record.
    static std::unique_ptr<BatchWizTargetClass> createFromRequest(BatchWizardJobClass *job,
                                                                  std::unique_ptr<fileinfoextraclass> request,
                                                                  uint32_t kindFlags);

    // ---- texts (batchwiztargetclass_texts.cpp) ----

    // out emptied, then filled by the first matching selector (kText*); web
    // request selectors give an empty text without a record. An exception
    // is reported to the owning job (when there is one) and raised again.
    // Returns out.
    StrStoreW &getStringAux(StrStoreW &out, uint32_t selector) const;
    // "File", "Folder" / "Folder + Subfolders", "URL" [+ "POST"] [+
    // "Password"], "Follow Links", "Never Validate", joined with ", ".
    StrStoreW &getKindText(StrStoreW &out) const;
    // An open document's tab name (or "[Untitled]"), else the target text.
    StrStoreW &getDisplayName(StrStoreW &out) const;
    // The target text without its last path part (cached); empty for an
    // open document.
    StrStoreW &getParentPath(StrStoreW &out) const;
    // The folder "./" stands for: text (null: the target text) resolved as a
    // URL document, a file or a folder by the target's kind; empty for
    // other kinds.
    StrStoreW &getBaseFolder(StrStoreW &out, const StrStoreW *text) const;
    // The final URL after redirection when the web request has one, else
    // the target text.
    const StrStoreW &getTargetWithRedirect() const;
    // The identity used as the HTML anchor of the target's report heading:
    // "p" followed by a number made from the target text and what tells
    // targets of one text apart (made on first use, by the thread that owns
    // the target). A report makes it unique among its targets (setAnchorId).
    const StrStoreW &getAnchorId() const;
    void setAnchorId(std::u16string_view anchor);

    // ---- properties ----

    // The first matching kInfo* selector; -1 for none.
    int getInfo(uint32_t selector) const;
    // 1 URL, 2 folder, 3 file, 0 otherwise.
    int getKindRank() const;
    bool isOpenDocument() const { return document != nullptr; }
    bool isUrl() const { return flags & kKindUrl; }

    // kIntFlags replaces flags (clearing the list's saved flag when it
    // changed; a changed process bit refreshes the row's Proc text);
    // kIntSendCredentials sets or clears the web request's flag;
    // kIntDepthLimit sets depthLimit (below -1 gives -1), clearing the
    // list's saved flag when it changed. list may be null.
    void setIntValue(BatchTargetList *list, int32_t value, uint32_t selector);
    // The first matching kSet* selector; nothing for a null text except
    // kSetLimitTo (sets none) and kSetReserved (raises).
    void setStringValue(const StrStoreW *text, uint32_t selector);
    void setStringValue(const char16_t *text, uint32_t selector);
    void setStringValue(std::u16string_view text, uint32_t selector);
    // ORs or clears bits; with on, option 1 and bits exactly the L flag, an
    // empty limitTo becomes the base folder. Whether any of the bits was set
    // before.
    bool setFlag(uint32_t bits, bool on, uint32_t options);
    // kReset* bits.
    void resetResults(uint32_t resetFlags);
    // After a target is done: shrinks its anchor id, gives the engine its
    // release hints and compacts the link table. The target text and parent
    // path are left as they are: other threads of the run read them.
    void compactAfterProcessing();

    // ---- order ----

    // <0, 0, >0: kind rank first; files and folders by parent path and text
    // (drive paths without case, POSIX paths with case); URLs by text with
    // case unless options bit 1, then agent, credentials and POST data;
    // other kinds by text without case.
    int compareTargets(const BatchWizTargetClass &other, uint32_t options) const;
    // The parent path compareTargets orders files and folders by (cached;
    // empty for an open document). Valid until the target text changes.
    std::u16string_view sortParentPath() const;

    // ---- list files (targetlistfile.cpp) ----

    // Reads a "target" element: the list entry keeps a copy of it, its
    // attributes set the fields, a "fiec" child becomes the web request.
    // 0, or -6 when that child cannot be read (the target keeps no record).
    int loadFromNode(const JyxNodeClassW &element);
    // The same, keeping the element itself.
    int loadFromNode(std::unique_ptr<JyxNodeClassW> element);
    // Appends a "target" element to root: a copy of the kept element
    // brought up to date (updateSavedNode).
    void saveToNode(JyxNodeClassW &root);
    // The element the list entry keeps (made when there is none, so that
    // it is reused by the next save) with the fields set or left out; what
    // this program does not know stays. Returns it.
    JyxNodeClassW &updateSavedNode();
    // Whether the target stores a user name or password.
    bool storesCredentials() const;

    // ---- the list row (targetlistmodel.cpp) ----

    // Makes, rewrites, deletes or refreshes the target's row (the view's
    // kRow* flags); nothing without a list entry.
    void updateListItem(uint32_t rowFlags);
    // The list entry, made when missing (raises EOutOfMemoryError
    // kListEntryFailed when it cannot be).
    batchwiztargetextraclass &ensureListEntry();

    // ---- its download (downloads/batchtargetdownloads.cpp) ----
    // The events of the client fetching this target, on the job thread.
    // A new hop starts: the URL now requested and its cookies.
    void HttpCliRequestHeaderBegin(qx::platform::HttpClient *client);
    // A Set-Cookie value: to the engine's store, as onCookieReceived leaves it.
    void HttpCliCookie(qx::platform::HttpClient *client, const QString &cookie);
    // A redirect is followed.
    void HttpCliLocationChange(qx::platform::HttpClient *client);
    // The response header ended: media type, and the media-type check of a
    // followed link.
    void HttpCliHeaderEnd(qx::platform::HttpClient *client);
    // The request ended (once per request).
    void HttpCliRequestDone(qx::platform::HttpClient *client, int error);
    // A failed try: retried for transient causes, else not processed.
    void handleFailedRequest(qx::platform::HttpClient *client, StrStoreW &message, int error);
    // Adds the note naming the root target (when there is an origin).
    void appendRootTargetNote(StrStoreW &message) const;

    // ---- following links (jobs/batchtargetfollowlinks.cpp) ----
    // Adds the links that may be followed to the job's followTargets: -1
    // without a link table, 1 when the job takes no more targets, else 0.
    int addFLLinks();
    // Whether a link may be followed; out bit 0x1: the new target's media
    // type must be checked when it is downloaded.
    bool canFollowLink(const EditorLinkStore_Main *link, uint32_t &out) const;

    // The links extracted from its document: all of its table's, also once
    // a run let go of some; 0 without a table.
    uint32_t extractedLinkCount() const;

    // ---- fields ----
    StrStoreW_NoPreAlloc targetText;
    BatchWizardJobClass *job = nullptr;          // not owned
    BatchWizTargetClass *origin = nullptr;       // not owned
    std::unique_ptr<FileStoreW> reportSection;
    // The source lines (by 0-based number) its report's messages show, kept
    // as it was checked so that its engine job could let go of its text;
    // null: they are read from the job.
    std::unique_ptr<std::map<int32_t, StrStoreW>> sourceLines;
    std::unique_ptr<LinkOccurrenceArray> linkTable;
    std::unique_ptr<batchwiztargetextraclass> listEntry;
    std::unique_ptr<fileinfoextraclass> webRequest;
    std::unique_ptr<ErrorStoreW> errorList;
    fileinfoclass *document = nullptr;           // not owned
    const StrStoreW *limitTo = nullptr;          // pooled
    const StrStoreW *followExtensions = nullptr; // pooled; null: the wizard default
    const StrStoreW *noFollowExtensions = nullptr;
    const StrStoreW *mimeTypes = nullptr;
    int32_t errors = -1;
    int32_t warnings = -1;
    int32_t badLinks = 0;
    int32_t warningLinks = 0;
    // The links its table held before a run let go of those no longer
    // needed (BatchWizardJobClass::settleTargetLinks); -1 while it holds
    // them all.
    int32_t linksExtracted = -1;
    int32_t misspellings = -1;
    int32_t repeatedWords = -1;
    int32_t reportPage = -1;
    int32_t depthLimit = -1;
    uint8_t downloadTries = 0;
    uint64_t downloadFirstStart = 0; // tick of its first try; 0 before it
    // Set by the job thread and by the engine work thread on the same target.
    std::atomic<uint32_t> flags = kInitialFlags;
    std::atomic<uint32_t> stateFlags = 0;
    int32_t resultHandle = -1;
    int32_t jobHandle = -1;
    double daysLimit = 0;

private:
    friend void setTargetJobErrorSink(TargetJobErrorSink sink);
    static TargetJobErrorSink s_jobErrorSink;

    void fillText(StrStoreW &out, uint32_t selector) const;
    // The parent path, made when missing: most often a prefix of the
    // target text, then only its length is kept.
    std::u16string_view parentPath() const;
    // Fits the target text to its length and makes its parent path, where
    // the text is set: a run's threads then only read both.
    void settleText();

    mutable StrStoreW_NoPreAlloc m_anchorId;
    // Length of the parent path when it is a prefix of the target text; -1
    // when it is held in m_parentPathCache; -2 not known yet.
    mutable int32_t m_parentLength = -2;
    mutable std::unique_ptr<StrStoreW> m_parentPathCache;
    void reportTextFailure(const JyxException &e) const;
    void getDisplayText(StrStoreW &out) const;
    void getResultsText(StrStoreW &out) const;
    // Sets the target text, refreshing what depends on it.
    void setTargetText(std::u16string_view text);
};

// The order of every target list: a->compareTargets(*b, 0).
int compareTargetPointers(const BatchWizTargetClass *a, const BatchWizTargetClass *b);

// Compacts the main record of every link and shrinks the array to its count.
void compactLinkArray(LinkOccurrenceArray *linkTable);

// Installs where an exception of a target's text operation is reported to
// its job (the job code does; null: nothing is reported).
void setTargetJobErrorSink(TargetJobErrorSink sink);
