/*
 * Scans a range of script text once, left to right, splitting it just finely enough to tell which
 * brackets, quotes and slashes count. run() hands strings, templates, regular expressions and
 * closing brackets to helpers, which report errors and return the position to go on from. They
 * share open_, the stack of brackets awaiting a closer, and regexAllowed_, which says whether a
 * slash met next starts a regular expression. A template's text is left at "${" and resumed by
 * close() when the matching "}" pops that entry.
 */
#include "engine/check/jschecker.h"

#include "engine/check/markupscanner.h"

#include <algorithm>
#include <array>
#include <string>

namespace qx::engine {

namespace {

// Keywords after which a "/" starts a regular expression.
constexpr std::array<std::u16string_view, 14> kExpressionKeywords{u"return", u"typeof", u"instanceof", u"in", u"of",
    u"new", u"delete", u"void", u"throw", u"case", u"do", u"else", u"yield", u"await"};

bool isIdentifierChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' ||
        c == u'\\' || c == u'#' || c >= 0x80;
}

bool isLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

char16_t closerOf(char16_t open)
{
    return open == u'(' ? u')' : open == u'[' ? u']' : u'}';
}
char16_t openerOf(char16_t close)
{
    return close == u')' ? u'(' : close == u']' ? u'[' : u'{';
}

class JsChecker {
public:
    JsChecker(MessageSink &sink, size_t begin, size_t end)
        : sink_(sink)
        , text_(sink.map().text())
        , begin_(begin)
        , end_(std::min(end, text_.size()))
    {
    }

    void run();

private:
    struct Open {
        char16_t bracket;
        size_t at;
        size_t templateStart; ///< npos unless this "{" is a template's "${"
    };

    size_t skipLine(size_t at) const;
    size_t skipString(size_t at);
    size_t skipTemplate(size_t at, size_t templateStart);
    size_t skipRegex(size_t at);
    size_t close(size_t at);

    MessageSink &sink_;
    std::u16string_view text_;
    size_t begin_, end_;
    std::vector<Open> open_;
    bool regexAllowed_ = true;
    bool lineStart_ = true; ///< only white space and comments so far on this line
};

size_t JsChecker::skipLine(size_t at) const
{
    while (at < end_ && !isLineBreak(text_[at]))
        ++at;
    return at;
}

size_t JsChecker::skipString(size_t at)
{
    const char16_t quote = text_[at];
    for (size_t i = at + 1; i < end_; ++i) {
        const char16_t c = text_[i];
        if (c == u'\\') {
            // An escaped CR LF is one line continuation, so both characters are skipped; otherwise
            // the LF would end the string as unterminated.
            if (i + 2 < end_ && text_[i + 1] == u'\r' && text_[i + 2] == u'\n')
                ++i;
            ++i;
        } else if (c == quote) {
            return i + 1;
        } else if (c == u'\n' || c == u'\r') {
            const char16_t quoteText[4] = {u'"', quote, u'"', 0};
            sink_.add(OwnMessage::JsUnterminatedString, at, static_cast<int>(i - at), {quoteText});
            return i;
        }
    }
    const char16_t quoteText[4] = {u'"', quote, u'"', 0};
    sink_.add(OwnMessage::JsUnterminatedString, at, static_cast<int>(end_ - at), {quoteText});
    return end_;
}

// at is where template text begins or resumes, templateStart the opening backtick. For `a${b}c`
// run() calls it with 1 and 0; it pushes the "{" at 3 and returns 4. Then close() at 5 calls it
// with 6 and 0, and it returns 8.
size_t JsChecker::skipTemplate(size_t at, size_t templateStart)
{
    for (size_t i = at; i < end_; ++i) {
        const char16_t c = text_[i];
        if (c == u'\\') {
            ++i;
        } else if (c == u'`') {
            regexAllowed_ = false;
            return i + 1;
        } else if (c == u'$' && i + 1 < end_ && text_[i + 1] == u'{') {
            open_.push_back({u'{', i + 1, templateStart});
            regexAllowed_ = true;
            return i + 2;
        }
    }
    sink_.add(OwnMessage::JsUnterminatedTemplate, templateStart, 1);
    return end_;
}

// A slash inside a character class does not end the expression: in /[/]/g the one at 2 is passed
// over, the one at 4 ends it, and the flag is taken too, returning 6.
size_t JsChecker::skipRegex(size_t at)
{
    bool inClass = false;
    for (size_t i = at + 1; i < end_; ++i) {
        const char16_t c = text_[i];
        if (isLineBreak(c))
            break;
        if (c == u'\\') {
            ++i;
        } else if (c == u'[') {
            inClass = true;
        } else if (c == u']') {
            inClass = false;
        } else if (c == u'/' && !inClass) {
            ++i;
            while (i < end_ && isIdentifierChar(text_[i]))
                ++i;
            regexAllowed_ = false;
            return i;
        }
    }
    const size_t stop = std::min(skipLine(at), end_);
    sink_.add(OwnMessage::JsUnterminatedRegex, at, static_cast<int>(stop - at));
    regexAllowed_ = false;
    return stop;
}

size_t JsChecker::close(size_t at)
{
    const char16_t c = text_[at];
    const char16_t opener = openerOf(c);
    const char16_t closeText[2] = {c, 0}, openText[2] = {opener, 0};
    // After ")" or "]" a value has ended and a slash divides; after "}" a block is assumed to have
    // ended. Resuming a template below overrides this.
    regexAllowed_ = c == u'}';
    if (open_.empty()) {
        sink_.add(OwnMessage::JsUnexpectedClose, at, 1, {closeText, openText});
        return at + 1;
    }
    auto match = std::find_if(open_.rbegin(), open_.rend(), [&](const Open &o) { return o.bracket == opener; });
    // One message covers a mismatch, naming the innermost bracket. With "(", "{" and "[" open, a
    // ")" reports the "[" and drops all three, so the skipped ones are not reported again at the
    // end.
    if (match != open_.rbegin()) {
        const Open &top = open_.back();
        const char16_t topText[2] = {top.bracket, 0};
        const std::u16string line = toDecimal(sink_.map().position(top.at).line);
        sink_.add(OwnMessage::JsMismatchedClose, at, 1, {closeText, topText, line});
        // Nothing deeper matches: take it as the top's closer; else close down to the match.
        open_.erase(match == open_.rend() ? open_.end() - 1 : match.base() - 1, open_.end());
        return at + 1;
    }
    const Open top = open_.back();
    open_.pop_back();
    if (top.templateStart != std::u16string_view::npos)
        return skipTemplate(at + 1, top.templateStart);
    return at + 1;
}

void JsChecker::run()
{
    size_t i = begin_;
    if (text_.substr(i, 2) == u"#!")
        i = skipLine(i);
    while (i < end_) {
        const char16_t c = text_[i];
        if (isLineBreak(c)) {
            lineStart_ = true;
            ++i;
            continue;
        }
        if (c == u' ' || c == u'\t' || c == u'\f' || c == u'\v' || c == 0xA0 || c == 0xFEFF) {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < end_ && text_[i + 1] == u'/') {
            i = skipLine(i);
            continue;
        }
        if (c == u'/' && i + 1 < end_ && text_[i + 1] == u'*') {
            const size_t closeAt = text_.find(u"*/", i + 2);
            if (closeAt == std::u16string_view::npos || closeAt + 2 > end_) {
                sink_.add(OwnMessage::JsUnterminatedComment, i, 2);
                return;
            }
            i = closeAt + 2;
            continue;
        }
        // HTML-like comments, still accepted in scripts of web pages.
        if (text_.substr(i, 4) == u"<!--" || (lineStart_ && text_.substr(i, 3) == u"-->")) {
            i = skipLine(i);
            continue;
        }
        // From here on "-->" is code on this line, as in "x-->0", a decrement and a comparison.
        lineStart_ = false;
        if (c == u'"' || c == u'\'') {
            i = skipString(i);
            regexAllowed_ = false;
        } else if (c == u'`') {
            i = skipTemplate(i + 1, i);
        } else if (c == u'/') {
            if (regexAllowed_) {
                i = skipRegex(i);
            } else {
                regexAllowed_ = true;
                ++i;
            }
        } else if (c == u'(' || c == u'[' || c == u'{') {
            open_.push_back({c, i, std::u16string_view::npos});
            regexAllowed_ = true;
            ++i;
        } else if (c == u')' || c == u']' || c == u'}') {
            i = close(i);
        } else if (isIdentifierChar(c)) {
            const size_t start = i;
            // c stays the first character, so only a word starting with a digit takes in dots.
            // "1./2" gives the word "1." and then a division; a separate dot would have allowed a
            // regular expression.
            while (i < end_ && (isIdentifierChar(text_[i]) || (c >= u'0' && c <= u'9' && text_[i] == u'.')))
                ++i;
            const std::u16string_view word = text_.substr(start, i - start);
            regexAllowed_ =
                std::find(kExpressionKeywords.begin(), kExpressionKeywords.end(), word) != kExpressionKeywords.end();
        } else if (c == u'.' && i + 1 < end_ && text_[i + 1] >= u'0' && text_[i + 1] <= u'9') {
            ++i;
            while (i < end_ && isIdentifierChar(text_[i]))
                ++i;
            regexAllowed_ = false;
        } else {
            regexAllowed_ = true;
            ++i;
        }
    }
    // Innermost first. An open "${" is reported as an unterminated template at its backtick, not
    // as a missing "}".
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
        if (it->templateStart != std::u16string_view::npos) {
            sink_.add(OwnMessage::JsUnterminatedTemplate, it->templateStart, 1);
            continue;
        }
        const char16_t openText[2] = {it->bracket, 0}, closeText[2] = {closerOf(it->bracket), 0};
        sink_.add(OwnMessage::JsMissingClose, it->at, 1, {openText, closeText});
    }
}

} // namespace

// begin must not lie past the end of the text, or the first substr() in run() throws
// std::out_of_range; a too large end is cut to the text's length.
void checkJavaScript(MessageSink &sink, size_t begin, size_t end)
{
    JsChecker(sink, begin, end).run();
}

} // namespace qx::engine
