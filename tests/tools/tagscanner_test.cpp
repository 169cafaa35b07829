// The tag scanner's two searches on marked texts: "|" is the caret, "^" the
// first character of the name the caret should move to.
#include "tools/autoendtag.h"
#include "tools/jyxfindtagclass.h"
#include "tools/matchingtag.h"

#include <QSet>
#include <QString>
#include <gtest/gtest.h>

namespace {

// A position of -1 means that the marker did not occur. For the target it is also the result
// expected when no partner is found, so a case without "^" is a failing search.
struct Marked {
    std::string text;
    std::ptrdiff_t caret = -1;
    std::ptrdiff_t target = -1;
};

// The text without its markers, and where they stood (in bytes).
Marked unmark(const char *marked)
{
    Marked m;
    // The markers are left out of the text, and a position is the length collected so far, so it
    // counts bytes of the cleaned text: "<p>|<br></p>" gives caret 3. The text of a case can
    // therefore not contain a '|' or '^' of its own.
    for (const char *c = marked; *c; ++c) {
        if (*c == '|')
            m.caret = std::ptrdiff_t(m.text.size());
        else if (*c == '^')
            m.target = std::ptrdiff_t(m.text.size());
        else
            m.text += *c;
    }
    return m;
}

// The status is compared in full, so a case fixes the wording as well as the position that is
// found.
struct MatchCase {
    const char *name;
    const char *text;
    const char *status;
};

// The skipped number is the greatest nesting depth passed, not the count of elements: two sibling
// divs inside a div give 1, while "<b><b>" inside a b gives 2. The name in the status is spelled
// as at the caret, so "</div" finds "<DIV>" and reports <div>. This search has no list of void
// elements: <br> looks for </br> and fails, while a tag ending in "/>" is recognised as having no
// end tag.
const MatchCase kMatchCases[] = {
    {"end tag finds the outer start", "<^div>a<div>b</div>c|</div>",
     "Found possible matching start tag - <div> - skipped 1 contained \"div\" element."},
    {"two inner siblings are one level deep", "|<div><div>a</div><div>b</div></^div>",
     "Found possible matching end tag - </div> - skipped 1 contained \"div\" element."},
    {"two levels deep", "<^ul><li><ul><li>x</li></ul></li></ul|>",
     "Found possible matching start tag - <ul> - skipped 1 contained \"ul\" element."},
    {"deeper nesting counts the deepest", "|<b><b><b>x</b></b></^b>",
     "Found possible matching end tag - </b> - skipped 2 contained \"b\" elements."},
    {"caret in text searches from the nearest tag before it", "<div>x<div>te|xt</^div></div>",
     "Found possible matching end tag - </div>"},
    {"caret on a start tag's name", "<d|iv class=\"a\">x</^div>", "Found possible matching end tag - </div>"},
    {"void element has no partner", "<p>|<br></p>", "Can't find matching </br> end tag - reached end of document."},
    {"self-closing element", "<p><b|r/></p>", "This tag has no end tag. It is in the form <br ... />"},
    {"self-closing with a space", "<p><img src=\"a\" |/></p>", "This tag has no end tag. It is in the form <img ... />"},
    {"unclosed element", "<div>|<p>text</div>", "Can't find matching </p> end tag - reached end of document."},
    {"end tag without a start", "text</p|>", "Can't find matching <p> start tag - reached top of document."},
    {"comments are passed backwards", "<^div><!-- <div> --></div|>", "Found possible matching start tag - <div>"},
    {"comments are passed forwards", "|<div><!-- </div> --></^div>", "Found possible matching end tag - </div>"},
    {"quoted > in an attribute, backwards", "<^a title=\"x>y\">t</a|>", "Found possible matching start tag - <a>"},
    {"quoted > in an attribute, forwards", "|<a title=\"x>y\">t</^a>", "Found possible matching end tag - </a>"},
    {"a doctype is no tag", "<!DOCTYPE html>\n</html|>",
     "Can't find matching <html> start tag - reached top of document."},
    {"tags at the first column", "<ul>\n<^li>x\n|</li>", "Found possible matching start tag - <li>"},
    {"partner at the first column", "<ul>\n|<li>x\n</^li>", "Found possible matching end tag - </li>"},
    {"names compare without case, shown as at the caret", "<^DIV>x</div|>",
     "Found possible matching start tag - <div>"},
    {"tags inside a script", "<script>document.write(\"<^b>x</b|>\")</script>",
     "Found possible matching start tag - <b>"},
    {"server-side blocks between", "<^div><?php if ($a > $b) { ?>x<?php } ?></div|>",
     "Found possible matching start tag - <div>"},
    {"non-ASCII names", "<^\xC3\xA9l\xC3\xA9ment>x</\xC3\x89L\xC3\x89MENT|>",
     "Found possible matching start tag - <\xC3\x89L\xC3\x89MENT>"},
    {"names that begin alike differ", "|<h1><h2>x</h2><H1>y</H1></^h1>",
     "Found possible matching end tag - </h1> - skipped 1 contained \"h1\" element."},
    {"names of other lengths differ", "<di>x<^div>y</div|>", "Found possible matching start tag - <div>"},
    {"no tag before the caret", "plain text|", "Can't find tag to search for."},
    {"an end tag without a name", "a </ b|", "Can't find tag to search for."},
    {"an open start tag", "<div class=\"a|", "Can't find end of tag to search for - reached end of document."},
    {"caret at the end of the text", "<^p>x</p>|", "Found possible matching start tag - <p>"},
};

TEST(MatchingTag, MarkedCases)
{
    for (const MatchCase &c : kMatchCases) {
        // Puts the case's name into the failure messages, since the checks are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        const Marked m = unmark(c.text);
        const MatchingTagResult result = findMatchingTag(m.text, m.caret);
        EXPECT_EQ(result.status, QString::fromUtf8(c.status));
        // The target is the first character of the partner's name, behind "<" or "</", not the
        // start of the tag.
        EXPECT_EQ(result.target, m.target);
        // The expected flag follows from the marker: a case with "^" must be found, one without
        // must fail.
        EXPECT_EQ(result.statusFlags, m.target >= 0 ? MatchingTagResult::kFound : MatchingTagResult::kFailed);
    }
}

// The insert text is empty for the outcomes that insert nothing, CaretInTag and Unable.
struct EndTagCase {
    const char *name;
    const char *text;
    int mode;
    AutoEndTagResult::Outcome outcome;
    const char *insert;
};

// The element to close is the innermost one still open before the caret: in "<div><p>text</p>" the
// p is already closed, so the div is next. Names are matched without regard to case, but the
// inserted tag keeps the spelling of the start tag. When "</" has been typed already, just the
// rest, "div>", is inserted, in mode 0 as well as in mode 1. Tags inside scripts and comments do
// not count.
const EndTagCase kEndTagCases[] = {
    {"open p inside open div", "<div><p>text|", 0, AutoEndTagResult::Insert, "</p>"},
    {"then the div", "<div><p>text</p>|", 0, AutoEndTagResult::Insert, "</div>"},
    {"void elements are passed", "<ul><li>x<br><img src=a>|", 0, AutoEndTagResult::Insert, "</li>"},
    {"a script is passed whole", "<body><script>if (a<b) x='</div><p>';</script>|", 0, AutoEndTagResult::Insert,
     "</body>"},
    {"closed with other letter case", "<div><P>x</p>|", 0, AutoEndTagResult::Insert, "</div>"},
    {"the name as written", "<DIV>x|", 0, AutoEndTagResult::Insert, "</DIV>"},
    {"self-closing tags are passed", "<div><span/>|", 0, AutoEndTagResult::Insert, "</div>"},
    {"comments are passed", "<div><!-- <p> -->|", 0, AutoEndTagResult::Insert, "</div>"},
    {"caret at the first column", "<div>\n|<p>x</p>", 0, AutoEndTagResult::Insert, "</div>"},
    {"completing a typed end tag", "<div>x</|", 1, AutoEndTagResult::Insert, "div>"},
    {"a typed end tag completes in mode 0 too", "<div>x</|", 0, AutoEndTagResult::Insert, "div>"},
    {"caret in a start tag", "<a href=|", 0, AutoEndTagResult::CaretInTag, ""},
    {"caret in a complete end tag", "<p>x</p|", 0, AutoEndTagResult::CaretInTag, ""},
    {"empty text", "|", 0, AutoEndTagResult::Unable, ""},
    {"everything closed", "<p>x</p>|", 0, AutoEndTagResult::Unable, ""},
    {"a script never closed", "</script>x|", 0, AutoEndTagResult::Unable, ""},
};

TEST(AutoEndTag, MarkedCases)
{
    const QSet<QString> voids{u"br"_qs, u"img"_qs, u"hr"_qs, u"input"_qs};
    // The caller decides which elements take an end tag. The name arrives as written in the text,
    // so it is lowered before the lookup.
    auto takesEndTag = [&voids](const QString &name) { return !voids.contains(name.toLower()); };
    for (const EndTagCase &c : kEndTagCases) {
        SCOPED_TRACE(c.name);
        const Marked m = unmark(c.text);
        const AutoEndTagResult result = autoEndTagText(m.text, m.caret, c.mode, takesEndTag);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.text, QString::fromUtf8(c.insert));
    }
}

TEST(TagScanner, WalksBackAndForthOverLines)
{
    // The '>' in the quoted attribute must not end the <b> tag, and the <c> inside the comment
    // must not be reported in either direction.
    const std::string text = "<a>\n<b x='>'>\n<!--\n<c>\n-->\n</b>";
    // The backward search starts at the end of the text, the forward one below at 0, so both cover
    // all of it.
    JyxFindTagClass back(text, std::ptrdiff_t(text.size()));
    QStringList found;
    // A successful call moves the scanner to the tag it found, and the next call goes on from
    // there. False ends the loop at the top of the text.
    while (back.findPreviousTag())
        found << (back.isEndTag() ? u"/"_qs : QString()) + back.tagName();
    EXPECT_EQ(found, (QStringList{u"/b"_qs, u"b"_qs, u"a"_qs}));
    JyxFindTagClass forward(text, 0);
    found.clear();
    while (forward.findNextTag())
        found << (forward.isEndTag() ? u"/"_qs : QString()) + forward.tagName();
    // The same tags as backwards, in the opposite order.
    EXPECT_EQ(found, (QStringList{u"a"_qs, u"b"_qs, u"/b"_qs}));
}

} // namespace
