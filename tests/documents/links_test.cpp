// The link store and the background link check through the real engine:
// links of a page with their absolute forms, kinds, statuses and
// credentials; the check against a server on 127.0.0.1 (good, redirected,
// missing, failing, silent and TLS-refused links) with media-type checks,
// counts, queueing once, reset and stop; the exports byte for byte.
#include "documentsfixture.h"

#include "core/engine/engineentrypoints.h"
#include "documents/editor/editdocument.h"
#include "documents/jobs/documentjobs.h"
#include "documents/links/editorlinkstore.h"
#include "documents/links/linkcheck.h"
#include "documents/links/linkexports.h"
#include "documents/web/fileinfoextraclass.h"
#include "engine_ids.h"
#include "http_test_server.h"
#include "script/variablestore.h"
#include "support/filestorew.h"
#include "support/qtext.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QThread>

using namespace qxtest;
namespace id = qx::engine::id;

namespace {

// Plain copy of the fields of a link that the tests compare or print. Parts that a link does not
// have become empty strings, so no caller has to test pointers.
struct LinkView {
    QString text, absolute, type, statusText, detail;
    int status;
    uint32_t flags;
    bool local;
};

LinkView viewOf(const EditorLinkStore_Main &l)
{
    return {l.hasLinkText() ? qx::support::toQString(l.linkText()) : QString(),
            l.absoluteURL.toQString(),
            l.linkType ? l.linkType->toQString() : QString(),
            l.statusText ? l.statusText->toQString() : QString(),
            l.detail() ? l.detail()->toQString() : QString(),
            l.status,
            l.flags,
            l.isLocal};
}

// Looks a link up by its text as written in the page, not by its absolute URL, so "&amp;" has to
// be searched for as "&amp;". The first match wins; the result is null when the document has no
// link list or no such link.
EditorLinkStore_Main *linkWithText(fileinfoclass *doc, const QString &text)
{
    for (uint32_t i = 0; doc->links && i < doc->links->inarray; ++i) {
        EditorLinkStore_Main *l = doc->links->items[i]->link;
        if (l->hasLinkText() && qx::support::toQString(l->linkText()) == text)
            return l;
    }
    return nullptr;
}

// One line for each link, used as the message of a failed check so that the whole list can be seen
// at once.
QString dump(fileinfoclass *doc)
{
    QStringList out;
    for (uint32_t i = 0; doc->links && i < doc->links->inarray; ++i) {
        const LinkView v = viewOf(*doc->links->items[i]->link);
        out << QStringLiteral("%1 -> %2 [%3] %4 '%5' %6 f=%7").arg(v.text, v.absolute, v.type).arg(v.status).arg(v.statusText, v.detail).arg(v.flags, 0, 16);
    }
    return out.join(u'\n');
}

// Adds the steps that the link tests share: validating a page, running the engine's link check and
// waiting for it, and stopping the check before the base fixture takes the documents away.
class LinksTest : public DocumentsTest {
protected:
    // Writes and loads the page, validates it and then reads the results, since the links come out
    // of the validation result. Failures are recorded but do not stop the helper, so callers still
    // have to look at what they get.
    fileinfoclass *validated(const QString &name, const QByteArray &page)
    {
        fileinfoclass *doc = loadedDocument(name, page);
        EXPECT_EQ(runValidationOfDocument(doc, 0, 0), kValidated);
        EXPECT_GE(doc->resultHandle, 0);
        EXPECT_EQ(doc->loadResultsFromEngine(1), 0);
        return doc;
    }
    // Waits (events pumped) until the engine's checker is idle.
    static bool waitForChecker(int ms = 90000)
    {
        QDeadlineTimer deadline(ms);
        // The count is polled because the checks run in the background. Pumping events in between
        // lets queued work reach the main thread, and the short sleep keeps the loop from
        // spinning. When the time is up while checks still run, the result is false.
        while (pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) <= 0;
    }
    // A link-check job without a progress receiver.
    static int runCheckJob()
    {
        // The job is described by a handle of its own, which is freed as soon as the job has run.
        // A result handle is freed here as well, so the number returned tells success (0 or more)
        // from failure and must not be used as a handle.
        const int32_t job = pyx.PYXGetNewHandle(id::kKindJob);
        pyx.PYXSetInteger(job, id::kJobKind, id::kDocLinkCheck);
        pyx.PYXSetStringW(job, id::kJobLine, u"");
        pyx.PYXSetStringW(job, id::kJobLine, u"32769");
        const int32_t result = pyx.PYXRunJob(0, -1, job, 0);
        pyx.PYXFreeHandle(job, 0);
        if (result >= 0)
            pyx.PYXFreeHandle(result, 0);
        return result;
    }
    void TearDown() override
    {
        // The entry point is null when no engine was loaded, for instance after a failed ASSERT on
        // loading, and then there is nothing to stop.
        if (pyx.PYXSetFlag2) {
            pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck, 1);
            // Running checks have to end before the documents go. The flag and the count cleared
            // below live in the engine and would otherwise be there for the next test.
            waitForChecker(30000);
            pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramLinkCheckAborted, 0);
            pyx.PYXSetInteger3(id::kLinksToCheck, 0);
        }
        DocumentsTest::TearDown();
    }
};

// The base element makes relative links resolve below /site/, and root links against the host
// alone. One fragment names an id on the page and one does not, so the two get different statuses
// without any network access.
constexpr const char *kLinkPage = "<!DOCTYPE html>\n"
                                  "<html lang=\"en\"><head><title>t</title>\n"
                                  "<base href=\"http://www.example.com/site/\">\n"
                                  "<link rel=\"stylesheet\" href=\"css/main.css\">\n"
                                  "</head><body>\n"
                                  "<p id=\"here\"><a href=\"page.html\">rel</a>\n"
                                  "<a href=\"/abs/x.html\">root</a>\n"
                                  "<a href=\"http://other.example.org/a%20b.html\">abs</a>\n"
                                  "<a href=\"mailto:someone@example.com\">mail</a>\n"
                                  "<a href=\"javascript:void(0)\">js</a>\n"
                                  "<a href=\"javascript:openWindow('popup.html')\">popup</a>\n"
                                  "<a href=\"#here\">frag</a>\n"
                                  "<a href=\"#missing\">bad frag</a>\n"
                                  "<a href=\"page.html?a=1&amp;b=2\">ref</a>\n"
                                  "<img src=\"img/logo.png\" alt=\"\">\n"
                                  "</body></html>\n";

} // namespace

// Reads the links of one page and compares them with what the markup asks for. None is fetched, so
// the links to other pages stay at status 1, while the two fragments are settled by the page
// itself: 2 for the id that exists, 3 for the one that does not.
TEST_F(LinksTest, LinksOfAPageWithTheirAbsoluteForms)
{
    ASSERT_TRUE(loadRealEngine());
    fileinfoclass *doc = validated(QStringLiteral("links.html"), kLinkPage);
    ASSERT_TRUE(doc->links);
    const std::string all = dump(doc).toStdString();
    struct Row {
        const char *text;
        const char *absolute;
        int status;
        const char *statusText;
        uint32_t flagsSet;
        bool local;
    };
    // A null absolute URL or status text means that the row does not check it, and flagsSet names
    // bits that must be set while others are ignored. The text keeps "&amp;" as written, but the
    // absolute URL has a plain "&". From the openWindow call only the quoted address is taken as
    // the link, whereas a script without an address gets "(NA)".
    const Row rows[] = {
        {"css/main.css", "http://www.example.com/site/css/main.css", 1, "[not checked]", EditorLinkStore_Main::kStyleSheet, false},
        {"page.html", "http://www.example.com/site/page.html", 1, "[not checked]", 0, false},
        {"/abs/x.html", "http://www.example.com/abs/x.html", 1, "[not checked]", 0, false},
        {"http://other.example.org/a%20b.html", "http://other.example.org/a%20b.html", 1, "[not checked]", 0, false},
        {"mailto:someone@example.com", "mailto:someone@example.com", 1, "[not checked]", 0, false},
        {"javascript:void(0)", "(NA)", 1, "[not checked]", 0, false},
        {"popup.html", "http://www.example.com/site/popup.html", 1, "[not checked]", 0, false},
        {"page.html?a=1&amp;b=2", "http://www.example.com/site/page.html?a=1&b=2", 1, "[not checked]", 0, false},
        {"img/logo.png", "http://www.example.com/site/img/logo.png", 1, "[not checked]", EditorLinkStore_Main::kPng, false},
        {"#here", nullptr, 2, nullptr, 0, true},
        {"#missing", nullptr, 3, nullptr, 0, true},
    };
    for (const Row &row : rows) {
        const EditorLinkStore_Main *l = linkWithText(doc, QString::fromUtf8(row.text));
        ASSERT_NE(l, nullptr) << row.text << "\n" << all;
        if (row.absolute) {
            EXPECT_EQ(l->absoluteURL.toQString().toStdString(), row.absolute) << row.text;
        }
        EXPECT_EQ(l->status, row.status) << row.text << "\n" << all;
        if (row.statusText) {
            EXPECT_EQ(l->statusText->toQString().toStdString(), row.statusText) << row.text;
        }
        EXPECT_EQ(l->flags & row.flagsSet, row.flagsSet) << row.text;
        EXPECT_EQ(l->isLocal, row.local) << row.text;
    }
    // The three kinds of check URL: a decoded text that differs from the absolute URL, the
    // absolute URL itself when there is nothing to decode, and null for a link that cannot be
    // requested.
    const EditorLinkStore_Main *spaced = linkWithText(doc, u"http://other.example.org/a%20b.html"_qs);
    EXPECT_EQ(spaced->getCheckURL()->toQString(), u"http://other.example.org/a b.html"_qs) << "escapes decoded";
    EXPECT_FALSE(spaced->checkURLIsAbsolute());
    const EditorLinkStore_Main *plain = linkWithText(doc, u"page.html"_qs);
    EXPECT_TRUE(plain->checkURLIsAbsolute()) << "nothing to decode: the check URL is the absolute URL";
    const EditorLinkStore_Main *js = linkWithText(doc, u"javascript:void(0)"_qs);
    EXPECT_EQ(js->getCheckURL(), nullptr);
    EXPECT_NE(js->linkType, nullptr);
    // Three sources have to agree on the number of links: the document's counter, the list, and
    // the value that getInteger gives for 4.
    EXPECT_EQ(doc->linkCount, doc->links->inarray);
    EXPECT_EQ(doc->linkCount, uint32_t(doc->getInteger(4)));

    // Read once per result; a negative handle empties and marks it filled.
    EditorLinkStore_Loc *first = doc->links->items[0];
    // A result of 2 means that the list already belongs to this result, so nothing is read again
    // and pointers to its items stay valid, as the next check shows. A result of 1 means that the
    // list was emptied.
    EXPECT_EQ(EditorLinkStore::setString(doc->resultHandle, doc->links, nullptr, doc->linkSupport, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(doc->links->items[0], first);
    EXPECT_EQ(EditorLinkStore::setString(-1, doc->links, nullptr, doc->linkSupport, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(doc->links->inarray, 0u);
    // The first counter marks the list as filled even though it is empty, so that an empty list
    // can be told from one not read yet.
    EXPECT_EQ((*doc->links->counters)[0], 1);
    // Giving the call a second array beside the list is refused with an exception.
    std::unique_ptr<LinkArray> other = std::make_unique<LinkArray>();
    EXPECT_THROW(EditorLinkStore::setString(doc->resultHandle, doc->links, &other, doc->linkSupport, nullptr, nullptr, nullptr),
                 JyxException);
}

// A link whose absolute path cannot be computed must stay out of the background check for good,
// even after a reset that lets other links be queued again.
TEST_F(LinksTest, LinksWithoutAnAbsolutePathAreNeverQueued)
{
    ASSERT_TRUE(loadRealEngine());
    // No base: a relative link cannot be resolved against a document on disk
    // only when the engine says so; a malformed absolute one never can.
    fileinfoclass *doc = validated(QStringLiteral("nobase.html"),
                                   "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n"
                                   "<base href=\"http://www.example.com/\"></head><body>\n"
                                   "<a href=\"http://[bad\">x</a> <a href=\"ok.html\">y</a>\n</body></html>\n");
    EditorLinkStore_Main *bad = linkWithText(doc, u"http://[bad"_qs);
    ASSERT_NE(bad, nullptr) << dump(doc).toStdString();
    // The reason goes into the absolute URL itself, followed by the text as written, so the link
    // can still be recognised in a list.
    EXPECT_EQ(bad->absoluteURL.toQString(), u"[error computing path] (http://[bad)"_qs);
    EXPECT_EQ(bad->statusText->toQString(), u"Can't compute abs path"_qs);
    EXPECT_EQ(bad->status, 3) << "a base or a known scheme makes it an error";
    // The link was never queued. The flag is set in advance because links that carry it are passed
    // over when the queue is filled.
    EXPECT_TRUE(bad->flags & EditorLinkStore_Main::kQueued);
    EXPECT_TRUE(bad->flags & EditorLinkStore_Main::kPathErrorFinal);
    EXPECT_EQ(bad->getCheckURL(), nullptr);

    EditorLinkStore_Main *ok = linkWithText(doc, u"ok.html"_qs);
    // Marked by hand as if it had been queued, so that the reset has something to clear.
    ok->flags |= EditorLinkStore_Main::kQueued;
    doc->resetLinkCheckState();
    EXPECT_FALSE(ok->flags & EditorLinkStore_Main::kQueued) << "a reset lets a link be queued again";
    EXPECT_TRUE(bad->flags & EditorLinkStore_Main::kQueued) << "a link without a path stays out of the queue";
    // A refresh never touches a link whose path error is final.
    fileinfoclass::updateLinkFromDLL(bad, nullptr);
    EXPECT_EQ(bad->statusText->toQString(), u"Can't compute abs path"_qs);
}

// A page fetched with a user name and password passes them on to some of its links only. By
// default these are the links in the page's folder, /a/; with the option on, they are the links of
// the whole site. Another port or another scheme is another origin and gets nothing either way.
TEST_F(LinksTest, CredentialsGoOnlyToLinksBelowThePrefixOnTheSameOrigin)
{
    ASSERT_TRUE(loadRealEngine());
    fileinfoclass *doc = loadedDocument(QStringLiteral("creds.html"),
                                        "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title></head><body>\n"
                                        "<a href=\"in.html\">1</a> <a href=\"/b/out.html\">2</a>\n"
                                        "<a href=\"HTTP://WWW.EXAMPLE.COM/A/up.html\">3</a>\n"
                                        "<a href=\"http://www.example.com:8080/a/port.html\">4</a>\n"
                                        "<a href=\"https://www.example.com/a/tls.html\">5</a>\n</body></html>\n");
    auto request = std::make_unique<fileinfoextraclass>();
    request->url.setString(u"http://www.example.com/a/page.html");
    request->flags = fileinfoextraclass::kSendCredentials;
    request->setUserName(StrStoreW(u"user"));
    request->setPassword(StrStoreW(u"secret"));
    request->setAgent(u"Agent/1");
    request->acceptLanguage.setString(u"fr");
    // The document takes the request over, hence the release.
    doc->setWebRequest(request.release(), 0);
    // The page was loaded from a temporary file, so the address it stands for is set by hand.
    // Relative links count from there: "in.html" lies in /a/ and "/b/out.html" outside it.
    doc->baseLocation.setString(u"http://www.example.com/a/page.html");
    doc->flags |= fileinfoclass::kBaseLocationPinned;
    for (const bool domain : {false, true}) {
        // Bit 0x1 switches between the folder rule and the site rule. The page is validated anew
        // in each pass, because the credentials are decided when the links are read.
        prg->ifc->flags2 = domain ? (prg->ifc->flags2 | 0x1) : (prg->ifc->flags2 & ~0x1u);
        ASSERT_EQ(runValidationOfDocument(doc, 0, 0), kValidated);
        ASSERT_EQ(doc->loadResultsFromEngine(1), 0);
        // For each link, whether it gets credentials under the folder rule and under the site
        // rule.
        struct Row {
            const char *text;
            bool folder, site;
        };
        // The link in capitals counts as below the prefix, so scheme, host and path are compared
        // without regard to case.
        const Row rows[] = {{"in.html", true, true},
                            {"/b/out.html", false, true},
                            {"HTTP://WWW.EXAMPLE.COM/A/up.html", true, true},
                            {"http://www.example.com:8080/a/port.html", false, false},
                            {"https://www.example.com/a/tls.html", false, false}};
        for (const Row &row : rows) {
            EditorLinkStore_Main *l = linkWithText(doc, QString::fromUtf8(row.text));
            ASSERT_NE(l, nullptr) << row.text << dump(doc).toStdString();
            const bool expected = domain ? row.site : row.folder;
            EXPECT_EQ(bool(l->flags & EditorLinkStore_Main::kCredentials), expected) << row.text << " domain " << domain;
            if (expected) {
                EXPECT_EQ(l->userName()->toQString(), u"user"_qs);
                EXPECT_EQ(l->password()->toQString(), u"secret"_qs);
            }
            // Agent and language are not secret and go to all five links, also to those without
            // credentials.
            EXPECT_EQ(QString::fromUtf16(l->getUserAgent()), u"Agent/1"_qs);
            EXPECT_EQ(l->acceptLanguage()->toQString(), u"fr"_qs);
        }
    }
}

// A text that ends its absolute URL is kept as that end: whatever the
// form, the text as written comes back whole, and equal links stay equal.
TEST_F(LinksTest, ALinkGivesItsTextAsWrittenHoweverItIsKept)
{
    // Of the texts below, "b.html#x", "#x" and the full address are ends of this URL.
    // "../a/b.html#x" is not, "B.html#x" differs in case, and the one with "?more" is longer than
    // the URL.
    const char16_t *const url = u"http://h/a/b.html#x";
    for (const char16_t *text : {u"b.html#x", u"#x", u"http://h/a/b.html#x", u"../a/b.html#x",
                                 u"B.html#x", u"http://h/a/b.html#x?more", u""}) {
        EditorLinkStore_Main link, same;
        // Two records are built in the same way, so that the comparison further down sees equal
        // links that share no object.
        for (EditorLinkStore_Main *l : {&link, &same}) {
            l->absoluteURL.setString(url);
            l->setCheckURL(l->absoluteURL);
            l->setLinkText(StrStoreW(text));
        }
        EXPECT_TRUE(link.hasLinkText());
        EXPECT_EQ(qx::support::toQString(link.linkText()), QString::fromUtf16(text));
        // Compacting may change how the record is stored but not what it gives back, so the text
        // is read a second time.
        link.compact();
        EXPECT_EQ(qx::support::toQString(link.linkText()), QString::fromUtf16(text));
        EXPECT_EQ(compareLinkCheckTargets(&link, &same), 0) << QString::fromUtf16(text).toStdString();
    }
    // A link that was never given a text differs from one that was, even when their absolute URLs
    // are equal.
    EditorLinkStore_Main none, relative;
    for (EditorLinkStore_Main *l : {&none, &relative})
        l->absoluteURL.setString(url);
    relative.setLinkText(StrStoreW(u"b.html#x"));
    EXPECT_FALSE(none.hasLinkText());
    EXPECT_TRUE(none.linkText().empty());
    EXPECT_NE(compareLinkCheckTargets(&none, &relative), 0);
}

// Checks the small rules of a link record without an engine: joining detail and comment, deriving
// a local path, choosing the user agent and comparing two links.
TEST_F(LinksTest, RecordHelpers)
{
    EditorLinkStore_Main link;
    struct CommentRow {
        const char16_t *detail, *comment, *expected;
    };
    // The separator depends on the detail: after a full stop a space is enough, otherwise "; " is
    // put in. If one part is missing, the other stands alone without a separator.
    const CommentRow comments[] = {{u"Moved.", u"see x", u"Moved. see x"},
                                   {u"Moved", u"see x", u"Moved; see x"},
                                   {nullptr, u"see x", u"see x"},
                                   {u"Only detail", nullptr, u"Only detail"}};
    // Shared by all rows, so getComment has to replace the old content and not append to it.
    StrStoreW out;
    for (const CommentRow &row : comments) {
        link.setDetail(row.detail ? std::make_unique<StrStoreW>(row.detail) : nullptr);
        link.setComment(row.comment ? std::make_unique<StrStoreW>(row.comment) : nullptr);
        link.getComment(out);
        EXPECT_EQ(out.toQString(), QString::fromUtf16(row.expected));
    }

    link.absoluteURL.setString(u"file:///C:/site/a%20b.html");
    // Setting a file URL also derives the local path: the scheme is dropped and the slashes turn
    // into backslashes, as for a Windows drive.
    link.setCheckURL(StrStoreW(u"file:///C:/site/a b.html"));
    ASSERT_TRUE(link.localPath);
    EXPECT_EQ(link.localPath->toQString(), u"C:\\site\\a b.html"_qs);
    // A check URL equal to the absolute one is recognised as the same, although a different one
    // was set before.
    link.setCheckURL(link.absoluteURL);
    EXPECT_TRUE(link.checkURLIsAbsolute());

    // The batch hook's record names another user agent.
    EditorLinkStoreSupport pools;
    // The pool gives out one pointer for equal texts, so links with the same agent share a single
    // copy and can be compared by pointer.
    link.userAgent = EditorLinkStoreSupport::intern(pools.agents, u"Pooled/1");
    EXPECT_EQ(EditorLinkStoreSupport::intern(pools.agents, u"Pooled/1"), link.userAgent) << "one pooled copy";
    EXPECT_EQ(QString::fromUtf16(link.getUserAgent()), u"Pooled/1"_qs);
    VariableStore record;
    record.setType(VariableStore::kArray);
    // The key's index is returned, whether found or newly added, and is then used to reach its
    // value.
    const int k = record.getArray()->findOrAddKey(u"useragent", 0);
    record.getArray()->at(uint32_t(k))->setString(StrStoreW(u"Hook/2"));
    link.setVariable(&record);
    // The agent named by the record wins over the link's own. Taking the record away brings the
    // pooled agent back, so the record does not overwrite it.
    EXPECT_EQ(QString::fromUtf16(link.getUserAgent()), u"Hook/2"_qs);
    link.setVariable(nullptr);
    EXPECT_EQ(QString::fromUtf16(link.getUserAgent()), u"Pooled/1"_qs);

    // Two links that differ only in their passwords.
    EditorLinkStore_Main a, b;
    // Same address and same user name, so the passwords set below are the only difference.
    for (EditorLinkStore_Main *l : {&a, &b}) {
        l->absoluteURL.setString(u"http://h/x");
        l->setUserName(std::make_unique<StrStoreW>(u"u"));
    }
    a.setPassword(std::make_unique<StrStoreW>(u"p1"));
    b.setPassword(std::make_unique<StrStoreW>(u"p2"));
    EXPECT_EQ(compareLinkCheckTargets(&a, &b), 0) << "credentials count only when they apply";
    // The flag on one of the two is enough to tell them apart; the order is then a before b.
    a.flags |= EditorLinkStore_Main::kCredentials;
    EXPECT_LT(compareLinkCheckTargets(&a, &b), 0);
}

namespace {

// Answers of the local site the background check runs against.
void siteAnswer(const HttpRequest &req, HttpConnection &c)
{
    // Each path stands for one outcome of a check, and a path without a branch of its own, such as
    // /missing, gets the 404 at the end.
    const std::string &t = req.target;
    if (t == "/ok" || t == "/page")
        return c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, "<p>ok</p>");
    if (t == "/moved")
        return c.respond(301, "Moved Permanently", {{"Location", "/ok"}}, "");
    if (t == "/fail")
        return c.respond(500, "Internal Server Error", {{"Content-Type", "text/plain"}}, "boom");
    if (t == "/plain.css")
        return c.respond(200, "OK", {{"Content-Type", "text/plain"}}, "body{}");
    if (t == "/declared.css")
        return c.respond(200, "OK", {{"Content-Type", "text/html"}}, "<p>not a style sheet</p>");
    if (t == "/sound")
        return c.respond(200, "OK", {{"Content-Type", "application/ogg"}}, std::string(64, 'o'));
    if (t == "/silent") {
        // Holds the connection for two minutes without sending a byte, so that the checker's own
        // time limit has to end the request.
        c.sleepMs(120000);
        return c.close();
    }
    c.respond(404, "Not Found", {{"Content-Type", "text/html"}}, "none");
}

// The page is put together at run time because the server's port is known only then.
QByteArray sitePage(const HttpTestServer &server)
{
    const std::string base = server.url("/");
    // The same port is addressed with https although the server speaks plain HTTP, so the TLS
    // handshake fails and the link ends as bad.
    const std::string tlsBase = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
    // One style sheet is known by its rel value alone, the other has a declared type. They fail
    // for different reasons and get different messages. "#top" needs no id on the page, since HTML
    // takes it as the top of the document.
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\"><head><title>t</title>\n"
                       "<link rel=\"stylesheet\" href=\"" + base + "plain.css\">\n"
                       "<link rel=\"alternate\" type=\"text/css\" href=\"" + base + "declared.css\">\n"
                       "</head><body>\n"
                       "<a href=\"" + base + "ok\">a</a>\n"
                       "<a href=\"" + base + "moved\">b</a>\n"
                       "<a href=\"" + base + "missing\">c</a>\n"
                       "<a href=\"" + base + "fail\">d</a>\n"
                       "<a href=\"" + base + "silent\">e</a>\n"
                       "<a href=\"" + tlsBase + "ok\">f</a>\n"
                       "<a type=\"text/html\" href=\"" + base + "page\">g</a>\n"
                       "<audio controls><source src=\"" + base + "sound\" type=\"audio/ogg\"></audio>\n"
                       "<a href=\"#top\">h</a>\n"
                       "</body></html>\n";
    return QByteArray::fromStdString(page);
}

} // namespace

// Follows links through the whole check: they are queued from the result, the job works them off
// in the background, and the outcome is then copied from the engine into the link records and
// counted. The order matters, as the records show nothing new before updateLinkArray has run.
TEST_F(LinksTest, BackgroundCheckAgainstALocalServer)
{
    ASSERT_TRUE(loadRealEngine());
    HttpTestServer server(siteAnswer);
    ASSERT_TRUE(server.listening());
    fileinfoclass *doc = validated(QStringLiteral("site.html"), sitePage(server));
    const std::string base = server.url("/");
    // Gives null after recording a failure, which is why the loop over the rows tests the pointer
    // before using it.
    auto link = [&](const std::string &path) {
        EditorLinkStore_Main *l = linkWithText(doc, QString::fromStdString(path));
        EXPECT_NE(l, nullptr) << path << "\n" << dump(doc).toStdString();
        return l;
    };

    // Queued once, however often the check is started.
    ASSERT_EQ(doc->loadResultsFromEngine(2), 0);
    // Loading with option 2 puts the links into the queue. The page has 11 links, and all but
    // "#top" go in, which makes 10.
    const int32_t queued = pyx.PYXGetInteger3EZ(id::kLinksToCheck);
    EXPECT_EQ(queued, int32_t(doc->links->inarray) - 1) << "every link but the local one";
    startBackgroundLinkChecks(doc->links.get(), nullptr);
    EXPECT_EQ(pyx.PYXGetInteger3EZ(id::kLinksToCheck), queued) << "nothing queued twice";
    EXPECT_FALSE(link("#top")->flags & EditorLinkStore_Main::kQueued) << "local links never enter the queue";

    ASSERT_GE(runCheckJob(), 0);
    ASSERT_TRUE(waitForChecker(120000)) << "the silent link times out in the checker, not here";
    // Option 2 also asks for a recount, which the document's counts further down rely on.
    fileinfoclass::updateLinkArray(doc->links.get(), 2);

    // A status of 0 means that a good result and a warning are both accepted, and an empty prefix
    // that the wording of the status is left open.
    struct Row {
        std::string path;
        int status;
        const char *statusPrefix; // empty: any
    };
    const std::string tls = "https://127.0.0.1:" + std::to_string(server.port()) + "/ok";
    const Row rows[] = {
        {base + "ok", 2, "200"},
        {base + "moved", 0, ""},
        {base + "missing", 3, "404"},
        {base + "fail", 3, "500"},
        {base + "silent", 3, ""},
        {tls, 3, ""},
        {base + "page", 2, "200"},
        {base + "sound", 2, "200"},
        {base + "plain.css", 4, "Check Media Type"},
        {base + "declared.css", 4, "Check Media Type"},
    };
    // The outcomes are counted here by hand, to be compared with the counts that the document
    // keeps.
    int good = 0, bad = 0, warning = 0;
    for (const Row &row : rows) {
        EditorLinkStore_Main *l = link(row.path);
        if (!l)
            continue;
        const LinkView v = viewOf(*l);
        const std::string where = row.path + ": " + v.statusText.toStdString() + " / " + v.detail.toStdString();
        if (row.status)
            EXPECT_EQ(v.status, row.status) << where;
        else
            EXPECT_TRUE(v.status == 2 || v.status == 4) << where << " (a redirect ends good or as a warning)";
        EXPECT_TRUE(v.statusText.startsWith(QString::fromUtf8(row.statusPrefix))) << where;
        EXPECT_NE(v.statusText, u"[not checked]"_qs) << where;
        good += v.status == 2;
        bad += v.status == 3;
        warning += v.status == 4;
    }
    EXPECT_EQ(viewOf(*link(base + "plain.css")).detail,
              u"Expected a CSS media type like \"text/css\" but got \"text/plain\" (link was specified as CSS)"_qs);
    EXPECT_EQ(viewOf(*link(base + "declared.css")).detail,
              u"Expected media type \"text/css\", got \"text/html\""_qs);
    // The size of the answer arrives in the record too.
    EXPECT_GT(link(base + "ok")->bytes, 0);
    EXPECT_EQ(link(base + "page")->contentType->toQString(), u"text/html; charset=utf-8"_qs)
        << "declared text/html: the comparison cuts at \";\"";
    // The pointers are compared, not the texts: both answers had the same type, so both links must
    // refer to the same pooled string.
    EXPECT_EQ(link(base + "page")->contentType, link(base + "ok")->contentType) << "one pooled text for a whole site";
    // The fragment link is not among the rows but does count as good in the document.
    good += viewOf(*link("#top")).status == 2;
    EXPECT_EQ(doc->getInteger(32), good);
    EXPECT_EQ(doc->getInteger(64), bad);
    EXPECT_EQ(doc->getInteger(1024), warning);
    EXPECT_EQ(doc->getInteger(128), 0);

    // Counts that are current are not asked again.
    link(base + "ok")->status = 3;
    // One status was changed by hand just above, so a recount would give one bad link more. The
    // old number shows that none took place.
    fileinfoclass::updateLinkArray(doc->links.get(), 0);
    EXPECT_EQ(doc->getInteger(64), bad) << "no recount without option 2 while the counts are current";

    // After a reset the links that are not local are queued again.
    pyx.PYXSetInteger3(id::kLinksToCheck, 0);
    PointerArrayManagerT<fileinfoclass> list;
    // The document already belongs to the open-documents list; this temporary list must not delete
    // it as well.
    list.ownsItems = false;
    list.appendPointer(doc);
    resetLinkCheckStateOfAll(&list);
    startBackgroundLinkChecks(doc->links.get(), nullptr);
    // The engine's count was set to 0 before the reset, so reaching the same number again means
    // that the same links were queued a second time.
    EXPECT_EQ(pyx.PYXGetInteger3EZ(id::kLinksToCheck), queued);
}

// Judges a delivered media type against the declared one or, without a declaration, against the
// kind of link. The function is called directly, so no server is needed. A mismatch turns a good
// link into a warning, never into an error.
TEST_F(LinksTest, MediaTypeExpectations)
{
    ASSERT_TRUE(loadRealEngine());
    EditorLinkStoreSupport pools;
    // Here kind holds the link's flags. A null declared type leaves the decision to the kind, and
    // delivered is the header value with its parameters.
    struct Row {
        const char *name;
        uint32_t kind;
        const char16_t *declared;
        const char16_t *delivered;
        int status;
        const char16_t *detail; // null: none
    };
    // The comparison ignores case, surrounding spaces and whatever follows ";". JavaScript's
    // several names are equal to each other, and application/ogg will do for audio/ogg. Generic
    // answers such as text/plain or application/octet-stream are accepted for a more specific
    // declared type, but not for a link known only as a style sheet. When both a type and a kind
    // are given, the declared type words the message, as the PNG row shows.
    const Row rows[] = {
        {"declared matches after the parameter", 0, u"text/html", u"Text/HTML ; charset=utf-8", 2, nullptr},
        {"ogg alias", 0, u"audio/ogg", u"application/ogg", 2, nullptr},
        {"declared mismatch", 0, u"text/css", u"image/png", 4, u"Expected media type \"text/css\", got \"image/png\""},
        {"declared essence, case and spaces", 0, u"Image/SVG+XML", u" image/svg+xml ;charset=utf-8", 2, nullptr},
        {"two JavaScript types", EditorLinkStore_Main::kScript, u"text/javascript", u"application/javascript", 2,
         nullptr},
        {"an old JavaScript type", 0, u"text/javascript1.5", u"text/x-ecmascript", 2, nullptr},
        {"JavaScript declared, JSON delivered", 0, u"text/javascript", u"application/json", 4,
         u"Expected media type \"text/javascript\", got \"application/json\""},
        {"generic XML for a specific XML type", EditorLinkStore_Main::kXml, u"application/opensearchdescription+xml",
         u"application/xml", 2, nullptr},
        {"generic text/xml", 0, u"application/rss+xml", u"text/xml", 2, nullptr},
        {"generic text/plain", 0, u"text/markdown", u"text/plain; charset=utf-8", 2, nullptr},
        {"generic octet stream", 0, u"application/pdf", u"application/octet-stream", 2, nullptr},
        {"a PNG declared, an SVG delivered", EditorLinkStore_Main::kPng, u"image/png", u"image/svg+xml", 4,
         u"Expected media type \"image/png\", got \"image/svg+xml\""},
        {"css kind", EditorLinkStore_Main::kStyleSheet, nullptr, u"text/plain",
         4, u"Expected a CSS media type like \"text/css\" but got \"text/plain\" (link was specified as CSS)"},
        {"css kind accepted", EditorLinkStore_Main::kStyleSheet, nullptr, u"text/css; charset=utf-8", 2, nullptr},
        {"image kind", EditorLinkStore_Main::kImage, nullptr, u"text/html", 4, u"Expected an image media type but got \"text/html\""},
        {"script kind", EditorLinkStore_Main::kScript, nullptr, u"text/html",
         4, u"Expected a JavaScript media type but got \"text/html\" (link was used as a JavaScript source)"},
        {"png kind", EditorLinkStore_Main::kPng, nullptr, u"image/gif",
         4, u"Expected a PNG image media type like \"image/png\" but got \"image/gif\""},
    };
    for (const Row &row : rows) {
        EditorLinkStore_Main link;
        link.support = &pools;
        // The check starts from a link that was fetched successfully, so a row with status 2 shows
        // that it was left alone.
        link.status = 2;
        link.flags = row.kind;
        // The expected type comes from the same pool that the link refers to, as it does for links
        // of a real page.
        if (row.declared)
            link.expectedMediaType = EditorLinkStoreSupport::intern(pools.mediaTypes, row.declared);
        fileinfoclass::checkLinkMediaType(&link, row.delivered);
        EXPECT_EQ(link.status, row.status) << row.name;
        // A missing detail is compared as an empty text, so an accepted type must not leave a
        // message behind.
        EXPECT_EQ(link.detail() ? link.detail()->toQString() : QString(), row.detail ? QString::fromUtf16(row.detail) : QString())
            << row.name;
        // The status text is looked at only for warnings, because an accepted link is not given
        // one here and the pointer may be null.
        if (row.status == 4) {
            EXPECT_EQ(link.statusText->toQString(), u"Check Media Type"_qs) << row.name;
        }
    }
}
