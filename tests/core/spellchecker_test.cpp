// The spell checker over the installed en_US dictionary, its word scanner
// and the engine's two callbacks as the engine calls them.
#include "core/spelling/enginespelling.h"
#include "core/spelling/jyxspellchecker.h"
#include "core/spelling/spellwordscanner.h"
#include "engine_ids.h"
#include "platform/paths.h"
#include "qx_test.h"

#include <QDir>
#include <QFile>

namespace id = qx::engine::id;

namespace qxtest {
namespace {

using Checker = JyxSpellChecker;

// Runs one scan over the whole text and gives the words in order. Returning true from the callback
// keeps the scan going; offsets count from the start of the text passed in.
QStringList wordsOf(QStringView text, uint32_t options)
{
    QStringList out;
    SpellWordScanner scanner(options);
    scanner.scan(text, 0, [&](const SpellWord &w) {
        out << text.mid(w.offset, w.length).toString();
        return true;
    });
    return out;
}

TEST(SpellWordScanner, FindsTheWordsTheOptionsLeave)
{
    const uint32_t html = Checker::kIgnoreHtml | Checker::kIgnoreInternet | Checker::kIgnoreNumbers;
    // The rows without options show the bare rules: an apostrophe inside a word belongs to it, a
    // hyphen splits, a single letter is no word, and tag names count as words. Ignoring numbers
    // drops "x2y" and "42", and "snake_case" goes as well.
    struct Case {
        const char16_t *text;
        uint32_t options;
        // Several rows test where skipping ends. A bracket inside a quoted attribute does not
        // close the tag, a code element inside a pre element does not end the outer one, and a tag
        // name must match in full: "codex" is not "code", and a closing "scripts" does not end a
        // script. A stray closing code tag hides nothing.
        QStringList words;
    } cases[] = {
        {u"Don't stop-gap x2y a", 0, {u"Don't"_qs, u"stop"_qs, u"gap"_qs, u"x2y"_qs}},
        {u"x2y snake_case 42 ok", Checker::kIgnoreNumbers, {u"ok"_qs}},
        {u"<p class=\"intro\">Helo &amp; wrld</p>", html, {u"Helo"_qs, u"wrld"_qs}},
        {u"<!-- teh --><script>var zzz;</script><STYLE>p{}</STYLE>after", html, {u"after"_qs}},
        {u"<a title='a > b'>link</a>", html, {u"link"_qs}},
        {u"see http://x.org/pagge and me@hoome.org or www.exampl.com now", html, {u"see"_qs, u"and"_qs, u"or"_qs, u"now"_qs}},
        {u"> quoted linne\nplain", Checker::kIgnoreQuoted, {u"plain"_qs}},
        {u"<em>tag</em>", 0, {u"em"_qs, u"tag"_qs, u"em"_qs}},
        // Computer code, user input and program output are no prose.
        {u"Flags <code class=\"x\">(?aiLmsux)</code> and <kbd>Ctrl</kbd> or <samp>Eror</samp> here", html,
         {u"Flags"_qs, u"and"_qs, u"or"_qs, u"here"_qs}},
        {u"<pre><code>x = fooo</code> barr &amp; <b>bazz</b></pre>done", html, {u"done"_qs}},
        {u"<CODE>one</Code>two <codex>three</codex> stray</code> four", html,
         {u"two"_qs, u"three"_qs, u"stray"_qs, u"four"_qs}},
        {u"<script>a</scripts> b</script>after", html, {u"after"_qs}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wordsOf(c.text, c.options), c.words) << QString::fromUtf16(c.text).toStdString();
}

// A caller may stop at a word and go on later. The scanner must then still know that it is inside
// a tag, an entity or an address, or pieces of these would turn up as words that a single scan
// leaves out.
TEST(SpellWordScanner, AScanStoppedAfterEveryWordAndResumedFindsTheSameWords)
{
    const uint32_t all = Checker::kIgnoreHtml | Checker::kIgnoreInternet | Checker::kIgnoreNumbers | Checker::kIgnoreQuoted;
    const char16_t *texts[] = {
        u"Don't stop-gap x2y a",
        u"<p class=\"intro\">Helo &amp;foo.bar@x.org wrld</p> <!-- teh --> after",
        u"see http://x.org/pagge and me@hoome.org or www.exampl.com now",
        u"a<1@x.com b&lt;c.d@e.fg <script>var zzz;</script>end",
        u"> quoted linne\nplain two",
    };
    for (const uint32_t options : {all, 0u}) {
        for (const char16_t *raw : texts) {
            const QString text = QString::fromUtf16(raw);
            QStringList stepped;
            SpellWordScanner scanner(options);
            const auto one = [&](const SpellWord &w) {
                stepped << text.mid(w.offset, w.length);
                // Returning false stops the scan after this one word.
                return false;
            };
            // Both scan and resume return true once the end of the text is reached. The loop body
            // is empty because the callback does the collecting, one word per pass.
            for (bool done = scanner.scan(text, 0, one); !done; done = scanner.resume(text, 0, one)) {
            }
            EXPECT_EQ(stepped, wordsOf(text, options)) << text.toStdString() << " with options " << options;
        }
    }
}

TEST(SpellWordScanner, MarkupStateCarriesAcrossPieces)
{
    // One scanner serves all three pieces, so what it knows at the end of a piece applies to the
    // next. The tag opened in the first piece closes in the second, and the comment opened there
    // hides "three" until the third piece ends it.
    SpellWordScanner scanner(Checker::kIgnoreHtml);
    QStringList words;
    const QString first = u"one <a href='x'"_qs;
    const QString second = u"title=\"y\">two <!-- three"_qs;
    const QString third = u"--> four"_qs;
    for (const QString &piece : {first, second, third})
        scanner.scan(piece, 0, [&](const SpellWord &w) {
            // Offsets count from the start of the piece, not of the joined text, so the word is
            // cut from the piece.
            words << piece.mid(w.offset, w.length);
            return true;
        });
    EXPECT_EQ(words, (QStringList{u"one"_qs, u"two"_qs, u"four"_qs}));
}

// A text scanned a line at a time, each line from the state the lines
// before it left, gives the words of one scan of the whole text.
TEST(SpellWordScanner, LinesScannedFromTheStateBeforeThemFindTheWordsOfTheWholeText)
{
    const uint32_t options = Checker::kIgnoreHtml | Checker::kIgnoreInternet | Checker::kIgnoreNumbers;
    const char16_t *texts[] = {
        u"<style>\n  svg { fill: currentColor;\n  }\n</style>\n<p>Helo</p>",
        u"<script>\nlet wrold = 1;\n</script>after",
        u"<p class=\"a\"\n   title=\"Tiptext\n more\">Teh\ntext</p>",
        u"<p>Flags <code>\n(?aiLmsux)\n</code> and <pre>\nre.compile(patern)\n</pre>\nwrd",
        u"<!-- a\n cmment\n -->\nlast",
        u"<pre><code>\nx\n</code>\nbarr\n</pre>\nend",
    };
    for (const char16_t *raw : texts) {
        const QString text = QString::fromUtf16(raw);
        QStringList byLine;
        SpellScanState state;
        for (const QString &line : text.split(u'\n')) {
            // A new scanner for each line, so nothing but the state passed in can carry over from
            // the lines before.
            SpellWordScanner scanner(options, state);
            scanner.scan(line, 0, [&](const SpellWord &w) {
                byLine << line.mid(w.offset, w.length);
                return true;
            });
            // Works out the state from the line alone, without reporting words. It needs the state
            // from before the line, so the scanner had to be built before this assignment replaces
            // it.
            state = SpellWordScanner::stateAfter(line, options, state);
            // The two ways of getting the state must agree, or a line's words would depend on
            // whether the text before it had been scanned or only skipped through.
            EXPECT_EQ(state, scanner.state()) << line.toStdString();
        }
        EXPECT_EQ(byLine, wordsOf(text, options)) << text.toStdString();
    }
}

// Unlike the scanner tests these need the QxTest base, because a checker saves and loads files in
// the user's folders.
class SpellCheckerTest : public QxTest {};

TEST_F(SpellCheckerTest, ChecksWordsWithTheDictionaryAndTheUserList)
{
    Checker checker;
    // The checks below rest on the installed en_US dictionary. Without it they would all fail, so
    // the test stops here with the reason.
    ASSERT_TRUE(checker.missingDictionaries().isEmpty()) << "hunspell-en-us is installed by scripts/setup";
    EXPECT_TRUE(checker.isWordOk(u"house"));
    EXPECT_TRUE(checker.isWordOk(u"don't"));
    // The typographic apostrophe must count the same as the plain one in the line above.
    EXPECT_TRUE(checker.isWordOk(u"don\u2019t"));
    EXPECT_FALSE(checker.isWordOk(u"hoouse"));
    EXPECT_FALSE(checker.isWordOk(u""));
    // One character over the limit: such a word is not accepted, and neither is an empty one.
    EXPECT_FALSE(checker.isWordOk(QString(Checker::kMaxWordLength + 1, u'a')));
    EXPECT_TRUE(checker.suggestions(u"hoouse").contains(u"house"_qs));

    checker.addUserWord(u"Quillox");
    // Both calls make a word pass in this checker, but only the user word goes into the saved
    // list, as the second checker shows.
    checker.ignoreAll(u"zzyzx");
    EXPECT_TRUE(checker.isWordOk(u"Quillox"));
    EXPECT_TRUE(checker.isWordOk(u"zzyzx"));
    ASSERT_TRUE(checker.saveCustomDictionaries());

    // A new object gets the saved list without a call to load it, which stands in for the next
    // start of the program.
    Checker next;
    EXPECT_TRUE(next.isWordOk(u"Quillox")) << "the user's list is kept";
    EXPECT_FALSE(next.isWordOk(u"zzyzx")) << "ignoring lasts for the run only";
}

TEST_F(SpellCheckerTest, ConfigurationRoundTripsAndBadNamesAreRefused)
{
    Checker checker;
    // Names become file names, so one with path parts is refused with -1, as is an empty one.
    EXPECT_EQ(checker.addDictionary(u"../etc/passwd"), -1);
    EXPECT_EQ(checker.addDictionary(u""), -1);
    // The answer is the position in the list: en_US holds 0, so the new entry gets 1. Adding it
    // again gives 1 once more and no second entry. The name is accepted although no such
    // dictionary is installed; it is then listed as missing.
    EXPECT_EQ(checker.addDictionary(u"de_XX"), 1);
    EXPECT_EQ(checker.addDictionary(u"de_XX"), 1);
    EXPECT_EQ(checker.missingDictionaries(), QStringList{u"de_XX"_qs});
    checker.setOptions(Checker::kDefaultOptions | Checker::kPrimaryOnly);
    ASSERT_TRUE(checker.saveConfiguration());

    Checker loaded;
    // Unlike the user's words, the configuration is applied only by this call.
    loaded.loadConfiguration();
    EXPECT_EQ(loaded.dictionaries(), (QStringList{u"en_US"_qs, u"de_XX"_qs}));
    EXPECT_EQ(loaded.options(), Checker::kDefaultOptions | Checker::kPrimaryOnly);
    // The answer is again the position, 0 for the first entry, and -1 once the name is no longer
    // in the list.
    EXPECT_EQ(loaded.removeDictionary(u"en_US"), 0);
    EXPECT_EQ(loaded.removeDictionary(u"en_US"), -1);
    EXPECT_FALSE(loaded.isWordOk(u"house")) << "no dictionary left that loads";
}

TEST_F(SpellCheckerTest, DictionariesInTheUsersDataFolderAreFound)
{
    const QString folder = qx::platform::appDataFolder() + u"/Dictionary"_qs;
    ASSERT_TRUE(QDir().mkpath(folder));
    // Hunspell needs a pair of files with the same base name: the affix rules, borrowed here from
    // the installed dictionary, and the word list written below.
    QFile::copy(u"/usr/share/hunspell/en_US.aff"_qs, folder + u"/mine.aff"_qs);
    QFile dic(folder + u"/mine.dic"_qs);
    ASSERT_TRUE(dic.open(QIODevice::WriteOnly));
    // The first line of a Hunspell word list is the number of entries, here 1; the made-up word
    // cannot come from any other dictionary.
    dic.write("1\nflibbertigibbetx\n");
    dic.close();
    Checker checker;
    // Takes en_US out of the list, so that the refusal of "house" shows that only the user's
    // dictionary is in use.
    checker.clearDictionaries();
    checker.addDictionary(u"mine");
    EXPECT_TRUE(checker.isWordOk(u"flibbertigibbetx"));
    EXPECT_FALSE(checker.isWordOk(u"house"));
}

// The engine's callbacks take no checker argument and work with the one lent to them. The
// destructor takes it back even when an ASSERT leaves the test early. Declare this after the
// checker, so that the loan ends before the checker is destroyed.
struct LentChecker {
    explicit LentChecker(Checker &c) { lendSpellCheckerToEngine(&c); }
    ~LentChecker() { lendSpellCheckerToEngine(nullptr); }
};

TEST_F(SpellCheckerTest, EngineCallbacksAnswerEveryRequestAndCheckTheirArguments)
{
    // Without a checker: the "nothing" answers.
    EXPECT_EQ(engineSpellCallback(u"house", id::kSpellIsWordOk), 0);
    EXPECT_EQ(engineSpellCallback(u"x", id::kSpellRemoveDictionary), -1);
    EXPECT_EQ(engineSpellCallback(nullptr, id::kSpellDictionaryCount), 0);
    EXPECT_EQ(engineDictionaryNameCallback(1, 0), nullptr);

    Checker checker;
    LentChecker lent(checker);
    const std::u16string tooLong(Checker::kMaxWordLength + 5, u'a');
    // The rows run in order on one checker and build on each other. Adding en_GB answers with its
    // position 1 and raises the count from 1 to 2; removing it answers 1, and a second removal -1.
    // The other rows pass a null text, a word that is too long or an unknown request, and each
    // gets the answer for nothing found.
    struct Case {
        const char16_t *text;
        int32_t request;
        intptr_t answer;
    } cases[] = {
        {u"house", id::kSpellIsWordOk, 1},
        {u"hoouse", id::kSpellIsWordOk, 0},
        {nullptr, id::kSpellIsWordOk, 0},
        {tooLong.c_str(), id::kSpellIsWordOk, 0},
        {u"HTML", id::kSpellIgnoreTest, 1},
        {u"plain", id::kSpellIgnoreTest, 0},
        {nullptr, id::kSpellDictionaryCount, 1},
        {u"en_GB", id::kSpellIsDictionary, 0},
        {u"en_GB", id::kSpellAddDictionary, 1},
        {u"en_GB", id::kSpellIsDictionary, 1},
        {nullptr, id::kSpellDictionaryCount, 2},
        {tooLong.c_str(), id::kSpellAddDictionary, -1},
        {u"en_GB", id::kSpellRemoveDictionary, 1},
        {u"en_GB", id::kSpellRemoveDictionary, -1},
        {nullptr, id::kSpellRemoveDictionary, -1},
        {u"x", 99999, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(engineSpellCallback(c.text, c.request), c.answer) << c.request;

    EXPECT_EQ(QString::fromUtf16(engineDictionaryNameCallback(1, 0)), u"en_US"_qs);
    // Index 1 is past the end because en_GB was removed above. The negative and the huge index and
    // the other kind must give null as well, instead of reading outside the list.
    for (auto [kind, index] : {std::pair{1, 1}, {1, -1}, {1, 1 << 30}, {2, 0}})
        EXPECT_EQ(engineDictionaryNameCallback(kind, index), nullptr) << kind << " " << index;

    // Zero here means the request was carried out; the next line shows the list is empty.
    EXPECT_EQ(engineSpellCallback(nullptr, id::kSpellClearDictionaries), 0);
    EXPECT_EQ(engineSpellCallback(nullptr, id::kSpellDictionaryCount), 0);
}

TEST_F(SpellCheckerTest, ConfigurationChangedSetsUpAgainAndSaves)
{
    Checker checker;
    LentChecker lent(checker);
    int changes = 0;
    // Connected before the dictionary is added, so the count takes in that change as well as the
    // engine's request.
    QObject::connect(&checker, &Checker::configurationChanged, [&] { ++changes; });
    checker.addDictionary(u"en_GB");
    EXPECT_EQ(engineSpellCallback(u"", id::kSpellConfigChanged), 0);
    EXPECT_EQ(changes, 2);
    // The test never calls saveConfiguration itself. That a second checker loads en_GB shows that
    // the engine's request did the saving.
    Checker stored;
    stored.loadConfiguration();
    EXPECT_EQ(stored.dictionaries(), (QStringList{u"en_US"_qs, u"en_GB"_qs}));
}

TEST_F(SpellCheckerTest, WordParserRequestsStillWorkThroughTheCallback)
{
    Checker checker;
    LentChecker lent(checker);
    // Replaces the whole set of options, so upper case is the only reason left to skip a word and
    // "TWO" the only word to go.
    checker.setOptions(Checker::kIgnoreUpperCase);
    engineSpellCallback(nullptr, id::kSpellParseFree); // the next start binds the lent checker
    ASSERT_EQ(engineSpellCallback(u"one TWO three", id::kSpellParseStart), 1);
    QStringList words;
    for (;;) {
        // The answer is an integer that carries a pointer to the next word. Null or an empty word
        // marks the end, so both are tested, null first.
        const auto *w = reinterpret_cast<const char16_t *>(engineSpellCallback(nullptr, id::kSpellParseNext));
        if (!w || !*w)
            break;
        // Copied into a string of its own at once, so the list does not depend on how long the
        // parser keeps its text.
        words << QString::fromUtf16(w);
    }
    // Ends the parse while the checker it is bound to still exists, and leaves nothing behind for
    // a later start.
    engineSpellCallback(nullptr, id::kSpellParseFree);
    EXPECT_EQ(words, (QStringList{u"one"_qs, u"three"_qs})) << "the parser skips what the checker's options ignore";
}

} // namespace
} // namespace qxtest
