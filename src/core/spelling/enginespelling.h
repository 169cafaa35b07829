/*
 * The engine's two spelling callbacks (30002 and 30003) over the spell
 * checker the main form lends. The engine calls them on the UI thread and,
 * during a batch run, on the engine work thread: the lent checker is held
 * behind one lock for the length of each call, and taking it back waits for
 * a call that is running. Every text, index and length the engine hands in
 * is checked: a null text, an over-long word or an index outside the list
 * gets the "nothing" answer of its request.
 */
#pragma once

#include <cstdint>

class JyxSpellChecker;

// Lends the checker to the callbacks (null takes it back). The word
// parser's pre-check ignore follows the lent checker's options.
void lendSpellCheckerToEngine(JyxSpellChecker *checker);
// The checker lent now (for tests), or null.
JyxSpellChecker *spellCheckerLentToEngine();

// Callback 30002: one request per call (engine_ids.h kSpell*). Word
// requests answer 0 (4096: -1) without a checker; request 32 answers the
// parser's word, valid until this thread's next request.
intptr_t engineSpellCallback(const char16_t *text, int32_t request);
// Callback 30003: kind 1 gives the name of main dictionary `index` (valid
// until this thread's next call); null for another kind, an index outside
// the list or without a checker.
const char16_t *engineDictionaryNameCallback(int32_t kind, int32_t index);
