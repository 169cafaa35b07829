// Finding and replacing in an editor's UTF-8 text: plain texts with and
// without case, whole words as the editor decides them, regular expressions
// with groups, multi-byte characters, empty matches, backward searches and
// a pattern that does not compile; then a view's search with undo.
#include "documents/editor/editdocument.h"
#include "documents/editor/editsearch.h"
#include "documents/editor/viewsearch.h"
#include "qx_test.h"

#include <Qsci/qsciscintilla.h>

#include <QSignalSpy>

namespace {

// Match bounds are byte offsets into the UTF-8 text, so the piece is cut from the bytes first and
// decoded afterwards. Cutting a decoded string would go wrong after the first multi-byte
// character.
QStringList matchTexts(const QByteArray &text, const EditSearch &search)
{
    QStringList out;
    for (const SearchMatch &m : search.findAll(text, 0, text.size()))
        out.append(QString::fromUtf8(text.mid(m.start, m.end - m.start)));
    return out;
}

TEST(EditSearch, FindsWhatTheOptionsAskFor)
{
    struct Row {
        const char *name;
        QString pattern;
        EditSearch::Options options;
        QByteArray text;
        QStringList matches;
    };
    // The options are given by position: case-sensitive, whole words, regular expression. In the
    // whole-words row "xab" and "ab_" drop out because a letter or an underscore adjoins the
    // match, while a full stop or a bracket does not. With "<p" the edge is judged by character
    // class, so "x<p" matches and "<pre>" does not. The anchor row takes a lone carriage return as
    // a line end as well. The pattern "x*" matches emptily at 0, 1 and 2 of "ab", so the search
    // has to step on after an empty match.
    const Row rows[] = {
        {"plain, any case", u"ab"_qs, {}, "ab AB aB xab", {u"ab"_qs, u"AB"_qs, u"aB"_qs, u"ab"_qs}},
        {"plain, case", u"ab"_qs, {true}, "ab AB aB xab", {u"ab"_qs, u"ab"_qs}},
        {"plain is literal", u"a.b"_qs, {true}, "a.b axb", {u"a.b"_qs}},
        {"whole words", u"ab"_qs, {false, true}, "ab xab ab_ ab. (ab)", {u"ab"_qs, u"ab"_qs, u"ab"_qs}},
        {"whole words of punctuation", u"<p"_qs, {false, true}, "<p> <pre> x<p", {u"<p"_qs, u"<p"_qs}},
        {"no case beyond ASCII", u"ÄÖ"_qs, {}, "äö ÄÖ", {u"äö"_qs, u"ÄÖ"_qs}},
        {"regular expression", u"<(\\w+)>"_qs, {true, false, true}, "<p>x</p><br>", {u"<p>"_qs, u"<br>"_qs}},
        {"line anchors", u"^b"_qs, {true, false, true}, "a\r\nb\nab\rb", {u"b"_qs, u"b"_qs}},
        {"empty matches move on", u"x*"_qs, {true, false, true}, "ab", {u""_qs, u""_qs, u""_qs}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const EditSearch search(row.pattern, row.options);
        ASSERT_TRUE(search.isValid()) << search.errorText().toStdString();
        EXPECT_EQ(matchTexts(row.text, search), row.matches);
        // Counting takes its own way through the text and has to agree with the list of matches.
        EXPECT_EQ(search.countAll(row.text), row.matches.size());
    }
}

TEST(EditSearch, SearchesBothWaysWithinBounds)
{
    // The word "one" stands at offsets 0, 8 and 16. A backward search takes the last match that
    // ends within the bound: the one at 8 ends at 11, so a bound of 11 still gives 8 and a bound
    // of 10 falls back to 0.
    const QByteArray text = "one two one two one";
    const EditSearch search(u"one"_qs, {});
    EXPECT_EQ(search.findForward(text, 1, text.size()).start, 8);
    EXPECT_EQ(search.findBackward(text, 0, 16).start, 8);
    EXPECT_EQ(search.findBackward(text, 0, 11).start, 8);
    EXPECT_EQ(search.findBackward(text, 0, 10).start, 0);
    EXPECT_FALSE(search.findForward(text, 17, text.size()).found());
    EXPECT_FALSE(search.findForward(text, 0, 2).found()) << "a match must end within the bounds";
}

TEST(EditSearch, ReplacementsFillInGroups)
{
    const QByteArray text = "name=value; é=ü";
    const EditSearch regex(u"(\\w+)=(\\w+)"_qs, {true, false, true});
    const auto matches = regex.findAll(text, 0, text.size());
    ASSERT_EQ(matches.size(), 2u);
    // Both "$1" and "\1" name a group, "${1}" keeps the number apart from what follows, "$&" is
    // the whole match and "$$" a single dollar sign.
    EXPECT_EQ(regex.replacementFor(text, matches[0], "$2:\\1 ${1} [$&] $$"), QByteArray("value:name name [name=value] $"));
    EXPECT_EQ(regex.replacementFor(text, matches[1], "$2=$1"), QByteArray("ü=é"));
    // The pattern is literal here, so the match is made up by hand: bytes 0 to 4, the word "name".
    const EditSearch plain(u"(\\w+)"_qs, {});
    EXPECT_EQ(plain.replacementFor(text, {0, 4}, "$1"), QByteArray("$1")) << "a plain search takes the text as it is";
}

TEST(EditSearch, ABadPatternSaysWhy)
{
    const EditSearch bad(u"(unclosed"_qs, {false, false, true});
    EXPECT_FALSE(bad.isValid());
    // The pattern has nine characters, and the missing bracket is noticed at its end, hence offset
    // 9.
    EXPECT_TRUE(bad.errorText().contains(u"offset 9"_qs)) << bad.errorText().toStdString();
    EXPECT_FALSE(bad.findForward("(unclosed", 0, 9).found());
    EXPECT_FALSE(EditSearch(QString(), {}).isValid());
    // A pattern that would backtrack without end gives up instead of hanging.
    const EditSearch runaway(u"(a+)+$"_qs, {true, false, true});
    // The final "b" keeps "$" from matching after the letters, and the nested repeats could split
    // 5000 letters in a huge number of ways. Giving up is reported as no match.
    const QByteArray as = QByteArray(5000, 'a') + 'b';
    EXPECT_FALSE(runaway.findForward(as, 0, as.size()).found());
}

class ViewSearchTest : public qxtest::QxTest {};

TEST_F(ViewSearchTest, SearchesWrapAndReplaceAllIsOneUndoStep)
{
    QsciScintilla view;
    view.setText(u"cat dog cat\ndog cat"_qs);
    ViewSearch &search = ViewSearch::of(&view);
    // The search object belongs to the view: asking again gives the same one, so its arguments and
    // last result carry over from call to call.
    EXPECT_EQ(&ViewSearch::of(&view), &search);
    search.args.searchText = u"cat"_qs;
    // The cursor stands inside the first "cat", so the first search finds the one at column 8.
    view.setCursorPosition(0, 1);
    ASSERT_EQ(search.searchFirst(), ViewSearch::kFound);
    EXPECT_EQ(view.selectedText(), u"cat"_qs);
    int from = 0, fromIndex = 0, to = 0, toIndex = 0;
    view.getSelection(&from, &fromIndex, &to, &toIndex);
    EXPECT_EQ(fromIndex, 8);
    ASSERT_EQ(search.searchNext(), ViewSearch::kFound);
    view.getSelection(&from, &fromIndex, &to, &toIndex);
    EXPECT_EQ(from, 1);
    // Past the last match the search wraps to the first; without wrap it stops.
    ASSERT_EQ(search.searchNext(), ViewSearch::kFound);
    view.getSelection(&from, &fromIndex, &to, &toIndex);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(fromIndex, 0);
    // The match held is at the very start, so a backward search without wrap has nothing left.
    search.args.wrap = false;
    search.args.backward = true;
    EXPECT_EQ(search.searchNext(), ViewSearch::kNotFound);

    // Fresh arguments clear the backward and no-wrap settings left from above.
    search.args = SearchArgs{};
    search.args.searchText = u"cat"_qs;
    search.args.replaceText = u"lion"_qs;
    search.args.fromStart = true;
    ASSERT_EQ(search.replaceAll(), ViewSearch::kFound);
    EXPECT_EQ(search.replacements, 3);
    EXPECT_EQ(view.text(), u"lion dog lion\ndog lion"_qs);
    // A single undo takes back all three replacements.
    view.undo();
    EXPECT_EQ(view.text(), u"cat dog cat\ndog cat"_qs);
    // In a read-only view the count goes back to 0 instead of keeping the 3 of the last run.
    view.setReadOnly(true);
    search.replaceAll();
    EXPECT_EQ(search.replacements, 0);
    EXPECT_EQ(view.text(), u"cat dog cat\ndog cat"_qs);
}

TEST_F(ViewSearchTest, ReplaceNextReplacesTheHeldMatchOnly)
{
    QsciScintilla view;
    view.setText(u"a1 b2 a3"_qs);
    ViewSearch &search = ViewSearch::of(&view);
    search.args.searchText = u"a(\\d)"_qs;
    search.args.replaceText = u"<$1>"_qs;
    search.args.options.regularExpression = true;
    // Finds "a1", replaces it and goes on to select "a3", so the next call has a match to replace.
    ASSERT_EQ(search.replaceFirst(), ViewSearch::kFound);
    EXPECT_EQ(view.text(), u"<1> b2 a3"_qs);
    EXPECT_EQ(view.selectedText(), u"a3"_qs) << "the next match is held";
    view.setCursorPosition(0, 0); // nothing held: only moves on
    // Without a held match the call only selects "a3" and counts no replacement; the call after it
    // replaces what is now held.
    ASSERT_EQ(search.replaceNext(), ViewSearch::kFound);
    EXPECT_EQ(search.replacements, 0);
    EXPECT_EQ(view.text(), u"<1> b2 a3"_qs);
    ASSERT_EQ(search.replaceNext(), ViewSearch::kFound);
    EXPECT_EQ(view.text(), u"<1> b2 <3>"_qs);
    // The regular expression option is still on, so the single bracket is a pattern that cannot
    // compile.
    search.args.searchText = u"("_qs;
    EXPECT_EQ(search.searchFirst(), ViewSearch::kBadPattern);
    EXPECT_FALSE(search.errorText.isEmpty());
}

// Replace All edits a document shown in two views without reporting each
// match: the document still hears of the change, its bookmarks keep their
// lines, both views show the result, and later edits are reported again.
TEST_F(ViewSearchTest, ReplaceAllInASharedDocumentReportsOnceAndKeepsMarks)
{
    EditDocument doc;
    doc.setText(u"cat\ndog\ncat cat\nbird\n"_qs);
    QsciScintilla left;
    QsciScintilla right;
    doc.showInView(&left);
    doc.showInView(&right);
    ASSERT_TRUE(doc.markers(EditDocument::kBookmarks).add(u"3"_qs, doc.lineStartOffset(3), 3));
    QSignalSpy changes(&doc, &EditDocument::textChanged);
    ViewSearch &search = ViewSearch::of(&left);
    search.args.searchText = u"cat"_qs;
    search.args.replaceText = u"lion"_qs;
    search.args.fromStart = true;
    ASSERT_EQ(search.replaceAll(), ViewSearch::kFound);
    EXPECT_EQ(search.replacements, 3);
    EXPECT_EQ(doc.text(), u"lion\ndog\nlion lion\nbird\n"_qs);
    EXPECT_EQ(right.text(), doc.text());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(doc.markers(EditDocument::kBookmarks).line(u"3"_qs), 3);
    EXPECT_TRUE(doc.isModified());

    changes.clear();
    right.insert(u"x"_qs);
    EXPECT_EQ(changes.count(), 1) << "edits are reported again afterwards";
    // The first undo takes back the typed "x", the second the whole replacement.
    left.undo();
    left.undo();
    EXPECT_EQ(doc.text(), u"cat\ndog\ncat cat\nbird\n"_qs) << "one undo step for the whole replace";
}

} // namespace
