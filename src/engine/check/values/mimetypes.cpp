/*
 * Checks MIME types and accept lists from left to right and answers the first thing wrong as a
 * sentence, or an empty string. A MimeReader holds the position: typeAndSubtype() must run first,
 * and what follows the subtype is then judged by parameters() for a whole type, or by the accept
 * check, which wants the text to stop there. Each step moves at_ past what it accepted, so a fault
 * is worded from the spot where reading stopped. mimeEssence() shares none of this and normalizes
 * without judging.
 */
#include "engine/check/values/mimetypes.h"

#include "engine/check/textmap.h"
#include "engine/check/values/valuetext.h"
#include "support/asciitext.h"

namespace qx::engine {

namespace {

using support::ascii::equalsNoCase;
using support::ascii::lowerAscii;

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos && c != '\0';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

/// Reads a MIME type from value[at]: what is wrong, empty when it reads to end or to a stop character.
class MimeReader {
public:
    MimeReader(std::string_view value, char stop = '\0')
        : value_(value)
        , stop_(stop)
    {
    }

    size_t at() const { return at_; }

    // Stops right after the subtype and does not judge what stands there: for "text/css;" it
    // answers no fault and leaves at() on the ";". The caller has to go on from there.
    std::u16string typeAndSubtype()
    {
        const size_t type = token();
        if (type == 0)
            return at_ < value_.size() && value_[at_] == '/' ? u"The type before \u201C/\u201D is missing."
                                                            : unexpected(u"a type name");
        if (ended())
            return u"The type " + quotedText(value_.substr(0, at_)) + u" must be followed by \u201C/\u201D and a subtype.";
        if (value_[at_] != '/')
            return unexpected(u"a letter or digit of the type, or \u201C/\u201D");
        ++at_;
        if (token() == 0)
            return ended() ? u"The subtype after \u201C/\u201D is missing." : unexpected(u"a subtype name");
        return {};
    }

    // Takes blanks on either side of ";" but none around "=": "text/css ; a=b" passes, while "a
    // =b" stops at the space with a fault. Each turn of the loop reads one parameter.
    std::u16string parameters()
    {
        while (!ended()) {
            // The count tells faults apart: blanks that run to the end are trailing white space,
            // and after blanks only ";" may come, while right after a token more of its characters
            // could have.
            const size_t blanks = skipBlanks();
            if (ended())
                return blanks ? u"A MIME type must not end with white space." : std::u16string();
            if (value_[at_] != ';')
                return unexpected(blanks ? u"\u201C;\u201D" : u"a token character, \u201C;\u201D or the end");
            ++at_;
            skipBlanks();
            if (ended())
                return u"A \u201C;\u201D must be followed by a parameter (name=value).";
            const size_t name = at_;
            if (token() == 0)
                return unexpected(u"a parameter name");
            const std::u16string named = quotedText(value_.substr(name, at_ - name));
            if (ended())
                return u"The parameter " + named + u" has no \u201C=\u201D and value.";
            if (value_[at_] != '=')
                return unexpected(u"\u201C=\u201D after the parameter name");
            ++at_;
            if (ended())
                return u"The parameter " + named + u" has no value after \u201C=\u201D.";
            if (value_[at_] == '"') {
                if (std::u16string why = quotedString(); !why.empty())
                    return why;
            } else if (token() == 0) {
                return unexpected(u"a parameter value (a token or a quoted string)");
            }
        }
        return {};
    }

private:
    bool ended() const { return at_ >= value_.size() || value_[at_] == stop_; }

    size_t token()
    {
        const size_t from = at_;
        while (at_ < value_.size() && isTokenChar(value_[at_]))
            ++at_;
        return at_ - from;
    }

    size_t skipBlanks()
    {
        const size_t from = at_;
        while (at_ < value_.size() && isBlank(value_[at_]))
            ++at_;
        return at_ - from;
    }

    // Starts on the opening quote and leaves at_ behind the closing one. An empty pair of quotes
    // is a value, whereas an unquoted value needs at least one character.
    std::u16string quotedString()
    {
        for (++at_; at_ < value_.size(); ++at_) {
            const char c = value_[at_];
            if (c == '"') {
                ++at_;
                return {};
            }
            // The character after a backslash is skipped unread, so an escaped quote does not
            // close the value. A backslash at the very end moves at_ past the end, which gives the
            // message for an unclosed value.
            if (c == '\\')
                ++at_;
            else if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return unexpected(u"a character of the quoted value");
        }
        return u"The quoted parameter value is not closed with \u201C\"\u201D.";
    }

    std::u16string unexpected(std::u16string_view expected) const { return foundInstead(value_, at_, expected); }

    std::string_view value_;
    char stop_;
    size_t at_ = 0;
};

// token must not be empty, since its first character is read at once; acceptFault() turns empty
// entries away before the call.
std::u16string acceptTokenFault(std::string_view token)
{
    if (token[0] == '.')
        return token.size() > 1 ? std::u16string() : u"A file extension must have a name after \u201C.\u201D.";
    for (const std::string_view kind : {"audio/*", "video/*", "image/*"})
        if (equalsNoCase(token, kind))
            return {};
    MimeReader reader(token);
    // The rest stays unread: for "image/png;q=1" the reader stops at 9 of 13 bytes, and falling
    // short of the end is the fault here.
    std::u16string why = reader.typeAndSubtype();
    if (why.empty() && reader.at() < token.size())
        why = u"A MIME type in \u201Caccept\u201D takes no parameters or other text after its subtype.";
    return why;
}

} // namespace

std::u16string mimeTypeFault(std::string_view value)
{
    if (value.empty())
        return u"A MIME type must not be empty.";
    if (support::isAsciiWhiteSpace(static_cast<unsigned char>(value[0])))
        return u"A MIME type must not start with white space.";
    MimeReader reader(value);
    std::u16string why = reader.typeAndSubtype();
    return why.empty() ? reader.parameters() : why;
}

std::u16string acceptFault(std::string_view value)
{
    constexpr std::string_view kSpaces = " \t\n\f\r";
    // at may equal the size: after the trailing comma of ".pdf," it is 5 in 5 bytes, and that last
    // turn finds the empty entry. Without such a comma at becomes size + 1 and the loop ends.
    for (size_t at = 0; at <= value.size();) {
        const size_t comma = std::min(value.find(',', at), value.size());
        std::string_view token = value.substr(at, comma - at);
        const size_t first = token.find_first_not_of(kSpaces);
        token = first == std::string_view::npos ? std::string_view() : token.substr(first);
        // When only spaces were there, find_last_not_of() gives npos, and npos + 1 wraps to 0,
        // which keeps the token empty.
        token = token.substr(0, token.find_last_not_of(kSpaces) + 1);
        if (token.empty())
            return u"An entry before or after a comma is empty.";
        if (std::u16string why = acceptTokenFault(token); !why.empty())
            return quotedText(token) + u": " + why;
        at = comma + 1;
    }
    return {};
}

// Expects no valid type: "Text/CSS ; a=b" gives "text/css", and blanks are dropped wherever they
// stand before the ";".
std::string mimeEssence(std::string_view value)
{
    std::string essence;
    for (const char c : value) {
        if (c == ';')
            break;
        if (!isBlank(c))
            essence.push_back(lowerAscii(c));
    }
    return essence;
}

} // namespace qx::engine
