// What the results views show for a document's messages: the category
// trees with their severity images, the Line list, the percent texts, and
// the message marks that follow the text while it is edited.
#include "documentsfixture.h"

#include "documents/editor/editdocument.h"
#include "documents/results/resultrows.h"

using namespace qxtest;

namespace {

// Builds one message and appends it to the document's list, returning the pointer so that a test
// can watch the same object while marks and lines change.
msginfoclass *addMessage(fileinfoclass *doc, int32_t kind, int32_t line, const char *text, const char *category = "",
                         uint32_t group = 0)
{
    auto *m = new msginfoclass();
    // The number is taken before the append, so it is 1-based: the first message of an empty list
    // gets 0 + 1 = 1.
    m->number = int32_t(doc->messages->logicalLength()) + 1;
    m->fileInfo = doc;
    m->kind = kind;
    m->line = line;
    m->character = 1;
    m->text.setQString(QString::fromUtf8(text));
    m->category.setQString(QString::fromUtf8(category));
    m->groupFlags = group;
    // The image follows the kind here (0 error, 1 warning, 3 for the rest), while the kind name
    // below knows just two words: whatever is not an error is named "Warning".
    m->imageIndex = kind == msginfoclass::kError ? 0 : kind == msginfoclass::kWarning ? 1 : 3;
    m->kindName.setQString(kind == msginfoclass::kError ? u"Error"_qs : u"Warning"_qs);
    m->shownInResults = 1;
    doc->setMessageLineText(m, 1);
    doc->messages->appendPointer(m);
    return m;
}

// Adds a category whose number list carries the group kinds in slot 3; that value decides in which
// of the trees the category appears.
void addCategory(fileinfoclass *doc, const char *name, int32_t kinds)
{
    auto *c = new StrStoreExW();
    c->setQString(QString::fromUtf8(name));
    c->numberList() = std::make_unique<IntStoreW>(4, 0);
    (*c->numberList())[3] = kinds;
    doc->categories->appendPointer(c);
}

} // namespace

TEST_F(DocumentsTest, GroupTreesShowTheMostSevereImageOfEachCategory)
{
    fileinfoclass *doc = newDocument();
    addCategory(doc, "Tables", msginfoclass::kGroupKindOther);
    addCategory(doc, "Images", msginfoclass::kGroupKindAccessibility);
    // The lower-case "tables" has to land under the category "Tables", so names are matched
    // without regard to case; the two children expected below depend on it.
    addMessage(doc, msginfoclass::kWarning, 2, "w <b>", "tables");
    addMessage(doc, msginfoclass::kError, 3, "e", "Tables");
    addMessage(doc, msginfoclass::kWarning, 4, "alt", "Images", msginfoclass::kGroupAccessibility);
    // A message without a category joins no tree, which is why the grouped tree keeps a single
    // node despite this error.
    addMessage(doc, msginfoclass::kError, 5, "no category");

    const auto grouped = resultrows::groupTree(*doc, 0);
    ASSERT_TRUE(grouped);
    ASSERT_EQ(grouped->size(), 1u);
    EXPECT_EQ(grouped->front().node.text, u"Tables"_qs);
    EXPECT_EQ(grouped->front().node.image, resultrows::kImageError) << "the error wins over the earlier warning";
    ASSERT_EQ(grouped->front().children.size(), 2u);
    EXPECT_EQ(grouped->front().children[0].text, u"w <b>"_qs) << "message texts stay plain text";

    const auto accessibility = resultrows::groupTree(*doc, 1);
    ASSERT_EQ(accessibility->size(), 1u);
    EXPECT_EQ(accessibility->front().node.image, resultrows::kImageWarning);

    // No category was added for styles, so the tree is one placeholder node rather than an empty
    // list. Index 3 is past the last tree and gives no tree at all.
    const auto styles = resultrows::groupTree(*doc, 2);
    ASSERT_EQ(styles->size(), 1u);
    EXPECT_EQ(styles->front().node.text, u"No messages here"_qs);
    EXPECT_EQ(styles->front().node.image, resultrows::kImageNothing);
    EXPECT_FALSE(resultrows::groupTree(*doc, 3));
}

TEST_F(DocumentsTest, LineListAndListFilters)
{
    fileinfoclass *doc = newDocument();
    addMessage(doc, msginfoclass::kError, 2, "first");
    addMessage(doc, msginfoclass::kWarning, 2, "second", "Tables", msginfoclass::kGroupStyles);
    addMessage(doc, msginfoclass::kWarning, 5, "third");

    const resultrows::LineRows two = resultrows::lineListRows(*doc, 2);
    ASSERT_EQ(two.rows.size(), 2u);
    EXPECT_EQ(two.messageWindowText, u"first"_qs);
    // The text gets its group and category in front, joined by an arrow. The first message has
    // neither and stays bare.
    EXPECT_EQ(two.rows[1].texts[2], u"(Styles->Tables) second"_qs);

    // A line without messages still gives one row, which carries the requested line number, so the
    // list is not left blank.
    const resultrows::LineRows none = resultrows::lineListRows(*doc, 3);
    ASSERT_EQ(none.rows.size(), 1u);
    EXPECT_EQ(none.rows[0].texts[0], u"Message"_qs);
    EXPECT_EQ(none.rows[0].texts[1], u"3"_qs);
    EXPECT_EQ(none.rows[0].texts[2], u"No messages for this line."_qs);
    EXPECT_EQ(none.rows[0].image, resultrows::kImageComment);

    EXPECT_EQ(resultrows::messageListRows(*doc, resultrows::kErrorsOnly).size(), 1u);
    EXPECT_EQ(resultrows::messageListRows(*doc, resultrows::kWarningsOnly).size(), 2u);
    // 2 of 3 is 66.666..., rounded to two decimals. A total of 0 gives a dash instead of a
    // division by zero.
    EXPECT_EQ(resultrows::percentText(2, 3), u"66.67"_qs);
    EXPECT_EQ(resultrows::percentText(0, 0), u"-"_qs);
}

TEST_F(DocumentsTest, MessageMarksFollowTheTextAndStopAtTheLimit)
{
    fileinfoclass *doc = newDocument();
    doc->document->setText(u"<p>one\n<p>two\n<p>three\n"_qs);
    msginfoclass *onTwo = addMessage(doc, msginfoclass::kError, 2, "on two");
    msginfoclass *beyond = addMessage(doc, msginfoclass::kWarning, 40, "beyond");
    msginfoclass *noLine = addMessage(doc, msginfoclass::kWarning, 0, "no line");
    ASSERT_EQ(doc->setMessageMarks(), 0);
    EXPECT_EQ(onTwo->markNumber, 0);
    EXPECT_EQ(beyond->markNumber, 1);
    EXPECT_EQ(beyond->character, -1) << "a line past the end is marked on the last line";
    // Removing a mark returns the 1-based line it stood on, here the last line, although the
    // message itself says 40.
    EXPECT_EQ(doc->removeMessageMark(doc->document, 1, 0), doc->document->lineCount());
    EXPECT_EQ(noLine->markNumber, -1);

    // Two lines inserted above move the message down by two.
    doc->document->insertText(0, u"x\ny\n"_qs);
    doc->resultHandle = 1;
    doc->messages->isUnchanged = true;
    doc->updateMessageLinesFromMarks();
    // The mark moved with the text, so 2 + 2 = 4 is read back into the message, and the shown line
    // text is refreshed with it.
    EXPECT_EQ(onTwo->line, 4);
    EXPECT_EQ(onTwo->lineText.toQString(), u"4"_qs);
    // Handle 1 was made up by this test and belongs to no engine result, so it is dropped again.
    doc->resultHandle = -1;

    // More messages than marks: 10001 marks and one notice for the run.
    for (int i = 0; i < 10005; ++i)
        addMessage(doc, msginfoclass::kWarning, 1, "many");
    // The second call must replace the marks of the first, not add to them, and must not repeat
    // the notice.
    doc->setMessageMarks();
    doc->setMessageMarks();
    EXPECT_EQ(doc->document->markers(0).count(), 10001);
    int notices = 0;
    for (const BoxDescription &box : m_boxes.boxes())
        notices += box.title == u"Quillox: Maximum Number of Bookmarks Exceeded"_qs;
    EXPECT_EQ(notices, 1);
}
