/*
 * Checks that saving a JyxNodeClassW tree gives the expected bytes and that the saved file can be
 * read back. Small helpers build trees below a root that has no tag of its own; save() turns a
 * tree into bytes and load() does the reverse. One table compares exact output, and the round-trip
 * tests compare either the bytes or the text that describe() gives. The last tests cover single
 * node texts, indentation, the dump form of the same output, and a path that cannot be opened.
 */
#include "files_test_util.h"
#include "jyxnode_test_util.h"
#include "qx_test.h"
#include "support/jyxnodeclassw.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <functional>
#include <string>

using filestest::fixture;
using filestest::wide;
using nodetest::describe;
using nodetest::errorsOf;

namespace {

using N = JyxNodeClassW;

class JyxNodeWriterTest : public qxtest::QxTest {
protected:
    // Saves the tree and returns the file's bytes.
    QByteArray save(JyxNodeClassW &root, int32_t codePage, uint32_t flags, int32_t level = 0)
    {
        // The file name is the same for each call, so callers compare the returned bytes, not
        // files. A failed save is reported with the node's error text but does not stop the test,
        // as an ASSERT needs a function without a result.
        const QString path = tempPath(QStringLiteral("out.xml"));
        EXPECT_EQ(root.saveNodeTreeToFile(wide(path).c_str(), codePage, 0, level, flags), 0) << errorsOf(root);
        return readFile(path);
    }

    // Reads bytes as a node file; the read must succeed.
    void load(JyxNodeClassW &root, const QByteArray &bytes)
    {
        const QString path = writeFile(QStringLiteral("in.xml"), bytes);
        EXPECT_EQ(root.loadNodeTreeFromFile(wide(path).c_str(), N::kLoadFromStart | N::kLoadAsChildren), 2)
            << errorsOf(root);
    }
};

// A tag child with attributes given as name/value pairs (value null: bare).
JyxNodeClassW *tagWith(JyxNodeClassW &parent, const char16_t *name,
                       std::initializer_list<std::pair<const char16_t *, const char16_t *>> attributes = {})
{
    // The returned pointer is for further building while the tree lives. kAttrLiteral passes the
    // value on as plain characters, so a value that looks like a reference has its ampersand
    // escaped when it is saved.
    JyxNodeClassW *tag = parent.addChildTag(name);
    for (const auto &[attribute, value] : attributes)
        tag->addAttribute(std::u16string_view(attribute), value, N::kAttrLiteral);
    return tag;
}

JyxNodeClassW *textChild(JyxNodeClassW &parent, const char16_t *text, uint32_t flags = 0)
{
    JyxNodeClassW *node = parent.appendChild(std::make_unique<JyxNodeClassW>());
    node->setKind(N::kKindTextOne);
    node->textOne()->text.setString(text);
    node->setFlags(flags);
    return node;
}

// Appends a text node whose lines are split from text at its breaks. With open true the last line
// is left unended, so a comment " one\ntwo " closes right after "two "; with open false " one\n"
// is one ended line and the closing mark starts the next one.
JyxNodeClassW *multiChild(JyxNodeClassW &parent, const char16_t *text, bool open, uint32_t flags = 0)
{
    JyxNodeClassW *node = parent.appendChild(std::make_unique<JyxNodeClassW>());
    node->setKind(N::kKindTextMulti);
    node->textMulti()->lines.addStringAsLines(std::u16string_view(text), open ? FileStoreW::kLinesLeaveOpen : 0);
    node->setFlags(flags);
    return node;
}

// Expected first in the file for code page 65001, with or without a declaration. For 1252 there is
// no mark, and for 1200 the file starts with FF FE.
const QByteArray kUtf8Mark("\xEF\xBB\xBF");
const QByteArray kUtf8Declaration("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n");

struct LayoutCase {
    const char *name;
    std::function<void(JyxNodeClassW &)> build;
    int32_t codePage;
    uint32_t flags;
    QByteArray bytes;
};

TEST_F(JyxNodeWriterTest, Layout)
{
    // The code page, not the flag's name, decides what the declaration says: kPrintUtf8Declaration
    // names an encoding for 65001 but not for 1252 or 1200. The UTF-16 row states its length
    // because the text holds zero bytes: 23 characters of declaration and 7 of tag, breaks
    // included, make 60 bytes. In it \0001 is a zero byte and the digit 1, as an octal escape
    // takes at most three digits.
    const LayoutCase cases[] = {
        {"empty root", [](N &root) { tagWith(root, u"r"); }, 65001, N::kPrintUtf8Declaration,
         kUtf8Mark + kUtf8Declaration + "<r />\r\n"},
        {"declaration by code page", [](N &root) { tagWith(root, u"r"); }, 1252, N::kPrintUtf8Declaration,
         "<?xml version=\"1.0\"?>\r\n<r />\r\n"},
        {"header flag", [](N &root) { tagWith(root, u"r"); }, 65001, N::kPrintHeader,
         kUtf8Mark + kUtf8Declaration + "<r />\r\n"},
        {"no declaration", [](N &root) { tagWith(root, u"r"); }, 65001, 0, kUtf8Mark + "<r />\r\n"},
        {"utf-16", [](N &root) { tagWith(root, u"r"); }, 1200, N::kPrintUtf8Declaration,
         QByteArray("\xFF\xFE") + QByteArray("<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0001\0.\0000\0\"\0?\0>\0\r\0\n\0"
                                            "<\0r\0 \0/\0>\0\r\0\n\0", 60)},
        {"escaped attribute", [](N &root) { tagWith(root, u"r", {{u"v", u"a\"b&c<d>e'f"}}); }, 65001, 0,
         kUtf8Mark + "<r v=\"a&quot;b&amp;c&lt;d>e'f\" />\r\n"},
        {"line breaks in values", [](N &root) { tagWith(root, u"r", {{u"body", u"a\r\nb\tc"}}); }, 65001, 0,
         kUtf8Mark + "<r body=\"a&#13;&#10;b&#9;c\" />\r\n"},
        {"literal reference", [](N &root) { tagWith(root, u"r", {{u"v", u"&amp;"}}); }, 65001, 0,
         kUtf8Mark + "<r v=\"&amp;amp;\" />\r\n"},
        {"bare attribute", [](N &root) { tagWith(root, u"r", {{u"flag", nullptr}}); }, 65001, 0,
         kUtf8Mark + "<r flag />\r\n"},
        {"escaped text", [](N &root) { textChild(*tagWith(*tagWith(root, u"r"), u"c"), u"1<2 & 3>\"q\""); }, 65001, 0,
         kUtf8Mark + "<r>\r\n <c>1&lt;2 &amp; 3&gt;\"q\"</c>\r\n</r>\r\n"},
        {"line breaks in one-line text", [](N &root) { textChild(*tagWith(root, u"r"), u"a\r\nb\tc"); }, 65001, 0,
         kUtf8Mark + "<r>a&#13;&#10;b\tc</r>\r\n"},
        {"nested levels",
         [](N &root) {
             // Each level adds one space: the children of r get one, d below c3 gets two. c2 holds
             // only one-line text and ends on its own line, while c3 holds a tag, so its end tag
             // moves to a new line.
             N *r = tagWith(root, u"r");
             tagWith(*r, u"c1", {{u"a", u"1"}});
             textChild(*tagWith(*r, u"c2"), u"hi");
             tagWith(*tagWith(*r, u"c3"), u"d");
         },
         65001, N::kPrintUtf8Declaration,
         kUtf8Mark + kUtf8Declaration + "<r>\r\n <c1 a=\"1\" />\r\n <c2>hi</c2>\r\n <c3>\r\n  <d />\r\n </c3>\r\n</r>\r\n"},
        {"separate end tags",
         [](N &root) {
             // Without a flag an empty tag is written in the short form with a slash; either of
             // these two flags gives it an end tag instead.
             N *r = tagWith(root, u"r");
             tagWith(*r, u"a")->setFlags(N::kFlagEndTag2);
             tagWith(*r, u"b")->setFlags(N::kFlagEndTag);
         },
         65001, 0, kUtf8Mark + "<r>\r\n <a></a>\r\n <b></b>\r\n</r>\r\n"},
        {"inline root",
         [](N &root) {
             // The flag is set on r alone but also governs the tags below it: a, b and c get no
             // breaks or indentation. The break after r's own end tag stays.
             N *r = tagWith(root, u"r");
             r->setFlags(N::kFlagInline);
             textChild(*tagWith(*tagWith(*r, u"a"), u"b"), u"x");
             tagWith(*r, u"c");
         },
         65001, 0, kUtf8Mark + "<r><a><b>x</b></a><c /></r>\r\n"},
        {"doctype and comments",
         [](N &root) {
             // The bare flags leave out the usual marks, so the text must bring its own: "!DOCTYPE
             // html" and "?php x ?" are simply put between angle brackets.
             textChild(root, u"!DOCTYPE html", N::kFlagComment | N::kFlagBareDeclaration);
             textChild(root, u" note ", N::kFlagComment);
             N *r = tagWith(root, u"r");
             textChild(*r, u" a < b ", N::kFlagCData);
             textChild(*r, u"?php x ?", N::kFlagCData | N::kFlagBareCData);
         },
         65001, 0, kUtf8Mark + "<!DOCTYPE html><!-- note -->\r\n<r><![CDATA[ a < b ]]><?php x ?></r>\r\n"},
        {"comment ending with a line break",
         [](N &root) { multiChild(root, u" one\n", false, N::kFlagComment); }, 65001, 0,
         kUtf8Mark + "<!-- one\r\n-->\r\n"},
        {"multi-line comment",
         [](N &root) {
             N *r = tagWith(root, u"r");
             multiChild(*r, u" one\ntwo ", true, N::kFlagComment);
             tagWith(*r, u"c");
         },
         65001, 0, kUtf8Mark + "<r><!-- one\r\ntwo -->\r\n <c />\r\n</r>\r\n"},
        {"one-line text stays on the tag's line", [](N &root) { textChild(*tagWith(root, u"r"), u"x"); }, 65001, 0,
         kUtf8Mark + "<r>x</r>\r\n"},
    };
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        JyxNodeClassW root;
        c.build(root);
        EXPECT_EQ(save(root, c.codePage, c.flags), c.bytes);
    }
}

// Reading turns references into characters, and saving escapes only those that need it: v is held
// as x&y and is escaped again, while the reference for character 65 comes out as a plain A. Single
// quotes around a value become double ones.
TEST_F(JyxNodeWriterTest, ValuesReadFromAFileAreEscapedAgain)
{
    JyxNodeClassW root;
    load(root, "<r v=\"x&amp;y\" w='&lt;&#65;'>a &amp; b</r>");
    EXPECT_EQ(save(root, 65001, 0), kUtf8Mark + "<r v=\"x&amp;y\" w=\"&lt;A\">a &amp; b</r>\r\n");
}

TEST_F(JyxNodeWriterTest, ReadingAndWritingAgainGivesTheSameBytes)
{
    const QByteArray inputs[] = {
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n  <c a=\"1\"/>\n  <d>t</d>\n</r>\n"),
        QByteArray("<r><c/><d>t</d></r>"),
        QByteArray("<r>\n<c/>\n</r>"),
        QByteArray("<r>\n\n <!-- keep -->\n <c/>\n\n</r>\n\n"),
        QByteArray("<!-- head -->\n<r>\n <c>\n   text\n  over lines\n </c>\n <e/>  \n</r>"),
        QByteArray("<p>Hello <b>x</b> world</p>"),
        QByteArray("<p>\n Hello <b>x</b> world\n <i>y</i>\n</p>"),
        QByteArray("<r a=\"multi&#13;&#10;line\">\n <![CDATA[raw]]>\n <x> </x>\n</r>"),
        QByteArray("<r>\n <a>\n  <b>\n   <c/>\n  </b>\n </a>\n</r>"),
        QByteArray("<r>\t<a/>\t</r>"),
        QByteArray("<!--\r\r-->"),
        QByteArray("<a>x&#13;&#10;\ny&#10;</a>"),
        QByteArray(" \n<!-- c -->\n "),
        QByteArray("&#32;"),
        // Leading white space of a first text, which reading would skip raw.
        QByteArray("&#32;x"),
        QByteArray("&#12;&#9;x\ny<a/>"),
        QByteArray("&#8192;&#32;\n z"),
        QByteArray("<?xml version=\"1.0\"?>\n\n  \n"),
    };
    for (const QByteArray &input : inputs) {
        SCOPED_TRACE(input.toStdString());
        JyxNodeClassW first;
        load(first, input);
        // This first save may differ from the input, for example by the mark at the start. What
        // must hold is that the next round changes nothing more.
        const QByteArray once = save(first, 65001, N::kPrintUtf8Declaration);
        JyxNodeClassW second;
        load(second, once);
        const QByteArray twice = save(second, 65001, N::kPrintUtf8Declaration);
        EXPECT_EQ(twice, once);
        JyxNodeClassW third;
        load(third, twice);
        // Compared with second, not first: both of these trees come from files the writer laid
        // out, while first was read from the raw input.
        EXPECT_EQ(describe(third), describe(second));
    }
}

TEST_F(JyxNodeWriterTest, BareAttributesSurviveSaveAndLoad)
{
    JyxNodeClassW root;
    N *r = tagWith(root, u"r", {{u"flag", nullptr}, {u"v", u"1"}});
    tagWith(*r, u"c", {{u"on", nullptr}});
    // Inline: no white-space text comes back beside the child.
    r->setFlags(N::kFlagInline);
    const QByteArray once = save(root, 65001, N::kPrintUtf8Declaration);
    JyxNodeClassW again;
    load(again, once);
    EXPECT_EQ(describe(again), describe(root));
    const N *loaded = again.findChildTag(u"r", true);
    ASSERT_NE(loaded, nullptr);
    // Attributes are counted from 1, so this asks about flag.
    EXPECT_TRUE(loaded->attributeHasNoValue(1));
    EXPECT_EQ(loaded->getAttributeValue(u"flag"), nullptr);
    EXPECT_TRUE(once.contains("<r flag v=\"1\"><c on /></r>")) << once.toStdString();
}

TEST_F(JyxNodeWriterTest, TheFixtureListSurvivesSaveAndLoad)
{
    JyxNodeClassW list;
    ASSERT_EQ(list.loadNodeTreeFromFile(fixture("xml/target_list.xml").c_str(), 3), 2);
    // The result must equal the fixture after the replacements below, which cover line ends,
    // quotes, a named reference and the space before a closing slash. The fixture has to keep bare
    // LF line ends: a CRLF in it would become CR CR LF and fail the comparison.
    const QByteArray once = save(list, 65001, N::kPrintUtf8Declaration);
    // A file the writer laid out comes back unchanged.
    EXPECT_EQ(once, readFile(qxtest::fixturePath("xml/target_list.xml")).replace("\n", "\r\n")
                        .replace("depth='1'", "depth=\"1\"")
                        .replace("caf&eacute; &amp; more", "café &amp; more")
                        .replace("fiec method=\"POST\" body=\"line1&#13;&#10;line2\"/>",
                                 "fiec method=\"POST\" body=\"line1&#13;&#10;line2\" />"));
    JyxNodeClassW again;
    load(again, once);
    EXPECT_EQ(describe(again), describe(list));
    EXPECT_EQ(save(again, 65001, N::kPrintUtf8Declaration), once);
}

TEST_F(JyxNodeWriterTest, NodeTextsIndentationAndDump)
{
    JyxNodeClassW root;
    N *r = tagWith(root, u"r", {{u"v", u"a\"b"}});
    // Each call below replaces what out held. The last argument asks for quotes around the text,
    // and the value's own quote is then escaped as in a file. An attribute number past the end
    // gives a negative result.
    StrStoreW out;
    EXPECT_EQ(r->getNodeText(out, N::kTextTagName, 0, true), 0);
    EXPECT_EQ(out.toQString().toStdString(), "\"r\"");
    EXPECT_EQ(r->getNodeText(out, N::kTextAttributeName, 1, false), 0);
    EXPECT_EQ(out.toQString().toStdString(), "v");
    EXPECT_EQ(r->getNodeText(out, N::kTextAttributeValue, 1, true), 0);
    EXPECT_EQ(out.toQString().toStdString(), "\"a&quot;b\"");
    EXPECT_LT(r->getNodeText(out, N::kTextAttributeValue, 5, false), 0);

    // The string is a line break plus one unit per level, a space in normal output or a bar and a
    // space in a dump. The second call builds it afresh instead of adding to it.
    N::JyxNodeprintNodeTreeArgs args;
    args.level = 2;
    N::makeIndentation(args);
    EXPECT_EQ(args.indentation.toQString().toStdString(), "\n  ");
    args.flags = N::kPrintDump;
    N::makeIndentation(args);
    EXPECT_EQ(args.indentation.toQString().toStdString(), "\n| | ");

    EXPECT_EQ(qxtest::u8(N::getXmlDeclaration(1)), "<?xml version=\"1.0\"?>");
    EXPECT_EQ(qxtest::u8(N::getXmlDeclaration(2)), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_EQ(N::getXmlDeclaration(3), nullptr);

    // The dump shows structure and source lines, not attributes or text.
    JyxNodeClassW read;
    load(read, "<a x=\"1\">\n <b>text</b>\n</a>");
    FileStoreW lines;
    PointerArrayManagerT<SpecificLocationW> locations;
    N::JyxNodeprintNodeTreeArgs dump;
    dump.target = &lines;
    dump.flags = N::kPrintDump | N::kPrintDumpLines;
    dump.locations = &locations;
    read.printNodeTree(dump);
    EXPECT_EQ(filestest::linesOf(lines), (std::vector<std::string>{"<a> (1)", "| <b> (2)</b>", "</a>"}));
    // There is one location for each of the two tags; the text and the end tags add none. The
    // count is asserted because the next line reads the second entry.
    ASSERT_EQ(locations.inarray, 2u);
    EXPECT_EQ(*locations.items[1], (SpecificLocationW{7, 2, 3}));

    // Marked tags, and end tags after a space on the same line.
    read.getChild(0)->setFlags(N::kFlagDumpAnnotation);
    FileStoreW marked;
    N::JyxNodeprintNodeTreeArgs mark;
    mark.target = &marked;
    // Only a has the annotation flag, so only its line ends in "(i)". The end tag of a joins b's
    // line, which makes two lines of the earlier three.
    mark.flags = N::kPrintDump | N::kPrintDumpMark | N::kPrintDumpEndTagOnLine;
    read.printNodeTree(mark);
    EXPECT_EQ(filestest::linesOf(marked), (std::vector<std::string>{"<a> (i)", "| <b> </b> </a>"}));
}

TEST_F(JyxNodeWriterTest, UnwritableFilesFailAfterFiveTries)
{
    JyxNodeClassW root;
    tagWith(root, u"r");
    const QString path = tempPath(QStringLiteral("no/such/folder/out.xml"));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(root.saveNodeTreeToFile(wide(path).c_str(), 65001, 0, 0, N::kPrintUtf8Declaration), -100);
    // Five tries have four pauses between them, so a shorter time would mean that fewer tries were
    // made. It also sets the least time this test takes.
    EXPECT_GE(timer.elapsed(), 4 * FileStoreW::kRetryPauseMs);
    EXPECT_EQ(errorsOf(root), "2011072604: cannot open \"" + path.toStdString()
                                  + "\" for writing with mode \"wb\"; is there a write permission problem?");
}

} // namespace
