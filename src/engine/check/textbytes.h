/*
 * Characters a page may not hold, found in its decoded text: runs of bytes
 * that were not valid in the page's encoding (the decoder keeps each such
 * byte as a lone surrogate U+DC80 to U+DCFF, which no valid text holds) and
 * the NUL character, one message per run at its place; and a warning on
 * each line whose text is not in Unicode Normalization Form C, on the first
 * character of a private use area (written or referenced) and on a
 * combining character that begins the text after a tag.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/messagesink.h"

#include <string>
#include <string_view>

namespace qx::engine {

/// Reports the runs of escaped bytes (when bytesEscaped: the text was
/// decoded by support/utf8escape.h) and of NUL characters in text, and the
/// lines that are not in Normalization Form C.
void checkTextCharacters(std::u16string_view text, bool bytesEscaped, MessageSink &sink);

} // namespace qx::engine
