/*
 * SpecificLocationW: a source location in a text (the line and character a
 * piece of text came from, and how far its run on that line reaches). Rich
 * strings (StrStoreExW) keep these per character, sparsely.
 */
#pragma once

#include <cstdint>

class StrStoreW;

struct SpecificLocationW {
    int32_t span = -1;      // characters covered, to the end of the run on the line; -1: not set
    int32_t line = -1;      // counted from 1; 0 or -1: no line
    int32_t character = -1; // position in the line, counted from 1; -1: not set

    // The unset location: all three fields -1.
    static constexpr SpecificLocationW unset() { return SpecificLocationW{}; }
    bool isUnset() const noexcept { return span == -1 && line == -1 && character == -1; }
    bool operator==(const SpecificLocationW &) const = default;
};

// Appends the location's line in decimal, ":" and its character (column) in
// decimal to target (script values of the location kind written as text).
// Returns target.
StrStoreW &appendLocationLineColumn(StrStoreW &target, const SpecificLocationW &location);
