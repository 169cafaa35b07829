/*
 * The URL Standard's host parser: IPv6 addresses in brackets, domains made
 * ASCII by Unicode IDNA processing (ICU's UTS #46) and read as IPv4
 * addresses where they end in a number, and the opaque hosts of URLs that
 * are not special. Used by the URL parser (urlparser.cpp).
 */
#pragma once

#include "support/url/urlrecord.h"

#include <string_view>
#include <vector>

namespace qx::support::url {

// Parses input as a host; special: the URL's scheme is special (else the
// host is opaque). Sets kind and host (serialised) and returns true, or
// returns false on failure. Validation errors go to issues (may be null).
bool parseHost(std::u32string_view input, bool special, HostKind &kind, std::string &host, std::vector<Issue> *issues);

// Appends c as UTF-8 to out.
void appendUtf8(std::string &out, char32_t c);

// Appends c to out, its UTF-8 bytes as "%XX" (upper-case hexadecimal) when
// inSet(byte) says the byte is in the percent-encode set.
template <typename InSet> void percentEncode(std::string &out, char32_t c, InSet inSet)
{
    if (c < 0x80 && !inSet(static_cast<unsigned char>(c))) {
        out.push_back(static_cast<char>(c));
        return;
    }
    std::string bytes;
    appendUtf8(bytes, c);
    constexpr char kHex[] = "0123456789ABCDEF";
    for (const char b : bytes) {
        const auto byte = static_cast<unsigned char>(b);
        if (!inSet(byte)) {
            out.push_back(b);
            continue;
        }
        out.push_back('%');
        out.push_back(kHex[byte >> 4]);
        out.push_back(kHex[byte & 0xF]);
    }
}

// The C0 control percent-encode set: C0 controls and bytes above 0x7E.
constexpr bool inC0ControlSet(unsigned char b) noexcept
{
    return b < 0x20 || b > 0x7E;
}

constexpr bool isAsciiHex(char32_t c) noexcept
{
    return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}

} // namespace qx::support::url
