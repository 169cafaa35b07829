/*
 * fileinfoclass: one open document of the editor. It owns the editor text
 * (EditDocument), knows where the text came from (a file, a web request, the
 * web browser's source, or nothing yet) and in which encodings, holds the
 * engine result of its last validation with the messages and links read
 * from it, the result views it is bound to, and the undo and redo snapshots
 * of the last major change (a tool run).
 *
 * Open documents live in the run-time state's open-documents list, which
 * owns them; a document knows that list (its owner). Snapshots have no
 * owner. The object is used on the UI thread; a batch run reads a document's
 * text only through textSnapshot(), made on the UI thread.
 *
 * The members are grouped by concern and defined in fileinfoclass.cpp (the
 * object, tests, setters), fileinfoclass_names.cpp (names and integer
 * queries), fileinfoclass_files.cpp (loading, saving, copies, reloads,
 * snapshots), fileinfoclass_results.cpp (engine results into messages),
 * fileinfoclass_scheme.cpp (type and scheme) and fileinfoclass_show.cpp
 * (messages in the editor).
 */
#pragma once

#include "core/documentlist.h"
#include "documents/links/editorlinkstore.h"
#include "documents/msginfoclass.h"
#include "support/filestorew.h"
#include "support/pointerarraymanager.h"
#include "support/strstoreexw.h"
#include "support/strstorew.h"

#include <QByteArray>
#include <QColor>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class EditDocument;
class QFileDialog;
class QTabBar;
class QWidget;
class LinkCheckJob;
class fileinfoextraclass;
class parserclass;

using OpenDocumentList = PointerArrayManagerT<fileinfoclass>;

// Colours in the platform's 0x00BBGGRR form.
using TColor = uint32_t;
inline constexpr TColor clBtnFace = 0xF0F0F0;
inline constexpr TColor kBrowserSourceTabColor = 0xFFE5CC;

// Document type ids beyond the scheme type ids.
namespace doctype {
inline constexpr int32_t kHtml = 1;
inline constexpr int32_t kText = 8;
inline constexpr int32_t kCss = 11;
inline constexpr int32_t kJavaScript = 13;
inline constexpr int32_t kPhp = 33;
inline constexpr int32_t kUnknown = 7;
inline constexpr int32_t kNoExtension = 10;
inline constexpr int32_t kJson = 38;
inline constexpr int32_t kPlainText = 39;
} // namespace doctype

class fileinfoclass {
public:
    // Bits of flags.
    static constexpr uint32_t kPlaceholder = 0x1;
    static constexpr uint32_t kBrowserSource = 0x2;
    static constexpr uint32_t kKeepType = 0x4;
    static constexpr uint32_t kNotReloadable = 0x8;
    static constexpr uint32_t kDetectCodePageAgain = 0x10;
    static constexpr uint32_t kNewResults = 0x20;
    static constexpr uint32_t kEncodingProblem = 0x40;
    static constexpr uint32_t kEncodingChecked = 0x80;
    static constexpr uint32_t kBaseLocationPinned = 0x100;
    static constexpr uint32_t kHttps = 0x200;
    // Bits of contentFlags.
    static constexpr uint32_t kXhtmlDoctype = 0x1;
    static constexpr uint32_t kStructureBuilt = 0x2;
    // Number of message counters.
    static constexpr int kCounterCount = 23;

    // Creates the editor text (with the two marker sets) and the message
    // array with its counters; owner is the list that will hold it.
    explicit fileinfoclass(OpenDocumentList *owner);
    ~fileinfoclass();
    fileinfoclass(const fileinfoclass &) = delete;
    fileinfoclass &operator=(const fileinfoclass &) = delete;

    // Installs the open-documents list's destroy hook (once per program).
    static void installDestroyHook();

    // ---- copy (tool runs, snapshots) ----
    // -2 for a null source, else 0. Option 4: no owner; option 2: no result
    // taken (else the source's result moves here). The web request is
    // copied, so each keeps its own.
    int copyFrom(fileinfoclass *source, uint32_t options);
    // The file on disk as source last saw it: path, recorded time and size,
    // disk encoding, save point. A version swapped in for source (undo or
    // redo of a major change) takes it, so a save in between is not a change
    // on disk.
    void takeDiskState(const fileinfoclass &source);
    // Whether both were last marked saved at the same save point: a copy
    // that was not saved since it was made shares its source's. (File times
    // cannot tell: a file system may give two saves one time.)
    bool sameSavePoint(const fileinfoclass &other) const { return savePoint == other.savePoint; }

    // ---- tests ----
    bool canReload() const;
    bool isEditable() const;
    bool isMarkupType() const;
    bool isValidatable() const;
    bool hasLines() const;
    bool isFromWeb() const;
    bool isUnicodeCodePage() const;
    bool isModified() const;

    // ---- setters ----
    void setResultHandle(int32_t handle, uint32_t options);
    int setWebRequest(fileinfoextraclass *request, uint32_t options);
    void setURL(const StrStoreW &text);
    void setLocationFromBrowser(const StrStoreW &text, bool pin);
    void setBrowserSourceMode(bool on);
    void setSaved(bool saved);
    int refreshModifiedState();
    int resetLinkCheckState();
    void setJobOptions(int32_t job) const;

    // ---- names and integer queries ----
    int32_t getInteger(int32_t selector);
    int32_t getMiscInteger(int32_t what);
    int32_t getMessageInteger(int32_t index, uint32_t options) const;
    int32_t getValidationMode() const { return validationMode; }
    int32_t setValidationMode(int32_t mode);
    TColor getTabColor() const;
    StrStoreW &getString(StrStoreW &out, uint32_t options);
    StrStoreW getString(uint32_t options);
    void getQuotedName(StrStoreW &out, uint32_t options);
    const char16_t *getExtraString(uint32_t options);
    const char16_t *getBaseForLinks();
    const StrStoreW &getURLOrPath() const;
    const StrStoreW &getEffectiveURLOrPath() const;
    void getEncodingName(StrStoreW &out, uint32_t options) const;
    StrStoreW getDefaultExtension() const;
    bool looksLikeStyleSheet() const;
    StrStoreW getTypeName() const;
    void setupOpenDialog(QFileDialog *dialog) const;
    // The file dialog's filter (1-based) for this document: the one it was
    // chosen with, else the one its type and the end of its path select.
    int32_t dialogFilterIndex() const;
    // A number that tells this object from the others alive at the moment.
    uint64_t identity() const;

    // ---- files, copies, reloads and snapshots ----
    int loadFile(const StrStoreW &fileName);
    int loadFileFromBytes(const QByteArray &bytes);
    void setCodePage(int32_t codePage, bool force);
    void setEncoding(int32_t codePage, bool signature, uint32_t options);
    void updateDiskEncoding();
    bool detectCodePageFromContent(int32_t &out) const;
    void detectAndSetCodePage(int32_t *out);
    int save();
    void setFileTime(const StrStoreW &fileName);
    int checkFileChangedOnDisk(uint32_t options);
    int reload();
    void takeToolOutput(int32_t job, uint32_t options);
    static void setUndoSnapshot(fileinfoclass *current, fileinfoclass *previous, const StrStoreW *description);
    static void setRedoSnapshot(fileinfoclass *restored, fileinfoclass *current);
    bool hasLineLongerThanParseLimit(bool &computedNow, int32_t &longestLength, int32_t &longestLine);
    // The whole text as the UI thread last saw it; any thread. A call on
    // another thread waits for the UI thread to make the snapshot.
    std::shared_ptr<const QString> textSnapshot() const;

    // ---- results ----
    int loadResultsFromEngine(uint32_t options);
    int clearResults(uint32_t options);
    int setMessageLineText(msginfoclass *message, uint32_t options);
    int copyEngineExportLines(FileStoreW *store, int32_t result, int kind) const;
    int removeMessageMark(EditDocument *editorDocument, int32_t markNumber, uint32_t options);
    // Marks every message with a line at its place in the editor text (at
    // most 10001 marks; the notice once per run when there are more): -8
    // without an editor document, else 0. The line marks follow.
    int setMessageMarks();
    // Moves each marked message to the line its mark now stands on and
    // tells the engine; nothing without a result.
    void updateMessageLinesFromMarks();
    int32_t counter(int slot) const;

    // ---- links: check state and counts (links/linkcheck.cpp) ----
    // Refreshes the links from the checker (unless option 8) and recounts
    // them when option 2 is given or the array's counts are stale.
    static void updateLinkArray(LinkOccurrenceArray *array, uint32_t options);
    static void updateLinkArray(LinkArray *array, LinkCheckJob *job, uint32_t options);
    static void updateLinkArrayFromDLL(LinkOccurrenceArray *array);
    static void updateLinkArrayFromDLL(LinkArray *array, LinkCheckJob *job);
    // One link from the checker's results, keyed by its absolute URL.
    static void updateLinkFromDLL(EditorLinkStore_Main *link, LinkCheckJob *job);
    // A delivered media type the link's declared type or kind refuses makes
    // the link a warning ("Check Media Type"): it works, but not as the page
    // says.
    static void checkLinkMediaType(EditorLinkStore_Main *link, const char16_t *contentType);
    static void setMediaTypeProblem(EditorLinkStore_Main *link, const StrStoreW &message);
    // Option bit 1 of mask: linkCheckSuppressed = on != 0. Returns 0.
    static int setLinkCheckSuppressed(fileinfoclass *doc, int32_t on, uint8_t mask);

    // ---- message and link exports (links/exports.cpp) ----
    // Option 1 is required, and a target: the links as text (option 2 the
    // bad ones only), or as CSV with option 0x20.
    static void exportLinks(fileinfoclass *doc, fileinfoclass *target, uint32_t options);
    static void exportLinksAsCSV(fileinfoclass *doc, fileinfoclass *target, uint32_t options);
    // The messages as text, XML (2), CSV (0x20) or the current one (8), into
    // the target's lines or, without a target, onto the clipboard.
    static void exportMessages(fileinfoclass *doc, fileinfoclass *target, uint32_t options);
    static bool buildMessageExport(fileinfoclass *doc, FileStoreW &entries, uint32_t options);
    static void formatMessageForExport(fileinfoclass *doc, msginfoclass *message, int32_t number, StrStoreW &out);

    // ---- type and scheme ----
    int32_t getType() const;
    int32_t getTypeUpdated(uint32_t options);
    int32_t sniffTypeFromContent() const;
    void assignScheme();

    // ---- messages in the editor ----
    void goToMessage(msginfoclass *message, uint32_t options);
    void showLineMessagesInMessageWindow(msginfoclass *message);
    void showFirstMessage(uint32_t options);
    int updateLineMarks();
    int setLineMark(int32_t line, int32_t kind);
    int32_t getLineMarkKind(int32_t line);
    void clearLineMarks(uint32_t options);

    // ---- fields ----
    StrStoreW baseLocation;
    StrStoreW tempCopyPath;
    StrStoreW scratchText;
    StrStoreW copyPath;
    int32_t diskCodePage = -1;
    bool diskUsesSignature = false;
    bool hasDiskFile = false;
    StrStoreW markNameText;
    QWidget *resultsListView = nullptr;
    EditDocument *structureDocument = nullptr; // owned
    QWidget *tagCountListView = nullptr;
    QWidget *linksListView = nullptr;
    QWidget *lineListView = nullptr;
    int32_t lineListLine = -1;
    int32_t type = 0;
    uint32_t contentFlags = 0;
    uint32_t flags = 0;
    std::unique_ptr<PointerArrayManagerExT<msginfoclass>> messages;
    OpenDocumentList *owner = nullptr;
    std::unique_ptr<PointerArrayManagerExT<EditorLinkStore_Loc>> links;
    std::unique_ptr<EditorLinkStoreSupport> linkSupport;
    int32_t presetType = 0;
    int32_t resultsSortState = 0;
    int32_t tagCountSortState = 3;
    int32_t linksSortState = 33;
    std::unique_ptr<PointerArrayManagerT<StrStoreExW>> categories;
    fileinfoclass *undoSnapshot = nullptr; // owned
    fileinfoclass *redoSnapshot = nullptr; // owned
    StrStoreW changeDescription;
    int32_t lineCountAtRefresh = -1;
    uint32_t resultFlags = 0;
    int32_t editorCodePage = -1;
    bool editorUsesSignature = false;
    uint32_t signatureKind = 0;
    msginfoclass *currentMessage = nullptr;
    StrStoreW loadErrors;
    StrStoreW browserCopyPath;
    uint32_t linkCount = 0;
    int32_t resultHandle = -1;
    // The validation mode resultHandle was made in; -1 when not known.
    int32_t resultMode = -1;
    std::unique_ptr<fileinfoextraclass> webRequest;
    int64_t fileTime = 0; // last-write time, nanoseconds since 1970
    bool hasFileTime = false;
    uint64_t fileSize = 0;
    // The program-wide number of the last setSaved(true) of this text; 0 never.
    uint64_t savePoint = 0;
    int32_t validationMode = -1;
    bool linkCheckSuppressed = true;
    int32_t lastUnmodifiedState = -1;
    int32_t openFilterIndex = 0;
    StrStoreW path;
    int32_t longLineState = -1;
    TColor tabColor = clBtnFace;
    EditDocument *document = nullptr; // owned
    uint64_t lastDiskCheckTick = 0;

    // Whether messages are loaded (the message array's flag byte).
    bool messagesLoaded() const { return messages->isUnchanged; }

    // Destroys the undo and redo snapshots.
    void freeSnapshots();

private:
    void retire(EditDocument *&doc);
    void removeTemporaryCopies();
    void emptyMessages();
    void emptyMessagesKeepFlag();
    int readMessages();
    void writeTabCaption();
    int32_t loadedCounter(int slot);
    int32_t linkCounter(int slot);

    mutable std::mutex m_snapshotLock;
    mutable std::shared_ptr<const QString> m_snapshot; // guarded by m_snapshotLock
    mutable bool m_snapshotStale = true;               // UI thread only
};

// The results window's message view: emptied, then the text (when not
// empty) and "---"; without option 1 inside one update.
void appendToMessageWindow(const char16_t *text, uint32_t options);

// Tests over a whole list.
bool allDocumentsSaved(const OpenDocumentList *list);

// Tab lookups: a tab's data is its document.
int getTabIndexOfFileInfo(QTabBar *tabControl, const fileinfoclass *doc);
fileinfoclass *getFileInfoOfTab(QTabBar *tabControl, int index);
fileinfoclass *findFileInfoByDocument(const OpenDocumentList *list, const EditDocument *component, uint32_t options);

// Engine job input.
void sendDocumentToJob(EditDocument *editorDocument, int32_t job, const fileinfoclass *doc);
// The engine's line-break id for an editor document's line break, and the
// editor document's line break for the "SaveFileFormat" setting of new
// documents (1 CR LF, 2 LF, 3 CR).
int32_t engineLineBreakOf(int editorLineBreak);
int editorLineBreakForSaveFormat(int32_t saveFileFormat);
int startLinkCheckJob(uint32_t options);
// Destroys the snapshots of every document of the list (at exit).
void freeMajorChangeSnapshots(OpenDocumentList *list);

// The main window's services on editor documents that the documents layer
// performs itself: preparing a new editor document (schemes, parse limit;
// option 1 the HTML colouring) and loading a tool's output into one.
void setupEditDocument(EditDocument *doc, uint32_t options);
bool loadEngineTextIntoDocument(EditDocument *editorDocument, fileinfoclass *doc, int32_t job);
