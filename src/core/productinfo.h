/*
 * The product's name and version as the program shows them and sends them
 * to its web site.
 */
#pragma once

#include <cstdint>

namespace productinfo {
inline constexpr const char16_t *kVersionText = u"17.0400";
inline constexpr int32_t kVersionNumber = 170400;
// Follows the version where the edition is named ("17.0400 Pro").
inline constexpr const char16_t *kEditionWord = u" Pro";
inline constexpr const char16_t *kProductLine = u"PYX Quillox Professional v17.0400";
inline constexpr const char16_t *kNoticeText = u"Copyright (C) 2026 Brembly. All rights reserved.";
} // namespace productinfo
