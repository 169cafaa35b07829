/*
 * The engine's script check: each script (a classic or module script, an
 * event-handler attribute, a standalone script document) is compiled by a
 * real ECMAScript compiler without being run, and its first syntax error is
 * reported at its place in the document.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/messagesink.h"
#include "engine/check/script/scriptcompiler.h"

namespace qx::engine {

/// Checks the document's text in [begin, end) as a script of goal; message
/// positions are document positions.
void checkJavaScript(MessageSink &sink, size_t begin, size_t end, ScriptGoal goal);
/// Checks a script document: a classic script, or a module when it only
/// compiles as one.
void checkScriptDocument(MessageSink &sink, size_t begin, size_t end);
/// Checks an event-handler attribute's raw value in [begin, end); character
/// references in it are decoded first.
void checkEventHandler(MessageSink &sink, size_t begin, size_t end);

} // namespace qx::engine
