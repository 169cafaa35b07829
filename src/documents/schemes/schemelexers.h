/*
 * The HTML and CSS lexers of the syntax schemes: QScintilla's, with the
 * names the engine's checks know (highlightnames.h) in place of the lists
 * they were built with.
 */
#pragma once

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>

class HtmlSchemeLexer : public QsciLexerHTML {
public:
    using QsciLexerHTML::QsciLexerHTML;
    const char *keywords(int set) const override;
};

class CssSchemeLexer : public QsciLexerCSS {
public:
    using QsciLexerCSS::QsciLexerCSS;
    const char *keywords(int set) const override;
};
