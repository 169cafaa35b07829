// The clipboard watch: which clipboard texts open a document (the rules on
// their own), and the watch on the real form through the clipboard's
// change signal.
#include "core/globalconfigclass.h"
#include "core/prgconfigclass.h"
#include "documents/editor/editdocument.h"
#include "documents/fileinfoclass.h"
#include "formfixture.h"
#include "mainwindow/clipboard/clipboardwatch.h"

#include <QApplication>
#include <QClipboard>
#include <QTabBar>

namespace qxtest {
namespace {

using Watch = ClipboardWatch;
using Decision = Watch::Decision;

// The rules are tested through the static examine() alone, so no form and no clipboard take part.
// Rows that expect anything but Open also expect an empty text and an empty address.
TEST(ClipboardWatchRules, DecidesOnEachText)
{
    // Tells examine() which tag names count. The whole name is compared without regard to case, so
    // "BODY" matches and "bodyx" does not.
    const auto watchTags = [](QStringView name) {
        for (const char16_t *tag : {u"body", u"head", u"html"})
            if (name.compare(QStringView(tag), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const QString notCheckable = QString::fromUtf16(Watch::kNotCheckable);
    const QString badTag = QString::fromUtf16(Watch::kBadPyxclip);
    // Several rows pin a border. "<!doctype HTML>ab" has 17 characters and is ignored, while one
    // more letter makes 18 and opens. The row with kMostPyxclipTagLength letters after "<pyxclip "
    // is over that limit whatever its value, because the opening characters come on top.
    struct Case {
        QString text;
        // With kPyxclipOnly a page with a doctype is ignored, yet a text without a tag still
        // reports NotCheckable.
        uint32_t flags;
        Decision::Kind kind;
        QString status;
        // A page found by its own tag opens whole, leading blanks included; after a pyxclip tag
        // only the text behind the tag opens.
        QString opened;
        // Of two url attributes the last one counts, and the letter case is kept. An ftp or
        // javascript address is dropped, but the text still opens.
        QString url;
    } cases[] = {
        {u"  <BODY>hi</BODY>"_qs, 0, Decision::Open, u"Found \"BODY\" start tag in clipboard text."_qs,
         u"  <BODY>hi</BODY>"_qs, {}},
        {u"<bodyx>hi"_qs, 0, Decision::NotCheckable, notCheckable, {}, {}},
        {u"plain words"_qs, 0, Decision::NotCheckable, notCheckable, {}, {}},
        {u"<!doctype HTML>ab"_qs, 0, Decision::Ignore, {}, {}, {}},
        {u"<!doctype HTML>abc"_qs, 0, Decision::Open, QString::fromUtf16(Watch::kFoundDoctype), u"<!doctype HTML>abc"_qs,
         {}},
        {u"<!DOCTYPE html><html><body>x</body></html>"_qs, Watch::kPyxclipOnly, Decision::Ignore, {}, {}, {}},
        {u"no tag at all"_qs, Watch::kPyxclipOnly, Decision::NotCheckable, notCheckable, {}, {}},
        {u"<pyxclip url=\"HTTPS://EXAMPLE.ORG/A\">%html_source%"_qs, 0, Decision::Ignore, {}, {}, {}},
        {u"<pyxclip url=\"HTTPS://EXAMPLE.ORG/A\"><p>page</p>"_qs, Watch::kPyxclipOnly, Decision::Open,
         u"Found \"pyxclip\" start tag in clipboard text."_qs, u"<p>page</p>"_qs, u"HTTPS://EXAMPLE.ORG/A"_qs},
        {u"\n <pyxclip url='http://a.org/' url='http://b.org/'>x"_qs, 0, Decision::Open,
         u"Found \"pyxclip\" start tag in clipboard text."_qs, u"x"_qs, u"http://b.org/"_qs},
        {u"<pyxclip url=\"ftp://x.org/\"><p>page</p>"_qs, 0, Decision::Open,
         u"Found \"pyxclip\" start tag in clipboard text."_qs, u"<p>page</p>"_qs, {}},
        {u"<pyxclip url=\"javascript:alert(1)\">x"_qs, 0, Decision::Open,
         u"Found \"pyxclip\" start tag in clipboard text."_qs, u"x"_qs, {}},
        {u"<pyxclip url=\"https://x.org/\""_qs, 0, Decision::BadPyxclip, badTag, {}, {}},
        {u"<pyxclip url=https://x.org/>x"_qs, 0, Decision::BadPyxclip, badTag, {}, {}},
        {u"<pyxclip "_qs + QString(Watch::kMostPyxclipTagLength, u'a') + u">x"_qs, 0, Decision::BadPyxclip, badTag,
         {}, {}},
        {u"<PYXCLIP>x"_qs, Watch::kPyxclipOnly, Decision::Ignore, {}, {}, {}},
    };
    for (const Case &c : cases) {
        const Decision d = Watch::examine(c.text, c.flags, watchTags);
        // Cut to 60 characters because the row with the oversized tag would fill the failure
        // message.
        SCOPED_TRACE(c.text.left(60).toStdString());
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.status, c.status);
        EXPECT_EQ(d.text, c.opened);
        EXPECT_EQ(d.url, c.url);
    }
}

// Runs the watch on a built form that already has one document open, with the watch switched on.
class ClipboardWatchTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Coloured status texts never hold the item against the plain ones.
        setTickSourceForTests([] { return tick += 5000; });
        useDefaultSchemes();
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs on a form that was not built.
        ASSERT_TRUE(buildForm());
        prg->cfg->editorFlags |= Watch::kWatch;
        // Called after the flag is set; the last test follows the same order to switch the watch
        // off.
        form->clipboard.update();
        openText(u"start.html"_qs, "<p>start</p>");
        // Its tick names the element at the caret in the status item; on a
        // loaded machine that tick can land between a copy and its check.
        form->setDynamicHelpTimerEnabled(false);
    }
    void TearDown() override
    {
        FormTest::TearDown();
        // Reset last, so whatever runs during the base TearDown still reads the stepped clock.
        setTickSourceForTests(nullptr);
    }
    // Static because the lambda in SetUp captures nothing. It is not reset between tests, so the
    // clock keeps rising: 5000, 10000 and so on.
    static inline uint64_t tick = 0;
    int tabs() { return form->getCurrentTabControl()->count(); }
    // A copy made in another program (inside: in the editor).
    void copy(const QString &text, bool inside = false)
    {
        // With no window of the program active, the copy looks as if it came from elsewhere.
        QApplication::setActiveWindow(inside ? form.get() : nullptr);
        QApplication::clipboard()->setText(text);
        // Lets pending events run, so that callers can check the tabs at once.
        QCoreApplication::processEvents();
    }
};

TEST_F(ClipboardWatchTest, CopiedPageOpensWithItsAddressAndIsValidatedWhenAsked)
{
    const int before = tabs();
    copy(u"<pyxclip url=\"https://example.org/page.html\"><p>Copied page</p>"_qs);
    ASSERT_EQ(tabs(), before + 1);
    fileinfoclass *doc = form->getCurrentFileInfo();
    EXPECT_EQ(doc->document->text(), u"<p>Copied page</p>"_qs);
    EXPECT_EQ(doc->baseLocation.toQString(), u"https://example.org/page.html"_qs);
    EXPECT_LT(doc->resultHandle, 0) << "not validated unless asked";
    EXPECT_EQ(status(), u"Found \"pyxclip\" start tag in clipboard text."_qs) << "still shown with the new tab";

    // No update() is needed for this flag; the next copy already follows it.
    prg->cfg->editorFlags |= Watch::kValidate;
    copy(u"<!DOCTYPE html><html><head><title>t</title></head><body><p>x</p></body></html>"_qs);
    ASSERT_EQ(tabs(), before + 2);
    EXPECT_GE(form->getCurrentFileInfo()->resultHandle, 0) << "validated after opening";
}

TEST_F(ClipboardWatchTest, OtherTextsAndCopiesInsideTheEditorOpenNothing)
{
    const int before = tabs();
    copy(u"just some words"_qs);
    EXPECT_EQ(tabs(), before);
    EXPECT_EQ(status(), QString::fromUtf16(Watch::kNotCheckable));

    // The quote before the address is never closed, so the tag has no end.
    copy(u"<pyxclip url=\"https://x.org/>broken"_qs);
    EXPECT_EQ(tabs(), before);
    EXPECT_EQ(status(), QString::fromUtf16(Watch::kBadPyxclip));

    copy(u"<html><body>copied in the editor</body></html>"_qs, true);
    EXPECT_EQ(tabs(), before);

    prg->cfg->editorFlags &= ~Watch::kWatch;
    form->clipboard.update();
    copy(u"<html><body>watch off</body></html>"_qs);
    EXPECT_EQ(tabs(), before);
}

} // namespace
} // namespace qxtest
