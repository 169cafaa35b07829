/*
 * Web addresses in plain text: finding "http://" and "https://" addresses and
 * turning them into HTML links (the batch report's messages, the update
 * reply).
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>
#include <string_view>

// Position of the first "http://" or "https://" (any case) at or after from,
// or -1. end receives the index of the address's last character: the address
// runs over ASCII letters and digits, URL code points, one "#" and "%" with
// two hexadecimal digits, less one final ")", ",", ".", ":" or ";".
int findNextWebURL(std::u16string_view text, int from, int &end);

// convertURLsToLinks flags.
inline constexpr uint32_t kLinkEscapeHref = 0x1;     // the href escaped as HTML text
inline constexpr uint32_t kLinkNewWindow = 0x2;      // title and target="_blank"

// In place: every address findNextWebURL finds becomes
// <a href="address">address</a>; a bare "http://" or "https://" stays as it
// is. Nothing happens to a text without "http" (any case).
void convertURLsToLinks(StrStoreW &text, uint32_t flags);
