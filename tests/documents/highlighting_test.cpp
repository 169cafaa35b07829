// The syntax schemes' HTML and CSS lexers on a real view: the names they
// draw as known are those the loaded engine's checks know.
#include "documentsfixture.h"
#include "buildpaths.h"

#include "documents/editor/editdocument.h"
#include "documents/schemes/parserclass.h"

#include <Qsci/qscilexercss.h>
#include <Qsci/qscilexerhtml.h>
#include <Qsci/qsciscintilla.h>

namespace qxtest {
namespace {

// Fixture with the schemes from the source tree's share folder, on top of the defaults that the
// base fixture installs, and with highlighting switched on.
class Highlighting : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        // The folder is set before the schemes are loaded, so that the loader works with the
        // source tree and not with an installed program.
        prg->global.programFolder.setQString(QString::fromUtf8(QX_SOURCE_DIR) + QStringLiteral("/share"));
        ASSERT_EQ(loadParserSchemesInto(&parserSchemes()), 0);
        prg->cfg->editorFlags |= 0x200000; // syntax highlighting
    }

    /// The style the view gives the first character of the n-th place of part.
    static int styleOf(QsciScintilla &view, const QByteArray &text, const QByteArray &part, int n = 1)
    {
        // Starting at -1 makes the first search begin at offset 0; later ones begin one past the
        // place found before. The result is a byte offset, which is also how Scintilla counts
        // positions.
        qsizetype at = -1;
        for (int i = 0; i < n; ++i)
            at = text.indexOf(part, at + 1);
        EXPECT_GE(at, 0) << part.toStdString();
        // Scintilla styles text lazily, as it gets displayed. These views are never shown on
        // screen, so the whole text is styled by request before a style is read.
        view.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
        return int(view.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)));
    }
};

// Holds HTML, SVG and MathML names that the checks know, beside one made-up tag, "blargh", and one
// made-up attribute, "foo". Rows find their names by first occurrence, so text added further up
// can shift what they hit.
const QByteArray kPage = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head>\n"
                         "<body><p data-x=\"1\" itemprop=\"i\"><mark>m</mark><input placeholder=\"p\"></p>\n"
                         "<svg viewBox=\"0 0 9 9\"><linearGradient gradientUnits=\"userSpaceOnUse\"></linearGradient>"
                         "<foreignObject><p>x</p></foreignObject></svg>\n"
                         "<math><mi mathvariant=\"bold\">x</mi><annotation-xml></annotation-xml></math>\n"
                         "<blargh>b</blargh><b foo=\"1\">b</b></body></html>\n";

TEST_F(Highlighting, MarkupNamesTheChecksKnowAreKnown)
{
    fileinfoclass *page = loadedDocument(QStringLiteral("page.html"), kPage);
    QsciScintilla view;
    page->document->showInView(&view);
    ASSERT_NE(view.lexer(), nullptr);
    ASSERT_STREQ(view.lexer()->language(), "HTML");
    // Without an engine the lexer has QScintilla's own lists.
    EXPECT_EQ(styleOf(view, kPage, "mark"), QsciLexerHTML::UnknownTag);
    // A tag from the lexer's own lists is known already, so the unknown "mark" is due to the lists
    // and not to missing styling.
    EXPECT_EQ(styleOf(view, kPage, "body"), QsciLexerHTML::Tag);

    ASSERT_TRUE(loadRealEngine());
    page->document->showInView(&view); // a document shown again gets the engine's names
    struct Row {
        const char *part;
        int n; ///< its n-th place in the page
        int style;
    };
    // The last two rows must stay unknown: they show that the engine's lists are really consulted
    // and that the lexer does not simply accept whatever it meets.
    const Row rows[] = {
        {"mark", 1, QsciLexerHTML::Tag},
        {"mark", 2, QsciLexerHTML::Tag}, // the end tag
        {"data-x", 1, QsciLexerHTML::Attribute},
        {"itemprop", 1, QsciLexerHTML::Attribute},
        {"placeholder", 1, QsciLexerHTML::Attribute},
        {"svg", 1, QsciLexerHTML::Tag},
        {"viewBox", 1, QsciLexerHTML::Attribute},
        {"linearGradient", 1, QsciLexerHTML::Tag},
        {"gradientUnits", 1, QsciLexerHTML::Attribute},
        {"foreignObject", 1, QsciLexerHTML::Tag},
        {"math", 1, QsciLexerHTML::Tag},
        {"mi ", 1, QsciLexerHTML::Tag},
        {"mathvariant", 1, QsciLexerHTML::Attribute},
        {"annotation-xml", 1, QsciLexerHTML::Tag},
        {"blargh", 1, QsciLexerHTML::UnknownTag},
        {"foo", 1, QsciLexerHTML::UnknownAttribute},
    };
    for (const Row &row : rows)
        EXPECT_EQ(styleOf(view, kPage, row.part, row.n), row.style) << row.part << " #" << row.n;

    // A new view of another page gets them from the start.
    fileinfoclass *other = loadedDocument(QStringLiteral("other.html"), "<p><mark>m</mark><blink>b</blink></p>");
    QsciScintilla second;
    other->document->showInView(&second);
    // The text passed is only the beginning of the page, which is enough: "mark" is at offset 4 in
    // both.
    EXPECT_EQ(styleOf(second, "<p><mark>", "mark"), QsciLexerHTML::Tag);
}

TEST_F(Highlighting, CssPropertiesTheChecksKnowAreKnown)
{
    const QByteArray sheet = "p { color: red; fill: red; stroke-width: 2; justify-content: center;\n"
                             "  -webkit-box-flex: 1; --gap: 2px; colr: red }\n";
    // The engine is loaded before the sheet is shown, so its property names are there at the first
    // showing.
    ASSERT_TRUE(loadRealEngine());
    fileinfoclass *css = loadedDocument(QStringLiteral("sheet.css"), sheet);
    QsciScintilla view;
    css->document->showInView(&view);
    ASSERT_NE(view.lexer(), nullptr);
    ASSERT_STREQ(view.lexer()->language(), "CSS");
    EXPECT_EQ(styleOf(view, sheet, "color"), QsciLexerCSS::CSS1Property) << "a property keeps its level";
    // Which property style a name gets is left open. Unknown is ruled out, and so is the default
    // style, which would mean that the lexer did not take the name for a property at all.
    for (const char *known : {"fill", "stroke-width", "justify-content", "-webkit-box-flex", "--gap"}) {
        const int style = styleOf(view, sheet, known);
        EXPECT_NE(style, QsciLexerCSS::UnknownProperty) << known;
        EXPECT_NE(style, QsciLexerCSS::Default) << known;
    }
    // A misspelt property must still stand out after the engine's names have been added.
    EXPECT_EQ(styleOf(view, sheet, "colr"), QsciLexerCSS::UnknownProperty);
}

} // namespace
} // namespace qxtest
