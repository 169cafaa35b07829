/*
 * SpellCheckRun: one interactive spell check of a range of an editor view.
 * It walks the words of the range (SpellWordScanner with the checker's
 * options), selects each word the checker does not accept and asks what to
 * do; changes go into the document as the user makes them, and a "Change
 * All" word is changed without asking for the rest of the run.
 */
#pragma once

#include "mainwindow/spelling/tspellcheckdialog.h"

#include <QHash>
#include <QString>

#include <functional>

class JyxSpellChecker;
class QsciScintilla;

class SpellCheckRun {
public:
    using Answer = TSpellCheckDialog::Answer;
    // Asked for each unknown word: the answer, and the replacement for the
    // Change answers.
    using Prompt = std::function<Answer(const QString &word, const QStringList &suggestions, QString &replacement)>;

    struct Outcome {
        bool cancelled = false;
        int wordsChecked = 0;
        int changes = 0;
    };

    SpellCheckRun(JyxSpellChecker &checker, QsciScintilla *view, Prompt prompt);

    // Checks the text between two UTF-16 offsets of the view's document
    // (clamped to the text).
    Outcome run(int from, int to);
    // Stops the run before its next word.
    void cancel() { m_cancelled = true; }

private:
    void select(int offset, int length);
    void replace(int offset, int length, const QString &text);

    JyxSpellChecker &m_checker;
    QsciScintilla *m_view;
    Prompt m_prompt;
    QHash<QString, QString> m_changeAll;
    bool m_cancelled = false;
};
