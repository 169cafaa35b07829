// Spelling through the editor's callback: the words of the text (not of
// markup, scripts or addresses), each asked once.
#include "check_test_util.h"

#include <map>
#include <set>

using namespace checktest;

namespace {

// Stands in for the editor's spelling service: words in `wrong` are unknown, and each call is
// recorded in `asked` and `requests` for the tests to inspect.
struct FakeSpeller {
    std::set<std::u16string> wrong;
    std::map<std::u16string, int> asked;
    std::vector<int> requests;

    std::function<intptr_t(const char16_t *, int)> callback()
    {
        // The lambda holds `this`, so the speller must outlive the options and any check that uses
        // them.
        return [this](const char16_t *word, int request) -> intptr_t {
            requests.push_back(request);
            ++asked[word];
            return wrong.count(word) ? 0 : 1;
        };
    }
};

TEST(Spelling, UnknownWordsOfTheTextBecomeMessages)
{
    FakeSpeller speller;
    speller.wrong = {u"teh", u"wrod"};
    CheckOptions options;
    options.spelling = speller.callback();
    const CheckResult result = check("<!DOCTYPE html><title>teh title</title>\n"
                                     "<p class=\"wrod\">A teh \xC3\xA9t\xC3\xA9 wrod&amp;teh</p>\n"
                                     "<script>var teh;</script><!-- wrod --> it's mail@teh.com http://wrod.org/x",
        kKindSpelling, options);
    ASSERT_FALSE(result.failed);
    std::vector<std::string> found;
    for (const auto &m : result.messages) {
        EXPECT_EQ(m.id, static_cast<int>(OwnMessage::SpellingUnknownWord));
        // "teh" spans 3 characters, "wrod" 4.
        EXPECT_EQ(m.span, 3 + (m.text.find(u"wrod") != std::u16string::npos ? 1 : 0));
        found.push_back(std::to_string(m.line) + ":" + std::to_string(m.character));
    }
    const std::vector<std::string> expected{"1:23", "2:19", "2:27", "2:36"};
    EXPECT_EQ(found, expected) << dump(result);
    // Three messages name "teh", yet the callback saw it once, so one answer serves every
    // occurrence.
    EXPECT_EQ(speller.asked[u"teh"], 1);
    EXPECT_EQ(speller.asked.count(u"var"), 0u);
    EXPECT_EQ(speller.asked.count(u"class"), 0u);
    // The apostrophe does not split the word.
    EXPECT_EQ(speller.asked.count(u"it's"), 1u);
    for (int request : speller.requests)
        EXPECT_EQ(request, kSpellingIsCorrect);
}

TEST(Spelling, PlainTextAndMissingService)
{
    FakeSpeller speller;
    speller.wrong = {u"Wrold"};
    CheckOptions options;
    options.spelling = speller.callback();
    const CheckResult result = check("Hello Wrold x2y snake_case", kKindSpelling, options);
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].character, 7);
    // Without a spelling callback in the options, a spelling check reports failure instead of an
    // empty result.
    EXPECT_TRUE(check("text", kKindSpelling).failed);
}

} // namespace
