// The script tokenizer: one token at the source's read cursor.
#include "script/jyxtoken.h"

#include "support/charclass.h"

namespace JyxToken {

namespace {

// Reads one token at a time from a source text, starting at its read cursor. getNextToken is the
// entry point: it lets readToken skip white space and comments, copy the token's text and move the
// cursor, then looks ahead over white space to tell whether the source is used up. Failures are
// stored in the ErrorStoreW, and while an error is stored getNextToken hands out empty tokens
// without reading. The kProgramMode option decides whether a plus or minus sign is an operator or
// the start of a number.
constexpr char16_t kTextUnclosedComment[] = u"cannot find the end of a comment; looking for '*/'";
constexpr char16_t kTextUnclosedString[] = u"missing closing quotation mark for a string";
constexpr char16_t kTextUnknownCharacter[] = u"cannot determine token type in source \"";
constexpr std::u16string_view kTagGetNextToken = u"2011041183: ";

bool isTokenWhiteSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isHexDigit(char16_t c)
{
    return qx::support::isDecimalDigit(c) || ((c | 0x20) >= u'a' && (c | 0x20) <= u'f');
}

bool isIdentifierChar(char16_t c)
{
    return c == u'_' || qx::support::isDecimalDigit(c) || qx::support::isLetter(c);
}

// Length of a decimal number from p (digits and '.', one exponent with its
// sign).
uint32_t decimalNumberLength(const char16_t *p)
{
    // No length is passed, so the text must end in some other character, such as a terminating
    // null. 1.5e-3 gives 6, and 1e2e3 gives 3 because a second exponent ends the number. Dots are
    // not counted.
    const char16_t *start = p;
    bool exponent = false;
    for (;;) {
        const char16_t c = *p;
        if (qx::support::isDecimalDigit(c) || c == u'.') {
            ++p;
        } else if ((c == u'e' || c == u'E') && !exponent) {
            exponent = true;
            ++p;
            if (*p == u'+' || *p == u'-')
                ++p;
        } else {
            break;
        }
    }
    return uint32_t(p - start);
}

// Length of the operator at p (one to three characters).
uint32_t operatorLength(const char16_t *p, bool programMode)
{
    // Needs a readable character behind the operator. p[2] is looked at only after p[1] has
    // matched, so one terminating null is enough.
    const char16_t c = p[0];
    const char16_t n = p[1];
    switch (c) {
    case u'+':
    case u'-':
        if (n == u'=')
            return 2;
        // Outside program mode, ++ and -- are not joined into one token.
        if (programMode && n == c)
            return 2;
        return 1;
    case u'=':
        // The longest form is tried first; otherwise === would be split into == and =.
        if (n == u'=' && p[2] == u'=')
            return 3;
        return (n == u'=' || n == u'>') ? 2 : 1;
    case u'!':
        if (n == u'=' && p[2] == u'=')
            return 3;
        return n == u'=' ? 2 : 1;
    case u'<':
        if (n == u'<' && p[2] == u'=')
            return 3;
        return (n == u'=' || n == u'>' || n == u'<') ? 2 : 1;
    case u'>':
        if (n == u'>' && p[2] == u'=')
            return 3;
        return (n == u'=' || n == u'>') ? 2 : 1;
    case u'&':
        return (n == u'&' || n == u'=') ? 2 : 1;
    case u'|':
        return (n == u'|' || n == u'=') ? 2 : 1;
    case u'%':
    case u'*':
    case u'^':
    case u'/':
        return n == u'=' ? 2 : 1;
    default:
        // Zero means that no operator starts here, which readToken reports as an unknown
        // character.
        return 0;
    }
}

bool isSingleCharToken(char16_t c)
{
    switch (c) {
    case u'#':
    case u'$':
    case u'(':
    case u')':
    case u',':
    case u':':
    case u';':
    case u'@':
    case u'[':
    case u']':
    case u'{':
    case u'}':
    case u'.':
        return true;
    default:
        return false;
    }
}

// None leaves pos untouched, Skipped puts it behind the comment, and Error means an error is
// stored and pos is at the end of the text.
enum class Skip { None, Skipped, Error };

// Skips one comment at pos; pos moves behind it.
Skip skipComment(const char16_t *text, uint32_t length, uint32_t &pos, ErrorStoreW &errors)
{
    if (text[pos] != u'/' || pos + 1 >= length)
        return Skip::None;
    if (text[pos + 1] == u'*') {
        for (uint32_t i = pos + 2; i + 1 < length; ++i) {
            if (text[i] == u'*' && text[i + 1] == u'/') {
                pos = i + 2;
                return Skip::Skipped;
            }
        }
        errors.setError(kErrorUnclosedComment, kTextUnclosedComment);
        pos = length;
        return Skip::Error;
    }
    if (text[pos + 1] == u'/') {
        uint32_t i = pos + 2;
        while (i < length && text[i] != u'\r' && text[i] != u'\n')
            ++i;
        // One line-end character is taken too. After \r\n the \n remains and is skipped as white
        // space.
        pos = i < length ? i + 1 : length;
        return Skip::Skipped;
    }
    return Skip::None;
}

// Reads a string literal whose opening quote is at pos.
bool readStringLiteral(JyxTokenClass &token, const char16_t *text, uint32_t length, uint32_t &pos,
                       uint32_t &flags, ErrorStoreW &errors)
{
    const char16_t quote = text[pos];
    const uint32_t start = pos + 1;
    bool hasBackslash = false;
    uint32_t i = start;
    for (; i < length && text[i] != quote; ++i) {
        // The character after a backslash is stepped over, so an escaped quote does not end the
        // literal. A backslash at the very end moves i past length, which is why the check below
        // uses >=.
        if (text[i] == u'\\') {
            hasBackslash = true;
            ++i;
        }
    }
    if (i >= length) {
        errors.setError(kErrorUnclosedString, kTextUnclosedString);
        pos = length;
        return false;
    }
    // The token gets the content without its quotes; escapes are resolved in the copy and the
    // source stays unchanged.
    token.setStringAndStringLength_NoTerminatingNull(text + start, i - start);
    if (hasBackslash)
        token.unescapeBackslashSequences(quote == u'\'');
    flags = kReadStringLiteral | (quote == u'"' ? kReadDoubleQuoted : 0);
    // Counts both quotes and the escapes as written: "ab" at position 0 has start 1 and i 3, which
    // gives 4.
    token.sourceLength = i + 1 - (start - 1);
    pos = i + 1;
    return true;
}

bool readToken(JyxTokenClass &token, StrStoreExW &source, ErrorStoreW &errors, uint32_t options, uint32_t &flags)
{
    const char16_t *text = source.getString();
    const uint32_t length = source.getStringLength();
    uint32_t pos = uint32_t(source.readCursor);
    // Comments in a row are read in a loop: any number of them costs nothing
    // more than reading them.
    for (;;) {
        while (pos < length && isTokenWhiteSpace(text[pos]))
            ++pos;
        if (pos >= length)
            break;
        // After a skipped comment the loop goes round again, as more white space or another
        // comment may follow.
        const Skip skipped = skipComment(text, length, pos, errors);
        if (skipped == Skip::Error) {
            source.readCursor = int32_t(pos);
            return false;
        }
        if (skipped == Skip::None)
            break;
    }
    flags = 0;
    // The end of the text is a success with an empty token; getNextToken then adds the end flag.
    if (pos >= length) {
        token.clear();
        token.sourceLength = 0;
        source.readCursor = int32_t(pos);
        return true;
    }
    const char16_t c = text[pos];
    uint32_t n = 0;
    if (c == u'"' || c == u'\'') {
        if (!readStringLiteral(token, text, length, pos, flags, errors)) {
            source.readCursor = int32_t(pos);
            return false;
        }
        source.readCursor = int32_t(pos);
        return true;
    }
    if (c == u'_' || qx::support::isLetter(c)) {
        n = 1;
        while (pos + n < length && isIdentifierChar(text[pos + n]))
            ++n;
    } else if (qx::support::isDecimalDigit(c)) {
        // The character after a final 0 is read without a length check, so this too relies on a
        // terminator behind the text.
        if (c == u'0' && (text[pos + 1] == u'x' || text[pos + 1] == u'X')) {
            n = 2;
            while (isHexDigit(text[pos + n]))
                ++n;
        } else {
            n = decimalNumberLength(text + pos);
        }
    } else if (c == u'.' && qx::support::isDecimalDigit(text[pos + 1])) {
        n = decimalNumberLength(text + pos);
    } else if ((c == u'+' || c == u'-') && !(options & kProgramMode) && text[pos + 1] != u'=') {
        n = 1 + decimalNumberLength(text + pos + 1);
    } else if (isSingleCharToken(c)) {
        n = 1;
    } else {
        n = operatorLength(text + pos, options & kProgramMode);
    }
    if (n == 0) {
        StrStoreW excerpt;
        source.getMarkedExcerpt(excerpt, int(pos), 1);
        // The constant ends with an opening quote, which the character appended after the excerpt
        // closes.
        std::u16string message(kTextUnknownCharacter);
        message.append(excerpt.view());
        message += u'"';
        errors.setError(kErrorUnknownCharacter, message.c_str());
        // Steps past the unknown character, unlike the unclosed comment and string cases, which
        // leave the cursor at the end.
        source.readCursor = int32_t(pos + 1);
        return false;
    }
    token.setStringAndStringLength_NoTerminatingNull(text + pos, n);
    token.sourceLength = n;
    source.readCursor = int32_t(pos + n);
    return true;
}

} // namespace

JyxTokenClass::AuxDataClass::AuxDataClass(const AuxDataClass &other) : floatValue(other.floatValue)
{
    // The list is owned through a pointer, so a copy needs its own.
    if (other.intList)
        intList = std::make_unique<IntStoreW>(*other.intList);
}

JyxTokenClass::JyxTokenClass(const JyxTokenClass &other)
    : StrStoreW_NoPreAlloc(other), flags(other.flags), readerFlags(other.readerFlags), hasValue(other.hasValue),
      called(other.called), kindChar(other.kindChar), firstChar(other.firstChar),
      sourcePosition(other.sourcePosition), kind(other.kind), value(other.value), sourceLength(other.sourceLength)
{
    // Copies the folded operand as well, which in turn copies its own subToken, so the two tokens
    // share nothing they own.
    if (other.subToken)
        subToken = std::make_unique<JyxTokenClass>(*other.subToken);
    if (other.auxData)
        auxData = std::make_unique<AuxDataClass>(*other.auxData);
}

JyxTokenClass::~JyxTokenClass() = default;

// Comments are left in place. That is why a source ending in a comment does not get the end flag
// with its last real token.
void skipWhiteSpace(StrStoreExW &source)
{
    const char16_t *text = source.getString();
    const uint32_t length = source.getStringLength();
    uint32_t pos = uint32_t(source.readCursor);
    while (pos < length && isTokenWhiteSpace(text[pos]))
        ++pos;
    source.readCursor = int32_t(pos);
}

bool getNextToken(JyxTokenClass &token, uint32_t *readerFlags, StrStoreExW &source, ErrorStoreW &errors,
                  uint32_t options)
{
    // An earlier error blocks further reading; it has to be cleared before the next token can be
    // read.
    if (errors.hasError()) {
        token.clear();
        if (readerFlags)
            *readerFlags = 0;
        return false;
    }
    return jyxWrapExceptions(kTagGetNextToken, [&] {
        // The source keeps the cursor from before this token, with any white space and comments
        // ahead of it; ownerValue3 later receives the token's flags.
        source.ownerValue2 = source.readCursor;
        uint32_t flags = 0;
        if (!readToken(token, source, errors, options, flags)) {
            token.clear();
            if (readerFlags)
                *readerFlags = 0;
            return false;
        }
        // Looking ahead here puts the end flag on the last token itself, so a caller need not read
        // an extra empty one when only white space is left.
        skipWhiteSpace(source);
        if (uint32_t(source.readCursor) >= source.getStringLength())
            flags |= kReadEndOfSource;
        token.readerFlags = flags;
        source.ownerValue3 = int32_t(flags);
        if (readerFlags)
            *readerFlags = flags;
        return true;
    });
}

} // namespace JyxToken
