/*
 * The CSS and script of SVG style and script elements, checked as the
 * parser decoded them (ForeignText), by the document checks that read the
 * document's text: each runs on the decoded text alone, and what it finds
 * is placed back where the text stands in the document.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/foreign/foreigncontent.h"
#include "engine/check/messagesink.h"

#include <functional>

namespace qx::engine {

/// Runs check on a sink over text.text and hands its messages to sink, and
/// the links it adds to links (may be null), at their places in the document.
void checkForeignText(MessageSink &sink, const ForeignText &text, std::vector<CheckLink> *links,
    const std::function<void(MessageSink &inner, std::vector<CheckLink> *innerLinks)> &check);

} // namespace qx::engine
