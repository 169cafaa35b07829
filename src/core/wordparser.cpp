/*
 * Cuts a text into words for spell checking and answers numbered requests about them. A start
 * request copies the text into the calling thread's parser, each next request reads one word, and
 * the counts are filled by a hook that sees every code point consumed. SpellStringParser holds the
 * cursor and SpellParsingEngine the word rules; both are created on demand and dropped by a free
 * request. Without a start, next answers an empty word.
 */
#include "core/wordparser.h"

#include "engine_ids.h"

#include <QChar>
#include <atomic>
#include <new>

namespace id = qx::engine::id;

namespace {

// Copied into an engine when that is created, so a new handler does not reach an engine that
// already exists; freeing the parser and starting again picks it up.
std::atomic<SpellPreCheckIgnoreFn> g_preCheckIgnore{nullptr};

constexpr char16_t kAmpersand = u'&';
// Characters that join two runs of letters and digits into one word.
constexpr std::u16string_view kJoiners = u"'\u2019-_&";

bool isWordCharacter(char32_t c) { return QChar::isLetterOrNumber(c); }

bool isSeparator(char32_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r'; }

} // namespace

// Reads a text one code point at a time.
class SpellStringParser {
public:
    void init(std::u16string_view text)
    {
        m_text = text;
        m_pos = 0;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    size_t position() const { return m_pos; }
    std::u16string_view slice(size_t from, size_t to) const { return m_text.substr(from, to - from); }
    // The code point at the cursor (0 at the end) and its length in units.
    char32_t peek(size_t *units = nullptr, size_t offset = 0) const
    {
        const size_t at = m_pos + offset;
        if (at >= m_text.size())
            return 0;
        const char16_t c = m_text[at];
        // An unpaired surrogate is returned as it is, one unit long.
        if (QChar::isHighSurrogate(c) && at + 1 < m_text.size() && QChar::isLowSurrogate(m_text[at + 1])) {
            if (units)
                *units = 2;
            return QChar::surrogateToUcs4(c, m_text[at + 1]);
        }
        if (units)
            *units = 1;
        return c;
    }
    void advance(size_t units) { m_pos += units; }

private:
    // A view only: EngineWordParser::text must stay unchanged while words are read.
    std::u16string_view m_text;
    size_t m_pos = 0;
};

// Splits the string parser's text into words.
class SpellParsingEngine {
public:
    using InlineIgnore = void (*)(EngineWordParser &, char32_t, bool &);

    std::u16string forbiddenMidWord;
    SpellPreCheckIgnoreFn preCheckIgnore = nullptr;
    InlineIgnore inlineIgnore = nullptr;

    void init(SpellStringParser *source, EngineWordParser *owner)
    {
        m_source = source;
        m_owner = owner;
    }

    // The next word to check; empty at the end.
    std::u16string_view nextWord()
    {
        if (!m_source)
            return {};
        while (!m_source->atEnd()) {
            skipToWord();
            if (m_source->atEnd())
                break;
            bool hasLetter = false;
            const size_t start = m_source->position();
            readWord(hasLetter);
            const std::u16string_view word = m_source->slice(start, m_source->position());
            // A run without a letter is skipped, so "123" is no word but "3rd" is.
            if (!hasLetter)
                continue;
            if (preCheckIgnore && preCheckIgnore(QStringView(word.data(), qsizetype(word.size()))))
                continue;
            return word;
        }
        return {};
    }

private:
    void read(char32_t c, size_t units)
    {
        if (inlineIgnore) {
            bool ignore = false;
            inlineIgnore(*m_owner, c, ignore);
        }
        m_source->advance(units);
    }

    bool joins(char32_t c) const
    {
        // The range test comes first because the cast would cut a larger code point down to some
        // other character.
        return c < 0x10000 && kJoiners.find(char16_t(c)) != std::u16string_view::npos &&
               forbiddenMidWord.find(char16_t(c)) == std::u16string::npos;
    }

    void skipToWord()
    {
        size_t units = 1;
        for (char32_t c = m_source->peek(&units); !m_source->atEnd() && !isWordCharacter(c);
             c = m_source->peek(&units))
            read(c, units);
    }

    void readWord(bool &hasLetter)
    {
        size_t units = 1;
        while (!m_source->atEnd()) {
            const char32_t c = m_source->peek(&units);
            if (isWordCharacter(c)) {
                hasLetter = hasLetter || QChar::isLetter(c);
                read(c, units);
                continue;
            }
            size_t nextUnits = 1;
            // A joiner counts only between two word characters: "well-known" is one word, "well-"
            // ends at "well" and "a--b" is two words.
            if (!joins(c) || !isWordCharacter(m_source->peek(&nextUnits, units)))
                return;
            read(c, units);
        }
    }

    SpellStringParser *m_source = nullptr;
    EngineWordParser *m_owner = nullptr;
};

void setSpellPreCheckIgnoreHandler(SpellPreCheckIgnoreFn handler) { g_preCheckIgnore.store(handler); }

// Defined here, after the two helper classes, because destroying the members needs their full
// definitions.
EngineWordParser::EngineWordParser() = default;
EngineWordParser::~EngineWordParser() = default;

EngineWordParser &EngineWordParser::forThisThread()
{
    // Requests that belong together must come from one thread, since each thread has its own text,
    // cursor and counts.
    thread_local EngineWordParser parser;
    return parser;
}

void spellParserCreateEngine(EngineWordParser &parser)
{
    auto engine = std::make_unique<SpellParsingEngine>();
    // The ampersand is among the joiners, but this takes it out again: "R&D" is read as "R" and
    // "D".
    engine->forbiddenMidWord.push_back(kAmpersand);
    engine->preCheckIgnore = g_preCheckIgnore.load();
    parser.parsingEngine = std::move(engine);
}

int spellWordParserInit(EngineWordParser &parser, const char16_t *text, bool hook)
{
    try {
        if (!parser.parsingEngine)
            spellParserCreateEngine(parser);
        if (!parser.stringParser)
            parser.stringParser = std::make_unique<SpellStringParser>();
        // The copy frees the caller from keeping its buffer; null becomes an empty text. The
        // cursor must be set up after it, as its view points into this copy.
        parser.text = text ? std::u16string(text) : std::u16string();
    } catch (const std::bad_alloc &) {
        return -1;
    }
    parser.runningHyphenCount = 0;
    parser.savedHyphenCount = 0;
    parser.stringParser->init(parser.text);
    parser.parsingEngine->init(parser.stringParser.get(), &parser);
    parser.parsingEngine->inlineIgnore = hook ? &spellParserInlineIgnore : nullptr;
    return 1;
}

const char16_t *spellWordParserNext(EngineWordParser &parser)
{
    parser.nonLetterCount = 0;
    // The saved count belongs to the word before the one read now. For "well-known fact" with the
    // hook on, the first call counts one hyphen but saves 0; the second saves that 1.
    parser.savedHyphenCount = parser.runningHyphenCount;
    parser.runningHyphenCount = 0;
    const std::u16string_view word = parser.parsingEngine ? parser.parsingEngine->nextWord() : std::u16string_view();
    if (word.empty())
        parser.currentWord.setString(u"");
    else
        parser.currentWord.setStringAndStringLength(word.data(), int(word.size()));
    // The text belongs to currentWord, which the next call overwrites; an empty one marks the end.
    return parser.currentWord.getString();
}

void spellWordParserFree(EngineWordParser &parser)
{
    parser.parsingEngine.reset();
    parser.stringParser.reset();
}

void spellParserInlineIgnore(EngineWordParser &parser, char32_t character, bool &ignore)
{
    ignore = false;
    // A separator ends the hyphen run and is not counted as a non-letter; digits and punctuation
    // are.
    if (isSeparator(character)) {
        parser.runningHyphenCount = 0;
        return;
    }
    if (QChar::isLetter(character))
        return;
    ++parser.nonLetterCount;
    if (character == u'-' || character == u'_')
        ++parser.runningHyphenCount;
}

bool answerWordParserRequest(const char16_t *text, int32_t request, intptr_t &answer)
{
    EngineWordParser &parser = EngineWordParser::forThisThread();
    switch (request) {
    case id::kSpellParseStart:
    case id::kSpellParseStartCounting:
        // Bit 64 of the request turns the counting hook on; without it both counts stay 0.
        answer = spellWordParserInit(parser, text, (request & 64) != 0);
        return true;
    case id::kSpellParseNext:
        answer = reinterpret_cast<intptr_t>(spellWordParserNext(parser));
        return true;
    case id::kSpellNonLetters:
        answer = parser.nonLetterCount;
        return true;
    case id::kSpellHyphens:
        answer = parser.savedHyphenCount;
        return true;
    case id::kSpellParseFree:
        spellWordParserFree(parser);
        answer = 0;
        return true;
    default:
        return false;
    }
}

intptr_t wordParserSpellingService(const char16_t *text, int32_t request)
{
    intptr_t answer = 0;
    // An unknown request answers 0, the same as a count of 0.
    return answerWordParserRequest(text, request, answer) ? answer : 0;
}
