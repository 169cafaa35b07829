/*
 * QuietEdits: while it lives, no editor on a view's document reports its
 * edits one by one; one textChanged per editor follows at the end.
 *
 * QScintilla turns the position of every reported edit into a character
 * offset for the accessibility layer by counting from the start of the
 * text, so a thousand small edits of one document cost a thousand scans of
 * it. Scintilla itself (styling, layout, markers, undo) sees every edit as
 * before. UI thread only.
 */
#pragma once

#include <QPointer>

#include <utility>
#include <vector>

class QsciScintilla;

class QuietEdits {
public:
    // The view, the document's other views and its host editor.
    explicit QuietEdits(QsciScintilla *view);
    ~QuietEdits();
    QuietEdits(const QuietEdits &) = delete;
    QuietEdits &operator=(const QuietEdits &) = delete;

private:
    void mute(QsciScintilla *editor);

    // Each muted editor with the event mask it had.
    std::vector<std::pair<QPointer<QsciScintilla>, long>> m_muted;
};
