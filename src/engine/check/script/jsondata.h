/*
 * JSON (RFC 8259) as scripts of data hold it: a parse into a small tree that
 * keeps where each value and key stands, or the first place where the text
 * is no JSON with the reason in the engine's words. Nesting deeper than a
 * fixed limit is refused rather than followed.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <string_view>
#include <vector>

namespace qx::engine {

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Boolean, Number, String, Array, Object };
    Kind kind = Kind::Null;
    size_t offset = 0;               ///< where the value starts in the parsed text
    std::u16string text;             ///< a string's value, escapes decoded
    std::vector<JsonValue> items;    ///< an array's
    std::vector<JsonMember> members; ///< an object's, in the order written
};

struct JsonMember {
    std::u16string key;
    size_t keyOffset = 0;
    JsonValue value;
};

struct JsonFault {
    size_t offset = 0; ///< where the text stops being JSON
    std::u16string why;
};

/// Parses text as one JSON value with white space around it; false, with
/// fault set, when it is not one.
bool parseJson(std::u16string_view text, JsonValue &out, JsonFault &fault);

/// Whether one JSON value starts at from that JavaScript also takes as an
/// expression, end set past it; nothing is kept, so any size costs the same
/// little memory.
bool scanJsonExpression(std::u16string_view text, size_t from, size_t &end);

} // namespace qx::engine
