/*
 * Sends texts through the word parser behind the spelling service and compares the words and
 * counts that come back. parseAll starts a parse with one request, then asks for the next word
 * until none comes, reading the two counts between words; wordsOf drops the counts where only the
 * split matters. The requests after the start carry no text, so they depend on the parser state
 * the service keeps for the calling thread. One test drives a parser object of its own instead, to
 * check the handler that skips words.
 */
#include "core/wordparser.h"
#include "engine_ids.h"
#include "qx_test.h"

#include <QStringList>
#include <thread>

namespace {

namespace id = qx::engine::id;

struct ParsedWord {
    QString word;
    int32_t nonLetters;
    int32_t savedHyphens;
};

// Every word of text through the spelling service's requests, with the
// counts the engine reads after each word.
QList<ParsedWord> parseAll(const char16_t *text, int32_t startRequest = id::kSpellParseStartCounting)
{
    QList<ParsedWord> words;
    EXPECT_EQ(wordParserSpellingService(text, startRequest), 1);
    // The bound turns a parser that keeps returning words into a failed comparison rather than a
    // hang.
    for (int guard = 0; guard < 1000; ++guard) {
        const auto *word = reinterpret_cast<const char16_t *>(wordParserSpellingService(nullptr, id::kSpellParseNext));
        if (!word || !*word)
            break;
        // A braced list is evaluated from left to right, so the word is copied into a QString
        // before the two count requests go out.
        words.append({QString::fromUtf16(word), int32_t(wordParserSpellingService(nullptr, id::kSpellNonLetters)),
                      int32_t(wordParserSpellingService(nullptr, id::kSpellHyphens))});
    }
    return words;
}

QStringList wordsOf(const QList<ParsedWord> &parsed)
{
    QStringList words;
    for (const ParsedWord &p : parsed)
        words.append(p.word);
    return words;
}

TEST(WordParserTest, SplitsWords)
{
    // A mark belongs to a word only between its characters: don't keeps the apostrophe, 'maybe'
    // loses its quotes, and a--b falls apart. Digits alone (2024, 3.5) give no word, but abc123
    // and 42nd do.
    struct Case {
        const char16_t *text;
        QStringList words;
    } cases[] = {
        {u"", {}},
        {u"  \t\n ", {}},
        {u"Hello, world!", {u"Hello"_qs, u"world"_qs}},
        {u"don't say 'maybe'", {u"don't"_qs, u"say"_qs, u"maybe"_qs}},
        {u"it\u2019s", {u"it\u2019s"_qs}},
        {u"well-known snake_case -lead trail-", {u"well-known"_qs, u"snake_case"_qs, u"lead"_qs, u"trail"_qs}},
        {u"AT&T rock&roll & more", {u"AT"_qs, u"T"_qs, u"rock"_qs, u"roll"_qs, u"more"_qs}},
        {u"in 2024 we had 3.5 abc123 and 42nd", {u"in"_qs, u"we"_qs, u"had"_qs, u"abc123"_qs, u"and"_qs, u"42nd"_qs}},
        {u"na\u00efve \u00fcber \U0001D400bc", {u"na\u00efve"_qs, u"\u00fcber"_qs, u"\U0001D400bc"_qs}},
        {u"a--b", {u"a"_qs, u"b"_qs}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(wordsOf(parseAll(c.text)), c.words);
        // Counting must not change how the text is split, so both start requests have to give the
        // same words.
        EXPECT_EQ(wordsOf(parseAll(c.text, id::kSpellParseStart)), c.words);
    }
}

TEST(WordParserTest, CountsNonLettersAndHyphens)
{
    const QList<ParsedWord> words = parseAll(u"a-b_c next x2-y");
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[0].word, u"a-b_c"_qs);
    // The two are the hyphen and the underscore.
    EXPECT_EQ(words[0].nonLetters, 2);
    // The hyphens read before the separator are the ones saved when "next" was asked for.
    EXPECT_EQ(words[1].word, u"next"_qs);
    EXPECT_EQ(words[1].nonLetters, 0);
    // The saved count lags one word behind: the 2 belongs to a-b_c, and the 0 read after x2-y
    // belongs to next.
    EXPECT_EQ(words[1].savedHyphens, 2);
    EXPECT_EQ(words[2].word, u"x2-y"_qs);
    // The digit counts as well as the hyphen: 2 and - make two.
    EXPECT_EQ(words[2].nonLetters, 2);
    EXPECT_EQ(words[2].savedHyphens, 0);

    // Without the hook nothing is counted.
    for (const ParsedWord &w : parseAll(u"a-b_c next", id::kSpellParseStart)) {
        EXPECT_EQ(w.nonLetters, 0);
        EXPECT_EQ(w.savedHyphens, 0);
    }
}

TEST(WordParserTest, FreeThenStartAgain)
{
    EXPECT_EQ(wordsOf(parseAll(u"one two")), (QStringList{u"one"_qs, u"two"_qs}));
    wordParserSpellingService(nullptr, id::kSpellParseFree);
    EXPECT_FALSE(EngineWordParser::forThisThread().parsingEngine);
    // After the free request, asking for a word must give nothing instead of going on with the old
    // text; a new start request then works again.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(
                  wordParserSpellingService(nullptr, id::kSpellParseNext))),
              QString());
    EXPECT_EQ(wordsOf(parseAll(u"three", id::kSpellParseStart)), QStringList{u"three"_qs});
    EXPECT_EQ(wordParserSpellingService(u"x", id::kSpellIsWordOk), 0);
}

TEST(WordParserTest, PreCheckIgnoreSkipsWords)
{
    // The handler is shared by parsers made later, so it is taken out again before the results are
    // compared.
    setSpellPreCheckIgnoreHandler([](QStringView word) { return word.startsWith(u"http"); });
    EngineWordParser parser; // a new parser binds the handler when it makes its engine
    ASSERT_EQ(spellWordParserInit(parser, u"see httpd docs", false), 1);
    QStringList words;
    for (QString w = QString::fromUtf16(spellWordParserNext(parser)); !w.isEmpty();
         w = QString::fromUtf16(spellWordParserNext(parser)))
        words.append(w);
    setSpellPreCheckIgnoreHandler(nullptr);
    EXPECT_EQ(words, (QStringList{u"see"_qs, u"docs"_qs}));
}

TEST(WordParserTest, TwoThreadsParseAtOnce)
{
    // Each thread has its own parser state, so neither sees the other's words.
    auto run = [](const char16_t *text, const QStringList &expected, bool *ok) {
        *ok = true;
        // Many rounds make it likely that the two parses really overlap; a thread stops at its
        // first wrong result.
        for (int round = 0; round < 200 && *ok; ++round)
            *ok = wordsOf(parseAll(text)) == expected;
    };
    bool okA = false;
    bool okB = false;
    std::thread a(run, u"alpha beta-gamma delta", QStringList{u"alpha"_qs, u"beta-gamma"_qs, u"delta"_qs}, &okA);
    std::thread b(run, u"one, two & three", QStringList{u"one"_qs, u"two"_qs, u"three"_qs}, &okB);
    // The flags are plain bools written by the threads, so they may be read only after both joins.
    a.join();
    b.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
}

} // namespace
