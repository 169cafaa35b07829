/*
 * Free functions of the text encoders that go with the encoder members of
 * StrStoreW (strstorew.h, section "encoders"): HTML reference helpers, URL
 * escapes, script links, base64, plural nouns and the key of the stored-string
 * scrambler. Implemented in strstorew_encoders.cpp.
 */
#pragma once

#include "support/strstorew.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Option bits of unescapeBasicHtml.
namespace UnescapeHtml {
constexpr uint32_t kAmp = 1;       // "&amp;" to '&' (always first)
constexpr uint32_t kLt = 2;        // "&lt;" to '<'
constexpr uint32_t kGt = 4;        // "&gt;" to '>'
constexpr uint32_t kQuot = 8;      // "&quot;" to '"'
constexpr uint32_t kNewString = 16; // make a new string in the slot
} // namespace UnescapeHtml

// Copies source into the string in slot and turns the basic references chosen
// by the options back into characters (case-sensitive, in the order amp, lt,
// gt, quot, so "&amp;lt;" ends as '<'). With UnescapeHtml::kNewString a new
// string of exact capacity replaces whatever slot held; otherwise an empty
// slot is left alone.
void unescapeBasicHtml(std::unique_ptr<StrStoreW> &slot, const StrStoreW &source, uint32_t options);

// Whether text holds the start of a character reference: an '&' followed by
// letters or digits and ';', by a name usable without ';', or by '#'.
// *position (when given) receives the index of that '&'. False for null.
bool findCharacterReference(const char16_t *text, int32_t *position);

// The URL escape at position of s: '+' gives a space with *skip 0, '%' and two
// hexadecimal digits give their byte with *skip 2; anything else gives 0.
int decodeUrlEscape(const StrStoreW &s, uint32_t position, int *skip);

// Option bits of getUrlFromScriptLink.
namespace ScriptLink {
constexpr uint32_t kJavascriptOpenWindow = 1; // "javascript...openwindow(...)"
constexpr uint32_t kLinkPage = 2;             // "linkpage(...)"
} // namespace ScriptLink

// The quoted address inside a script link such as
// javascript:openWindow('page.html'). Returns target, or null when the link
// is null, empty or not of that form; an empty quoted part clears target.
StrStoreW *getUrlFromScriptLink(const char16_t *link, StrStoreW *target, uint32_t options);

// Base64 (RFC 4648 alphabet, '=' padding) of n bytes: 4 x ((n + 2) / 3)
// characters, not terminated; *outLength (when given) receives the count.
// Null when the block cannot be allocated.
std::unique_ptr<char[]> base64Encode(const void *bytes, size_t n, size_t *outLength);

// The bytes of n base64 characters; n must be a multiple of 4, else null.
// The length is 3n/4 less one per '=' in the last two positions ('=' adds
// zero bits; characters outside the alphabet count as zero bits too).
std::unique_ptr<uint8_t[]> base64Decode(const char *chars, size_t n, size_t *outLength);

// The noun with "s" appended unless count is 1; a null noun gives an empty
// string.
StrStoreW pluralize(const char16_t *noun, int count);

// The fixed values of the stored-string scrambler. Stored user names and
// passwords are only readable with the values they were written with; the
// defaults are the program's built-in ones.
struct StoredStringScramblerKey {
    std::u16string prefix = u"~S#"; // marks a scrambled value
    std::u16string suffix = u"#";   // ends it
    uint8_t mask = 0x6B;                 // combined with every byte
    uint8_t startValue = 0xA5;           // "previous byte" of the first one
    uint8_t rotationOffset = 3;          // rotation = (previous + offset) mod 8
    uint32_t hashSeed = 0x5C3A91E7u;     // seed of the check value
};

// The key in use (the built-in values until set).
StoredStringScramblerKey storedStringScramblerKey();
// Replaces the key (from the settings); false, key unchanged, when the
// prefix or suffix is empty. Thread-safe.
bool setStoredStringScramblerKey(const StoredStringScramblerKey &key);
// Back to the built-in values.
void resetStoredStringScramblerKey();
