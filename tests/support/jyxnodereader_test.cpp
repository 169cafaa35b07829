/*
 * Tests the reader that turns XML-like text into a node tree, both from files and from a line
 * store with a cursor. A case loads the text, then compares the result code, the tree written out
 * by describe and the errors composed by errorsOf. Errors are passed upwards: the level that finds
 * the problem records it, and the levels above add their own code and text. In the expected
 * strings the innermost code therefore stands last among the codes, while its message comes first.
 */
#include "files_test_util.h"
#include "jyxnode_test_util.h"
#include "qx_test.h"
#include "support/jyxnodeclassw.h"

#include <gtest/gtest.h>
#include <string>

using filestest::fixture;
using filestest::wide;
using nodetest::describe;
using nodetest::errorsOf;

namespace {

using N = JyxNodeClassW;

// The text goes through a real file, so opening and decoding the file are tested along with the
// parsing. By default the whole file is read and its nodes become children of root.
class JyxNodeReaderTest : public qxtest::QxTest {
protected:
    // Reads text (UTF-8) as a file the way the program reads its node files.
    int read(JyxNodeClassW &root, const std::string &text, uint32_t flags = N::kLoadFromStart | N::kLoadAsChildren)
    {
        const QString path = writeFile(QStringLiteral("in.xml"), QByteArray::fromStdString(text));
        return root.loadNodeTreeFromFile(wide(path).c_str(), flags);
    }
};

constexpr char kPrefix[] = "JyxNodeClassW::loadNodeTree(): ";
constexpr char kLoadingChild[] = "; loadNodeTreeAsChildren(): error loading child";
// One level of nesting adds this text when a child node fails. It comes before kLoadingChild,
// which the outermost level adds last.
const std::string kChildFailed = std::string("; ") + kPrefix + "failed for a child node";

// The tree is in the notation of describe. Errors are those of the root only; an error recorded on
// a child does not show here.
struct ReadCase {
    const char *name;
    std::string text;
    int result;
    std::string tree;
    std::string errors;
};

TEST_F(JyxNodeReaderTest, ReadsNodesTextsAndErrors)
{
    const ReadCase cases[] = {
        {"empty", "", 2, "", ""},
        {"blank", " \n\t", 2, "[' ','\t']", ""},
        {"blank after the declaration", "<?xml version=\"1.0\"?> \n \n", 2, "[' ']", ""},
        {"declaration only", "<?xml version=\"1.0\"?>\n", 2, "", ""},
        {"declaration on two lines", "<?xml version=\"1.0\"\n?>\n<a/>", -4, "",
         "2004120702: loadNodeTreeAsChildren(): error loading child"},
        {"quotes of both kinds", "<a x=\"1\" y='2'/>", 2, "a[x=1,y=2]", ""},
        {"unquoted value", "<a x=1></a>", 2, "a[x=1]", ""},
        {"unquoted value stops at a dot", "<a x=1.5>", -7, "",
         std::string("2004120702: 2004120705: ") + kPrefix + "missing '=' for attribute \".\" for tag \"a\" near/on line 1"
             + kLoadingChild},
        {"one-line text", "<a>text</a>", 2, "a('text')", ""},
        {"references in text", "<a>&lt;b&gt; &amp;amp; &eacute;&#x41;</a>", 2, "a('<b> &amp; éA')", ""},
        {"line structure kept", "<a>\n  <b/>\n</a>", 2, "a(['','  '…] b [''])", ""},
        {"multi-line text decoded", "<a>x &amp; y\nz</a>", 2, "a(['x & y','z'…])", ""},
        {"decoded line breaks stay in their line", "<a>x&#13;&#10;\ny</a>", 2, "a(['x\r\n','y'…])", ""},
        {"misplaced end tag", "<a><b></a>", -2, "",
         std::string("2004120702: 2002071604: 2002071602: ") + kPrefix
             + "found misplaced end tag for \"a\" near/on line 1 - end tag for \"b\" should come first" + kChildFailed
             + kLoadingChild},
        {"end of file in element", "<a>", -6, "",
         std::string("2004120702: 2004120704: ") + kPrefix + "ran into end of file before end tag for \"a\"."
             + kLoadingChild},
        {"bare names", "<a x y='1' z/><b\n w\n>t</b>", 2, "a[x,y=1,z] b[w]('t')", ""},
        {"missing equals", "<a x '1'>", -7, "",
         std::string("2004120702: 2004120705: ") + kPrefix + "missing '=' for attribute \"x\" for tag \"a\" near/on line 1"
             + kLoadingChild},
        {"missing equals on a later line", "<a\n\n x\n \"y\">", -7, "",
         std::string("2004120702: 2004120705: ") + kPrefix + "missing '=' for attribute \"x\" for tag \"a\" near/on line 4"
             + kLoadingChild},
        {"comment", "<!-- one -->", 2, "!' one '", ""},
        {"empty comment", "<!---->", 2, "!''", ""},
        {"comment keeps references", "<!-- &amp; -->", 2, "!' &amp; '", ""},
        {"comment over three lines", "<!-- a\nb\nc -->", 2, "![' a','b','c '…]", ""},
        {"comment closed at a line start", "<!-- a\n-->", 2, "![' a']", ""},
        {"unclosed comment", "<!-- a\nb", -8, "",
         std::string("2004120702: 2004120900: ") + kPrefix + "missing '-->' after '<!--'" + kLoadingChild},
        {"cdata", "<a><![CDATA[ x < y ]]></a>", 2, "a(#' x < y ')", ""},
        {"unclosed cdata", "<![CDATA[ x", -9, "",
         std::string("2004120702: 2004120901: ") + kPrefix + "missing ']]>' after '<![CDATA['" + kLoadingChild},
        {"stray end tag", "<a/>\n</x>", 1, "a ['']", "2004120702: loadNodeTreeAsChildren(): error loading child"},
        {"end tag alone", "</x>", 1, "", "2004120702: loadNodeTreeAsChildren(): error loading child"},
        {"digits in names", "<h1>x</h1>", 2, "h1('x')", ""},
        {"white space inside tags", "< a >x</ a\n>", 2, "a('x')", ""},
        {"value over lines", "<a v=\"one\n two\"/>", 2, "a[v=one  two]", ""},
        {"references in values", "<a v='&lt;&#65;&eacute;&#13;&#10;'/>", 2, "a[v=<Aé\r\n]", ""},
        {"names beyond ASCII", "<?xml version='1.0' encoding=\"UTF-8\"?><été x:y='1'/>", 2, "été[x:y=1]", ""},
        {"stray slash", "<a / x>", 2, "a ['>']", ""},
        {"wrong end tag close", "<a></a x>", -3, "",
         std::string("2004120702: 2002071603: ") + kPrefix + "'>' for end tag not found where expected" + kLoadingChild},
        {"top-level text", "x<a/>y", 2, "'x' a ['y']", ""},
        {"unclosed value", "<a v='x>", -7, "",
         std::string("2004120702: 2004120705: ") + kPrefix
             + "missing '=' for attribute \"\" for tag \"a\" near/on line 1" + kLoadingChild},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case is needed, because errors add up on a node.
        JyxNodeClassW root;
        EXPECT_EQ(read(root, c.text), c.result);
        EXPECT_EQ(describe(root), c.tree);
        EXPECT_EQ(errorsOf(root), c.errors);
    }
}

// Same fields as ReadCase, with a file in place of the text.
struct FixtureCase {
    const char *file;
    int result;
    std::string tree;
    std::string errors;
};

TEST_F(JyxNodeReaderTest, ReadsFixtureFiles)
{
    // An unclosed comment gives -8 at the top level, as in the table above, but -2 here, because
    // it lies inside an element and the parent reports a failed child. The inner code is still in
    // the error text. A failure need not leave the tree empty: eof_in_element.xml keeps what was
    // read of a. The Latin-1 and UTF-16 files must give the same tree.
    const FixtureCase cases[] = {
        {"xml/target_list.xml", 2,
         "!' Batch target list ' [''] pyxbatchwizardtargetlist[version=2](['',' '…] "
         "target[type=url,depth=1,note=café & more]('https://example.com/?a=1&b=2') ['',' '…] "
         "target[type=folder,subfolders=1](['','  '…] path('/home/user/site') ['',' '…]) ['',' '…] "
         "fiec[method=POST,body=line1\r\nline2] ['',' '…] notes(['','first line','  second <line>',' '…]) ['',' '…] "
         "#'<raw> & stuff' [''])",
         ""},
        {"xml/misplaced_end_tag.xml", -2, "",
         std::string("2004120702: 2002071604: 2002071602: ") + kPrefix
             + "found misplaced end tag for \"a\" near/on line 1 - end tag for \"b\" should come first" + kChildFailed
             + kLoadingChild},
        {"xml/eof_in_element.xml", -6, "a(['',' '…] b)",
         std::string("2004120702: 2004120704: ") + kPrefix + "ran into end of file before end tag for \"a\"."
             + kLoadingChild},
        {"xml/unclosed_declaration.xml", -4, "", "2004120702: loadNodeTreeAsChildren(): error loading child"},
        {"xml/empty.xml", 2, "", ""},
        {"xml/unclosed_comment.xml", -2, "a([''])",
         std::string("2004120702: 2002071604: 2004120900: ") + kPrefix + "missing '-->' after '<!--'" + kChildFailed
             + kLoadingChild},
        {"xml/unclosed_cdata.xml", -2, "",
         std::string("2004120702: 2002071604: 2004120901: ") + kPrefix + "missing ']]>' after '<![CDATA['"
             + kChildFailed + kLoadingChild},
        {"xml/missing_equals.xml", -7, "",
         std::string("2004120702: 2004120705: ") + kPrefix + "missing '=' for attribute \"x\" for tag \"a\" near/on line 2"
             + kLoadingChild},
        {"xml/stray_end_tag.xml", 1, "a ['']", "2004120702: loadNodeTreeAsChildren(): error loading child"},
        {"xml/latin1.xml", 2, "a[v=é]('ü')", ""},
        {"xml/utf16.xml", 2, "a[v=é]('ü')", ""},
        {"missing.xml", -100, "", ""},
    };
    for (const FixtureCase &c : cases) {
        SCOPED_TRACE(c.file);
        JyxNodeClassW root;
        EXPECT_EQ(root.loadNodeTreeFromFile(fixture(c.file).c_str(), N::kLoadFromStart | N::kLoadAsChildren),
                  c.result);
        EXPECT_EQ(describe(root), c.tree);
        // The error for a file that cannot be opened contains its full path, so it is checked in a
        // test of its own.
        if (c.result != -100) {
            EXPECT_EQ(errorsOf(root), c.errors);
        }
    }
}

TEST_F(JyxNodeReaderTest, MissingFilesReportTheStoresError)
{
    JyxNodeClassW root;
    const QString path = tempPath(QStringLiteral("none.xml"));
    EXPECT_EQ(root.loadNodeTreeFromFile(wide(path).c_str(), 3), N::kReadCannotOpen);
    EXPECT_EQ(root.getChildCount(), 0);
    // The reader passes on the file store's own error without adding a code of its own in front.
    EXPECT_EQ(errorsOf(root), "2006040600: can't open \"" + path.toStdString()
                                  + "\" in 1 try(ies); error 2: No such file or directory");
}

TEST_F(JyxNodeReaderTest, DroppingTextAndReadingOneNode)
{
    JyxNodeClassW root;
    // kLoadDropText drops the x inside b as well, not just the text between the tags.
    EXPECT_EQ(read(root, "<a>\n <b>x</b> y\n</a>\n", N::kLoadFromStart | N::kLoadAsChildren | N::kLoadDropText), 2);
    EXPECT_EQ(describe(root), "a(b)");
    // Only text of white space goes; other text stays whole.
    JyxNodeClassW blank;
    // Here c held nothing but line breaks and ends up without children, while " x " keeps its
    // spaces.
    EXPECT_EQ(read(blank, "<a>\n <b> x </b>\n  <c>\n\n</c> y\n</a>\n",
                   N::kLoadFromStart | N::kLoadAsChildren | N::kLoadDropBlankText),
              2);
    EXPECT_EQ(describe(blank), "a(b(' x ') c [' y'])");

    // One node at a time from the cursor.
    FileStoreW source;
    filestest::fill(source, {"<?xml version=\"1.0\"?>", "<a k=\"v\">t</a><b/>"});
    JyxNodeClassW first;
    EXPECT_EQ(first.loadNodeTree(source, N::kLoadFromStart), 0);
    EXPECT_EQ(describe(first), "a[k=v]('t')");
    ASSERT_TRUE(first.tag()->sourceLocation.has_value());
    EXPECT_EQ(first.tag()->sourceLocation->line, 2);
    EXPECT_EQ(first.tag()->sourceLocation->character, 1);
    JyxNodeClassW second;
    // Without kLoadFromStart reading goes on at the cursor, so these calls depend on their order.
    EXPECT_EQ(second.loadNodeTree(source, 0), 0);
    EXPECT_EQ(describe(second), "b");
    // Characters count from 1: the start tag takes 9, the text 1 and the end tag 4, so b begins at
    // 15.
    EXPECT_EQ(second.tag()->sourceLocation->character, 15);
    JyxNodeClassW third;
    // With no node left, the result is 2 as for the end of a file.
    EXPECT_EQ(third.loadNodeTree(source, 0), 2);
}

// The node is read with result 0 although it carries an error. The error belongs to the node
// itself, which is why the "stray slash" case above finds none on the root.
TEST_F(JyxNodeReaderTest, StrayGreaterThanAfterSlashIsRecordedNotFatal)
{
    FileStoreW source;
    filestest::fill(source, {"<a / x>"});
    JyxNodeClassW node;
    EXPECT_EQ(node.loadNodeTree(source, N::kLoadFromStart), 0);
    EXPECT_EQ(errorsOf(node), std::string("2004120703: ") + kPrefix + "missing '>' after '/' near/on line 1");
}

TEST_F(JyxNodeReaderTest, DeepNestingFailsCleanly)
{
    std::string text;
    // The tags are not closed, but the depth limit has to stop the reader before it gets to the
    // end of the text.
    for (int i = 0; i < 5000; ++i)
        text += "<a>";
    JyxNodeClassW root;
    EXPECT_EQ(read(root, text), N::kReadChildFailed);
    EXPECT_EQ(root.getChildCount(), 0);
    // Only a part is searched for, because the levels above add their own codes and messages
    // around it.
    EXPECT_NE(errorsOf(root).find("elements nested too deeply near/on line 1"), std::string::npos);

    // Nesting within the limit reads whole.
    std::string nested;
    // Start and end tags must match in number here, or the text would fail for another reason than
    // its depth.
    for (int i = 0; i < N::kMaxDepth - 1; ++i)
        nested += "<a>";
    for (int i = 0; i < N::kMaxDepth - 1; ++i)
        nested += "</a>";
    JyxNodeClassW deep;
    EXPECT_EQ(read(deep, nested), 2);
    EXPECT_EQ(deep.getChildCount(), 1);
}

} // namespace
