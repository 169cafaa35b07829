/*
 * Host names and IP address literals: the host part of a URL in its canonical
 * ASCII form. A domain name goes through name preparation (nameprep) and
 * punycode per label (ICU's IDNA2003 conversions) with the DNS length rules;
 * a bracketed IPv6 literal is parsed into eight pieces and written back
 * compressed. Also the file URL <-> local path conversions.
 *
 * Every failure returns false, leaves the output empty and adds exactly one
 * message (code 0) to the caller's ErrorStoreW when one is given; the caller
 * decides whether it is fatal. There is no IPv4 host parser: "192.168.0.1" is
 * a domain name made of digit labels.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>
#include <string_view>

class ErrorStoreW;

// An IPv6 address: eight 16-bit pieces, in order.
class JyxIPv6Address {
public:
    static constexpr int kPieceCount = 8;

    // Piece 0..7; any other index raises JyxException "piece index >=8".
    uint16_t &piece(int index);
    uint16_t piece(int index) const;
    void clear() noexcept;

private:
    uint16_t pieces[kPieceCount] = {};
};

// The URL host parser: "[...]" is an IPv6 literal (written back compressed in
// brackets); anything else is percent-decoded (UTF-8), made ASCII by
// domainToAscii and checked for characters a host may not hold.
bool parseHost(StrStoreW &out, std::u16string_view input, ErrorStoreW *errors);

// domainNameToAscii with the STD3 rules off and the length check on.
bool domainToAscii(StrStoreW &out, std::u16string_view input, ErrorStoreW *errors);

// Nameprep of the whole name, punycode of every label holding a character
// from U+0080 up, then (checkLengths) labels of 1 to 63 characters (an empty
// last label is the root) and a name of at most 253. Labels joined with ".".
bool domainNameToAscii(StrStoreW &out, std::u16string_view input, bool useStd3Rules, bool checkLengths,
                       ErrorStoreW *errors);

// Punycode ("xn--...") of one prepared label, in place; false (label
// unchanged) when the conversion fails.
bool labelToAscii(StrStoreW &label, bool useStd3Rules);

// True for a non-empty label of characters below U+0080 only.
bool isAsciiLabel(std::u16string_view label) noexcept;

// The IPv6 parser (text between the brackets). On failure the pieces are
// zero.
bool parseIPv6(JyxIPv6Address &out, std::u16string_view input, ErrorStoreW *errors);

// Lower-case hexadecimal pieces, the first longest run of two or more zero
// pieces written "::"; in brackets when withBrackets. Returns out.
StrStoreW &serializeIPv6(StrStoreW &out, const JyxIPv6Address &address, bool withBrackets);

// Parses and serialises; an input that does not parse gives an empty text.
void normalizeIPv6(StrStoreW &out, std::u16string_view input, bool withBrackets);

// A "file:" URL held in text becomes a local path, in place: drive paths get
// backslashes ("C:\x"), "file://host/share" a UNC path, "file:///home/x" the
// POSIX path "/home/x"; escapes are decoded as UTF-8. False (text unchanged)
// for anything that is not a file URL or a result of 2,084 units or more.
bool pathFromFileURL(StrStoreW &text);

// A local absolute path (drive, UNC or POSIX) becomes a "file:" URL; any other
// text (already a URL, a relative path) is copied unchanged, which counts as
// success. False with an empty output for a result of 2,084 units or more.
bool fileURLFromPath(StrStoreW &out, std::u16string_view path);
