/*
 * Predicates over texts: number and percentage checks of attribute values
 * and settings, matching against lists of texts, and the character classes
 * of XML names. None of them changes its input. Digits are '0'-'9'.
 *
 * A list is an array of pointers to texts that ends with an empty text (a
 * null pointer also ends it).
 */
#pragma once

#include <cstdint>

// Options of checkNumberText.
inline constexpr uint32_t kNumSkipLeadingWhiteSpace = 0x1;   // ASCII white space
inline constexpr uint32_t kNumSkipTrailingWhiteSpace = 0x2;  // ASCII white space
inline constexpr uint32_t kNumAllowMinus = 0x4;              // one leading '-'
inline constexpr uint32_t kNumRequireMinus = 0x8;
inline constexpr uint32_t kNumAllowPoint = 0x10;             // one '.'
inline constexpr uint32_t kNumRequirePoint = 0x20;           // exactly one '.'
inline constexpr uint32_t kNumAllowPercent = 0x40;           // a '%' after the number
inline constexpr uint32_t kNumRequirePercent = 0x80;
inline constexpr uint32_t kNumReturnCode = 0x100;            // return 0 or a negative code
inline constexpr uint32_t kNumFlagAbove100 = 0x200;          // with kNumReturnCode: 1 for a percentage above 100
inline constexpr uint32_t kNumAllowTrailingText = 0x400;

// Codes of checkNumberText with kNumReturnCode.
inline constexpr int kNumInvalid = -1;
inline constexpr int kNumMisplacedMinus = -2;
inline constexpr int kNumSecondPoint = -3;
inline constexpr int kNumMinusRequired = -4;
inline constexpr int kNumOnePointRequired = -5;
inline constexpr int kNumPercentRequired = -6;
inline constexpr int kNumTextAfterNumber = -7;
inline constexpr int kNumNoDigit = -8;

// Options and result bits of isPercentValue.
inline constexpr uint32_t kPercentAcceptDecimal = 1;
inline constexpr uint32_t kPercentIsDecimal = 1;        // bit out: a decimal number
inline constexpr uint32_t kPercentManyDigits = 2;       // bit out: more than three significant digits

// Options of isZeroText.
inline constexpr uint32_t kZeroManyZeros = 1;
inline constexpr uint32_t kZeroSkipSign = 2;

// Kind of isTextOfKind.
inline constexpr int kTextKindDigits = 2;

// Whether text is a number of the form the options allow. Without
// kNumReturnCode: 1 or 0. With it: 0 for a valid number, else a negative
// code (kNumInvalid for a null text); with kNumFlagAbove100 as well, 1 for a
// valid percentage above 100. *end (when given) receives the position behind
// what was read when the text is valid, else null.
int checkNumberText(const char16_t *text, uint32_t options, const char16_t **end = nullptr);
// Whether every unit is a digit (an empty text counts); false for null.
bool isAllDigits(const char16_t *text);
// Digits only, at least one of them not '0'.
bool isPositiveIntegerText(const char16_t *text);
// "0" exactly; kZeroManyZeros: one or more '0'; kZeroSkipSign: after an
// optional '+' or '-'. False for null or empty.
bool isZeroText(const char16_t *text, uint32_t options = 0);
// A text ending in '%': true for a whole number before it (*bits gets
// kPercentManyDigits when more than three digits follow the leading zeros);
// for a decimal number with one '.' *bits gets kPercentIsDecimal and the
// result is true only with kPercentAcceptDecimal. Anything else: false.
bool isPercentValue(const char16_t *text, uint32_t *bits = nullptr, uint32_t options = 0);

// Whether text equals a listed text without regard to case (false for null).
bool isInTextListNoCase(const char16_t *text, const char16_t *const *list);
// Whether text begins with a listed text without regard to case.
bool startsWithTextInListNoCase(const char16_t *text, const char16_t *const *list);
// Whether text begins with a listed text, case-sensitively / without regard
// to case; *index (when given) gets the first such entry, or -1.
bool findPrefixInList(const char16_t *text, const char16_t *const *list, int *index = nullptr);
bool findPrefixInListNoCase(const char16_t *text, const char16_t *const *list, int *index = nullptr);
// Whether text ends with a listed text without regard to case; *index as
// above.
bool findSuffixInListNoCase(const char16_t *text, const char16_t *const *list, int *index = nullptr);

// XML 1.0 (fifth edition) NameStartChar / NameChar for one UTF-16 unit (the
// supplementary range is not recognised).
bool isXmlNameStartChar(char16_t c);
bool isXmlNameChar(char16_t c);
// kTextKindDigits: whether the text is made of digits only (an empty text
// counts). Other kinds and null: false.
bool isTextOfKind(const char16_t *text, int kind);
// Whether the text holds a letter 'A'-'Z'.
bool hasAsciiUpperCase(const char16_t *text);
