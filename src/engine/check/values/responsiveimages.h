/*
 * The values of responsive images: a srcset's image candidates (a URL, then
 * a width "100w" or a pixel density "2x"), and a sizes attribute's source
 * size list (media conditions, each with the width the image takes, and a
 * last width for when none matches). What the element's other attributes
 * make of them is the caller's.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

struct Srcset {
    std::u16string fault; ///< why the value is wrong, empty when it is fine
    std::vector<std::string_view> urls;
    bool widths = false;    ///< a candidate gives a width
    bool densities = false; ///< a candidate gives a pixel density, or nothing (1x)
    std::string_view firstDensity; ///< the first candidate without a width, as written
};

/// Reads a srcset value.
Srcset readSrcset(std::string_view value);

/// A source size list: why it is wrong; startsWithAuto tells whether its first size is "auto".
std::u16string sizesFault(std::string_view value, bool &startsWithAuto);

/// What is wrong with the URL of a srcset candidate, empty when nothing is.
std::u16string srcsetUrlFault(std::string_view url);

} // namespace qx::engine
