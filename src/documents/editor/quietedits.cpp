/*
 * Takes the Scintilla event mask of each editor on one document down to 0 and keeps the old one.
 * Destruction puts the masks back and emits textChanged for each editor still alive.
 */
#include "documents/editor/quietedits.h"

#include "documents/editor/editdocument.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>

namespace {
using Base = QsciScintillaBase;
} // namespace

QuietEdits::QuietEdits(QsciScintilla *view)
{
    mute(view);
    EditDocument *doc = EditDocument::ofView(view);
    if (!doc)
        return;
    for (QsciScintilla *other : doc->views())
        mute(other);
    mute(doc->host());
}

QuietEdits::~QuietEdits()
{
    for (const auto &[editor, mask] : m_muted) {
        if (!editor)
            continue;
        editor->SendScintilla(Base::SCI_SETMODEVENTMASK, static_cast<unsigned long>(mask));
        emit editor->textChanged();
    }
}

void QuietEdits::mute(QsciScintilla *editor)
{
    if (!editor)
        return;
    // The view can arrive again through doc->views(). A second entry would hold mask 0 and,
    // restored last, leave it silent.
    if (std::any_of(m_muted.begin(), m_muted.end(), [editor](const auto &m) { return m.first == editor; }))
        return;
    m_muted.emplace_back(editor, editor->SendScintilla(Base::SCI_GETMODEVENTMASK));
    editor->SendScintilla(Base::SCI_SETMODEVENTMASK, 0UL);
}
