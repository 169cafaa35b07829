/*
 * The background link check of a link store: links are handed to the
 * engine's link checker (which works in threads of its own), refreshed from
 * what it found, checked against the media type the document expects of
 * them, and counted by status. The documents (on the UI thread) and the
 * batch run (on its worker threads, with its job) use the same operations;
 * the record operations themselves are fileinfoclass's static members
 * (fileinfoclass.h).
 */
#pragma once

#include "documents/links/editorlinkstore.h"

#include <cstdint>

class fileinfoclass;
template <class T>
class PointerArrayManagerT;

// What a batch run decides about its links; the batch job implements it.
class LinkCheckJob {
public:
    struct Credentials {
        StrStoreW userName;
        StrStoreW password;
    };
    virtual ~LinkCheckJob() = default;
    // The first credentials whose path is empty or a prefix (case ignored)
    // of the link's absolute URL; null when none applies.
    virtual const Credentials *findAuthForUrl(const EditorLinkStore_Main &link) = 0;
    // Whether the link is checked (the job's link filters, then its hook);
    // on yes the job attaches its hook's record and sets flag 0x10.
    virtual bool fireLinkCanLinkCheck(EditorLinkStore_Main &link) = 0;
    // The batch option "Disable link media type checking".
    virtual bool mediaTypeCheckDisabled() const = 0;
};

// Queues every link of the array that is not queued yet with the engine's
// link checker (local links and links without an absolute URL never).
void startBackgroundLinkChecks(LinkOccurrenceArray *array, LinkCheckJob *job);

// Every non-local link of every document of the list may be queued again.
void resetLinkCheckStateOfAll(PointerArrayManagerT<fileinfoclass> *list);

// The media-type expectations: kind flag, the engine's test, the message.
struct MediaTypeExpectation {
    uint32_t flag;
    int32_t engineTest;
    const char16_t *before;
    const char16_t *after;
};
extern const MediaTypeExpectation kMediaTypeExpectations[7];

inline constexpr const char16_t *kCheckMediaType = u"Check Media Type";
inline constexpr const char16_t *kHtmlManifest = u"html manifest";
