/*
 * Program-wide values of the engine (the entry points without a handle):
 * version and handshake, values the editor hands over, program flag words,
 * names of message kinds, tools and groups, text lookups, and the two
 * callbacks into the editor. One lock guards all of it; callbacks are copied
 * out under the lock and called without it.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/engineobject.h"
#include "pyxvalidator.h"

#include <map>
#include <mutex>

namespace qx::engine {

class ProgramState {
public:
    static ProgramState &instance();

    IntAnswer getInteger(int32_t id);
    int32_t setInteger(int32_t id, int32_t value);
    IntAnswer getIntegerByText(int32_t id, std::u16string_view text);
    IntAnswer getFlagWord(int32_t id);
    int32_t setFlag(int32_t id, uint32_t mask, bool on);
    TextAnswer getString(int32_t id);
    int32_t setString(int32_t id, TextArg text);
    TextAnswer getStringByText(int32_t id, std::u16string_view text);
    TextAnswer getStringByNumber(int32_t id, int32_t value);
    /// Per-entry values of the link checker's queue (28000-28004, 39000).
    int32_t setQueueString(int32_t id, int32_t index, TextArg text);
    int32_t setQueueFlag(int32_t id, int32_t index, uint32_t mask, bool on);

    /// Registers a callback (30002, 30003); null unregisters.
    int32_t setCallback(int32_t id, PyxProc function);
    PyxSpellingCallback spellingCallback();
    PyxDictionaryNameCallback dictionaryCallback();

private:
    ProgramState() = default;
    std::recursive_mutex m_mutex;
    std::map<int32_t, int32_t> m_integers;
    std::map<int32_t, uint32_t> m_flags;
    std::map<int32_t, std::u16string> m_strings;
    PyxSpellingCallback m_spelling = nullptr;
    PyxDictionaryNameCallback m_dictionary = nullptr;
};

} // namespace qx::engine
