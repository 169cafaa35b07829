/* What a queued URL asks the checker to do: an HTTP(S) request, a look for a
 * local file, or nothing (schemes the checker does not check). */
#pragma once

#include "engine/engineprivate.h"

#include <QByteArray>
#include <QString>

namespace qx::linkcheck {

struct LinkTarget {
    enum Kind { Unsupported, Http, File, Malformed };
    Kind kind = Unsupported;
    QByteArray fetchUrl; // Http: the encoded URL without its fragment
    QString hostKey;     // Http: "scheme://host:port", the unit of connection limits
    QString path;        // File: the local path

    // Links that differ only in their fragment share one check.
    QString cacheKey() const;
};

// Classifies a link as queued: "http:"/"https:" URLs, "file:" URLs, and
// absolute local paths (POSIX, or drive and UNC paths of stored lists).
LinkTarget classifyLink(const QString &url);

// "scheme://host:port" of an encoded URL, lower-cased; empty when it has no host.
QString hostKeyOf(const QByteArray &encodedUrl);

} // namespace qx::linkcheck
