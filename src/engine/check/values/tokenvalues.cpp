/*
 * Judges attribute values made of keywords or tokens: autofill fields, sandbox keywords, feature
 * allowlists and access keys, and also the names of custom data attributes. Each check answers the
 * first thing wrong as a sentence, and checkSandbox() may give a warning when there is no error.
 * The autofill check is driven by tables: kFields puts each field in a group, kControls gives
 * controls the groups they suit, and the two meet as bit masks. The callbacks handed to
 * forEachToken() cannot end its walk by returning, so those that look for faults first test
 * whether one was found.
 */
#include "engine/check/values/tokenvalues.h"

#include "engine/check/values/attributesyntax.h"
#include "engine/check/values/valuetext.h"
#include "support/asciitext.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx::engine {

namespace {

using support::ascii::equalsNoCase;
using support::ascii::startsWithNoCase;

// The kinds of control an autofill field suits.
enum Group : uint16_t {
    // One bit each, so that a control can suit several groups and a single & tells whether a
    // field's group is among them.
    Text = 1,
    Multiline = 2,
    Password = 4,
    Url = 8,
    Email = 16,
    Tel = 32,
    Numeric = 64,
    Month = 128,
    Date = 256,
    Username = 512,
    // Has all bits set, so the test against a field's group cannot fail.
    AnyGroup = 0xFFFF,
};

struct Field {
    std::string_view name;
    uint16_t group;
    bool contact; ///< takes "home", "work", "mobile", "fax" or "pager" before it
};

// The group decides which control a field fits: "bday" is a Date and suits a date input, while
// "bday-day" is Numeric and suits a number input. fieldNamed() returns the first match, so a
// second row with the same name would have no effect.
constexpr Field kFields[] = {{"name", Text, false}, {"honorific-prefix", Text, false}, {"given-name", Text, false},
    {"additional-name", Text, false}, {"family-name", Text, false}, {"honorific-suffix", Text, false},
    {"nickname", Text, false}, {"organization-title", Text, false}, {"username", Username, false},
    {"new-password", Password, false}, {"current-password", Password, false}, {"one-time-code", Password, false},
    {"organization", Text, false}, {"street-address", Multiline, false}, {"address-line1", Text, false},
    {"address-line2", Text, false}, {"address-line3", Text, false}, {"address-level4", Text, false},
    {"address-level3", Text, false}, {"address-level2", Text, false}, {"address-level1", Text, false},
    {"country", Text, false}, {"country-name", Text, false}, {"postal-code", Text, false}, {"cc-name", Text, false},
    {"cc-given-name", Text, false}, {"cc-additional-name", Text, false}, {"cc-family-name", Text, false},
    {"cc-number", Text, false}, {"cc-exp", Month, false}, {"cc-exp-month", Numeric, false},
    {"cc-exp-year", Numeric, false}, {"cc-csc", Text, false}, {"cc-type", Text, false},
    {"transaction-currency", Text, false}, {"transaction-amount", Numeric, false}, {"language", Text, false},
    {"bday", Date, false}, {"bday-day", Numeric, false}, {"bday-month", Numeric, false},
    {"bday-year", Numeric, false}, {"sex", Text, false}, {"url", Url, false}, {"photo", Url, false},
    {"tel", Tel, true}, {"tel-country-code", Text, true}, {"tel-national", Text, true},
    {"tel-area-code", Text, true}, {"tel-local", Text, true}, {"tel-local-prefix", Text, true},
    {"tel-local-suffix", Text, true}, {"tel-extension", Text, true}, {"email", Email, true},
    {"impp", Url, true}};

struct Control {
    std::string_view name;
    // A mask of Group bits, where a Field holds a single one: "email" has Email | Username, 16 +
    // 512 = 528, so fields of both groups pass.
    uint16_t groups;
};

// The fields each control suits. A search input, and inputs of the other
// types that take autocomplete (range, color, time, week, datetime-local),
// are not held to a group.
constexpr Control kControls[] = {{"hidden", AnyGroup}, {"textarea", AnyGroup}, {"select", AnyGroup},
    {"text", AnyGroup & ~Multiline}, {"search", AnyGroup}, {"password", Password},
    {"url", Url}, {"email", Email | Username}, {"tel", Tel}, {"number", Numeric}, {"month", Month},
    {"date", Date}};

constexpr std::string_view kInputsWithAutocomplete[] = {"color", "date", "datetime-local", "email", "hidden",
    "month", "number", "password", "range", "search", "tel", "text", "time", "url", "week"};

constexpr std::string_view kContactKinds[] = {"home", "work", "mobile", "fax", "pager"};

constexpr std::string_view kSandboxKeywords[] = {"allow-downloads", "allow-forms", "allow-modals",
    "allow-orientation-lock", "allow-pointer-lock", "allow-popups", "allow-popups-to-escape-sandbox",
    "allow-presentation", "allow-same-origin", "allow-scripts", "allow-top-navigation",
    "allow-top-navigation-by-user-activation", "allow-top-navigation-to-custom-protocols"};

const Field *fieldNamed(std::string_view name)
{
    for (const Field &field : kFields)
        if (equalsNoCase(field.name, name))
            return &field;
    return nullptr;
}

bool isOnOff(std::string_view token)
{
    return equalsNoCase(token, "on") || equalsNoCase(token, "off");
}

bool isShippingBilling(std::string_view token)
{
    return equalsNoCase(token, "shipping") || equalsNoCase(token, "billing");
}

/// Why token cannot stand where a field name should.
std::u16string notAField(std::string_view token)
{
    // Tokens that are valid elsewhere in a value are tested first and answered with their right
    // place; only what is left is called unknown. So the message for "name shipping" is about the
    // order, not about the word.
    const std::u16string q = quotedText(token);
    if (isOnOff(token))
        return q + u" stands only alone.";
    if (startsWithNoCase(token, "section-"))
        return u"A section such as " + q + u" must be the first token.";
    if (isShippingBilling(token))
        return q + u" must be the first token, or follow the section.";
    if (isOneOf(kContactKinds, token))
        return q + u" must stand right before a telephone, e-mail or messaging field.";
    if (equalsNoCase(token, "webauthn"))
        return u"\u201Cwebauthn\u201D must follow a field name.";
    return q + u" is not an autofill field name.";
}

struct CodePoint {
    char32_t value;
    size_t at; ///< its first byte
};

/// The code points of UTF-8 text.
std::vector<CodePoint> codePoints(std::string_view text)
{
    std::vector<CodePoint> out;
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3 is below 0xE0, so two bytes. Well-formed UTF-8 is
        // expected, as nothing here checks it.
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // The shift leaves the lead byte's own bits, 0x1F for a length of two. For the bytes C3 A9
        // that gives 3, and with the six bits 0x29 of the second byte (3 << 6) | 0x29 = 0xE9. The
        // loop after this also stops at the end of the text, so a sequence cut short is not read
        // beyond it.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < text.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back({c, i});
        i += length;
    }
    return out;
}

/// A character XML allows in a name past its first one (the colon aside: it divides names).
bool isXmlNameChar(char32_t c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
        c == '.' || c == 0xB7)
        return true;
    // Both ends of a range belong to it. The gaps are meant to refuse: 0xD7 and 0xF7, the
    // multiplication and division signs, and 0x37E fall between ranges.
    static constexpr char32_t kRanges[][2] = {{0xC0, 0xD6}, {0xD8, 0xF6}, {0xF8, 0x37D}, {0x37F, 0x1FFF},
        {0x200C, 0x200D}, {0x203F, 0x2040}, {0x2070, 0x218F}, {0x2C00, 0x2FEF}, {0x3001, 0xD7FF}, {0xF900, 0xFDCF},
        {0xFDF0, 0xFFFD}, {0x10000, 0xEFFFF}};
    return std::any_of(std::begin(kRanges), std::end(kRanges), [&](const auto &r) { return c >= r[0] && c <= r[1]; });
}

bool isFeatureName(std::string_view name)
{
    // all_of() is true for an empty name, so emptiness needs a test of its own.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

/// An allowlist entry: a keyword or an origin ("https://example.com").
bool isAllowlistEntry(std::string_view entry)
{
    for (const std::string_view keyword : {"*", "'self'", "'src'", "'none'"})
        if (equalsNoCase(entry, keyword))
            return true;
    const size_t scheme = entry.find("://");
    if (scheme == 0 || scheme == std::string_view::npos || scheme + 3 == entry.size())
        return false;
    return std::all_of(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(scheme), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
            c == '.';
    });
}

} // namespace

bool inputTakesAutocomplete(std::string_view type)
{
    return isOneOf(kInputsWithAutocomplete, type);
}

// Reads the tokens in a fixed order: a section, shipping or billing, a contact kind, the field,
// then webauthn; only the field is required. control is compared by exact spelling, so it has to
// come in lower case, and one that kControls does not list is held to no group.
std::u16string autocompleteFault(std::string_view value, std::string_view control)
{
    std::vector<std::string_view> tokens;
    forEachToken(value, [&](std::string_view token) { tokens.push_back(token); });
    if (tokens.empty())
        return u"The value is empty: write \u201Con\u201D, \u201Coff\u201D or the fields the control holds.";
    // Alone, "on" or "off" is the whole value and the check ends here; next to a field, as in
    // "name on", it reaches notAField() instead.
    if (tokens.size() == 1 && isOnOff(tokens[0]))
        return control == "hidden" ? u"A hidden input names the field it holds, not \u201Con\u201D or \u201Coff\u201D."
                                   : std::u16string();
    // Each test below counts as 0 or 1 and so moves at past its token when that is there. For
    // "section-a shipping home tel" at becomes 1, 2 and 3 and rests on "tel". The first test can
    // do without a check for the end, since tokens is not empty here.
    size_t at = 0;
    at += startsWithNoCase(tokens[at], "section-");
    at += at < tokens.size() && isShippingBilling(tokens[at]);
    const bool contact = at < tokens.size() && isOneOf(kContactKinds, tokens[at]);
    at += contact;
    // Only the optional leading tokens were there, as in "shipping" alone; the test also guards
    // the read of tokens[at] that follows.
    if (at == tokens.size())
        return u"The value names no autofill field, such as \u201Cname\u201D or \u201Cemail\u201D.";
    const Field *field = fieldNamed(tokens[at]);
    if (!field)
        return notAField(tokens[at]);
    // contact being true means that at moved past a contact kind, so tokens[at - 1] is that kind.
    if (contact && !field->contact)
        return quotedText(tokens[at - 1]) + u" goes only with telephone, e-mail and messaging fields, and " +
            quotedText(tokens[at]) + u" is none.";
    // Behind the field only webauthn may stand, and nothing behind that. A second field is looked
    // for first, because notAField() has no case for real field names and would call "email" in
    // "name email" unknown.
    if (++at < tokens.size()) {
        if (fieldNamed(tokens[at]))
            return u"The value names more than one field: " + quotedText(tokens[at - 1]) + u" and " +
                quotedText(tokens[at]) + u".";
        if (!equalsNoCase(tokens[at], "webauthn"))
            return notAField(tokens[at]);
        if (++at < tokens.size())
            return u"\u201Cwebauthn\u201D must be the last token.";
    }
    for (const Control &kind : kControls) {
        if (kind.name != control)
            continue;
        // The field's bit must be in the control's mask: "street-address" is Multiline (2), which
        // "text" leaves out, so the & gives 0 and the field is refused.
        if (!(kind.groups & field->group))
            return u"The field " + quotedText(field->name) + u" does not suit this control (" +
                quotedText(control) + u").";
    }
    return {};
}

ValueVerdict checkSandbox(std::string_view value)
{
    ValueVerdict verdict;
    // The tokens so far, as written. has() compares them without regard to case, so "Allow-Forms
    // allow-forms" is a repetition.
    std::vector<std::string_view> seen;
    const auto has = [&](std::string_view keyword) {
        return std::any_of(seen.begin(), seen.end(), [&](std::string_view s) { return equalsNoCase(s, keyword); });
    };
    forEachToken(value, [&](std::string_view token) {
        if (!verdict.error.empty())
            return;
        if (!isOneOf(kSandboxKeywords, token))
            verdict.error = quotedText(token) + u" is not a sandbox keyword.";
        else if (has(token))
            verdict.error = quotedText(token) + u" stands more than once.";
        seen.push_back(token);
    });
    // Pairs are tested after the walk, when seen is complete, so it does not matter which of the
    // two comes first in the value.
    if (verdict.error.empty() && has("allow-top-navigation") && has("allow-top-navigation-by-user-activation"))
        verdict.error = u"\u201Callow-top-navigation\u201D and \u201Callow-top-navigation-by-user-activation\u201D "
                        u"exclude each other: the first makes the second pointless.";
    // Only a warning, since the keywords are valid together, and given only when there is no error
    // to report.
    if (verdict.error.empty() && has("allow-scripts") && has("allow-same-origin"))
        verdict.warning = u"With both \u201Callow-scripts\u201D and \u201Callow-same-origin\u201D the framed page "
                          u"can lift its own sandbox.";
    return verdict;
}

std::u16string allowFault(std::string_view value)
{
    // An entry runs to the next ";" or to the end. One without tokens never reaches the callback
    // and is no fault, so an empty value and a trailing ";" both pass.
    for (size_t at = 0; at <= value.size();) {
        const size_t end = std::min(value.find(';', at), value.size());
        std::u16string why;
        // Reset for each entry, because its first token is the feature and the others are its
        // allowlist: in "fullscreen 'self'; camera *" both "fullscreen" and "camera" are tested as
        // features. Features are tested for their characters only, not against a list of known
        // names.
        bool first = true;
        forEachToken(value.substr(at, end - at), [&](std::string_view token) {
            if (!why.empty())
                return;
            if (first && !isFeatureName(token))
                why = quotedText(token) + u" is not a feature name: a policy entry starts with one, such as "
                                          u"\u201Cfullscreen\u201D.";
            else if (!first && !isAllowlistEntry(token))
                why = quotedText(token) + u" cannot stand in an allowlist: write \u201C*\u201D, \u201C'self'\u201D, "
                                          u"\u201C'src'\u201D, \u201C'none'\u201D or an origin such as "
                                          u"\u201Chttps://example.com\u201D.";
            first = false;
        });
        if (!why.empty())
            return why;
        at = end + 1;
    }
    return {};
}

std::u16string accesskeyFault(std::string_view value)
{
    std::u16string why;
    // The keys so far. std::find() compares them exactly, so "a A" holds two different keys while
    // "a a" repeats one.
    std::vector<std::string_view> keys;
    forEachToken(value, [&](std::string_view token) {
        if (!why.empty())
            return;
        // Counts code points, not bytes: an "é" of two bytes can be one key. A letter followed by
        // a separate combining mark is two code points and fails.
        if (codePoints(token).size() != 1)
            why = u"Each key must be one character, and " + quotedText(token) + u" is not.";
        else if (std::find(keys.begin(), keys.end(), token) != keys.end())
            why = u"The key " + quotedText(token) + u" stands more than once.";
        keys.push_back(token);
    });
    return why;
}

std::u16string customDataNameFault(std::string_view name)
{
    // The first five bytes are skipped without a look, so the caller must pass a name of at least
    // that length; substr() throws on a shorter one. When nothing follows them, the name has no
    // fault here.
    const std::string_view rest = name.substr(5);
    // c.at counts bytes from the start of rest, not of name, so the message has to quote from rest
    // too.
    for (const CodePoint c : codePoints(rest))
        if (!isXmlNameChar(c.value))
            return quotedCodePoint(rest, c.at) + u" may not stand in a name in XML, so the page cannot be saved as "
                                                 u"XHTML.";
    return {};
}

} // namespace qx::engine
