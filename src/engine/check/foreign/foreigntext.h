/*
 * The CSS and script of SVG style and script elements as the parser decoded
 * them (character references, CDATA sections), each unit placed where it
 * stands in the document; and their check by the document checks that read
 * the document's text: each runs on the decoded text alone, and what it
 * finds is placed back in the document.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/foreign/foreigncontent.h"
#include "engine/check/messagesink.h"

#include <functional>

namespace qx::engine {

/// The contents of an SVG style or script element parsed from source, as
/// the parser decoded them, each unit placed where it stands in the text.
ForeignText readForeignText(const GumboElement &element, const Html5Source &source, bool script);

/// Runs check on a sink over text.text and hands its messages to sink, and
/// the links it adds to links (may be null), at their places in the document.
void checkForeignText(MessageSink &sink, const ForeignText &text, std::vector<CheckLink> *links,
    const std::function<void(MessageSink &inner, std::vector<CheckLink> *innerLinks)> &check);

} // namespace qx::engine
