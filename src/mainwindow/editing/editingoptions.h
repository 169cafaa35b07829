/*
 * The editor options the editing commands read: bits of the interface
 * settings words, set in the options dialog.
 */
#pragma once

#include "core/interfaceclass.h"
#include "core/prgclass.h"

#include <cstdint>

namespace qx::editing {

// "Use Tab Character" (interface Flags40).
inline constexpr uint32_t kFlags1UseTabCharacter = 0x20000000;
// "Auto-type end tags" (interface Flags3).
inline constexpr uint32_t kFlags3AutoTypeEndTags = 0x400;
// "Smart Indent/Unindent" and "Auto-complete end tags" (interface Flags4).
inline constexpr uint32_t kFlags4SmartIndent = 0x4000000;
inline constexpr uint32_t kFlags4AutoCompleteEndTags = 0x10000000;
// The clipboard tip's bit of TipFlags.
inline constexpr uint32_t kTipClipboard = 0x10000000;

inline bool interfaceBit(uint32_t interfaceclass::*word, uint32_t bit)
{
    return prg && prg->ifc && (((*prg->ifc).*word) & bit);
}

inline bool useTabCharacter() { return interfaceBit(&interfaceclass::flags1, kFlags1UseTabCharacter); }
inline bool smartIndent() { return interfaceBit(&interfaceclass::flags4, kFlags4SmartIndent); }
inline bool autoCompleteEndTags() { return interfaceBit(&interfaceclass::flags4, kFlags4AutoCompleteEndTags); }
inline bool autoTypeEndTags() { return interfaceBit(&interfaceclass::flags3, kFlags3AutoTypeEndTags); }

} // namespace qx::editing
