/*
 * The names the HTML and CSS lexers draw as known: those of the tables the
 * engine's checks read (engine_ids.h: kKnownNames), so that the highlighter
 * marks as unknown only what a check would report, and a name added to a
 * table reaches the editor too. QScintilla's own lists stand in while no
 * engine that gives the names is bound.
 */
#pragma once

#include <QByteArray>

class HighlightNames {
public:
    static HighlightNames &instance();

    // The HTML lexer's keyword list 1 (elements and attributes, lower
    // case, "^data-" for every custom data attribute); null while no engine
    // gives the names. Valid until the bound engine changes.
    const char *markupKeywords();
    // The CSS lexer's keyword list `set` of properties: 1, 3 and 4 the
    // properties of CSS1, CSS2 and the rest (the levels QScintilla's lists
    // give), 6 the prefixes of names every check lets pass ("^-"); null for
    // another set or while no engine gives the names.
    const char *cssKeywords(int set);

private:
    // The engine a group of lists came from, by its bound entry point.
    struct Source {
        const void *engine = nullptr;
        bool answered = false;
    };

    HighlightNames() = default;
    template <typename Load> static bool fromBoundEngine(Source &source, Load load);
    bool loadMarkup();
    bool loadCss();

    Source m_markupSource;
    Source m_cssSource;
    QByteArray m_markup;
    QByteArray m_css[4]; // lists 1, 3, 4, 6
};
