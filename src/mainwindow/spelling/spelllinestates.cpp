#include "mainwindow/spelling/spelllinestates.h"

#include "core/spelling/jyxspellchecker.h"

#include <algorithm>
#include <utility>

void SpellLineStates::reset(long document, uint32_t options)
{
    m_document = document;
    m_options = options;
    m_starts.assign(1, SpellScanState{});
    m_known = 1;
    m_editedTo = -1;
}

void SpellLineStates::edited(int line, int linesAdded)
{
    if (line < 0)
        return;
    const int size = int(m_starts.size());
    if (linesAdded > 0 && line + 1 <= size)
        m_starts.insert(m_starts.begin() + line + 1, size_t(linesAdded), SpellScanState{});
    else if (linesAdded < 0 && line + 1 < size)
        m_starts.erase(m_starts.begin() + line + 1, m_starts.begin() + std::min(size, line + 1 - linesAdded));
    if (m_editedTo > line)
        m_editedTo = std::max(line, m_editedTo + linesAdded);
    m_editedTo = std::max(m_editedTo, line + std::max(linesAdded, 0));
    m_known = std::min(m_known, line + 1);
}

const SpellScanState *SpellLineStates::at(int line) const
{
    return line >= 0 && line < m_known ? &m_starts[size_t(line)] : nullptr;
}

bool SpellLineStates::read(int upTo, int lineCount, const std::function<QString(int)> &lineText,
                           const std::function<bool()> &outOfTime, const std::function<void(int)> &changed)
{
    lineCount = std::max(lineCount, 1);
    // Lines the document no longer has keep no state.
    if (int(m_starts.size()) > lineCount) {
        m_starts.resize(size_t(lineCount));
        m_known = std::min(m_known, lineCount);
    }
    // Without markup every line begins as the first: nothing is read.
    if (!(m_options & JyxSpellChecker::kIgnoreHtml)) {
        if (m_known < lineCount || int(m_starts.size()) != lineCount)
            m_starts.assign(size_t(lineCount), SpellScanState{});
        m_known = lineCount;
        m_editedTo = -1;
        return true;
    }
    bool first = true;
    // A line asked for is read up to it; the rest settles in the background
    // pass (upTo below 0), so an edit near the top never holds the lines in view.
    while (m_known < lineCount && (m_known <= upTo || (upTo < 0 && !settled()))) {
        if (!std::exchange(first, false) && outOfTime())
            return false;
        const int line = m_known;
        const SpellScanState next = SpellWordScanner::stateAfter(lineText(line - 1), m_options, m_starts[size_t(line - 1)]);
        ++m_known;
        if (line >= int(m_starts.size())) {
            m_starts.push_back(next);
            continue;
        }
        const bool pastEdits = line > m_editedTo;
        if (pastEdits && m_starts[size_t(line)] == next) {
            m_known = int(m_starts.size()); // the rest reads as it did
            continue;
        }
        m_starts[size_t(line)] = next;
        if (pastEdits)
            changed(line);
    }
    if (settled())
        m_editedTo = -1;
    return true;
}
