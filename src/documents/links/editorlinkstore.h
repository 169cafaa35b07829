/*
 * The link store: the links the engine found in a document's result, one
 * occurrence record per link in the document (EditorLinkStore_Loc), each
 * with its link (EditorLinkStore_Main): the text as written, the absolute
 * URL, kind and type, place, comment, the credentials, user agent and
 * accept-language to check it with, and its check status. Texts that recur
 * across links (agents, types, status texts, expected and delivered media
 * types) live once in the locked pools of EditorLinkStoreSupport; records
 * keep pointers into them.
 *
 * A document owns one occurrence array and one pool record; a batch target
 * owns an array of its own and a batch run one array of distinct links.
 * EditorLinkStore::setString fills an array from a result; the background
 * check (linkcheck.h) refreshes the records. Records carry no lock: one
 * thread writes a record at a time; the pools lock themselves.
 */
#pragma once

#include "support/pointerarraymanager.h"
#include "support/stringarraystoreexw.h"
#include "support/strstorew.h"

#include <QString>

#include <cstdint>
#include <memory>

class VariableStore;
class fileinfoclass;
class fileinfoextraclass;

// The pools of texts the links of one store share. A pooled text is
// never changed or removed while the record lives, so pointers into it stay
// valid; a document deletes its link array before its pools.
class EditorLinkStoreSupport {
public:
    StringArrayStoreExW agents;
    StringArrayStoreExW types;
    StringArrayStoreExW statusTexts;
    StringArrayStoreExW mediaTypes;
    StringArrayStoreExW contentTypes; // as the servers sent them: a few for a whole site

    // The pooled string equal to text (added when missing, under the pool's
    // lock); null for a null text or when the pool cannot grow.
    static const StrStoreW *intern(StringArrayStoreExW &pool, const char16_t *text);
};

// Link status values, shared with the batch run.
namespace linkstatus {
inline constexpr int8_t kNotChecked = 1;
inline constexpr int8_t kGood = 2;
inline constexpr int8_t kBad = 3;
inline constexpr int8_t kWarning = 4;
} // namespace linkstatus

// One link of a result.
class EditorLinkStore_Main {
public:
    // Bits of flags.
    static constexpr uint32_t kQueued = 0x1;         // queued for the check (or never to be)
    static constexpr uint32_t kCredentials = 0x2;    // the request's credentials apply
    static constexpr uint32_t kStyleSheet = 0x4;
    static constexpr uint32_t kScript = 0x8;
    static constexpr uint32_t kHookAccepted = 0x10;  // the batch run's link-check hook accepted it
    static constexpr uint32_t kNoAbsolutePath = 0x20;
    static constexpr uint32_t kPathErrorFinal = 0x40; // never refreshed from the checker
    static constexpr uint32_t kImage = 0x80;
    static constexpr uint32_t kAudio = 0x100;
    static constexpr uint32_t kVideo = 0x200;
    static constexpr uint32_t kXml = 0x2000;
    static constexpr uint32_t kPng = 0x4000;
    // The media-type expectations; a record carries at most one.
    static constexpr uint32_t kKindBits = kStyleSheet | kScript | kImage | kAudio | kVideo | kXml | kPng;

    EditorLinkStore_Main();
    ~EditorLinkStore_Main();
    EditorLinkStore_Main(const EditorLinkStore_Main &) = delete;
    EditorLinkStore_Main &operator=(const EditorLinkStore_Main &) = delete;

    // checkURL becomes text (or "the absolute URL" when equal to it) and
    // localPath the local path of a "file:" check URL (none when it has none).
    void setCheckURL(const StrStoreW &text);
    // The URL to check: the absolute URL when the check URL is the same;
    // null when none was set.
    const StrStoreW *getCheckURL() const;
    bool checkURLIsAbsolute() const { return m_checkIsAbsolute; }
    // The address as the page means it: the absolute URL, or the text
    // (character references decoded) of a link whose absolute URL could
    // not be computed.
    QString shownAddress() const;
    // The user agent of the batch hook's record ("useragent" string member of
    // an array value), else the pooled agent; null when neither.
    const char16_t *getUserAgent() const;
    // out becomes detail (or empty), then the comment after "; " (or " "
    // after a final full stop) when there is one.
    void getComment(StrStoreW &out) const;
    // With a value: the script value takes it over (made when missing);
    // without one it is deleted.
    void setVariable(VariableStore *value);
    // What few links have: the credentials and accept-language of the
    // request, the page's comment on the link, the check's detail and a user
    // function's value. Null when the link has none. They are kept apart, so
    // that the many records of a run stay small.
    const StrStoreW *userName() const { return m_rare ? m_rare->userName.get() : nullptr; }
    const StrStoreW *password() const { return m_rare ? m_rare->password.get() : nullptr; }
    const StrStoreW *detail() const { return m_rare ? m_rare->detail.get() : nullptr; }
    const StrStoreW *acceptLanguage() const { return m_rare ? m_rare->acceptLanguage.get() : nullptr; }
    const StrStoreW *comment() const { return m_rare ? m_rare->comment.get() : nullptr; }
    VariableStore *scriptValue() const { return m_rare ? m_rare->scriptValue.get() : nullptr; }
    void setUserName(std::unique_ptr<StrStoreW> text) { setRare(&Rare::userName, std::move(text)); }
    void setPassword(std::unique_ptr<StrStoreW> text) { setRare(&Rare::password, std::move(text)); }
    void setDetail(std::unique_ptr<StrStoreW> text) { setRare(&Rare::detail, std::move(text)); }
    void setAcceptLanguage(std::unique_ptr<StrStoreW> text) { setRare(&Rare::acceptLanguage, std::move(text)); }
    void setComment(std::unique_ptr<StrStoreW> text) { setRare(&Rare::comment, std::move(text)); }
    // Every owned text reallocated to its length when it has more room.
    void compact();
    // The link's text as written. Set after absoluteURL: a text that ends
    // it (most relative links, every absolute one) is kept as that end
    // rather than in a copy of its own.
    void setLinkText(const StrStoreW &text);
    bool hasLinkText() const { return m_linkText || m_linkTextEnd != kNoTextEnd; }
    // Empty when there is none.
    std::u16string_view linkText() const;

    StrStoreW absoluteURL; // never changed once the link text is set
    const StrStoreW *expectedMediaType = nullptr; // pooled
    const StrStoreW *userAgent = nullptr;         // pooled
    const StrStoreW *statusText = nullptr;        // pooled
    const StrStoreW *linkType = nullptr;          // pooled
    const StrStoreW *contentType = nullptr;       // pooled
    EditorLinkStoreSupport *support = nullptr;    // not owned
    std::unique_ptr<StrStoreW> localPath;
    int32_t bytes = 0;
    int32_t responseTime = -1;
    uint32_t flags = 0;
    int8_t status = linkstatus::kNotChecked;
    bool isLocal = false;
    // A batch run's book-keeping of a record its documents share
    // (SharedLinkStore): its hash (0 until made), the occurrences that point
    // to it, its slot in the run's array of distinct links, the serial of
    // its last retirement, and what the run knows of the checker's answer.
    uint8_t shareAnswer = 0;
    uint32_t shareCount = 0;
    uint32_t shareSlot = 0;
    uint32_t shareRetired = 0;
    uint32_t shareHash = 0;

private:
    static constexpr uint32_t kNoTextEnd = UINT32_MAX;

    struct Rare {
        std::unique_ptr<StrStoreW> userName;
        std::unique_ptr<StrStoreW> password;
        std::unique_ptr<StrStoreW> detail;
        std::unique_ptr<StrStoreW> acceptLanguage;
        std::unique_ptr<StrStoreW> comment;
        std::unique_ptr<StrStoreW> checkURL; // set only when it differs from absoluteURL
        std::unique_ptr<VariableStore> scriptValue;
    };
    // The block is made by the first text set, and stays.
    void setRare(std::unique_ptr<StrStoreW> Rare::*member, std::unique_ptr<StrStoreW> text);
    Rare &rare();

    std::unique_ptr<Rare> m_rare;
    std::unique_ptr<StrStoreW> m_linkText; // when the text does not end absoluteURL
    uint32_t m_linkTextEnd = kNoTextEnd;   // else its length there
    bool m_checkIsAbsolute = false;
};

// One occurrence of a link in the document.
class EditorLinkStore_Loc {
public:
    EditorLinkStore_Loc() = default;
    ~EditorLinkStore_Loc();
    EditorLinkStore_Loc(const EditorLinkStore_Loc &) = delete;
    EditorLinkStore_Loc &operator=(const EditorLinkStore_Loc &) = delete;

    // Its 1-based place among the document's links: the place kept when a
    // batch run let go of the others, else its index in the array + 1.
    uint32_t placeAt(uint32_t index) const { return place ? place : index + 1; }

    EditorLinkStore_Main *link = nullptr;
    uint32_t line = 0;      // 1-based; 0 when the engine gave none
    uint32_t character = 0; // 1-based; 0 when the engine gave none
    uint32_t place = 0;     // see placeAt; 0 while the array holds every link
    bool ownsLink = true;
};

using LinkOccurrenceArray = PointerArrayManagerExT<EditorLinkStore_Loc>;
using LinkArray = PointerArrayManagerExT<EditorLinkStore_Main>;

// Counters of a link array.
namespace linkcounter {
inline constexpr int kHoldsResult = 0;
inline constexpr int kGood = 1;
inline constexpr int kBad = 2;
inline constexpr int kNotChecked = 3;
inline constexpr int kCurrent = 4;
inline constexpr int kWarning = 5;
inline constexpr int kCount = 6;
} // namespace linkcounter

namespace EditorLinkStore {

inline constexpr const char16_t *kOnlyOneArray = u"2012112900: only one array allowed";
inline constexpr const char16_t *kCheckURLOnRecord = u"EditorLinkStore::setString(): 2011020703";
inline constexpr const char16_t *kNotAvailable = u"(NA)";
inline constexpr const char16_t *kErrorComputingPath = u"[error computing path]";
inline constexpr const char16_t *kNoType = u"[not available]";
inline constexpr const char16_t *kNotCheckedText = u"[not checked]";
inline constexpr const char16_t *kCantComputePath = u"Can't compute abs path";
inline constexpr const char16_t *kCheckRelativePath =
    u"Check the relative path and make sure that an absolute path can be properly computed from it.";
inline constexpr const char16_t *kNoSiteRoot =
    u"A link from the site's root (\"/\") is checked only in a folder target, whose folder is the site's root.";

// Fills the occurrence array from the result's named arrays: 0 filled, 1
// for a negative handle (the array emptied and marked filled), 2 when the
// array already holds a result's links (nothing done). A missing array or
// pool record is made. linkArray must be null: the occurrence array is the
// one filled (otherwise raises kOnlyOneArray). outCount (when given) gets
// the number of links the result has. siteRoot, for a document read from
// disk, is where links that begin with "/" lead: a URL without its final
// "/" that such a link is appended to, or an empty text when the document
// has no site (those links are then not checked); null resolves them
// against the base like any other link.
int setString(int32_t h, std::unique_ptr<LinkOccurrenceArray> &array, std::unique_ptr<LinkArray> *linkArray,
              std::unique_ptr<EditorLinkStoreSupport> &pools, const fileinfoextraclass *request,
              uint32_t *outCount, const char16_t *base, const char16_t *siteRoot = nullptr);

// Makes the pool record when missing and replaces the array by a new empty
// owning one with six zero counters.
void createStores(std::unique_ptr<LinkOccurrenceArray> &array, std::unique_ptr<EditorLinkStoreSupport> &pools);
void createStores(std::unique_ptr<LinkArray> &array, std::unique_ptr<EditorLinkStoreSupport> &pools);

} // namespace EditorLinkStore

// The folder below which a request of url sends its credentials: the site
// root when the interface option says so, else url's folder; empty when it
// cannot be worked out.
StrStoreW credentialsFolder(const StrStoreW &url);

// The order of the batch run's distinct links; 0 means the same link.
int compareLinkCheckTargets(const EditorLinkStore_Main *a, const EditorLinkStore_Main *b);

// What the documents layer asks of the link code.
struct DocumentLinkHooks {
    // Reads the links of the document's result into its link array (made
    // when missing); the reading's result.
    int (*readLinks)(fileinfoclass &doc) = nullptr;
    // Refreshes the link array from what the checker found (options).
    void (*updateLinkArray)(fileinfoclass &doc, uint32_t options) = nullptr;
    // Queues the links of the array with the background checker.
    void (*startBackgroundLinkChecks)(fileinfoclass &doc) = nullptr;
};

// The hooks, filled with the link store's operations.
DocumentLinkHooks &documentLinkHooks();
