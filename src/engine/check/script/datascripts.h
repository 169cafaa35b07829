/*
 * Scripts that hold data rather than code: an import map ("importmap"), one
 * JSON object whose "imports", "scopes" and "integrity" map module
 * specifiers, scopes and modules to URLs, and JSON-LD ("application/ld+json"),
 * which must be JSON. Each fault is reported where it stands in the script.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/messagesink.h"

#include <string_view>

namespace qx::engine {

enum class DataScript { Json, ImportMap };

/// The kind of data a script's "type" names, if it is one that is checked.
bool dataScriptKind(std::u16string_view type, DataScript &kind);

/// Checks the document's text in [begin, end) as a script of data of kind.
void checkDataScript(MessageSink &sink, size_t begin, size_t end, DataScript kind);

} // namespace qx::engine
