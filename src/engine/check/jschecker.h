/*
 * The engine's own script check: a small JavaScript tokenizer that reports
 * unbalanced braces, brackets and parentheses, and unterminated strings,
 * template literals, regular expressions and comments. It tells a regular
 * expression from a division by the token before the "/".
 */
#pragma once

#include "engine/check/messagesink.h"

namespace qx::engine {

/// Checks the document's text in [begin, end) as JavaScript; message
/// positions are document positions.
void checkJavaScript(MessageSink &sink, size_t begin, size_t end);

} // namespace qx::engine
