/*
 * Finds the words in a document's prose and reports those that the caller's spelling function
 * rejects. run() cuts the text at the tags and leaves out the contents of code elements,
 * checkRange splits what remains at white space and skips comments and declarations, checkChunk
 * picks tokens out of each piece, and checkWord asks for the verdict. Offsets into the original
 * text are passed down all the way, so a message lands on the word without any conversion.
 * Verdicts are remembered for the length of one check.
 */
#include "engine/check/spellchecker.h"

#include "engine/check/html/markupscanner.h"
#include "engine/check/messagesink.h"
#include "engine/check/textmap.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <unordered_map>

namespace qx::engine {

namespace {

constexpr std::u16string_view kNoSpellingService = u"The spelling service is not available.";

// Raw-text elements whose contents are not prose.
constexpr std::u16string_view kCodeElements[] = {
    u"script", u"style", u"xmp", u"iframe", u"noembed", u"noframes", u"plaintext"};

// The typewriter apostrophe and U+2019, the typographic one.
bool isApostrophe(char16_t c)
{
    return c == u'\'' || c == 0x2019;
}

class SpellCheck {
public:
    SpellCheck(std::u16string_view text, const CheckOptions &options, CheckResult &result)
        : text_(text)
        , options_(options)
        , map_(text, false)
        , sink_(options, map_, result.messages)
    {
    }

    void run();

private:
    void checkRange(size_t begin, size_t end);
    void checkChunk(size_t begin, size_t end);
    void checkWord(size_t begin, size_t end);

    std::u16string_view text_;
    const CheckOptions &options_;
    // Must stay declared before sink_, which is built from it: members are initialised in
    // declaration order.
    TextMap map_;
    MessageSink sink_;
    // Whether each word met so far is correct, keyed by its exact spelling, so upper and lower
    // case are looked up separately.
    std::unordered_map<std::u16string, bool> known_;
};

void SpellCheck::checkWord(size_t begin, size_t end)
{
    std::u16string word(text_.substr(begin, end - begin));
    auto it = known_.find(word);
    // The spelling function is called once per distinct word, but an unknown word is reported at
    // each place it occurs.
    if (it == known_.end())
        it = known_.emplace(word, options_.spelling(word.c_str(), kSpellingIsCorrect) != 0).first;
    if (!it->second)
        sink_.add(OwnMessage::SpellingUnknownWord, begin, static_cast<int>(end - begin), {word});
}

void SpellCheck::checkChunk(size_t begin, size_t end)
{
    const std::u16string_view chunk = text_.substr(begin, end - begin);
    // Addresses are not words.
    if (chunk.find(u"://") != std::u16string_view::npos || chunk.find(u'@') != std::u16string_view::npos ||
        chunk.substr(0, 4) == u"www.")
        return;
    size_t i = begin;
    while (i < end) {
        UChar32 c;
        size_t next = i;
        U16_NEXT(text_.data(), next, end, c);
        if (c == u'&') { // a character reference separates words
            const size_t semicolon = text_.find(u';', i);
            // Jumps past a reference such as "&amp;", where the semicolon is 4 units on. With no
            // semicolon within 11 units only the "&" is skipped, so "AT&T" yields "AT" and "T".
            i = (semicolon != std::u16string_view::npos && semicolon < end && semicolon - i < 12) ? semicolon + 1
                                                                                                  : next;
            continue;
        }
        if (!u_isalnum(c) && c != u'_') {
            i = next;
            continue;
        }
        // A token runs over letters, digits, '_' and apostrophes inside it.
        const size_t start = i;
        bool plain = true;
        size_t tokenEnd = i;
        // tokenEnd follows i except at an apostrophe, which counts only once the letter after it
        // is taken. In "don't" tokenEnd is 3 while i moves to 4, then both become 5; in "dogs'"
        // the token ends before the apostrophe.
        while (i < end) {
            size_t after = i;
            U16_NEXT(text_.data(), after, end, c);
            // Combining marks stay in the word, so an "e" followed by U+0301 does not split it.
            if (u_isalpha(c) || (c >= 0x300 && u_getCombiningClass(c) > 0)) {
                tokenEnd = i = after;
            } else if (u_isdigit(c) || c == u'_') {
                // A digit or underscore marks the whole token as an identifier or code, such as
                // "utf8", and it is read to its end but not checked.
                plain = false;
                tokenEnd = i = after;
            } else if (isApostrophe(static_cast<char16_t>(c)) && after < end && u_isalpha(text_[after])) {
                i = after;
            } else {
                break;
            }
        }
        if (plain && tokenEnd - start >= 2)
            checkWord(start, tokenEnd);
        if (i == start)
            i = next;
    }
}

void SpellCheck::checkRange(size_t begin, size_t end)
{
    size_t i = begin;
    while (i < end) {
        while (i < end && (isAsciiWhiteSpace(text_[i]) || text_[i] == 0xA0))
            ++i;
        if (i >= end)
            break;
        if (text_[i] == u'<') { // comments, declarations and stray markup inside text
            const bool comment = text_.substr(i, 4) == u"<!--";
            const size_t close = comment ? text_.find(u"-->", i + 4) : text_.find(u'>', i + 1);
            if (comment || (i + 1 < end && (text_[i + 1] == u'!' || text_[i + 1] == u'?'))) {
                // Moves past the closing mark, 3 units for "-->" and 1 for ">". If it is missing
                // or lies beyond the range, the rest of the range is skipped.
                i = close == std::u16string_view::npos || close >= end ? end : close + (comment ? 3 : 1);
                continue;
            }
        }
        size_t chunkEnd = i;
        while (chunkEnd < end && !isAsciiWhiteSpace(text_[chunkEnd]) && text_[chunkEnd] != 0xA0 && text_[chunkEnd] != u'<')
            ++chunkEnd;
        // A "<" that opens no comment or declaration, as in "a < b", stops the loop above at once;
        // taking it as a chunk of one unit keeps the scan moving.
        if (chunkEnd == i)
            ++chunkEnd;
        checkChunk(i, chunkEnd);
        i = chunkEnd;
    }
}

void SpellCheck::run()
{
    const MarkupScan scan(text_);
    if (scan.tags().empty()) {
        checkRange(0, text_.size());
        return;
    }
    // The text between tags, except inside script, style and the like.
    size_t from = 0;
    for (const ScannedTag &tag : scan.tags()) {
        checkRange(from, std::max<size_t>(from, tag.begin));
        from = tag.end;
        // Only a start tag with raw contents can move from past them. An element not in
        // kCodeElements keeps from at the tag's end, so its contents are checked as prose.
        if (!tag.isEnd && scan.rawTextEnd(tag) > scan.rawTextBegin(tag)) {
            const std::u16string_view name = scan.name(tag);
            if (std::any_of(std::begin(kCodeElements), std::end(kCodeElements),
                    [&](std::u16string_view e) { return equalsNoCase(e, name); }))
                from = scan.rawTextEnd(tag);
        }
    }
    checkRange(from, text_.size());
}

} // namespace

void checkSpelling(std::u16string_view text, const CheckOptions &options, CheckResult &result)
{
    // Without a spelling function the check is marked as failed, so that an empty message list is
    // not taken for correct spelling.
    if (!options.spelling) {
        result.failed = true;
        result.failureText = kNoSpellingService;
        return;
    }
    SpellCheck(text, options, result).run();
}

} // namespace qx::engine
