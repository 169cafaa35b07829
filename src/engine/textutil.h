/*
 * Small text helpers of the engine: numbers in the "C" locale, and the
 * shared ones it uses everywhere: UTF-16 <-> QString (support/qtext.h),
 * ASCII case folding and trimming (support/asciitext.h, through the
 * checking core's markupscanner.h).
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/html/markupscanner.h"

#include "support/qtext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::engine {

using qx::support::toQString;
using qx::support::toU16String;
using qx::support::u16View;

/// Decimal text of a number.
std::u16string numberText(int64_t n);

} // namespace qx::engine
