/*
 * Numbers to and from text, always in the "C" locale whatever the user's
 * locale is: a '.' decimal point and no digit grouping, so settings and lists
 * written under one locale read back under another.
 */
#pragma once

#include <cstdint>
#include <cstddef>
#include <string>

// Skips C white space, reads an optionally signed decimal integer (clamped to
// the 32-bit range) and returns it; 0 for a null text or no digits. *end (when
// given) points behind the digits, or at text when there were none.
int32_t parseInteger(const char16_t *text, const char16_t **end = nullptr);

// Reads an unsigned decimal number after ASCII white space ('0'-'9' only,
// clamped to 32 bits) into *result (when given); *end (when given) points
// behind the digits. A '+' is accepted only when flags is given. Returns false
// for a null text, an empty text or no digit. With flags: true, and *flags
// gets bit 0 for a '+' and bit 1 when something follows the digits. Without
// flags and end: whether the text held nothing but the number. Without flags
// but with end: true.
bool parseUnsignedDecimal(uint32_t *result, const char16_t *text, uint32_t *flags = nullptr,
                          const char16_t **end = nullptr);

namespace qx::support {

// Formats value with a printf format that holds exactly one floating-point
// conversion (%f, %e, %g or %a, with optional flags, an optional 'l', width
// and precision of at most three digits; "%%" anywhere) in the "C" locale.
// False, out untouched, for any other format: a format never reaches printf
// unchecked.
bool formatDouble(double value, const char16_t *format, std::u16string &out);

// Reads a floating-point number at the start of text as wcstod does in the
// "C" locale (no leading white space skipped); *used (when given) gets the
// units read, 0 when none.
double parseDouble(const char16_t *text, size_t length, size_t *used = nullptr);

} // namespace qx::support
