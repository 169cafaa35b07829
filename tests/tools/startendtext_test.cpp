// The one insertion of the markup tools on a real editor view: wrapping a
// selection either way round, empty end texts, upper case, the new-line and
// backspace commands, per-line texts, read-only documents and undo, in CR LF
// and LF documents alike.
#include "tools/startendtext.h"

#include "documents/editor/editdocument.h"
#include "qx_test.h"
#include "tools/ticlass.h"

#include <Qsci/qsciscintilla.h>

namespace {

using namespace insertion;
using Base = QsciScintillaBase;

// The parameter is the document's line break, so a test runs once with CR LF and once with LF.
// Texts are written with "\n" and converted by lines(); positions behind a break must be computed
// from the converted text, since a CR LF takes two bytes.
class StartEndTextTest : public qxtest::QxTest, public ::testing::WithParamInterface<EditDocument::LineBreak> {
protected:
    void SetUp() override
    {
        QxTest::SetUp();
        doc = std::make_unique<EditDocument>();
        view = std::make_unique<QsciScintilla>();
        // The line break is set while the document is still empty, before a test fills it with
        // text that uses the same break.
        doc->setLineBreak(GetParam());
        doc->showInView(view.get());
    }
    void TearDown() override
    {
        // The view shows the document, so it is released first, in the reverse order of SetUp.
        view.reset();
        doc.reset();
        QxTest::TearDown();
    }
    // Follows the test's parameter, not what the document reports.
    QString eol() const { return GetParam() == EditDocument::kCrLf ? u"\r\n"_qs : u"\n"_qs; }
    // The text with "\n" written in the document's line break.
    QString lines(QString text) const { return text.replace(u"\n"_qs, eol()); }
    void setText(const QString &text) { doc->setText(lines(text)); }
    QString text() const { return doc->text(); }
    // Selects from anchor to caret (byte positions; the tests use ASCII).
    void select(long anchor, long caret) { view->SendScintilla(Base::SCI_SETSEL, anchor, caret); }
    long caret() const { return view->SendScintilla(Base::SCI_GETCURRENTPOS); }
    // The end of the selection opposite the caret; it lies behind the caret when the selection was
    // made backwards.
    long anchor() const { return view->SendScintilla(Base::SCI_GETANCHOR); }
    // By default there are no flags, no item with per-line texts and no upper case, so a test
    // names just what it is about.
    Result insert(const QString &start, const QString &end, uint32_t flags = 0, const ticlass *item = nullptr,
                  bool upper = false)
    {
        return insertStartEndText(view.get(), start, end, item, flags, upper);
    }

    std::unique_ptr<EditDocument> doc;
    std::unique_ptr<QsciScintilla> view;
};

TEST_P(StartEndTextTest, WrapsTheSelectionAndKeepsItSelected)
{
    setText(u"say hello now"_qs);
    // Bytes 4 to 9 are "hello". The three bytes of the start text move the selection to 7 to 12,
    // which is where the caret checks get their numbers.
    select(4, 9);
    EXPECT_EQ(insert(u"<b>"_qs, u"</b>"_qs), Result::Inserted);
    EXPECT_EQ(text(), u"say <b>hello</b> now"_qs);
    EXPECT_EQ(view->selectedText(), u"hello"_qs);
    EXPECT_EQ(caret(), 12) << "at the selection's end";

    setText(u"say hello now"_qs);
    // The direction must survive the insertion: the caret stays at the front, 7, and the anchor at
    // the back, 12.
    select(9, 4); // made backwards
    insert(u"<i>"_qs, u"</i>"_qs);
    EXPECT_EQ(text(), u"say <i>hello</i> now"_qs);
    EXPECT_EQ(view->selectedText(), u"hello"_qs);
    EXPECT_EQ(caret(), 7) << "at the selection's start";
    EXPECT_EQ(anchor(), 12);

    // Start and end text go in at two places but form one undo action, so a single undo brings
    // back the original.
    doc->undo();
    EXPECT_EQ(text(), u"say hello now"_qs) << "one undo step";
}

TEST_P(StartEndTextTest, WithoutSelectionTheCaretGoesBetweenTheTexts)
{
    setText(u"ab"_qs);
    // With the caret at 1, between "a" and "b", the start text moves it to 2 and the end text
    // follows behind it.
    view->SendScintilla(Base::SCI_GOTOPOS, 1);
    insert(u"<"_qs, u">"_qs);
    EXPECT_EQ(text(), u"a<>b"_qs);
    EXPECT_EQ(caret(), 2);
    // Start Tag on a selected name wraps it.
    setText(u"div"_qs);
    select(0, 3);
    insert(u"<"_qs, u">"_qs);
    EXPECT_EQ(text(), u"<div>"_qs);
}

TEST_P(StartEndTextTest, AnEmptyEndTextReplacesTheSelection)
{
    setText(u"one two"_qs);
    select(4, 7);
    // Without an end text there is nothing to wrap, so "two" is overwritten instead of being kept.
    insert(u"<br>"_qs, QString());
    EXPECT_EQ(text(), u"one <br>"_qs);
    EXPECT_FALSE(view->hasSelectedText());

    setText(u"one two"_qs);
    select(4, 7);
    insert(u"<br>"_qs, QString(), kNewLineAfterStart);
    EXPECT_EQ(text(), lines(u"one <br>\n"_qs));
    // The caret is at the end of the text, 9 with LF and 10 with CR LF, so the length is taken
    // from the converted text.
    EXPECT_EQ(caret(), long(lines(u"one <br>\n"_qs).size())) << "on the new line";
}

TEST_P(StartEndTextTest, UpperCaseUnlessTheFlagSaysNever)
{
    setText(QString());
    // The whole inserted text is raised, the attribute value included: "x" becomes "X".
    insert(u"<b class=\"x\">"_qs, u"</b>"_qs, 0, nullptr, true);
    EXPECT_EQ(text(), u"<B CLASS=\"X\"></B>"_qs);
    setText(QString());
    insert(u"<b>"_qs, u"</b>"_qs, kNeverUpperCase, nullptr, true);
    EXPECT_EQ(text(), u"<b></b>"_qs);
}

TEST_P(StartEndTextTest, ControlCharactersRunTheEditorsCommands)
{
    // In these texts "\r" makes a new line, "\t" indents and "\b" goes back one step. With
    // auto-indent the line after "</li>" starts with a tab that "\b" removes; without it there is
    // no tab to remove. Both settings must give the same text.
    for (const bool autoIndent : {false, true}) {
        view->setAutoIndent(autoIndent);
        setText(QString());
        insert(u"<ul>\r\t<li>"_qs, u"</li>\r\b</ul>"_qs);
        EXPECT_EQ(text(), lines(u"<ul>\n\t<li></li>\n</ul>"_qs)) << autoIndent;
    }
    // The loop leaves auto-indent on in this view, so the rest of the test runs with it.
    setText(QString());
    insert(u"<ul>\r\t<li>"_qs, u"</li>\r\b</ul>"_qs);
    EXPECT_EQ(text(), lines(u"<ul>\n\t<li></li>\n</ul>"_qs));
    // The caret stands between the start and end text, after "<li>": position 10 with LF and 11
    // with CR LF.
    EXPECT_EQ(caret(), long(lines(u"<ul>\n\t<li>"_qs).size()));

    // The placeholder after an indentation is removed afterwards.
    setText(QString());
    // The "x" holds the place after the tab while the end text goes in. kBackspaceAfter then
    // deletes it, and the line keeps its tab alone.
    insert(u"<p>\r\tx"_qs, u"\r\b</p>"_qs, kBackspaceAfter);
    EXPECT_EQ(text(), lines(u"<p>\n\t\n</p>"_qs));

    // A space before the text unless the caret follows white space.
    setText(u"a"_qs);
    view->SendScintilla(Base::SCI_GOTOPOS, 1);
    insert(u"&nbsp;"_qs, QString(), kSpaceBefore);
    EXPECT_EQ(text(), u"a &nbsp;"_qs);
    // The caret now follows the ';' of "&nbsp;", which is not white space, so a second space is
    // added.
    insert(u"x"_qs, QString(), kSpaceBefore);
    EXPECT_EQ(text(), u"a &nbsp; x"_qs);
}

TEST_P(StartEndTextTest, LineBreaksAtTheSelectionsEdgesStayOutside)
{
    setText(u"\n  text\nrest"_qs);
    // The selection takes in the first break, the two spaces of indentation and the break after
    // "text". The start text goes behind the break and the indentation, the end text before the
    // last break, so "rest" stays on its own line.
    select(0, long(lines(u"\n  text\n"_qs).size()));
    insert(u"<div>\r"_qs, u"\r</div>"_qs);
    EXPECT_EQ(text(), lines(u"\n  <div>\ntext\n</div>\nrest"_qs));
}

TEST_P(StartEndTextTest, PerLineTextsWrapEachNonEmptyLine)
{
    ticlass item;
    // The per-line texts live in the item's extra part, which has to be created before they can be
    // set.
    item.extra = std::make_unique<ticlass::tiextraclass>();
    item.extra->prependEachLine.setQString(u"<li>");
    item.extra->appendEachLine.setQString(u"</li>");
    setText(u" a \n\nb"_qs);
    select(0, long(lines(u" a \n\nb"_qs).size()));
    insert(u"<ul>"_qs, u"</ul>"_qs, 0, &item);
    // The spaces around "a" are trimmed before wrapping, and the empty middle line stays empty
    // without tags. The start and end text enclose the lines as a whole.
    EXPECT_EQ(text(), lines(u"<ul><li>a</li>\n\n<li>b</li></ul>"_qs));
    EXPECT_FALSE(view->hasSelectedText());

    setText(u"one\ntwo\nrest"_qs);
    // The selection ends behind the break after "two". If that break were consumed, "rest" would
    // move up behind the last "</li>".
    select(0, long(lines(u"one\ntwo\n"_qs).size()));
    insert(QString(), QString(), 0, &item);
    EXPECT_EQ(text(), lines(u"<li>one</li>\n<li>two</li>\nrest"_qs)) << "the line after the selection keeps its own line";

    setText(u"x\n\n"_qs);
    // Two breaks close the selection here: the first ends the line "x" and the second is an empty
    // line, which gets no tags.
    select(0, long(lines(u"x\n\n"_qs).size()));
    insert(QString(), QString(), 0, &item);
    EXPECT_EQ(text(), lines(u"<li>x</li>\n\n"_qs)) << "both breaks stay";
}

TEST_P(StartEndTextTest, ReadOnlyDocumentsAreLeftAlone)
{
    setText(u"keep"_qs);
    // Set after the text, so that the document has something to protect.
    doc->setReadOnly(true);
    select(0, 4);
    EXPECT_EQ(insert(u"<b>"_qs, u"</b>"_qs), Result::ReadOnly);
    EXPECT_EQ(text(), u"keep"_qs);
    EXPECT_EQ(insertStartEndText(nullptr, u"<b>"_qs, QString(), nullptr, 0, false), Result::NoView);
    // A view that no EditDocument was shown in is reported like a null view.
    QsciScintilla bare;
    EXPECT_EQ(insertStartEndText(&bare, u"<b>"_qs, QString(), nullptr, 0, false), Result::NoView);
}

// The lambda gives the two runs readable name endings, CrLf and Lf, in place of the indexes 0 and
// 1.
INSTANTIATE_TEST_SUITE_P(LineBreaks, StartEndTextTest, ::testing::Values(EditDocument::kCrLf, EditDocument::kLf),
                         [](const auto &info) { return info.param == EditDocument::kCrLf ? "CrLf" : "Lf"; });

} // namespace
