/*
 * Answers the engine's spelling requests with one lent checker, which g_lent points to without
 * owning. A request goes first to the word parser; only what the parser leaves unanswered takes
 * g_lentMutex and reaches the checker through answerWithChecker. The lock is held until the answer
 * is ready, so lending null returns only once no other thread's callback is using the old checker.
 * Whoever lends a checker must therefore lend null before destroying it.
 */
#include "core/spelling/enginespelling.h"

#include "core/spelling/jyxspellchecker.h"
#include "core/wordparser.h"
#include "engine_ids.h"

#include <mutex>
#include <optional>
#include <string>

namespace id = qx::engine::id;

namespace {

constexpr int32_t kMainDictionaryNames = 1;

// Recursive: the word parser's pre-check ignore runs inside request 32.
std::recursive_mutex g_lentMutex;
JyxSpellChecker *g_lent = nullptr;

// The word of a request as a view, or nothing for a null or over-long text
// (never read past kMaxWordLength + 1 units).
std::optional<QStringView> wordOf(const char16_t *text)
{
    if (!text)
        return std::nullopt;
    qsizetype length = 0;
    while (text[length] != 0) {
        if (++length > JyxSpellChecker::kMaxWordLength)
            return std::nullopt;
    }
    return QStringView(text, length);
}

bool preCheckIgnore(QStringView word)
{
    std::lock_guard guard(g_lentMutex);
    return g_lent && g_lent->ignoredByOptions(word);
}

intptr_t answerWithChecker(JyxSpellChecker &checker, const char16_t *text, int32_t request)
{
    // These requests take no word, so they are settled before wordOf, and a null or over-long text
    // does not matter to them.
    switch (request) {
    case id::kSpellConfigChanged:
        checker.setUpAgain();
        checker.saveConfiguration();
        return 0;
    case id::kSpellClearDictionaries:
        checker.clearDictionaries();
        return 0;
    case id::kSpellDictionaryCount:
        return checker.dictionaryCount();
    default:
        break;
    }
    const std::optional<QStringView> word = wordOf(text);
    switch (request) {
    case id::kSpellIsWordOk:
        return word && checker.isWordOk(*word) ? 1 : 0;
    case id::kSpellIgnoreTest:
        return word && checker.postCheckIgnore(*word) ? 1 : 0;
    case id::kSpellAddDictionary:
        // Here -1 stands for a refused name as well as for a null or over-long text, since 0 would
        // be the first index.
        return word ? checker.addDictionary(*word) : -1;
    case id::kSpellRemoveDictionary:
        return word ? checker.removeDictionary(*word) : -1;
    case id::kSpellIsDictionary:
        return word && checker.hasDictionary(*word) ? 1 : 0;
    default:
        return 0;
    }
}

} // namespace

void lendSpellCheckerToEngine(JyxSpellChecker *checker)
{
    std::lock_guard guard(g_lentMutex);
    g_lent = checker;
    // The handler changes under the same lock as the pointer; a pre-check that still arrives after
    // null was lent finds g_lent null and ignores nothing.
    setSpellPreCheckIgnoreHandler(checker ? &preCheckIgnore : nullptr);
}

JyxSpellChecker *spellCheckerLentToEngine()
{
    std::lock_guard guard(g_lentMutex);
    return g_lent;
}

intptr_t engineSpellCallback(const char16_t *text, int32_t request)
{
    intptr_t answer = 0;
    if (answerWordParserRequest(text, request, answer))
        return answer;
    std::lock_guard guard(g_lentMutex);
    if (!g_lent)
        return request == id::kSpellRemoveDictionary ? -1 : 0;
    return answerWithChecker(*g_lent, text, request);
}

const char16_t *engineDictionaryNameCallback(int32_t kind, int32_t index)
{
    thread_local std::u16string buffer;
    std::lock_guard guard(g_lentMutex);
    if (kind != kMainDictionaryNames || !g_lent || index < 0 || index >= g_lent->dictionaryCount())
        return nullptr;
    // The name comes back as a temporary QString, so it is copied into the thread's own buffer:
    // the pointer stays good after the lock is released, and another thread's call cannot
    // overwrite it.
    buffer = g_lent->dictionaryName(index).toStdU16String();
    return buffer.c_str();
}
