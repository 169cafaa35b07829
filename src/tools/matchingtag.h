/*
 * Find Matching Tag: for the tag at or before the caret, its partner (the
 * end tag of a start tag, the start tag of an end tag), counting nested
 * elements of the same name. Works on the document's own text; the outcome
 * is a status text and, for a match, where the caret goes.
 */
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

struct MatchingTagResult {
    // The status bar's colour bits (DocumentsPort: green 4; red with a beep
    // 0x12).
    static constexpr uint32_t kFound = 0x4;
    static constexpr uint32_t kFailed = 0x2 | 0x10;

    QString status;
    uint32_t statusFlags = kFailed;
    // The byte position of the first character of the partner's name; -1
    // when none was found.
    std::ptrdiff_t target = -1;
};

// text: the document's UTF-8 text; caret: the caret's byte position.
MatchingTagResult findMatchingTag(std::string_view text, std::ptrdiff_t caret);
