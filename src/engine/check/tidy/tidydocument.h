/*
 * Where the engine's libtidy documents are made. libtidy keeps some state for
 * the whole process that its first document sets up: its language (chosen
 * from the C library's locale, with the thread-unsafe setlocale, on every new
 * document until a program chooses one), the map of character classes, the
 * default error output. Set up once here, before any document, that state is
 * only read by the documents made at once on several threads. A
 * document is parsed, repaired and printed on one thread: the table of
 * element definitions its parse sets for its doctype is that thread's own
 * (threadtags.c).
 */
#pragma once

#include "engine/engineprivate.h"

#include <tidy/tidy.h>

namespace qx::engine {

/// A new libtidy document whose blocks come from allocator; null when it
/// cannot be made.
TidyDoc createTidyDocument(TidyAllocator *allocator);

} // namespace qx::engine
