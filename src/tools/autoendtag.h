/*
 * The auto end tag: the end tag of the nearest element before the caret
 * that is still open. End tags passed on the way back wait for their start
 * tags; a script element and everything in it are passed whole; elements
 * that take no end tag (the engine knows which) are passed over. Works on
 * the document's own text; the command inserts the text it gives.
 */
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string_view>

struct AutoEndTagResult {
    enum Outcome { Insert, CaretInTag, Unable };
    static constexpr const char16_t *kCaretInTag = u"The caret cannot be in a tag when auto-inserting end tags.";
    static constexpr const char16_t *kUnable = u"Unable to auto-insert end tag. Can a valid end tag be here?";

    Outcome outcome = Unable;
    // What to insert at the caret: "</" + the name as written + ">", or in
    // completing mode only the name and ">".
    QString text;
    // The mode the text was made for (a "</" typed just before the caret
    // turns mode 0 into 1).
    int mode = 0;
};

// text: the document's UTF-8 text; caret: the caret's byte position. Mode
// 0 inserts a whole end tag, mode 1 completes a "</" the user has typed.
// takesEndTag: whether an element (by its name as written) takes an end tag.
AutoEndTagResult autoEndTagText(std::string_view text, std::ptrdiff_t caret, int mode,
                                const std::function<bool(const QString &name)> &takesEndTag);
