/* What the link checker reports about one URL, and what a caller hands it
 * when queueing one. Plain values, copied out of the checker under its lock. */
#pragma once

#include "engine/engineprivate.h"

#include <QString>
#include <cstdint>

namespace qx::linkcheck {

// Status values shared with the editor's link store.
enum LinkStatus : int {
    StatusNotChecked = -1, // queued, running or unknown
    StatusGood = 2,
    StatusBad = 3,
    StatusWarning = 4,
};

// Per-link flag bits (the engine's per-index flag word).
enum LinkFlag : uint32_t {
    // The link waits in the queue until this bit is cleared, so that its
    // settings can be completed before a running check picks it up.
    FlagHold = 0x800,
};

// Outcome of one check. `status` stays negative until the check ended.
struct LinkResult {
    int status = StatusNotChecked;
    QString statusText;  // e.g. "200 OK", "Timed Out", "File Not Found"
    QString detail;      // redirects taken, transport error, credentials note
    QString contentType; // as the server sent it (parameters kept)
    qint64 bytes = 0;    // size of the resource; 0 when unknown
    int responseMs = -1; // time of all requests of the check; -1 when none
    // Timed out before the host's name was looked up: like a name that does
    // not resolve, it says the host cannot be reached (no network?).
    bool lookupTimedOut = false;
    QString finalUrl;    // where the redirects ended (the URL when none)
};

// One link to check, with the settings that apply to it alone.
struct LinkRequest {
    LinkRequest() = default;
    LinkRequest(QString linkUrl) : url(std::move(linkUrl)) {} // NOLINT: a URL is a request
    QString url;
    QString user;           // Basic credentials, sent only to the link's own host
    QString password;
    QString userAgent;      // empty: the checker's default
    QString acceptLanguage; // empty: none sent
    QString linkType;       // the document's type of the link, kept for callers
    uint32_t flags = 0;     // LinkFlag bits
};

} // namespace qx::linkcheck
