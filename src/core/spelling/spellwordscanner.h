/*
 * SpellWordScanner: finds the words of a text that the spell checker should
 * look at. A word is a run of letters (with combining marks and digits)
 * that may hold an apostrophe between letters ("don't"); hyphens split
 * words. Runs without a letter, runs holding "_" (identifiers) and single
 * letters are no words. By the checker's options it leaves out the markup
 * of HTML (tags, comments, character references, script and style
 * contents, and the computer code of code, kbd, samp and pre elements),
 * internet addresses and quoted lines ("> ..."), and with kIgnoreNumbers
 * words holding digits.
 *
 * This is the one decision of what text is spelt: the spell check command
 * scans a whole text with one scanner; live spelling scans a line at a time
 * with a scanner started from the state the lines before it left
 * (SpellScanState), which finds the same words.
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

// Where a scan stands in the markup of an HTML text.
struct SpellScanState {
    enum class In : uint8_t { Text, Tag, Comment, RawText };
    In in = In::Text;
    // The raw-text element (script or style) the tag opens or the text is
    // in: 0 none, else its index in the scanner's list plus one.
    uint8_t raw = 0;
    char16_t quote = 0;     // the open quote inside a tag
    uint16_t codeDepth = 0; // code elements open around the text

    bool operator==(const SpellScanState &) const = default;
};

class SpellWordScanner {
public:
    // Options are JyxSpellChecker's kIgnore* bits; start is where the text
    // to scan begins in the markup.
    explicit SpellWordScanner(uint32_t options, const SpellScanState &start = {})
        : m_options(options), m_markup(start)
    {
    }

    // Calls found for each word, offsets counted from base; found returns
    // false to stop. Returns false when stopped.
    bool scan(QStringView text, int base, const std::function<bool(const SpellWord &)> &found);
    // Goes on after the word the last scan() or resume() stopped at, in the
    // same text with the same base, as if it had never stopped.
    bool resume(QStringView text, int base, const std::function<bool(const SpellWord &)> &found);
    void reset();
    // Where the scan stands in the markup: after a whole scan(), at the end
    // of the text.
    const SpellScanState &state() const { return m_markup; }
    // The state at the end of text scanned from start, words unread.
    static SpellScanState stateAfter(QStringView text, uint32_t options, const SpellScanState &start = {});

private:
    qsizetype skipMarkup(QStringView text, qsizetype i);
    qsizetype startMarkup(QStringView text, qsizetype i);
    void countCodeElement(QStringView text, qsizetype nameStart, bool closing);
    qsizetype wordEnd(QStringView text, qsizetype i, bool &hasDigit, bool &identifier) const;
    qsizetype chunkEnd(QStringView text, qsizetype i) const;
    bool run(QStringView text, qsizetype i, int base, const std::function<bool(const SpellWord &)> &found);

    uint32_t m_options;
    SpellScanState m_markup;
    bool m_lineStart = true;
    bool m_chunkStart = true;    // at the start of a white-space-delimited chunk
    qsizetype m_stoppedAt = 0;   // where a stopped scan goes on
};
