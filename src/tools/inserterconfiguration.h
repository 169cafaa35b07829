/*
 * Reading an inserter's configuration file: an XML node file whose root
 * element "pyxtaginserterconfiguration" holds one "tag" element per item.
 * Plain UTF-8 files are scanned in one pass; every other file goes through
 * the program's node reader.
 * The file is outside input: a missing, damaged, too large or too deeply
 * nested file gives an error and changes nothing.
 */
#pragma once

#include "support/pointerarraymanager.h"
#include "support/strstorew.h"
#include "tools/ticlass.h"

#include <memory>

class ErrorStoreW;

namespace inserters {

inline constexpr const char16_t *kRootElement = u"pyxtaginserterconfiguration";
inline constexpr const char16_t *kItemElement = u"tag";
inline constexpr int32_t kNoRootCode = 2004120701;
inline constexpr const char16_t *kNoRootText = u"can't find \"pyxtaginserterconfiguration\" tag";
// A configuration larger than this is refused before it is read.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;
inline constexpr int32_t kTooLargeCode = 2024060101;

// Result codes of readConfiguration.
inline constexpr int kRead = 0;
inline constexpr int kNoItemArray = -1;
inline constexpr int kFileUnreadable = -2;
inline constexpr int kNoRoot = -3;

// Reads fileName into items (made when null, else emptied first): 0, or -2
// when the file cannot be read or parsed (items untouched), -3 when the
// root element is missing (items emptied). errors is reset first and then
// holds the reason of a failure.
int readConfiguration(const StrStoreW &fileName, std::unique_ptr<PointerArrayManagerT<ticlass>> &items,
                      ErrorStoreW &errors);

// The general road of readConfiguration, through the node reader: every
// file, whatever its encoding or form. readConfiguration takes a faster road
// for plain UTF-8 files that gives the same items.
int readWithNodeReader(const StrStoreW &fileName, std::unique_ptr<PointerArrayManagerT<ticlass>> &items,
                       ErrorStoreW &errors);

} // namespace inserters
