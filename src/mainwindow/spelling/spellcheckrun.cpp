/*
 * Collects the words of a range from one copy of the text before asking about any of them, then
 * works through that list while the document changes. The words keep their offsets in the copy,
 * and a running length difference turns these into offsets in the document as it stands. The
 * helpers convert UTF-16 offsets to Scintilla positions at the moment of use, since a replacement
 * can move them.
 */
#include "mainwindow/spelling/spellcheckrun.h"

#include "core/spelling/jyxspellchecker.h"
#include "core/spelling/spellwordscanner.h"
#include "documents/editor/positions.h"

#include <Qsci/qsciscintilla.h>

#include <vector>

SpellCheckRun::SpellCheckRun(JyxSpellChecker &checker, QsciScintilla *view, Prompt prompt)
    : m_checker(checker), m_view(view), m_prompt(std::move(prompt))
{
}

void SpellCheckRun::select(int offset, int length)
{
    const long start = qsci::positionFromOffset(m_view, offset);
    const long end = qsci::positionFromOffset(m_view, offset + length);
    m_view->SendScintilla(QsciScintillaBase::SCI_SETSEL, start, end);
}

void SpellCheckRun::replace(int offset, int length, const QString &text)
{
    const long start = qsci::positionFromOffset(m_view, offset);
    const long end = qsci::positionFromOffset(m_view, offset + length);
    // SCI_REPLACETARGET takes a length in bytes, so it must come from the UTF-8 form: "é" is one
    // unit in the QString but two bytes here.
    const QByteArray bytes = text.toUtf8();
    m_view->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, start, end);
    m_view->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, bytes.size(), bytes.constData());
}

SpellCheckRun::Outcome SpellCheckRun::run(int from, int to)
{
    Outcome outcome;
    if (!m_view)
        return outcome;
    const QString text = m_view->text();
    from = std::clamp(from, 0, int(text.size()));
    // The lower bound is the clamped from, so a to before it gives an empty range instead of a
    // negative length.
    to = std::clamp(to, from, int(text.size()));
    std::vector<SpellWord> words;
    // A selection may begin inside markup: the text before it says where.
    const uint32_t options = m_checker.options();
    SpellWordScanner scanner(options, SpellWordScanner::stateAfter(QStringView(text).first(from), options));
    scanner.scan(QStringView(text).mid(from, to - from), from, [&](const SpellWord &w) {
        words.push_back(w);
        return true;
    });
    int shift = 0; // what the changes so far added to the text's length
    for (const SpellWord &w : words) {
        // A cancel() made while the prompt is open takes effect here, after that word's answer has
        // been applied.
        if (m_cancelled) {
            outcome.cancelled = true;
            break;
        }
        ++outcome.wordsChecked;
        const QString word = text.mid(w.offset, w.length);
        if (m_checker.isWordOk(word) || m_checker.postCheckIgnore(word))
            continue;
        const int at = w.offset + shift;
        // Null means no Change All for this exact spelling, case included.
        QString replacement = m_changeAll.value(word);
        Answer answer = replacement.isNull() ? Answer::Ignore : Answer::Change;
        if (replacement.isNull()) {
            select(at, w.length);
            answer = m_prompt(word, m_checker.suggestions(word), replacement);
        }
        switch (answer) {
        case Answer::Cancel:
            outcome.cancelled = true;
            return outcome;
        case Answer::IgnoreAll:
            m_checker.ignoreAll(word);
            break;
        case Answer::Add:
            m_checker.addUserWord(word);
            break;
        case Answer::ChangeAll:
            m_changeAll.insert(word, replacement);
            [[fallthrough]];
        case Answer::Change:
            if (replacement != word) {
                replace(at, w.length, replacement);
                // Changing "teh" to "there" adds 2, so a later word at 20 in the copy is now at
                // 22.
                shift += int(replacement.size()) - w.length;
                ++outcome.changes;
            }
            break;
        case Answer::Ignore:
            break;
        }
    }
    return outcome;
}
