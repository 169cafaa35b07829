// Named result arrays as the link store reads them, the base and the
// absolute URLs the engine computes, and documents read by path.
#include "engineapi.h"

#include <QFile>
#include <QUrl>

#include <map>

using namespace qx::engine;

namespace qxtest {
namespace {

// Runs a document from disk as a job and keeps what the tests need of the job after it ends: its
// return value, its failure text and its decoded source lines. The fixture's configuration comes
// from the base class.
class EngineLinks : public EngineTest {
protected:
    // Returns the result handle, which the caller has to hold in a HandleGuard, or a negative
    // value when the run failed. The job handle is local to this call, so everything wanted from
    // the job is copied into members before returning.
    int32_t runFile(const QString &path, int32_t codePage = -1)
    {
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        api().PYXSetInteger(job, id::kJobKind, id::kDocHtml);
        api().PYXSetStringW(job, id::kJobName, u16(path.toUtf8().constData()).c_str());
        // The name set above counts as a path through these three flags, set one bit at a time on
        // the same flags property.
        for (uint32_t bit : {id::kJobByPath16, id::kJobByPath2048, id::kJobByPath2})
            api().PYXSetFlag(job, id::kJobFlags, bit, 1);
        // The default of -1 leaves the code page unset, so the engine settles the encoding by
        // itself; zero or more is handed on as given.
        if (codePage >= 0)
            api().PYXSetInteger(job, id::kJobCodePage, codePage);
        m_lastJob = api().PYXRunJob(0, m_config, job, 0);
        // Written only on failure. After a successful run it still holds the text of an earlier
        // failed one, so read it only when the return value is negative.
        if (m_lastJob < 0)
            m_failure = copyText(api().PYXGetStringW(job, id::kJobFailureText));
        m_source.clear();
        // There is no count to ask for: lines are numbered from 0 and the first null ends the
        // loop. Clearing the vector first keeps lines of an earlier run in the same test from
        // mixing in.
        for (int32_t i = 0; const char16_t *line = api().PYXGetString2W(job, id::kJobSourceLine, i); ++i)
            m_source.emplace_back(line);
        return m_lastJob;
    }

    // Looks an array up by name. The tests take an id above 0 as found and a negative one as an
    // array the result does not have.
    int32_t arrayId(int32_t result, const char16_t *name) { return api().PYXGetInteger4EZW(result, id::kArrayIdByName, name); }

    int32_t m_lastJob = -1;
    std::u16string m_failure;
    std::vector<std::u16string> m_source;
};

TEST_F(EngineLinks, ArraysAndAbsoluteUrlsAgainstTheBase)
{
    HandleGuard result(runFile(fixturePath("links.html")));
    ASSERT_GE(result.get(), 0) << u8(m_failure);

    const int32_t links = arrayId(result, id::kArrLinks);
    ASSERT_GT(links, 0);
    for (const char16_t *name : {id::kArrLinkTypes, id::kArrLinkLine, id::kArrLinkChar, id::kArrLinkComments, id::kArrLinkFlags,
                                 id::kArrLinkStatus, id::kArrLinkStatusText, id::kArrLinkMediaType, id::kArrBaseHref,
                                 id::kArrTitle, id::kArrMetaDescription})
        EXPECT_GT(arrayId(result, name), 0) << u8(name);
    EXPECT_LT(arrayId(result, id::kArrLinkIsLocal), 0) << "links_flags is given instead";
    EXPECT_LT(arrayId(result, u"nosucharray"), 0);

    // The link arrays run in parallel: index i means the same link in the links, types, lines,
    // flags and status arrays. That is why the types array must have the same count n.
    const int32_t n = api().PYXGetInteger2EZ(result, id::kArrayCount, links);
    ASSERT_GE(n, 5);
    const int32_t types = arrayId(result, id::kArrLinkTypes), lines = arrayId(result, id::kArrLinkLine);
    const int32_t flags = arrayId(result, id::kArrLinkFlags), status = arrayId(result, id::kArrLinkStatus);
    EXPECT_EQ(api().PYXGetInteger2EZ(result, id::kArrayCount, types), n);

    // The editor hands over the base it decided on (here the document's own).
    const int32_t baseId = arrayId(result, id::kArrBaseHref);
    const std::u16string base = copyText(api().PYXGetString4W(result, id::kArrayText, baseId, 0));
    EXPECT_EQ(base, u"https://example.org/docs/");
    // The base has to be set before the loop below, as the absolute URLs it asks for are computed
    // against it. A null error text shows that the base was accepted.
    ASSERT_EQ(api().PYXSetStringW(result, id::kResBase, base.c_str()), 0);
    EXPECT_TRUE(isNull(api().PYXGetStringW(result, id::kResBaseError)));

    // Keyed by the link text as written in the document, so a link that occurs twice keeps the
    // values of its last occurrence. A link that is missing gets an empty URL from operator[] and
    // fails the comparison.
    std::map<std::u16string, std::u16string> absolute;
    std::map<std::u16string, int32_t> lineOf, flagsOf, statusOf;
    for (int32_t i = 0; i < n; ++i) {
        const std::u16string text = copyText(api().PYXGetString4W(result, id::kArrayText, links, i));
        absolute[text] = copyText(api().PYXGetString8W(result, id::kAbsoluteUrl, text.c_str()));
        lineOf[text] = api().PYXGetInteger7EZ(result, id::kArrayNumber, lines, i);
        flagsOf[text] = api().PYXGetInteger7EZ(result, id::kArrayNumber, flags, i);
        statusOf[text] = api().PYXGetInteger7EZ(result, id::kArrayNumber, status, i);
        EXPECT_FALSE(copyText(api().PYXGetString4W(result, id::kArrayText, types, i)).empty());
    }
    EXPECT_EQ(absolute[u"page.html#sec"], u"https://example.org/docs/page.html#sec");
    EXPECT_EQ(absolute[u"../img/logo.png"], u"https://example.org/img/logo.png");
    EXPECT_EQ(absolute[u"style/site.css"], u"https://example.org/docs/style/site.css");
    EXPECT_EQ(absolute[u"https://other.example/abs"], u"https://other.example/abs");
    EXPECT_EQ(lineOf[u"page.html#sec"], 10);
    EXPECT_EQ(lineOf[u"../img/logo.png"], 11);
    // Masking first means other flags may be set on the link as well without failing the check.
    EXPECT_EQ(flagsOf[u"../img/logo.png"] & int32_t(id::kLinkPng), int32_t(id::kLinkPng)) << "a PNG image";
    EXPECT_EQ(flagsOf[u"style/site.css"] & int32_t(id::kLinkStyleSheet), int32_t(id::kLinkStyleSheet));
    EXPECT_EQ(flagsOf[u"#local"] & int32_t(id::kLinkLocal), int32_t(id::kLinkLocal));
    EXPECT_EQ(statusOf[u"#local"], id::kLinkGood) << "the anchor exists";

    const int32_t title = arrayId(result, id::kArrTitle);
    EXPECT_EQ(copyText(api().PYXGetString4W(result, id::kArrayText, title, 0)), u"Links & more");
    EXPECT_EQ(copyText(api().PYXGetString4W(result, id::kArrayText, arrayId(result, id::kArrMetaDescription), 0)),
              u"A page with links");
    // The page has one title, so index 1 is past the end and gives null rather than an empty
    // string.
    EXPECT_TRUE(isNull(api().PYXGetString4W(result, id::kArrayText, title, 1)));
    EXPECT_LT(api().PYXGetInteger7EZ(result, id::kArrayNumber, links, 0), 0) << "links is a text array";

    // Once its links were read the result lets go of them; the rest stays.
    const int32_t messages = api().PYXGetIntegerEZ(result, id::kResMessageCount);
    // Everything that reads links has to come before this call. Afterwards the array ids can still
    // be used, but links and types count 0 entries and their texts are null, while the title and
    // the messages are unchanged.
    ASSERT_EQ(api().PYXSetInteger(result, id::kResLinksRead, 1), 0);
    EXPECT_EQ(api().PYXGetInteger2EZ(result, id::kArrayCount, links), 0);
    EXPECT_EQ(api().PYXGetInteger2EZ(result, id::kArrayCount, types), 0);
    EXPECT_TRUE(isNull(api().PYXGetString4W(result, id::kArrayText, links, 0)));
    EXPECT_EQ(copyText(api().PYXGetString4W(result, id::kArrayText, title, 0)), u"Links & more");
    EXPECT_EQ(api().PYXGetIntegerEZ(result, id::kResMessageCount), messages);
}

TEST_F(EngineLinks, BasesThatAreLocalPathsOrUnusable)
{
    // The result only serves to hold a base here. The links in the rows are passed as strings and
    // need not occur in this document, as "//cdn.example/x.js" does not.
    HandleGuard result(validate(u"<p><a href=\"sub/b.html\">b</a> <a href=\"../up.html\">u</a></p>"));
    ASSERT_GE(result.get(), 0);
    struct Row {
        const char16_t *base, *link, *absolute;
    };
    const Row rows[] = {
        {u"/home/user/site/index.html", u"sub/b.html", u"file:///home/user/site/sub/b.html"},
        {u"C:\\site\\index.html", u"..\\up.html", u"file:///C:/up.html"},
        {u"https://example.org/a/b/", u"../up.html", u"https://example.org/a/up.html"},
        {u"https://example.org/a/b/", u"//cdn.example/x.js", u"https://cdn.example/x.js"},
        {u"https://example.org/a/", u"", u"https://example.org/a/"},
        {u"relative/base.html", u"https://abs.example/", u"https://abs.example/"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(u8(r.base) + " " + u8(r.link));
        [&] { // a failed ASSERT ends this row only
            // Setting the base returns 0 even for "relative/base.html"; that it is unusable shows
            // in kResBaseError and in null answers for relative links.
            ASSERT_EQ(api().PYXSetStringW(result, id::kResBase, r.base), 0);
            EXPECT_EQ(copyText(api().PYXGetString8W(result, id::kAbsoluteUrl, r.link)), r.absolute) << u8(r.base) << " " << u8(r.link);
        }();
    }
    // Set again so that the checks below do not depend on which row came last.
    ASSERT_EQ(api().PYXSetStringW(result, id::kResBase, u"relative/base.html"), 0);
    EXPECT_TRUE(isNull(api().PYXGetString8W(result, id::kAbsoluteUrl, u"sub/b.html"))) << "no usable base";
    EXPECT_FALSE(copyText(api().PYXGetStringW(result, id::kResBaseError)).empty());
    EXPECT_LT(api().PYXGetInteger4EZW(result, id::kArrayIdByName, id::kArrBaseHref), 0) << "no <base> in the document";
}

// Plain relative references resolve without QUrl's parse: each answer is the one QUrl gives.
TEST_F(EngineLinks, PlainReferencesResolveAsQUrlDoes)
{
    HandleGuard result(validate(u"<p><a href=\"x.html\">x</a></p>"));
    ASSERT_GE(result.get(), 0);
    // Between them the bases have a query and fragment, a host with a capital and no path, a bare
    // root, a file URL, a local path, and a port with an escaped space.
    const char16_t *bases[] = {u"https://example.org/a/b/c.html?q=1#f", u"https://Example.org", u"https://example.org/",
        u"file:///usr/share/doc/x/y.html", u"/home/user/site/index.html", u"http://h.example:8080/a%20b/c.html"};
    // Simple references stand beside ones that need care: more ".." than the base has directories,
    // dot segments at the end, doubled slashes, empty queries and fragments, and absolute URLs
    // with capitals, ports, user names or escapes. Each is tried against each base.
    const char16_t *links[] = {u"x.html", u"./x.html", u"../x.html", u"../../../../x.html", u"/abs/./p/../q",
        u"?only", u"#frag", u"x.html?a=b&c=d#f", u"a/b/..", u"a/b/.", u".", u"..", u"a//b/../c",
        u"x.html#", u"x.html?", u"@x", u"a;b=c,d+e~f_g", u"x/#a?b", u"?q#", u"/", u"-._~",
        u"https://docs.example.org/3/library/os.html#os.path", u"http://h.example", u"https://h.example?x=1#",
        u"https://h.example:8080/a", u"https://H.example/a", u"HTTPS://h.example/a", u"https://h.example/a/..x",
        u"http://h.example/a%41",
        u"https://u@h.example/", u"https://h.example/#a#b"};
    for (const char16_t *base : bases) {
        const QString b = QString::fromUtf16(base);
        // A path such as /home/user/site/index.html has no scheme, so QUrl's constructor would
        // make a relative URL of it; fromLocalFile gives the file URL that resolving needs.
        const QUrl baseUrl = b.startsWith(u'/') ? QUrl::fromLocalFile(b) : QUrl(b, QUrl::TolerantMode);
        ASSERT_EQ(api().PYXSetStringW(result, id::kResBase, base), 0);
        for (const char16_t *link : links) {
            const QString expected =
                baseUrl.resolved(QUrl(QString::fromUtf16(link), QUrl::TolerantMode)).toString(QUrl::FullyEncoded);
            EXPECT_EQ(QString::fromStdU16String(copyText(api().PYXGetString8W(result, id::kAbsoluteUrl, link))),
                expected)
                << u8(base) << " " << u8(link);
        }
    }
}

TEST_F(EngineLinks, FilesAreDecodedByMarkCharsetOrDetection)
{
    struct Row {
        const char *name;
        QByteArray bytes;
        int32_t codePage;
    };
    const std::u16string_view utf16Text = u"<p>caf\u00e9</p>\n<p>2</p>";
    // The length 2 is given for the mark, and the text's 20 code units add 40 bytes. They are
    // copied as they lie in memory, which matches the FF FE mark on a little-endian machine.
    const QByteArray utf16le = QByteArray("\xFF\xFE", 2)
        + QByteArray(reinterpret_cast<const char *>(utf16Text.data()), qsizetype(2 * utf16Text.size()));
    // In turn: a UTF-8 mark, a UTF-16 mark, UTF-8 with neither mark nor charset, a charset in a
    // meta element, and a code page given by the caller. A lone E9 byte is not valid UTF-8, so the
    // last two rows need their charset or code page to yield the accented letter.
    const Row rows[] = {
        {"utf8.html", QByteArray("\xEF\xBB\xBF<p>caf\xC3\xA9</p>\n<p>2</p>"), -1},
        {"utf16.html", utf16le, -1},
        {"plain-utf8.html", QByteArray("<p>caf\xC3\xA9</p>\n<p>2</p>"), -1},
        {"latin.html", QByteArray("<meta charset=\"iso-8859-1\"><p>caf\xE9</p>\n<p>2</p>"), -1},
        {"cp1252.html", QByteArray("<p>caf\xE9</p>\n<p>2</p>"), 1252},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        [&] { // a failed ASSERT ends this row only
            HandleGuard result(runFile(writeFile(r.name, r.bytes), r.codePage));
            ASSERT_GE(result.get(), 0) << r.name << " " << u8(m_failure);
            // Two lines show that the line break was decoded along with the text.
            ASSERT_EQ(m_source.size(), 2u) << r.name;
            EXPECT_NE(m_source[0].find(u"caf\u00e9"), std::u16string::npos) << r.name << ": " << u8(m_source[0]);
        }();
    }
    // The space in the name makes the URL contain "%20", so the file is found only if the engine
    // undoes the escape.
    const QString named = writeFile("by url.html", "<p>caf\xC3\xA9</p>");
    HandleGuard byUrl(runFile(QUrl::fromLocalFile(named).toString(QUrl::FullyEncoded)));
    EXPECT_GE(byUrl.get(), 0) << "a file URL names the file";
    // No guard is needed, as a failed run gives no handle. The failure text checked next was set
    // by this very call.
    EXPECT_LT(runFile(tempPath("no-such-file.html")), 0);
    EXPECT_FALSE(m_failure.empty());
}

} // namespace
} // namespace qxtest
