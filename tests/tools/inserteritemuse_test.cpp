// What using an inserter item inserts, and how a shell item's parameters
// expand into arguments.
#include "tools/inserteritemuse.h"

#include "qx_test.h"
#include "tools/startendtext.h"
#include "tools/ticlass.h"

namespace {

using namespace inserters;

// An empty shiftPrepend leaves the pointer null, the same state that reading an empty attribute
// from a file gives.
ticlass itemWith(const QString &text, int32_t flags = 0, const QString &shiftPrepend = QString())
{
    ticlass item;
    item.insertText = std::make_unique<StrStoreW>(text);
    item.flags = flags;
    if (!shiftPrepend.isEmpty())
        item.shiftPrependText = std::make_unique<StrStoreW>(shiftPrepend);
    return item;
}

TEST(InserterItemUse, TextsFlagsAndTheCaretMarker)
{
    // One call and what it should return. The expected start and end are the texts on either side
    // of the caret, and withItem is true in exactly the rows whose text holds a "|".
    struct Row {
        const char *name;
        QString text;
        int32_t itemFlags;
        bool xhtml;
        bool shift;
        bool selection;
        QString start;
        QString end;
        uint32_t flags;
        bool withItem;
    };
    // For an empty tag in XHTML, the last ">" of the end text becomes " />", or that of the start
    // text when the end has none. Of the carried flags 0x183, only 0x83 comes out, without 0x100.
    // A marker alone on its line, with at most tabs before it, gets an "x" and kBackspaceAfter,
    // unless there is a selection to put there.
    const Row rows[] = {
        {"marker splits", u"<b>|</b>"_qs, 0, false, false, false, u"<b>"_qs, u"</b>"_qs, 0, true},
        {"no marker", u"<br>"_qs, 0, false, false, false, u"<br>"_qs, QString(), 0, false},
        {"empty tag in XHTML", u"<br>"_qs, 0x40, true, false, false, u"<br />"_qs, QString(), 0, false},
        {"empty tag in HTML", u"<br>"_qs, 0x40, false, false, false, u"<br>"_qs, QString(), 0, false},
        {"empty tag: the end text first", u"<img src=\"|\" alt=\"\">"_qs, 0x40, true, false, false,
         u"<img src=\""_qs, u"\" alt=\"\" />"_qs, 0, true},
        {"empty tag: the start text when the end has none", u"<a>|x"_qs, 0x40, true, false, false, u"<a />"_qs,
         u"x"_qs, 0, true},
        {"flags carried", u"x"_qs, 0x1 | 0x2 | 0x80 | 0x100, false, false, false, u"x"_qs, QString(), 0x83, false},
        {"no upper case in XHTML", u"x"_qs, 0x20, true, false, false, u"x"_qs, QString(), insertion::kNeverUpperCase,
         false},
        {"upper case allowed in HTML", u"x"_qs, 0x20, false, false, false, u"x"_qs, QString(), 0, false},
        {"shift decodes a reference", u"&copy;"_qs, 0, false, true, false, u"©"_qs, QString(), 0, false},
        {"shift without a reference", u"&copy; x"_qs, 0, false, true, false, u"&copy; x"_qs, QString(), 0, false},
        {"placeholder keeps the indentation", u"<ul>\r\t|\r\b</ul>"_qs, 0, false, false, false, u"<ul>\r\tx"_qs,
         u"\r\b</ul>"_qs, insertion::kBackspaceAfter, true},
        {"placeholder on an empty line", u"{\r|\r}"_qs, 0, false, false, false, u"{\rx"_qs, u"\r}"_qs,
         insertion::kBackspaceAfter, true},
        {"no placeholder around a selection", u"{\r|\r}"_qs, 0, false, false, true, u"{\r"_qs, u"\r}"_qs, 0, true},
    };
    for (const Row &row : rows) {
        const ticlass item = itemWith(row.text, row.itemFlags);
        const auto use = itemInsertion(item, row.xhtml, row.shift, row.selection);
        // The result is an optional, so this has to stop the test before the lines below
        // dereference it.
        ASSERT_TRUE(use) << row.name;
        EXPECT_EQ(use->start, row.start) << row.name;
        EXPECT_EQ(use->end, row.end) << row.name;
        EXPECT_EQ(use->flags, row.flags) << row.name;
        EXPECT_EQ(use->withItem, row.withItem) << row.name;
    }
    // The text alone is a single reference, which Shift would decode as in the table. With a
    // prefix to prepend, the reference stays undecoded.
    const ticlass prefixed = itemWith(u"&amp;"_qs, 0, u"<p>"_qs);
    EXPECT_EQ(itemInsertion(prefixed, false, true, false)->start, u"<p>&amp;"_qs) << "Shift prepends";
    EXPECT_EQ(itemInsertion(prefixed, false, false, false)->start, u"&amp;"_qs);
    // A default item has a null insertText, which gives an empty optional and not an insertion of
    // nothing.
    EXPECT_FALSE(itemInsertion(ticlass(), false, false, false)) << "no insert text";
}

class ShellItemTest : public qxtest::QxTest {
protected:
    // Leaving out the selection means that no editor view can supply one, which differs from an
    // empty selection. The lambda reads root when it is called, so a test can set root at any time
    // before expanding, but the context must not outlive the fixture.
    ShellContext documentAt(const QString &urlOrPath, std::optional<QString> selection = std::nullopt)
    {
        ShellContext c;
        c.hasDocument = true;
        c.urlOrPath = urlOrPath;
        c.selectedText = std::move(selection);
        c.rootFolderOf = [this](const QString &) { return root; };
        return c;
    }
    QString root;
};

TEST_F(ShellItemTest, ParametersAreSplitThenExpanded)
{
    const QString page = writeFile(u"site/page one.html"_qs, "x");
    // The parameters are split at spaces outside quotes first, and %1 is replaced afterwards. The
    // space in "page one.html" therefore cannot split the argument. %% gives one percent sign and
    // the unknown %x stays as written.
    ShellCommand c = expandShellItem(u"viewer"_qs, u"--open \"%1\" 100%% %x"_qs, 0, documentAt(page));
    EXPECT_TRUE(c.reason.isEmpty());
    EXPECT_EQ(c.program, u"viewer"_qs);
    EXPECT_EQ(c.arguments, (QStringList{u"--open"_qs, page, u"100%"_qs, u"%x"_qs}))
        << "a path with a space stays one argument, and no shell reads it";

    // The semicolon has no meaning here and stays attached to the file name. The flags are 0, so
    // the relative path is accepted without a file behind it.
    c = expandShellItem(u"viewer"_qs, u"%1; rm -rf ~"_qs, 0, documentAt(u"a.html"_qs));
    EXPECT_EQ(c.arguments, (QStringList{u"a.html;"_qs, u"rm"_qs, u"-rf"_qs, u"~"_qs})) << "plain arguments";
}

TEST_F(ShellItemTest, TheSelectionResolvesAgainstTheDocument)
{
    const QString page = writeFile(u"site/sub/page.html"_qs, "x");
    writeFile(u"site/sub/other.html"_qs, "x");
    // Only the first line of the selection is used, and it resolves against the folder of the
    // page. Flag 1 demands that the file exists, which is why other.html is written above.
    ShellCommand c = expandShellItem(u"v"_qs, u"%2"_qs, 1, documentAt(page, u"other.html\nmore"_qs));
    EXPECT_TRUE(c.reason.isEmpty()) << c.reason.toStdString();
    EXPECT_EQ(c.arguments, QStringList{tempPath(u"site/sub/other.html"_qs)});

    root = tempPath(u"site"_qs);
    writeFile(u"site/top.html"_qs, "x");
    // The leading slash means the folder from rootFolderOf and not the root of the file system.
    c = expandShellItem(u"v"_qs, u"%2"_qs, 1, documentAt(page, u"/top.html"_qs));
    EXPECT_EQ(c.arguments, QStringList{tempPath(u"site/top.html"_qs)}) << "a root-relative link uses the site root";

    // With a web address as the document, the link resolves by URL rules: ".." climbs from /a/ to
    // the top, so the path becomes /c.html.
    c = expandShellItem(u"v"_qs, u"%2"_qs, 0, documentAt(u"https://example.com/a/b.html"_qs, u"../c.html"_qs));
    EXPECT_EQ(c.arguments, QStringList{u"https://example.com/c.html"_qs});
    c = expandShellItem(u"v"_qs, u"%2"_qs, 0, documentAt(page, u"https://other.example/"_qs));
    EXPECT_EQ(c.arguments, QStringList{u"https://other.example/"_qs}) << "an absolute link stays";
}

TEST_F(ShellItemTest, ReasonsWhyNothingRuns)
{
    // The default context has no document. A filled reason tells the caller not to run anything.
    ShellContext none;
    EXPECT_EQ(expandShellItem(u"v"_qs, u"%1"_qs, 0, none).reason, u"used %1 but no current document"_qs);
    EXPECT_EQ(expandShellItem(u"v"_qs, u"%2"_qs, 0, none).reason,
              u"used %2 but no current document to get selected text from"_qs);
    EXPECT_EQ(expandShellItem(u"v"_qs, u"%2"_qs, 0, documentAt(u"page.html"_qs)).reason,
              u"used %2 but no current document to get selected text from"_qs)
        << "no editor view";
    EXPECT_EQ(expandShellItem(u"v"_qs, u"%2"_qs, 0, documentAt(QString(), u"x.html"_qs)).reason,
              u"used %2 but can't calculate full path"_qs);
    // The part below the temporary folder is already 61 characters long, so the path is over the
    // limit wherever that folder lies. The shortened form is "..." and the last 57 characters, 60
    // in all.
    const QString missing = tempPath(u"a-folder-with-a-long-enough-name/and-another-one/missing.html"_qs);
    const QString reason = expandShellItem(u"v"_qs, u"%1"_qs, 1, documentAt(missing)).reason;
    EXPECT_EQ(reason, u"file does not exist: ..."_qs + missing.right(57)) << "60 characters at most";
    // Without flag 1 the same missing file is no reason to stop.
    EXPECT_TRUE(expandShellItem(u"v"_qs, u"%1"_qs, 0, documentAt(missing)).reason.isEmpty());
}

} // namespace
