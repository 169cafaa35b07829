/*
 * UTF-16 texts to QString and back, for the places where Qt needs a
 * QString. Both hold UTF-16, so the conversion is a copy of the units and
 * nothing else; a view of a QString copies nothing.
 */
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace qx::support {

// A copy of text as a QString (null for an empty view without data).
inline QString toQString(std::u16string_view text) { return QString::fromUtf16(text.data(), qsizetype(text.size())); }
// A NUL-terminated text, as engine calls return it: null gives a null QString.
inline QString toQString(const char16_t *text) { return text ? QString::fromUtf16(text) : QString(); }

// The units of text, valid while text lives unchanged.
inline std::u16string_view u16View(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size())};
}
inline std::u16string toU16String(const QString &text) { return std::u16string(u16View(text)); }

} // namespace qx::support
