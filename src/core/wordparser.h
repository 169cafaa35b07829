/*
 * The word parser behind the engine's spelling service: the engine hands a
 * text to the editor (callback 30002, requests 8/72) and then asks for its
 * words one by one (32), for the non-letter count of the current word (128)
 * and for the hyphen count before it (256); request 16 frees the parser.
 * Each thread has its own parser, because the UI thread and the batch
 * engine thread both call into the engine.
 *
 * Words are runs of letters and digits; an apostrophe, '-' or '_' between
 * two of them joins them into one word. '&' never joins (it is a forbidden
 * mid-word character). Runs without a letter (numbers) are skipped, and so
 * is every word the pre-check-ignore handler rejects.
 */
#pragma once

#include "support/strstorew.h"

#include <QStringView>
#include <cstdint>
#include <memory>
#include <string>

// The spell checker's pre-check ignore: true when a word is not to be checked.
using SpellPreCheckIgnoreFn = bool (*)(QStringView word);
// Installs the handler every parsing engine binds when it is made (null: none).
void setSpellPreCheckIgnoreHandler(SpellPreCheckIgnoreFn handler);

class SpellParsingEngine;
class SpellStringParser;

class EngineWordParser {
public:
    EngineWordParser();
    ~EngineWordParser();
    EngineWordParser(const EngineWordParser &) = delete;
    EngineWordParser &operator=(const EngineWordParser &) = delete;

    // The calling thread's parser.
    static EngineWordParser &forThisThread();

    std::u16string text;
    StrStoreW currentWord;
    std::unique_ptr<SpellParsingEngine> parsingEngine;
    std::unique_ptr<SpellStringParser> stringParser;
    int32_t nonLetterCount = 0;
    int32_t savedHyphenCount = 0;
    int32_t runningHyphenCount = 0;
};

// Starts parsing a copy of text (null: empty); hook turns the per-character
// counting on. 1 ready, -1 when the parser objects cannot be made.
int spellWordParserInit(EngineWordParser &parser, const char16_t *text, bool hook);
// The next word (valid until the next call); an empty text at the end or
// before a start.
const char16_t *spellWordParserNext(EngineWordParser &parser);
// Frees the parsing engine and string parser; the next start makes new ones.
void spellWordParserFree(EngineWordParser &parser);
// Makes the parsing engine ('&' forbidden mid-word, pre-check ignore bound).
void spellParserCreateEngine(EngineWordParser &parser);
// The per-character hook: updates the counts; ignore is always false.
void spellParserInlineIgnore(EngineWordParser &parser, char32_t character, bool &ignore);

// Answers the word-parser requests of the spelling service (8, 72, 32, 128,
// 256, 16) with the calling thread's parser. False for any other request.
bool answerWordParserRequest(const char16_t *text, int32_t request, intptr_t &answer);
// A spelling service that answers the word-parser requests and 0 otherwise.
intptr_t wordParserSpellingService(const char16_t *text, int32_t request);
