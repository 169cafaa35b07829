/*
 * Reads the two lists that describe responsive images and reports the first fault as a sentence.
 * readSrcset() cuts the value into candidates, has descriptorFault() judge the descriptor and
 * srcsetUrlFault() the URL, and only when all of them passed does setFault() compare the
 * candidates with one another. sizesFault() works on tokens instead: it finds the last component
 * of each entry, judges it as the size and hands what stands before it to mediaConditionFault().
 * The views in a Srcset point into the value passed in, which must outlive them.
 */
#include "engine/check/values/responsiveimages.h"

#include "engine/check/values/attributesyntax.h"
#include "engine/check/values/mediaqueries.h"
#include "engine/check/values/urlcheck.h"
#include "engine/check/values/valuetext.h"
#include "engine/check/values/valuetokens.h"
#include "support/asciitext.h"

#include <algorithm>
#include <charconv>

namespace qx::engine {

namespace {

using support::ascii::equalsNoCase;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

struct Candidate {
    std::string_view url;
    std::string_view written; ///< the candidate as written, for messages
    char descriptor = 0;      ///< 'w', 'x', or 0 for none (1x)
    // Stays 1 for a candidate without a descriptor, which setFault() then compares as 1x.
    double value = 1;
};

/// Why descriptor is no width or pixel density; sets candidate's from it.
std::u16string descriptorFault(std::string_view descriptor, Candidate &candidate)
{
    // descriptor must not be empty, since its last character is read at once. That one is the unit
    // and the rest the number: "800w" splits into "800" and "w".
    const char unit = descriptor.back();
    const std::string_view number = descriptor.substr(0, descriptor.size() - 1);
    if (unit == 'w' && !number.empty()) {
        // Stricter than for a density: no sign, point or exponent, so "1.5w" and "+800w" fail.
        if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return u"The width " + quotedText(descriptor) + u" must be a whole number of pixels before \u201Cw\u201D.";
        // Only digits are left by now, so a number in which nothing but 0 is found, such as
        // "000w", is zero.
        if (number.find_first_not_of('0') == std::string_view::npos)
            return u"The width " + quotedText(descriptor) + u" must be greater than zero.";
        candidate.descriptor = 'w';
        std::from_chars(number.data(), number.data() + number.size(), candidate.value);
        return {};
    }
    if (unit == 'x' && !number.empty()) {
        // floatFault() has to come first, because from_chars() reads only as far as it can and
        // would take the 2 of "2abx" without complaint.
        if (std::u16string why = floatFault(number); !why.empty())
            return u"The pixel density " + quotedText(descriptor) + u" must be a number before \u201Cx\u201D: " + why;
        std::from_chars(number.data(), number.data() + number.size(), candidate.value);
        if (candidate.value <= 0)
            return u"The pixel density " + quotedText(descriptor) + u" must be greater than zero.";
        candidate.descriptor = 'x';
        return {};
    }
    return u"Found " + quotedText(descriptor) + u" where a width (such as \u201C800w\u201D) or a pixel density "
                                               u"(such as \u201C2x\u201D) should be.";
}

std::u16string number(double value)
{
    // Without a precision to_chars() writes the shortest form that reads back as the same value,
    // 800 as "800" and 1.5 as "1.5", and for a double that fits in 32 characters.
    char text[32];
    const auto end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    return std::u16string(text, end);
}

/// Two candidates the browser cannot tell apart, or widths and densities mixed: why.
std::u16string setFault(const std::vector<Candidate> &candidates)
{
    // A single width decides for the whole set: a candidate with a density or without a descriptor
    // is then a fault. With no width at all, the values compare as densities.
    const bool widths = std::any_of(candidates.begin(), candidates.end(), [](const Candidate &c) {
        return c.descriptor == 'w';
    });
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Candidate &c = candidates[i];
        if (widths && c.descriptor != 'w')
            return u"The candidate " + quotedText(c.written) +
                u" gives no width, while others do: give every candidate a width, or every one a pixel density.";
        // The candidates before c have passed the width test above, so the values compared are of
        // one kind. In "a.png, b.png 1x" both are 1, the first by default, and the two clash.
        // Numbers are compared, not text, so "1x" and "1.0x" clash as well.
        for (size_t j = 0; j < i; ++j) {
            if (candidates[j].value != c.value)
                continue;
            const std::u16string what = widths ? u"width " + number(c.value) + u"w" : u"pixel density " +
                    number(c.value) + u"x";
            return u"The candidates " + quotedText(candidates[j].url) + u" and " + quotedText(c.url) +
                u" have the same " + what + u": the browser cannot choose between them.";
        }
    }
    return {};
}

} // namespace

std::u16string srcsetUrlFault(std::string_view url)
{
    const std::u16string why = urlFault(url);
    if (why.empty())
        return {};
    return u"The URL " + quotedText(url) + u" of a candidate is not valid: " + why + u".";
}

Srcset readSrcset(std::string_view value)
{
    Srcset out;
    std::vector<Candidate> candidates;
    size_t at = 0;
    bool separated = true; // a comma ended the last candidate, or none came yet
    while (true) {
        // Counts the commas beyond the one that ended the last candidate, which at has passed
        // already.
        size_t commas = 0;
        for (; at < value.size() && (isSpace(value[at]) || value[at] == ','); ++at)
            commas += value[at] == ',';
        // Running out is fine only after a candidate that no comma ended: "a.png 2x" leaves here
        // without a fault, "a.png 2x," with one.
        if (at == value.size()) {
            if (candidates.empty())
                out.fault = u"A srcset must hold at least one image candidate.";
            else if (commas > 0 || separated)
                out.fault = u"The value ends with a comma, after which no image candidate follows.";
            break;
        }
        if (candidates.empty() ? commas > 0 : commas > (separated ? 0 : 1)) {
            out.fault = candidates.empty() ? u"The value starts with a comma, before any image candidate."
                                           : u"Two commas stand with no image candidate between them.";
            break;
        }
        Candidate candidate;
        const size_t begin = at;
        // The URL runs to white space, not to a comma, so "a.png,b.png" is one URL.
        while (at < value.size() && !isSpace(value[at]))
            ++at;
        candidate.url = value.substr(begin, at - begin);
        separated = false;
        if (candidate.url.back() == ',') {
            // kept is at least 1, since the loop above skipped leading commas. One comma at the
            // end closes a candidate without a descriptor, as in "a.png, b.png 2x"; two, as in
            // "a.png,, b.png", leave an empty place between them.
            const size_t kept = candidate.url.find_last_not_of(',') + 1;
            if (candidate.url.size() - kept > 1) {
                out.fault = u"Two commas stand with no image candidate between them.";
                break;
            }
            candidate.url = candidate.url.substr(0, kept);
            separated = true;
        } else {
            // The descriptors end at the first comma outside parentheses, so in "a.png f(1,2),
            // b.png" the piece "f(1,2)" stays whole and can be quoted in the message.
            size_t end = at;
            int depth = 0;
            for (; end < value.size() && (value[end] != ',' || depth > 0); ++end)
                depth += value[end] == '(' ? 1 : value[end] == ')' ? -1 : 0;
            std::string_view descriptors = value.substr(at, end - at);
            separated = end < value.size();
            at = separated ? end + 1 : end;
            size_t count = 0;
            // Once a fault is set the callback ignores the tokens left, so the first fault is the
            // one that stays.
            forEachToken(descriptors, [&](std::string_view descriptor) {
                if (!out.fault.empty())
                    return;
                if (++count > 1)
                    out.fault = u"An image candidate takes one width or pixel density: " + quotedText(descriptor) +
                        u" is one too many.";
                else
                    out.fault = descriptorFault(descriptor, candidate);
            });
            if (!out.fault.empty())
                break;
        }
        // at stands behind the comma that ended the candidate, so the comma and the white space
        // around it are cut off again: "a.png 2x ," is kept as "a.png 2x".
        candidate.written = value.substr(begin, at - begin);
        while (!candidate.written.empty() && (isSpace(candidate.written.back()) || candidate.written.back() == ','))
            candidate.written.remove_suffix(1);
        if (std::u16string why = srcsetUrlFault(candidate.url); !why.empty()) {
            out.fault = why;
            break;
        }
        // Reached only by candidates that passed, so after a fault the lists hold those that came
        // before it.
        out.urls.push_back(candidate.url);
        out.widths = out.widths || candidate.descriptor == 'w';
        if (candidate.descriptor != 'w' && !out.densities) {
            out.densities = true;
            out.firstDensity = candidate.written;
        }
        candidates.push_back(candidate);
    }
    // setFault() needs the complete set; after an earlier fault it would compare only a part of it
    // and could replace the message.
    if (out.fault.empty())
        out.fault = setFault(candidates);
    return out;
}

std::u16string sizesFault(std::string_view value, bool &startsWithAuto)
{
    startsWithAuto = false;
    const std::vector<ValueToken> tokens = valueTokens(value);
    if (tokens.empty())
        return u"The value is empty: it must give at least one size.";
    static constexpr std::string_view kMath[] = {"calc", "min", "max", "clamp"};
    // from may equal the number of tokens: that happens after a trailing comma and makes the empty
    // last entry a fault. Without such a comma from ends up one higher and the loop stops.
    for (size_t from = 0, entry = 0; from <= tokens.size(); ++entry) {
        // The entry's components; the last one is its size.
        size_t end = from, last = from;
        while (end < tokens.size() && tokens[end].kind != ValueToken::Comma) {
            last = end;
            // A block counts as one component, so the commas inside it do not end the entry. In
            // "(min-width: 9px) 50vw, 9px" last comes to rest on 50vw and end on the comma behind
            // it.
            const bool block = tokens[end].kind == ValueToken::Open || tokens[end].kind == ValueToken::Function;
            end = block ? blockEnd(tokens, end) : end + 1;
        }
        const bool isLast = end >= tokens.size();
        if (end == from)
            return u"A size before or after a comma is empty.";
        const ValueToken &size = tokens[last];
        const std::u16string written = quotedText(value.substr(size.begin, tokens[end - 1].end - size.begin));
        // Tested before the rule that only the last size may lack a condition, so "auto, 50vw"
        // passes. The flag is set at once and stays set even when a later entry is at fault.
        if (size.kind == ValueToken::Ident && equalsNoCase(size.text, "auto")) {
            if (entry > 0 || last > from)
                return u"\u201Cauto\u201D may stand only as the first size, without a media condition.";
            startsWithAuto = true;
        } else if (size.kind == ValueToken::Open) {
            // An entry whose last component is a block in parentheses has no size after its
            // condition.
            return u"The media condition " + written + u" must be followed by the width the image takes.";
        } else if (last == from && !isLast) {
            return u"Only the last size may go without a media condition, and " + written + u" is not the last.";
        } else if (size.kind == ValueToken::Function) {
            if (!isOneOf(kMath, size.text))
                return u"Found " + written + u" where a length should be.";
        } else if (size.kind == ValueToken::Percentage) {
            return u"A size cannot be a percentage (" + written + u"): use \u201Cvw\u201D for a part of the viewport's width.";
        } else if (size.kind == ValueToken::Number) {
            if (size.number != 0)
                return u"The size " + written + u" needs a unit, such as \u201Cpx\u201D or \u201Cvw\u201D; only 0 may "
                                                 u"go without one.";
        } else if (size.kind != ValueToken::Dimension) {
            return u"Found " + written + u" where a length should be.";
        } else if (!isLengthUnit(size.text)) {
            return quotedText(size.text) + u" in " + written + u" is not a unit of length.";
        } else if (size.number < 0) {
            return u"The size " + written + u" must not be negative.";
        }
        // What stands before the size is its condition, the tokens from up to but not including
        // last; when the two are equal there is none.
        if (last > from)
            if (std::u16string why = mediaConditionFault(value, tokens, from, last); !why.empty())
                return why;
        from = end + 1;
    }
    return {};
}

} // namespace qx::engine
