/* Media-type tests by kind: is a content type a style sheet, a script, an
 * image, and so on. Parameters (";charset=...") and case are ignored. */
#pragma once

#include "engine/engineprivate.h"

#include <QString>

namespace qx::linkcheck {

enum class MediaKind {
    JavaScript,
    Css,
    Binary, // content a text editor should not open
    Image,
    Audio,
    Video,
    Json,
    Xml,
    Png,
};

// The content type without parameters, trimmed and lower-cased.
QString essenceOf(const QString &contentType);

// True when the content type belongs to the kind.
bool isMediaKind(MediaKind kind, const QString &contentType);

} // namespace qx::linkcheck
