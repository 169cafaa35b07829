/*
 * SpellWordScanner: finds the words of a text that the spell checker should
 * look at. A word is a run of letters (with combining marks and digits)
 * that may hold an apostrophe between letters ("don't"); hyphens split
 * words. Runs without a letter, runs holding "_" (identifiers) and single
 * letters are no words. By the checker's options it leaves out the markup
 * of HTML (tags, comments, character references, script and style
 * contents), internet addresses and quoted lines ("> ..."), and with
 * kIgnoreNumbers words holding digits.
 *
 * The markup state carries from one scan() to the next, so a long text may
 * be fed in pieces (lines); reset() starts afresh. A scan stopped by its
 * callback goes on with resume(), in small steps through a long piece.
 */
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

struct SpellWord {
    int offset = 0; // UTF-16 units from the start of what was scanned (plus base)
    int length = 0;
};

class SpellWordScanner {
public:
    // Options are JyxSpellChecker's kIgnore* bits.
    explicit SpellWordScanner(uint32_t options) : m_options(options) {}

    // Calls found for each word, offsets counted from base; found returns
    // false to stop. Returns false when stopped.
    bool scan(QStringView text, int base, const std::function<bool(const SpellWord &)> &found);
    // Goes on after the word the last scan() or resume() stopped at, in the
    // same text with the same base, as if it had never stopped.
    bool resume(QStringView text, int base, const std::function<bool(const SpellWord &)> &found);
    void reset();
    // True while the scan stands inside markup (a tag, a comment or raw
    // text), so that the next piece starts there.
    bool insideMarkup() const { return m_state != State::Text; }

private:
    enum class State { Text, Tag, Comment, RawText };
    qsizetype skipMarkup(QStringView text, qsizetype i);
    qsizetype startMarkup(QStringView text, qsizetype i);
    qsizetype wordEnd(QStringView text, qsizetype i, bool &hasDigit, bool &identifier) const;
    qsizetype chunkEnd(QStringView text, qsizetype i) const;
    bool run(QStringView text, qsizetype i, int base, const std::function<bool(const SpellWord &)> &found);

    uint32_t m_options;
    State m_state = State::Text;
    char16_t m_quote = 0;        // the open quote inside a tag
    QString m_rawEnd;            // "</script" or "</style" while in raw text
    bool m_pendingRaw = false;   // the tag being read opens raw text
    bool m_lineStart = true;
    bool m_chunkStart = true;    // at the start of a white-space-delimited chunk
    qsizetype m_stoppedAt = 0;   // where a stopped scan goes on
};
