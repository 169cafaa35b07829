/*
 * Answers a lexer's request for a keyword list with the engine's names where HighlightNames has
 * them, and otherwise with QScintilla's own list.
 */
#include "documents/schemes/schemelexers.h"

#include "documents/schemes/highlightnames.h"

const char *HtmlSchemeLexer::keywords(int set) const
{
    const char *names = set == 1 ? HighlightNames::instance().markupKeywords() : nullptr;
    return names ? names : QsciLexerHTML::keywords(set);
}

const char *CssSchemeLexer::keywords(int set) const
{
    const char *names = HighlightNames::instance().cssKeywords(set);
    return names ? names : QsciLexerCSS::keywords(set);
}
