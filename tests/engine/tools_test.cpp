// Tool jobs as the editor, the drop window and the batch run use them: text
// handed in lines comes back through the result (and the job), a file named
// by path is rewritten in place; a failing tool never yields output.
#include "engineapi.h"
#include "textfit.h"

#include "platform/registry.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTimer>
#include <QUrl>

#include <tidy/tidy.h>
#include <tidy/tidybuffio.h>

using namespace qx::engine;

namespace qxtest {
namespace {

// Holds what one tool run left behind, so a test can compare plain values after the handles are
// gone. Tests set profiles or options on the shared m_config, then run a job through runTool()
// with text or through runOnFile() with a path; both end in read(), which copies the result's
// lines, flags, count and failure text into this struct. By-path runs put their answer in the
// file, so those tests read the file too. The dialog tests queue a timer first, because the run
// blocks until the dialog closes.
struct ToolAnswer {
    std::u16string output;  ///< output lines joined with "\n"; "<none>" without output
    uint32_t resultFlags = 0;
    bool failed = false;
    int32_t quoted = 0;
    std::u16string failure; ///< the result's failure text
};

// Fixture for the tool tests. runTool() and runOnFile() check the run with EXPECT, not ASSERT,
// because ASSERT returns without a value and so works only in void functions; useProfiles() is
// void and can use it.
class EngineTools : public EngineTest {
protected:
    /// Runs a tool on text (lines split at "\n") and reads everything back.
    ToolAnswer runTool(int32_t kind, const std::u16string &text, int32_t *resultOut = nullptr)
    {
        HandleGuard job(newTextJob(text, kind));
        const int32_t result = api().PYXRunJob(0, m_config, job, 0);
        EXPECT_GE(result, 0) << QString::fromStdU16String(copyText(api().PYXGetStringW(job, id::kJobFailureText))).toStdString();
        ToolAnswer a = read(result);
        // The job answers the same output as the result.
        EXPECT_EQ(api().PYXGetIntegerEZ(job, id::kJobOutputLineCount),
                  api().PYXGetIntegerEZ(result, id::kJobOutputLineCount));
        // With resultOut the caller takes over the result handle and must free it; otherwise it is
        // freed here, after read() has copied everything.
        if (resultOut)
            *resultOut = result;
        else
            api().PYXFreeHandle(result, 0);
        return a;
    }

    ToolAnswer read(int32_t result)
    {
        ToolAnswer a;
        a.resultFlags = uint32_t(api().PYXGetFlag(result, id::kResFlags, 0));
        a.failed = api().PYXGetFlag(result, id::kResToolFlags, id::kResToolFailed) != 0;
        a.quoted = api().PYXGetInteger2EZ(result, id::kMsgQuotedCount, 0);
        const char16_t *why = api().PYXGetStringW(result, id::kJobFailureText);
        a.failure = why ? copyText(why) : std::u16string();
        const int32_t n = api().PYXGetIntegerEZ(result, id::kJobOutputLineCount);
        // A negative count means the run has no output and gets a marker text, because a document
        // of one empty line also reads back as an empty string.
        if (n < 0) {
            a.output = u"<none>";
            return a;
        }
        // The separator goes in front of lines after the first, so a closing empty line survives:
        // the line a and an empty one give a followed by one line break.
        for (int32_t i = 0; i < n; ++i)
            a.output += (i ? u"\n" : u"") + copyText(api().PYXGetString2W(result, id::kJobOutputLine, i));
        EXPECT_TRUE(isNull(api().PYXGetString2W(result, id::kJobOutputLine, n)));
        return a;
    }

    /// Runs a tool on a file by path, as the drop window does.
    ToolAnswer runOnFile(int32_t kind, const QString &path)
    {
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        api().PYXSetInteger(job, id::kJobKind, kind);
        api().PYXSetStringW(job, id::kJobName, reinterpret_cast<const char16_t *>(path.utf16()));
        // These three bits together mark a job whose name is a path to work on; no text lines are
        // handed in.
        for (uint32_t bit : {id::kJobByPath16, id::kJobByPath2048, id::kJobByPath2})
            api().PYXSetFlag(job, id::kJobFlags, bit, 1);
        HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
        EXPECT_GE(result.get(), 0) << QString::fromStdU16String(copyText(api().PYXGetStringW(job, id::kJobFailureText))).toStdString();
        return read(result);
    }

    // Writes the profiles file, points the configuration at it, reloads, and only then selects a
    // profile. A null current leaves the selection to the caller.
    void useProfiles(const QByteArray &text, const char16_t *current)
    {
        const QString path = writeFile(QStringLiteral("profiles.cfg"), text);
        ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgTidyProfilesFile, reinterpret_cast<const char16_t *>(path.utf16())), 0);
        ASSERT_EQ(api().PYXHTMLConfiguration(0, m_config, id::kCfgReloadTidyProfiles), 0);
        if (current) {
            ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgTidyProfile, current), 0);
        }
    }
};

std::u16string u16(const QString &s) { return std::u16string(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())); }

/// What libtidy itself prints for text with the given options.
std::u16string libTidy(const QString &text, const std::vector<std::pair<const char *, const char *>> &options)
{
    TidyDoc doc = tidyCreate();
    TidyBuffer errors{}, out{};
    tidyBufInit(&errors);
    tidyBufInit(&out);
    tidySetErrorBuffer(doc, &errors);
    for (const auto &[name, value] : options)
        tidyOptParseValue(doc, name, value);
    // Set after the options, so the bytes from toUtf8() are read, and the output decoded below is
    // written, as UTF-8 whatever an option said.
    tidySetCharEncoding(doc, "utf8");
    const QByteArray bytes = text.toUtf8();
    tidyParseString(doc, bytes.constData());
    tidyCleanAndRepair(doc);
    tidySaveBuffer(doc, &out);
    const QString printed = QString::fromUtf8(reinterpret_cast<const char *>(out.bp), qsizetype(out.size));
    tidyBufFree(&out);
    tidyBufFree(&errors);
    tidyRelease(doc);
    return u16(printed);
}

TEST_F(EngineTools, QuickToolsRewriteOnlyWhatTheyAreAbout)
{
    struct Case {
        int32_t kind;
        std::u16string in, out;
        int32_t quoted;
    };
    // The quoted number counts values that gained quotes: a value holding a double quote gets
    // single ones, and one holding both kinds gets double ones with the inner double quote written
    // as an entity. In the second quote row href and id already have quotes, so the count is 1.
    const Case cases[] = {
        {id::kToolUpperCase, u"<p class=x>a</p>", u"<P class=x>a</P>", 0},
        {id::kToolLowerCase, u"<P CLASS=X>A</P >\n<BR/>", u"<p CLASS=X>A</p >\n<br/>", 0},
        // Comments, declarations, script contents and server code keep their case.
        {id::kToolUpperCase, u"<!doctype html>\n<!-- <p> -->\n<script>if (a<b) s=\"<i>\";</script>\n<?php echo '<b>' ?><td>",
         u"<!doctype html>\n<!-- <p> -->\n<SCRIPT>if (a<b) s=\"<i>\";</SCRIPT>\n<?php echo '<b>' ?><TD>", 0},
        // A stray "<" is text; an unterminated tag keeps its bytes.
        {id::kToolUpperCase, u"a < b <3 <p", u"a < b <3 <P", 0},
        // Names inside svg and math are case-sensitive in XHTML: they keep their case.
        {id::kToolLowerCase,
         u"<DIV><SVG viewBox=\"0 0 1 1\"><clipPath><svg/><svg><linearGradient/></svg></clipPath></SVG>"
         u"<MATH><mi>x</mi></MATH><P></DIV>",
         u"<div><svg viewBox=\"0 0 1 1\"><clipPath><svg/><svg><linearGradient/></svg></clipPath></svg>"
         u"<math><mi>x</mi></math><p></div>", 0},
        {id::kToolUpperCase, u"<svg/><p><svg><foreignObject></foreignObject></svg><b>",
         u"<SVG/><P><SVG><foreignObject></foreignObject></SVG><B>", 0},
        {id::kToolQuoteValues, u"<img src=a.png alt=b>", u"<img src=\"a.png\" alt=\"b\">", 2},
        {id::kToolQuoteValues, u"<a title=x\"y href='q' id=\"z\">", u"<a title='x\"y' href='q' id=\"z\">", 1},
        {id::kToolQuoteValues, u"<a title=x\"y'z>", u"<a title=\"x&quot;y'z\">", 1},
        {id::kToolQuoteValues, u"<input value=<?php echo $v ?> checked\n size=3>",
         u"<input value=<?php echo $v ?> checked\n size=\"3\">", 1},
        {id::kToolRemoveTags, u"<h1>Title</h1>\n<p>Hello <b>you</b><!-- no --></p><style>p{}</style><script>x()</script>",
         u"Title\nHello you", 0},
    };
    for (const Case &c : cases) {
        const ToolAnswer a = runTool(c.kind, c.in);
        EXPECT_EQ(a.output, c.out) << c.kind;
        EXPECT_EQ(a.resultFlags & (id::kResNoOutput | id::kResUnchanged), 0u) << c.kind;
        EXPECT_FALSE(a.failed);
        EXPECT_EQ(a.quoted, c.quoted) << c.kind;
    }
}

TEST_F(EngineTools, SecondRunChangesNothing)
{
    for (int32_t kind : {id::kToolUpperCase, id::kToolQuoteValues}) {
        const ToolAnswer first = runTool(kind, u"<p class=x>a</p>\n\n<img src=b.png>\n");
        const ToolAnswer second = runTool(kind, first.output);
        EXPECT_EQ(second.output, first.output) << "trailing empty lines are kept";
        EXPECT_EQ(second.resultFlags & id::kResUnchanged, id::kResUnchanged) << kind;
        EXPECT_FALSE(second.failed);
    }
    EXPECT_EQ(runTool(id::kToolQuoteValues, u"<p>").quoted, 0);
}

TEST_F(EngineTools, TemplateFillsDateAndTimeWithTheConfiguredPictures)
{
    // Text inside single quotes in a picture is literal, so the date becomes D plus the four-digit
    // year, and the time is just T, which does not depend on the clock.
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgDatePicture, u"'D'yyyy"), 0);
    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgTimePicture, u"'T'"), 0);
    const std::u16string year = u16(QString::number(QDate::currentDate().year()));
    const ToolAnswer a = runTool(id::kToolTemplate, u"<p><!--#date--> <!--#TIME--> <!--#other--></p>");
    EXPECT_EQ(a.output, u"<p>D" + year + u" T <!--#other--></p>");
    EXPECT_EQ(runTool(id::kToolTemplate, u"<p>no placeholders</p>").resultFlags & id::kResUnchanged, id::kResUnchanged);
}

// The profile index is the section's place in this text: Upper 0, Xhtml 1, Broken 2. Only Upper
// has a hint, and the option in Broken does not exist in libtidy, which makes a run with it fail.
const QByteArray kProfiles = "# test profiles\n"
                             "[Upper]\nhint: Upper-case tags.\nuppercase-tags: yes\ntidy-mark: no\n\n"
                             "[Xhtml]\noutput-xhtml: yes\ntidy-mark: no\n\n"
                             "[Broken]\nno-such-option: 1\n";

TEST_F(EngineTools, TidyRunsTheCurrentProfile)
{
    useProfiles(kProfiles, u"Xhtml");
    // The list keeps the file's order whichever profile is current; index 3 is past the last
    // section and gives no string.
    EXPECT_EQ(copyText(api().PYXGetString2W(m_config, id::kCfgTidyProfileName, 0)), u"Upper");
    EXPECT_EQ(copyText(api().PYXGetString2W(m_config, id::kCfgTidyProfileHint, 0)), u"Upper-case tags.");
    EXPECT_EQ(copyText(api().PYXGetString2W(m_config, id::kCfgTidyProfileHint, 1)), u"");
    EXPECT_TRUE(isNull(api().PYXGetString2W(m_config, id::kCfgTidyProfileName, 3)));

    const QString page = QStringLiteral("<title>t</title><p>one<br>two");
    const ToolAnswer a = runTool(id::kToolTidy, u16(page));
    EXPECT_FALSE(a.failed) << QString::fromStdU16String(a.failure).toStdString();
    // The expected text comes from libtidy itself with the profile's options, so the test does not
    // depend on how the installed libtidy lays out a page.
    EXPECT_EQ(a.output, libTidy(page, {{"output-xhtml", "yes"}, {"tidy-mark", "no"}}));

    ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgTidyProfile, u"Upper"), 0);
    EXPECT_EQ(runTool(id::kToolTidy, u16(page)).output, libTidy(page, {{"uppercase-tags", "yes"}, {"tidy-mark", "no"}}));
}

// libtidy lowers every name of an HTML page; inside svg and math the names
// get back the case SVG and MathML write them in, which XHTML tells apart.
TEST_F(EngineTools, TidyKeepsTheCaseOfSvgAndMathMlNames)
{
    // VIEWBOX comes in with a case that SVG does not use, and the result must hold viewBox, so
    // copying the input's case back would not be enough. The div inside foreignObject is HTML
    // again and stays lower case.
    const QString page = QStringLiteral(
        "<title>t</title><p class=\"a\">x</p>\n"
        "<svg VIEWBOX=\"0 0 10 10\" preserveAspectRatio=\"none\"><defs><linearGradient id=\"g\" "
        "gradientUnits=\"userSpaceOnUse\"><stop offset=\"0\"/></linearGradient></defs>"
        "<foreignObject width=\"5\" height=\"5\"><div title=\"d\">y</div></foreignObject>"
        "<rect fill=\"url(#g)\" width=\"1\" height=\"1\"/></svg>\n"
        "<math><semantics><mi>x</mi><annotation-xml definitionURL=\"u\" encoding=\"MathML\"></annotation-xml>"
        "</semantics></math>\n<p viewBox=\"1\">z</p>");
    const QStringList inTheirCase = {"viewBox=", "preserveAspectRatio=", "<linearGradient id", "</linearGradient>",
        "gradientUnits=", "<foreignObject", "</foreignObject>", "<div title", "definitionURL=", "<p class"};
    for (const char16_t *profile : {u"Plain", u"Xhtml"}) {
        SCOPED_TRACE(u8(profile));
        useProfiles("[Plain]\ntidy-mark: no\n\n[Xhtml]\noutput-xhtml: yes\ntidy-mark: no\n", profile);
        const ToolAnswer a = runTool(id::kToolTidy, u16(page));
        ASSERT_FALSE(a.failed) << QString::fromStdU16String(a.failure).toStdString();
        const QString out = QString::fromStdU16String(a.output);
        for (const QString &part : inTheirCase)
            EXPECT_TRUE(out.contains(part)) << part.toStdString() << "\n" << out.toStdString();
        EXPECT_TRUE(out.contains(u"<p viewbox=\"1\">")) << "outside svg, HTML's lower case\n" << out.toStdString();
    }
}

TEST_F(EngineTools, FailingToolsNeverYieldOutput)
{
    // libtidy reports without end on the third document; the run is stopped.
    const struct {
        const char16_t *profile;
        const char16_t *text;
        const char16_t *why;
    } cases[] = {
        {u"Broken", u"<p>x", u"no-such-option"},
        {u"Missing", u"<p>x", u"Missing"},
        {u"Upper", u"<tble><tr><dl><img src=a.gif><a href=x>click here</a></table>", u"could not repair"},
    };
    useProfiles(kProfiles, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(u8(c.profile));
        [&] { // a failed ASSERT ends this row only
            // Selecting a profile that the file lacks, such as Missing, still succeeds; the
            // failure shows only when the tool runs.
            ASSERT_EQ(api().PYXSetStringW(m_config, id::kCfgTidyProfile, c.profile), 0);
            int32_t result = -1;
            const ToolAnswer a = runTool(id::kToolTidy, c.text, &result);
            HandleGuard guard(result);
            EXPECT_TRUE(a.failed);
            EXPECT_EQ(a.output, u"<none>");
            EXPECT_EQ(a.resultFlags & id::kResNoOutput, id::kResNoOutput);
            EXPECT_NE(a.failure.find(c.why), std::u16string::npos);
        }();
    }
}

TEST_F(EngineTools, DefaultProfilesFileIsMadeOnFirstUse)
{
    const std::u16string path = copyText(api().PYXGetStringW(m_config, id::kCfgTidyProfilesFile));
    // The name is asked for before the file is looked for: by then the file must exist, though the
    // test wrote none.
    EXPECT_FALSE(isNull(api().PYXGetString2W(m_config, id::kCfgTidyProfileName, 0)));
    EXPECT_TRUE(QFile::exists(QString::fromStdU16String(path)));
    const ToolAnswer a = runTool(id::kToolTidy, u"<p>x");
    EXPECT_FALSE(a.failed);
    EXPECT_NE(a.output.find(u"<html>"), std::u16string::npos);
}

TEST_F(EngineTools, TidyDialogChoosesTheProfileOrCancels)
{
    useProfiles(kProfiles, u"Xhtml");
    const QString page = QStringLiteral("<title>t</title><p>x");
    struct {
        int pick; ///< profile index to choose, -1 cancel
        std::u16string expected;
        uint32_t flags;
    } cases[] = {
        {0, libTidy(page, {{"uppercase-tags", "yes"}, {"tidy-mark", "no"}}), 0},
        {-1, u"<none>", id::kResNoOutput | id::kResUnchanged},
    };
    for (const auto &c : cases) {
        QString shownProfile;
        // Queued before the run, the timer fires inside the dialog's own event loop, while
        // runTool() is still waiting for an answer; without it the test would wait for a person.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("profileCombo"));
            ASSERT_NE(combo, nullptr);
            shownProfile = combo->currentText();
            if (c.pick < 0) {
                dialog->reject();
                return;
            }
            combo->setCurrentIndex(c.pick);
            dialog->accept();
        });
        const ToolAnswer a = runTool(id::kToolTidyDialog, u16(page));
        // The first row picks Upper, yet the second must still open on Xhtml: a choice in the
        // dialog holds for that run only and is not stored as the current profile.
        EXPECT_EQ(shownProfile, QStringLiteral("Xhtml")) << "the dialog opens on the current profile";
        EXPECT_EQ(a.output, c.expected);
        EXPECT_EQ(a.resultFlags, c.flags);
        EXPECT_FALSE(a.failed);
    }
}

TEST_F(EngineTools, TidyDialogTextsFitAtStandardAndHighDpi)
{
    for (const int dpi : {96, 144}) {
        QString output;
        // The DISABLED prefix keeps Google Test from running the inner test in a normal run, where
        // the DPI would not be the one asked for; its output is shown if the call does not return
        // 0.
        EXPECT_EQ(runTestAtDpi(u"EngineTools.DISABLED_TidyDialogTextsFitInChild"_qs, dpi, &output), 0)
            << dpi << " DPI\n" << output.toStdString();
    }
}

// Run by the test above, at the DPI it asks for.
TEST_F(EngineTools, DISABLED_TidyDialogTextsFitInChild)
{
    useProfiles(kProfiles, u"Xhtml");
    // If the callback did not run, its checks would be skipped in silence; this flag turns that
    // into a failure.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(clippedTexts(dialog).join(u'\n').toStdString(), "");
        dialog->reject();
    });
    runTool(id::kToolTidyDialog, u"<p>x");
    EXPECT_TRUE(seen);
}

TEST_F(EngineTools, ToolsByPathRewriteTheFileKeepingEncodingAndMark)
{
    // The accented e shows which encoding was used: C3 A9 in UTF-8, the single byte E9 in
    // ISO-8859-1. E9 followed by a less-than sign is not valid UTF-8, which sets the last row's
    // file apart from the second's.
    const QString text = QStringLiteral("<p class=x>caf\u00e9</p>\r\n<br>\r\n");
    const QString upper = QStringLiteral("<P class=x>caf\u00e9</P>\r\n<BR>\r\n");
    struct {
        const char *name;
        QByteArray mark;
        const char *codec; ///< QStringConverter name
    } cases[] = {
        {"utf8-mark.html", "\xEF\xBB\xBF", "UTF-8"},
        {"utf8.html", "", "UTF-8"},
        {"utf16le.html", "\xFF\xFE", "UTF-16LE"},
        {"utf16be.html", "\xFE\xFF", "UTF-16BE"},
        {"latin.html", "", "ISO-8859-1"},
    };
    for (const auto &c : cases) {
        // QStringEncoder writes no byte order mark by default, so the mark is put in front by
        // hand, for the input and the expected file alike.
        const auto encode = [&](const QString &s) {
            QStringEncoder enc(c.codec);
            return c.mark + QByteArray(enc(s));
        };
        const QString path = writeFile(QString::fromLatin1(c.name), encode(text));
        const ToolAnswer a = runOnFile(id::kToolUpperCase, path);
        EXPECT_FALSE(a.failed) << c.name << " " << QString::fromStdU16String(a.failure).toStdString();
        // The answer is in the file, so the result has no output lines and exactly that flag; a
        // second run finds nothing to change and adds unchanged.
        EXPECT_EQ(a.resultFlags, id::kResNoOutput) << c.name;
        EXPECT_EQ(readFile(path), encode(upper)) << c.name;
        EXPECT_EQ(runOnFile(id::kToolUpperCase, path).resultFlags, id::kResNoOutput | id::kResUnchanged) << c.name;
    }
    // Nothing but the documents is left in the folder (no temporary files).
    EXPECT_EQ(QDir(tempDir()).entryList(QDir::Files).size(), qsizetype(std::size(cases)));
}

TEST_F(EngineTools, FileThatWouldNotSurviveIsLeftAlone)
{
    // A UTF-8 mark followed by a byte that is not UTF-8: writing it back would lose that byte.
    const QByteArray bytes("\xEF\xBB\xBF<p>\xFF</p>");
    const QString path = writeFile(QStringLiteral("bad.html"), bytes);
    const ToolAnswer a = runOnFile(id::kToolUpperCase, path);
    EXPECT_TRUE(a.failed);
    EXPECT_EQ(a.resultFlags & id::kResNoOutput, id::kResNoOutput);
    EXPECT_EQ(readFile(path), bytes);

    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    api().PYXSetInteger(job, id::kJobKind, id::kToolUpperCase);
    api().PYXSetInteger(job, id::kJobInputKind, id::kInputFile);
    api().PYXSetStringW(job, id::kJobName, u"/no/such/file.html");
    // A file that cannot be read gives no result handle, unlike the run above, which gave a result
    // marked as failed; the reason is therefore read from the job.
    EXPECT_LT(api().PYXRunJob(0, m_config, job, 0), 0);
    EXPECT_FALSE(isNull(api().PYXGetStringW(job, id::kJobFailureText)));
}

TEST_F(EngineTools, ConvertWritesTheConfiguredLineBreaks)
{
    // Holds the three kinds of line break once each; carriage return plus line feed counts as one
    // break, so there are three breaks and no closing one.
    const QString path = writeFile(QStringLiteral("mixed.txt"), "a\r\nb\rc\nd");
    const struct {
        int32_t lineBreak;
        QByteArray expected;
    } cases[] = {
        {id::kLineBreakLf, "a\nb\nc\nd"},
        {id::kLineBreakCrLf, "a\r\nb\r\nc\r\nd"},
        {id::kLineBreakCr, "a\rb\rc\rd"},
    };
    // The rows work on one file in turn, so the second starts from the first's line feeds and the
    // third from the second's pairs of carriage return and line feed.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lineBreak);
        [&] { // a failed ASSERT ends this row only
            ASSERT_EQ(api().PYXSetInteger(m_config, id::kCfgConvertLineBreak, c.lineBreak), 0);
            EXPECT_FALSE(runOnFile(id::kToolConvert, path).failed);
            EXPECT_EQ(readFile(path), c.expected);
        }();
    }
    EXPECT_LT(api().PYXSetInteger(m_config, id::kCfgConvertLineBreak, 7), 0);
}

TEST_F(EngineTools, PathMappingGivesUrlsAndRootsAndMapsInternalLinks)
{
    {
        // The mappings must be stored before the first lookup below. A mapping is folder, tab,
        // address and line break, and the address works with or without a closing slash, as the
        // two lines show.
        qx::platform::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("\\Software\\Brembly\\PYX Validator Engine v17"), true));
        ASSERT_TRUE(reg.writeString(QStringLiteral("PathMappings"),
                                    QStringLiteral("/srv/site\thttp://localhost/\n/srv/site/blog\thttp://blog.local\n")));
        reg.closeKey();
        ASSERT_TRUE(qx::platform::Registry::flush());
    }
    // The most specific folder wins: a page in /srv/site/blog maps through the blog line, not
    // through /srv/site. Folders match by whole names, so /srv/sitemap is not inside /srv/site and
    // has no address.
    const struct {
        int32_t id;
        const char16_t *path;
        const char16_t *expected; ///< null: no value
    } lookups[] = {
        {id::kPathToUrl, u"/srv/site/a b.html", u"http://localhost/a%20b.html"},
        {id::kPathToUrl, u"/srv/site/blog/x.html", u"http://blog.local/x.html"},
        {id::kPathToUrl, u"file:///srv/site/c.html", u"http://localhost/c.html"},
        {id::kPathToUrl, u"/srv/sitemap/c.html", nullptr},
        {id::kRootFolder, u"/srv/site/blog/x.html", u"/srv/site/blog"},
        {id::kRootFolder, u"/srv/site/docs/y.html", u"/srv/site"},
        {id::kRootFolder, u"/elsewhere/y.html", nullptr},
    };
    for (const auto &l : lookups) {
        const char16_t *answer = api().PYXGetString5W(l.id, l.path);
        if (l.expected)
            EXPECT_EQ(copyText(answer), l.expected) << l.id;
        else
            EXPECT_TRUE(isNull(answer)) << l.id;
    }

    HandleGuard job(newTextJob(u"<a href=\"/img/logo.png#top\"><img src=../style.css></a>\n"
                               u"<a href=\"http://x/\">x</a><a href=\"#f\">f</a><a href=\"//h/p\">h</a>",
                               id::kToolMapLinks));
    // The text comes in lines, but the name places it in /srv/site/docs: ../style.css is then
    // /srv/site/style.css, and /img/logo.png starts from the root folder /srv/site. Links with a
    // host, and those to a fragment of the page, stay as written.
    api().PYXSetStringW(job, id::kJobName, u"/srv/site/docs/page.html");
    HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
    const ToolAnswer a = read(result);
    EXPECT_EQ(a.output, u"<a href=\"http://localhost/img/logo.png#top\"><img src=http://localhost/style.css></a>\n"
                        u"<a href=\"http://x/\">x</a><a href=\"#f\">f</a><a href=\"//h/p\">h</a>");
}

// Stands in for the desktop's handler. QDesktopServices calls the slot by its name, so the class
// needs Q_OBJECT and open must keep its name and QUrl argument.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

TEST_F(EngineTools, ValidationByPathWritesAReportAndOpensIt)
{
    UrlCatcher catcher;
    // File addresses now go to the catcher, so the run opens no browser and the report's path can
    // be read from it.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const QString path = writeFile(QStringLiteral("page.html"), "<!DOCTYPE html>\n<html><head><title>t</title></head>\n<body><b>x</body></html>\n");
    HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
    api().PYXSetInteger(job, id::kJobKind, id::kDocHtml);
    api().PYXSetStringW(job, id::kJobName, reinterpret_cast<const char16_t *>(path.utf16()));
    for (uint32_t bit : {id::kJobByPath16, id::kJobByPath2048, id::kJobByPath2})
        api().PYXSetFlag(job, id::kJobFlags, bit, 1);
    HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
    // Removed before the first ASSERT, which may leave the test early and destroy catcher while it
    // is still registered.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_GE(result.get(), 0);
    ASSERT_EQ(catcher.urls.size(), 1);
    const QByteArray report = readFile(catcher.urls[0].toLocalFile());
    EXPECT_TRUE(report.contains(path.toUtf8()));
    EXPECT_TRUE(report.contains("Line 3")) << report.constData();
    // Neither the group nor others may have read access to the report.
    EXPECT_EQ(QFile(catcher.urls[0].toLocalFile()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
}

} // namespace
} // namespace qxtest

#include "tools_test.moc"
