/*
 * Looks up which configuration flags an own message of the engine carries. A constant table pairs
 * message ids with flag values, and the one public function searches it by id. No state changes
 * between calls, so their order does not matter.
 */
#include "engine/check/ownmessageflags.h"

#include "engine_ids.h"

#include <array>

namespace qx::engine {

namespace {

struct FlagRow {
    OwnMessage which;
    uint32_t flags;
};

// The array's size is deduced from its rows, so a new row needs no count adjusted. The encoding
// declaration messages share the flag of the character references, so one flag governs both
// groups.
constexpr std::array kOwnMessageFlags{
    FlagRow{OwnMessage::CssUnknownProperty, id::kMessageFlagUnknownCss},
    FlagRow{OwnMessage::CssNotADescriptor, id::kMessageFlagUnknownCss},
    FlagRow{OwnMessage::CssUnknownAtRule, id::kMessageFlagUnknownCss},
    FlagRow{OwnMessage::CssDuplicateProperty, id::kMessageFlagRepeatedCss},
    FlagRow{OwnMessage::JsSyntaxError, id::kMessageFlagScript},
    FlagRow{OwnMessage::SpellingUnknownWord, id::kMessageFlagSpelling},
    FlagRow{OwnMessage::ObsoleteAttribute, id::kMessageFlagObsolete},
    FlagRow{OwnMessage::ObsoleteAttributeNotConforming, id::kMessageFlagObsolete},
    FlagRow{OwnMessage::ObsoleteElement, id::kMessageFlagObsolete},
    FlagRow{OwnMessage::ParseRefSurrogate, id::kMessageFlagReferences},
    FlagRow{OwnMessage::ParseRefZero, id::kMessageFlagReferences},
    FlagRow{OwnMessage::ParseRefC1, id::kMessageFlagReferences},
    FlagRow{OwnMessage::ParseRefOutOfRange, id::kMessageFlagReferences},
    FlagRow{OwnMessage::ParseRefNoSemicolon, id::kMessageFlagReferences},
    FlagRow{OwnMessage::ParseRefNoDigits, id::kMessageFlagReferences},
    FlagRow{OwnMessage::ParseNamedRefNoSemicolon, id::kMessageFlagReferences},
    FlagRow{OwnMessage::MetaCharsetNotInHead, id::kMessageFlagReferences},
    FlagRow{OwnMessage::MetaCharsetAfter1024Bytes, id::kMessageFlagReferences},
    FlagRow{OwnMessage::SecondCharsetDeclaration, id::kMessageFlagReferences},
    FlagRow{OwnMessage::CharsetNotUtf8, id::kMessageFlagReferences},
    FlagRow{OwnMessage::BomDisagreesWithDeclaration, id::kMessageFlagReferences},
};

} // namespace

uint32_t ownMessageFlags(OwnMessage which)
{
    // The first matching row wins: a message that needs several flags must have them combined in
    // one row, not spread over two.
    for (const FlagRow &row : kOwnMessageFlags)
        if (row.which == which)
            return row.flags;
    return 0;
}

} // namespace qx::engine
