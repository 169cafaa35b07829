/*
 * Opening URLs, files and help topics for PYXDisplayHelpW/PYXDisplayHelp,
 * through the platform's shell opener (help topics are HTML files in
 * share/help).
 */
#pragma once

#include "engine/engineprivate.h"

#include <cstdint>
#include <string_view>

namespace qx::engine {

/// 35001: opens a URL, or a local path as a file URL. 0 done, negative failure.
int32_t openUrlOrFile(std::u16string_view text);
/// 35002: opens a help topic file ("getting_started.htm", optionally with a
/// "#fragment"). kFail when the topic file does not exist.
int32_t openHelpTopic(std::u16string_view topic);
/// 35000: opens the help on one message flag (its number as decimal text).
int32_t openFlagHelp(std::u16string_view flagNumber);

} // namespace qx::engine
