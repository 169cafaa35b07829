/*
 * The loaded colour and syntax schemes, by name, and the QScintilla lexers
 * made from them. A syntax scheme file names a QScintilla lexer and may set
 * its styles; the colour scheme sets the paper, text and caret colours every
 * lexer starts from. Scheme files are small XML files of our own:
 *
 *   <scheme lexer="html">
 *     <style number="1" fore="#000080" back="#ffffff" bold="1" italic="0"/>
 *   </scheme>
 *   <colors paper="#ffffff" fore="#000000"/>
 *
 * Loading a file either adds its definition or fails with a reason; the
 * views ask for a lexer by scheme name whenever they show a document. The
 * HTML and CSS lexers know the names the engine's checks know
 * (schemelexers.h).
 */
#pragma once

#include <QColor>
#include <QFont>
#include <QMap>
#include <QString>

class QObject;
class QsciLexer;

struct SchemeStyle {
    QColor fore;
    QColor back;
    int bold = -1;   // -1 unset
    int italic = -1; // -1 unset
};

struct SchemeDefinition {
    bool colorScheme = false;
    QString lexer; // lower-case lexer name; empty: no lexer
    QColor paper;
    QColor fore;
    QMap<int, SchemeStyle> styles;
};

class SchemeLibrary {
public:
    static SchemeLibrary &instance();

    // Reads a scheme file into the definition of `name`. False with a
    // reason when the file is missing or not a scheme file.
    bool loadFile(const QString &name, const QString &path, bool colorScheme, QString *error);
    // Whether a definition of that name is loaded.
    bool contains(const QString &name) const;
    const SchemeDefinition *find(const QString &name) const;
    // Forgets every definition (tests).
    void clear();
    // Changes whenever a definition is loaded or forgotten: a lexer made
    // under an older generation may no longer match its scheme.
    unsigned generation() const { return m_generation; }

    // A new lexer for the syntax scheme `syntax` coloured by `color`, owned
    // by parent; null for an empty or unknown scheme or one without lexer.
    QsciLexer *createLexer(const QString &syntax, const QString &color, QObject *parent) const;
    // The QScintilla lexer made for a lexer name, or null when it has none.
    static QsciLexer *lexerForName(const QString &lexer, QObject *parent);
    static bool hasLexer(const QString &lexer);
    // Draws every style of the lexer in the font's family and size (the
    // lexers' own are proportional fonts); a style keeps its bold and
    // italic, and gets the font's own bold, italic, underline and strike-out.
    static void applyBaseFont(QsciLexer *lexer, const QFont &font);

    // Scintilla takes word characters, the schemes give delimiters: every
    // printable ASCII character that is not a delimiter is a word character.
    static QString wordCharactersFromSeparators(const QString &separators);

private:
    QMap<QString, SchemeDefinition> m_definitions; // keys lower case
    unsigned m_generation = 0;
};
