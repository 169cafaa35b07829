/*
 * Small text helpers of the engine: UTF-16 <-> QString, numbers in the "C"
 * locale. ASCII case folding and trimming are the checking core's
 * (equalsNoCase, lowerAscii, trimAscii).
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/check/markupscanner.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

namespace qx::engine {

inline QString toQ(std::u16string_view s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
inline std::u16string fromQ(const QString &s)
{
    return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size()));
}

/// Decimal text of a number.
std::u16string numberText(int64_t n);

} // namespace qx::engine
