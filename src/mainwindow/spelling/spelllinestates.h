/*
 * SpellLineStates: where each line of one document begins in its markup
 * (SpellWordScanner's state), so that live spelling can spell a line alone
 * and still leave out what the whole-text spell check leaves out: a style
 * sheet, a script or code running over several lines, a tag spread over
 * lines. States are read on demand, line after line from the last one
 * known, and kept across edits: an edit forgets the states after its line,
 * and reading again stops where the states agree with those from before
 * the edit, reporting the lines whose state changed on the way.
 */
#pragma once

#include "core/spelling/spellwordscanner.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class SpellLineStates {
public:
    // Starts afresh for a document (any id that tells documents apart) and
    // the scanner's options.
    void reset(long document, uint32_t options);
    long document() const { return m_document; }
    uint32_t options() const { return m_options; }

    // An edit in `line` that added linesAdded lines (fewer than 0: removed).
    void edited(int line, int linesAdded);

    // The state at the start of `line`; null while it is not known.
    const SpellScanState *at(int line) const;
    // Whether every state read before the last edits is known again.
    bool settled() const { return m_known >= int(m_starts.size()); }

    // Reads the lines from the first state not known on, while outOfTime()
    // says no: until the state of `upTo` is known or, with upTo below 0,
    // past the edits until the states agree with those from before them
    // (or the last line). changed(line) hears of each line past the edited
    // ones whose state differs from the one it had. lineCount is the
    // document's; lineText(line) its text without the line end. True when
    // `upTo` is known (below 0: nothing more is to be read).
    bool read(int upTo, int lineCount, const std::function<QString(int)> &lineText,
              const std::function<bool()> &outOfTime, const std::function<void(int)> &changed);

private:
    long m_document = 0;
    uint32_t m_options = 0;
    // m_starts[i]: the state at the start of line i; those from m_known on
    // are from before an edit.
    std::vector<SpellScanState> m_starts{SpellScanState{}};
    int m_known = 1;
    // The last line an edit since the states last agreed touched.
    int m_editedTo = -1;
};
