/*
 * Reads scheme files into definitions kept by lower-case name, and builds coloured QScintilla
 * lexers from them on request. loadFile checks the lexer name against the same table that
 * lexerForName creates from, so a stored definition names a known lexer or none. createLexer joins
 * two definitions, the syntax scheme for lexer and styles and the colour scheme for paper and
 * text. Each load or clear raises the generation, by which holders of older lexers can tell that
 * theirs may be out of date.
 */
#include "documents/schemes/schemelibrary.h"

#include "documents/schemes/schemelexers.h"

#include <Qsci/qscilexercpp.h>
#include <Qsci/qscilexerjavascript.h>
#include <Qsci/qscilexerjson.h>
#include <Qsci/qscilexerlua.h>
#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexerperl.h>
#include <Qsci/qscilexerpython.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qscilexertcl.h>
#include <Qsci/qscilexerxml.h>
#include <Qsci/qsciscintillabase.h>

#include <QFile>
#include <QXmlStreamReader>

namespace {

using LexerMaker = QsciLexer *(*)(QObject *);

// Gives each lexer class a plain function of one signature, so that the table can hold them all as
// LexerMaker.
template <class L>
QsciLexer *make(QObject *parent)
{
    return new L(parent);
}

struct LexerRow {
    const char *name;
    LexerMaker maker;
};

// The lexers a scheme file may name.
constexpr LexerRow kLexers[] = {
    {"html", make<HtmlSchemeLexer>},   {"css", make<CssSchemeLexer>}, {"javascript", make<QsciLexerJavaScript>},
    {"xml", make<QsciLexerXML>},       {"cpp", make<QsciLexerCPP>},   {"pascal", make<QsciLexerPascal>},
    {"lua", make<QsciLexerLua>},       {"perl", make<QsciLexerPerl>}, {"python", make<QsciLexerPython>},
    {"sql", make<QsciLexerSQL>},       {"tcl", make<QsciLexerTCL>},   {"json", make<QsciLexerJSON>},
};

// A missing attribute gives an invalid QColor, which createLexer takes as "leave the lexer's
// colour".
QColor colourAttribute(const QXmlStreamAttributes &attributes, const char *name)
{
    const QString value = attributes.value(QLatin1String(name)).toString();
    return value.isEmpty() ? QColor() : QColor(value);
}

// Three results: -1 for a missing or empty attribute, 1 for "1", and 0 for other text, so "true"
// counts as 0.
int flagAttribute(const QXmlStreamAttributes &attributes, const char *name)
{
    const QStringView value = attributes.value(QLatin1String(name));
    return value.isEmpty() ? -1 : (value == u"1" ? 1 : 0);
}

} // namespace

SchemeLibrary &SchemeLibrary::instance()
{
    static SchemeLibrary library;
    return library;
}

bool SchemeLibrary::loadFile(const QString &name, const QString &path, bool colorScheme, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    SchemeDefinition definition;
    definition.colorScheme = colorScheme;
    QXmlStreamReader xml(&file);
    bool rootSeen = false;
    while (xml.readNextStartElement()) {
        const QXmlStreamAttributes a = xml.attributes();
        if (!rootSeen) {
            rootSeen = true;
            if (xml.name() != u"scheme" && xml.name() != u"colors")
                break;
            definition.lexer = a.value(QStringLiteral("lexer")).toString().toLower();
            definition.paper = colourAttribute(a, "paper");
            definition.fore = colourAttribute(a, "fore");
            if (!definition.lexer.isEmpty() && !hasLexer(definition.lexer)) {
                if (error)
                    *error = QStringLiteral("unknown lexer ") + definition.lexer;
                return false;
            }
            // The root must not be skipped: going on from here makes the next readNextStartElement
            // step down to its first child.
            continue;
        }
        if (xml.name() == u"style") {
            SchemeStyle style{colourAttribute(a, "fore"), colourAttribute(a, "back"), flagAttribute(a, "bold"),
                              flagAttribute(a, "italic")};
            // A missing or non-numeric number becomes style 0, and a repeated number replaces the
            // earlier style.
            definition.styles.insert(a.value(QStringLiteral("number")).toInt(), style);
        }
        // Moves to the end of this child. Without it the next readNextStartElement would meet the
        // child's end tag, return false and end the loop early, and the check below would see the
        // name "style" and reject the file.
        xml.skipCurrentElement();
    }
    // After a complete read the reader stands on the root's end tag, so its name is tested again
    // here; this also catches the break on a foreign root.
    if (!rootSeen || xml.hasError() || (xml.name() != u"scheme" && xml.name() != u"colors")) {
        if (error)
            *error = xml.hasError() ? xml.errorString() : QStringLiteral("not a scheme file");
        return false;
    }
    // Stored only once the whole file has been read, so a failed load leaves an earlier definition
    // of that name and the generation untouched.
    m_definitions.insert(name.toLower(), definition);
    ++m_generation;
    return true;
}

bool SchemeLibrary::contains(const QString &name) const
{
    return m_definitions.contains(name.toLower());
}

const SchemeDefinition *SchemeLibrary::find(const QString &name) const
{
    const auto it = m_definitions.constFind(name.toLower());
    // Points into the map, so it must not be kept across a loadFile or clear.
    return it == m_definitions.constEnd() ? nullptr : &it.value();
}

void SchemeLibrary::clear()
{
    m_definitions.clear();
    ++m_generation;
}

bool SchemeLibrary::hasLexer(const QString &lexer)
{
    // The comparison is case-sensitive and the table is lower case; loadFile lowers the name
    // before it asks.
    for (const LexerRow &row : kLexers) {
        if (lexer == QLatin1String(row.name))
            return true;
    }
    return false;
}

QsciLexer *SchemeLibrary::lexerForName(const QString &lexer, QObject *parent)
{
    for (const LexerRow &row : kLexers) {
        if (lexer == QLatin1String(row.name)) {
            return row.maker(parent);
        }
    }
    return nullptr;
}

QsciLexer *SchemeLibrary::createLexer(const QString &syntax, const QString &color, QObject *parent) const
{
    const SchemeDefinition *definition = syntax.isEmpty() ? nullptr : find(syntax);
    if (!definition || definition->lexer.isEmpty())
        return nullptr;
    QsciLexer *lexer = lexerForName(definition->lexer, parent);
    if (!lexer)
        return nullptr;
    // An empty or unknown colour scheme is no failure; the lexer just keeps its own paper and text
    // colours.
    if (const SchemeDefinition *colors = color.isEmpty() ? nullptr : find(color)) {
        // setPaper without a style number paints all styles, so it has to run before the loop
        // below, or it would overwrite each style's own back colour.
        if (colors->paper.isValid())
            lexer->setDefaultPaper(colors->paper), lexer->setPaper(colors->paper);
        if (colors->fore.isValid())
            lexer->setDefaultColor(colors->fore);
    }
    for (auto it = definition->styles.cbegin(); it != definition->styles.cend(); ++it) {
        const SchemeStyle &s = it.value();
        if (s.fore.isValid())
            lexer->setColor(s.fore, it.key());
        if (s.back.isValid())
            lexer->setPaper(s.back, it.key());
        if (s.bold >= 0 || s.italic >= 0) {
            // Starts from the lexer's current font, so with bold="1" and no italic attribute the
            // style keeps the italic setting it had.
            QFont font = lexer->font(it.key());
            if (s.bold >= 0)
                font.setBold(s.bold == 1);
            if (s.italic >= 0)
                font.setItalic(s.italic == 1);
            lexer->setFont(font, it.key());
        }
    }
    return lexer;
}

void SchemeLibrary::applyBaseFont(QsciLexer *lexer, const QFont &font)
{
    if (!lexer)
        return;
    auto based = [&font](QFont styled) {
        styled.setFamily(font.family());
        styled.setStyleHint(font.styleHint());
        // A font sized in pixels reports -1 here, and the style then keeps its own size.
        if (font.pointSizeF() > 0)
            styled.setPointSizeF(font.pointSizeF());
        // Bold and italic are only ever added, so calling this again with a plain font does not
        // take away what a bold one gave.
        styled.setBold(styled.bold() || font.bold());
        styled.setItalic(styled.italic() || font.italic());
        styled.setUnderline(font.underline());
        styled.setStrikeOut(font.strikeOut());
        return styled;
    };
    lexer->setDefaultFont(based(lexer->defaultFont()));
    for (int style = 0; style <= QsciScintillaBase::STYLE_MAX; ++style) {
        // QScintilla gives an empty description for style numbers a lexer does not use.
        if (!lexer->description(style).isEmpty())
            lexer->setFont(based(lexer->font(style)), style);
    }
}

QString SchemeLibrary::wordCharactersFromSeparators(const QString &separators)
{
    QString chars;
    // Runs from "!" to "~", so space and control characters are left out. No separators give 94
    // characters; parserclass's default delimiters remove 22 of them and leave 72, among them "_"
    // and ".".
    for (char16_t c = 0x21; c < 0x7F; ++c) {
        if (!separators.contains(QChar(c)))
            chars += QChar(c);
    }
    return chars;
}
