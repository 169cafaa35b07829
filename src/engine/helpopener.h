/*
 * Opening URLs, files and help topics for PYXDisplayHelpW/PYXDisplayHelp.
 * Everything goes through one replaceable opener; the default hands the URL
 * to QDesktopServices (whose own per-scheme handlers tests can install).
 * Help topics are HTML files in share/help.
 */
#pragma once

#include <QUrl>

#include <cstdint>
#include <functional>
#include <string_view>

namespace qx::engine {

/// Opens a URL; true when it was handed to a viewer.
using UrlOpener = std::function<bool(const QUrl &)>;

/// Replaces the opener (null restores the default). Thread-safe.
void setUrlOpener(UrlOpener opener);

/// 35001: opens a URL, or a local path as a file URL. 0 done, negative failure.
int32_t openUrlOrFile(std::u16string_view text);
/// 35002: opens a help topic file ("getting_started.htm", optionally with a
/// "#fragment"). kFail when the topic file does not exist.
int32_t openHelpTopic(std::u16string_view topic);
/// 35000: opens the help on one message flag (its number as decimal text).
int32_t openFlagHelp(std::u16string_view flagNumber);

} // namespace qx::engine
