// The main form's side of spelling, help and the clipboard watch.
#include "mainwindow/clipboard/clipboardwatch.h"
#include "mainwindow/help/helpcommands.h"
#include "mainwindow/spelling/spellcheckcommands.h"
#include "mainwindow/tpyxqeform.h"

void TPYXQEForm::setupSpellingAndHelp()
{
    m_spelling = new SpellCheckCommands(*this);
    m_spelling->bind();
    m_help = new HelpCommands(*this);
    m_help->bind();
    m_clipboardWatch = new ClipboardWatch(*this);
    onClipboardChanged = [this] { m_clipboardWatch->onClipboardChanged(); };
}
