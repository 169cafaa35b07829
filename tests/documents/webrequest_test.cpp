// The web request record: its copies, inheritance, response fields and the
// two stored forms (text lines and "fiec" element attributes).
#include "documents/scheme_assignment.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webpools.h"
#include "documentsfixture.h"
#include "platform/httpclient.h"
#include "support/jyxexception.h"
#include "support/jyxnodeclassw.h"
#include "support/proxysettings.h"

#include <QBuffer>

namespace qxtest {
namespace {

// Checks the web request record through its public behaviour: defaults, deep copy, inheritance
// from a parent request, response handling and both stored forms. Each test builds its own
// records, so no state passes between tests. The helpers prepare stored lines, produce scrambled
// credentials and read node attributes. The storage tests mostly save or hand-build a stored form,
// load it into a new record and compare fields, so writer and reader are held to the same rules.
class WebRequestTest : public DocumentsTest {
protected:
    // Adds each text in turn, so the position in the list is the line index that LoadFromLines
    // works with, starting at 0.
    static FileStoreW lines(std::initializer_list<const char16_t *> texts)
    {
        FileStoreW store;
        for (const char16_t *t : texts)
            store.addStringAsLines(std::u16string_view(t), 0);
        return store;
    }
    // Scrambles at run time, so the tests need no fixed scrambled literal and keep working as long
    // as scrambling and unscrambling remain a pair.
    static StrStoreW scrambledText(const char16_t *plain)
    {
        StrStoreW stored;
        StrStoreW(plain).scrambleStoredString(stored);
        return stored;
    }
    // Turns a null value into a visible marker, so a missing attribute can be told apart from one
    // that is present but empty.
    static QString attr(const JyxNodeClassW &node, const char16_t *name)
    {
        const char16_t *v = node.getAttributeValue(name);
        return v ? QString::fromUtf16(v) : QStringLiteral("<absent>");
    }
};

TEST_F(WebRequestTest, NewRecordHasTheDefaultAgentAndNothingElse)
{
    fileinfoextraclass r;
    StrStoreW expected;
    getUserAgentString(expected, kUserAgentOwn);
    ASSERT_TRUE(r.agent);
    EXPECT_EQ(r.agent->toQString(), expected.toQString());
    EXPECT_TRUE(expected.toQString().startsWith(QStringLiteral("PYX Quillox Pro 17.04 (")));
    // Compares the handles, not the characters. Later tests rely on this identity to recognise the
    // default agent.
    EXPECT_EQ(r.agent, defaultUserAgent()) << "interned: one pooled text";
    EXPECT_FALSE(r.hasCredentials());
    EXPECT_FALSE(r.isPost());
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.state, 0u);
    EXPECT_EQ(r.mediaType, nullptr);
    EXPECT_EQ(r.userName().toQString(), QString());
}

// The source gets both request and response values, so one assign shows which group is copied and
// which is left out.
TEST_F(WebRequestTest, AssignCopiesDeeplyAndLeavesResponseDetails)
{
    fileinfoextraclass a;
    a.url = u"http://example.com/a";
    a.setUserName(StrStoreW(u"ann"));
    a.setPassword(StrStoreW(u"pw"));
    a.setPostData(u"x=1");
    a.charset = u"utf-8";
    a.sslHandshakeText = u"handshake";
    a.setMediaType(u"text/html");
    a.bodyStream = std::make_unique<QBuffer>();
    a.bodyStream->setData("body");
    a.flags = 0x0D;
    a.responseHeaders.addStringAsLines(std::u16string_view(u"X: 1"), 0);

    fileinfoextraclass b;
    // Gives the target a user name beforehand, so the later check shows replacement and not just
    // filling of an empty record.
    b.setUserName(StrStoreW(u"old"));
    b.assign(a);
    EXPECT_EQ(b.url.toQString(), QStringLiteral("http://example.com/a"));
    EXPECT_EQ(b.userName().toQString(), QStringLiteral("ann"));
    EXPECT_EQ(b.password().toQString(), QStringLiteral("pw"));
    ASSERT_TRUE(b.isPost());
    // Different addresses prove that each record owns its post data; sharing it would tie the two
    // lifetimes together.
    EXPECT_NE(b.postData.get(), a.postData.get());
    ASSERT_TRUE(b.bodyStream);
    EXPECT_EQ(b.bodyStream->data(), QByteArray("body"));
    // Unlike the post data, the media type is expected to be the same handle in both records.
    EXPECT_EQ(b.mediaType, a.mediaType);
    EXPECT_EQ(b.flags, 0x0Du);
    EXPECT_TRUE(b.charset.isEmpty()) << "charset is not copied";
    EXPECT_TRUE(b.sslHandshakeText.isEmpty());
    EXPECT_EQ(b.responseHeaders.lineCount(), 0);

    // Assigning an empty record must also remove optional parts. Otherwise a reused record would
    // send the previous request's credentials or body.
    fileinfoextraclass plain;
    b.assign(plain);
    EXPECT_FALSE(b.hasCredentials()) << "drops its own credentials when the other has none";
    EXPECT_FALSE(b.isPost());
    EXPECT_FALSE(b.bodyStream);
}

// The second argument of initFrom is a bit mask that selects what is inherited. The cases use 0x7
// with a full parent, 0x6 with a parent lacking credentials, and 0x7 with no parent.
TEST_F(WebRequestTest, InitFromInheritsBySelection)
{
    fileinfoextraclass parent;
    parent.setAgent(u"Agent/1");
    parent.acceptLanguage = u"de";
    parent.flags = fileinfoextraclass::kHttp10 | fileinfoextraclass::kNoCookies | fileinfoextraclass::kRelocated;
    parent.url = u"http://example.com/start";
    parent.finalUrl = u"http://example.com/moved";
    parent.setUserName(StrStoreW(u"u"));

    fileinfoextraclass child;
    // Set before inheriting so that the null check below proves initFrom clears a media type the
    // child already had.
    child.setMediaType(u"text/css");
    child.initFrom(&parent, 0x7);
    EXPECT_EQ(child.agentText().toQString(), QStringLiteral("Agent/1"));
    EXPECT_EQ(child.acceptLanguage.toQString(), QStringLiteral("de"));
    // The parent's relocated flag describes its own response and must not reach the child, while
    // the send-credentials flag is added although the parent never had it.
    EXPECT_EQ(child.flags, fileinfoextraclass::kHttp10 | fileinfoextraclass::kNoCookies |
                               fileinfoextraclass::kSendCredentials);
    EXPECT_EQ(child.mediaType, nullptr);
    EXPECT_EQ(child.userName().toQString(), QStringLiteral("u"));
    // With the relocated flag set, the referrer is the parent's final address. Once the flag is
    // cleared further down, the same parent yields its original url, even though finalUrl is still
    // filled.
    EXPECT_EQ(child.referrer.toQString(), QStringLiteral("http://example.com/moved"));

    parent.flags &= ~fileinfoextraclass::kRelocated;
    parent.dropCredentials();
    fileinfoextraclass second;
    second.initFrom(&parent, 0x6);
    EXPECT_FALSE(second.hasCredentials());
    EXPECT_TRUE(second.flags & fileinfoextraclass::kSendCredentials) << "flag set even without credentials";
    EXPECT_EQ(second.referrer.toQString(), QStringLiteral("http://example.com/start"));

    // Reuses a record that already holds a referrer and the credentials flag, so a null parent is
    // shown to reset earlier inherited values and not merely skip them.
    second.initFrom(nullptr, 0x7);
    EXPECT_EQ(second.agent, defaultUserAgent());
    EXPECT_TRUE(second.acceptLanguage.isEmpty());
    EXPECT_FALSE(second.flags & fileinfoextraclass::kSendCredentials);
    EXPECT_TRUE(second.referrer.isEmpty());
}

TEST_F(WebRequestTest, ResponseFieldsRelocationAndCodePage)
{
    fileinfoextraclass r;
    r.flags = fileinfoextraclass::kRelocated;
    r.finalUrl = u"http://x/";
    r.requestUrl = u"http://x/";
    r.contentType = u"text/html; charset=utf-8";
    r.charset = u"utf-8";
    r.setMediaType(u"text/html");
    // 65001 is the Windows code page number for UTF-8. The argument is the fallback, which comes
    // back unchanged when the charset is unknown, as the next case shows with 1252.
    EXPECT_EQ(r.getResponseCodePage(1252), 65001);
    r.charset = u"x-no-such-charset";
    EXPECT_EQ(r.getResponseCodePage(1252), 1252);
    r.clearResponse();
    EXPECT_EQ(r.flags, 0u);
    EXPECT_TRUE(r.finalUrl.isEmpty() && r.requestUrl.isEmpty() && r.contentType.isEmpty() && r.charset.isEmpty());
    EXPECT_EQ(r.mediaType, nullptr);

    EXPECT_THROW(r.takeRelocation(nullptr), JyxException);
    // The client takes ownership of the buffer, which must be open before the write so that it
    // really holds a body to discard.
    qx::platform::HttpClient client;
    auto buffer = std::make_unique<QBuffer>();
    buffer->open(QIODevice::WriteOnly);
    buffer->write("redirect body");
    client.setReceiveStream(std::move(buffer));
    r.responseHeaders.addStringAsLines(std::u16string_view(u"Location: /b"), 0);
    r.takeRelocation(&client);
    // clearResponse left the flags at 0, so this bit can only come from takeRelocation. The
    // redirect's headers and body are dropped as well, so they cannot mix with the next response.
    EXPECT_TRUE(r.flags & fileinfoextraclass::kRelocated);
    EXPECT_EQ(r.responseHeaders.lineCount(), 0);
    // The cast is valid because the stream handed to the client above was a QBuffer.
    EXPECT_EQ(static_cast<QBuffer *>(client.receiveStream())->data(), QByteArray());
}

TEST_F(WebRequestTest, DocumentTypeFromMediaTypeThenUrl)
{
    fileinfoextraclass r;
    r.url = u"http://example.com/style.css";
    r.setMediaType(u"text/html");
    EXPECT_EQ(r.getDocumentType(), 1);
    // This media type does not decide the document type, so the result must equal a lookup by the
    // url's name.
    r.setMediaType(u"application/octet-stream");
    EXPECT_EQ(r.getDocumentType(), getDocumentTypeForFileName(r.url, nullptr, 2));
    EXPECT_NE(r.getDocumentType(), 7) << "the URL's extension names a style sheet";
}

TEST_F(WebRequestTest, TextFormReadsEveryKey)
{
    struct Row {
        const char *name;
        std::initializer_list<const char16_t *> lines;
        const char16_t *user;
        const char16_t *password;
        bool post;
        const char16_t *body;
    };
    const StrStoreW user2 = scrambledText(u"bob");
    const StrStoreW pw2 = scrambledText(u"secret");
    // The rows store only raw pointers into these strings, so they must be named locals that
    // outlive the loop.
    const std::u16string userLine = u"USERNAME=" + std::u16string(user2.view());
    const std::u16string pwLine = u"PASSWORD=" + std::u16string(pw2.view());
    const Row rows[] = {
        {"version 2 unscrambles", {u"VERSION=2", userLine.c_str(), pwLine.c_str()}, u"bob", u"secret", false, nullptr},
        {"version 1 is plain", {u"VERSION=1", u"USERNAME=bob", u"PASSWORD=secret"}, u"bob", u"secret", false, nullptr},
        {"no version is plain", {u"USERNAME=bob", u"PASSWORD=secret"}, u"bob", u"secret", false, nullptr},
        {"(none) is GET", {u"SENDSTREAM=(none)"}, u"", u"", false, nullptr},
        {"empty body is POST", {u"SENDSTREAM="}, u"", u"", true, u""},
        {"later line wins", {u"SENDSTREAM=a=1", u"SENDSTREAM=b=2"}, u"", u"", true, u"b=2"},
    };
    for (const Row &row : rows) {
        FileStoreW store;
        store.addStringAsLines(std::u16string_view(u"<FIEC>"), 0);
        for (const char16_t *l : row.lines)
            store.addStringAsLines(std::u16string_view(l), 0);
        store.addStringAsLines(std::u16string_view(u"</FIEC>"), 0);
        // Starts at a value no successful load can return, so the check below proves that next was
        // written.
        int next = -1;
        // Loading starts at index 1, just after the opening line, and the caller owns the returned
        // record.
        std::unique_ptr<fileinfoextraclass> r(fileinfoextraclass::LoadFromLines(store, 1, &next));
        ASSERT_TRUE(r) << row.name;
        EXPECT_EQ(next, store.lineCount()) << row.name;
        EXPECT_EQ(r->userName().toQString(), QString::fromUtf16(row.user)) << row.name;
        EXPECT_EQ(r->password().toQString(), QString::fromUtf16(row.password)) << row.name;
        EXPECT_EQ(r->isPost(), row.post) << row.name;
        if (row.body) {
            EXPECT_EQ(r->postData->toQString(), QString::fromUtf16(row.body)) << row.name;
        }
    }

    FileStoreW full = lines({u"<FIEC>", u"AGENT=Bot/2", u"ACCEPTLANGUAGE=en-gb", u"FLAGS=13",
                             u"URL=http://example.com/q?a=1&b=2", u"ignored line", u"</FIEC>", u"after"});
    int next = 0;
    std::unique_ptr<fileinfoextraclass> r(fileinfoextraclass::LoadFromLines(full, 1, &next));
    ASSERT_TRUE(r);
    // The closing line has index 6, so next is 7, the index of the line "after". A caller can
    // continue reading there.
    EXPECT_EQ(next, 7);
    EXPECT_EQ(r->agentText().toQString(), QStringLiteral("Bot/2"));
    EXPECT_EQ(r->acceptLanguage.toQString(), QStringLiteral("en-gb"));
    EXPECT_EQ(r->flags, 13u);
    EXPECT_EQ(r->url.toQString(), QStringLiteral("http://example.com/q?a=1&b=2")) << "only the first '=' separates";

    FileStoreW open = lines({u"<FIEC>", u"URL=http://x/"});
    next = -1;
    EXPECT_EQ(fileinfoextraclass::LoadFromLines(open, 1, &next), nullptr) << "no end line: no record";
}

TEST_F(WebRequestTest, TextFormWriterAndDefaultAgentInAnyCase)
{
    fileinfoextraclass r;
    // Kept in a named variable because utf16() returns a pointer into the string, which must still
    // exist when setAgent reads it.
    const QString upper = defaultUserAgent()->toQString().toUpper();
    r.setAgent(reinterpret_cast<const char16_t *>(upper.utf16()));
    r.url = u"http://example.com/";
    r.setUserName(StrStoreW(u"ann"));
    r.setPassword(StrStoreW(u"pw"));
    FileStoreW out;
    r.SaveToLines(out);
    StrStoreW all;
    out.getAllText(all, 0);
    const QString text = all.toQString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("<FIEC>\nVERSION=2\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("AGENT="))) << "the default agent in another case is not written";
    EXPECT_TRUE(text.contains(QStringLiteral("FLAGS=0\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("USERNAME="))) << "written whatever flag 0x01 says";
    EXPECT_FALSE(text.contains(QStringLiteral("PASSWORD="))) << "only with flag 0x01";
    EXPECT_FALSE(text.contains(QStringLiteral("ann")) || text.contains(QStringLiteral("=pw"))) << "scrambled";
    EXPECT_TRUE(text.endsWith(QStringLiteral("</FIEC>")));

    int next = 0;
    std::unique_ptr<fileinfoextraclass> back(fileinfoextraclass::LoadFromLines(out, 1, &next));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->userName().toQString(), QStringLiteral("ann"));
    // With no agent line stored, loading yields the pooled default, so the upper-case spelling is
    // not preserved.
    EXPECT_EQ(back->agent, defaultUserAgent());
}

TEST_F(WebRequestTest, NodeFormRoundTripAndStaleAttributes)
{
    JyxNodeClassW target;
    target.addAttribute(std::u16string_view(u"target"), nullptr);
    JyxNodeClassW *fiec = target.addChildTag(u"fiec");

    fileinfoextraclass r;
    r.url = u"http://example.com/form";
    // An empty agent differs from the default one and must be stored, since a missing attribute
    // would load as the default agent.
    r.setAgent(u"");
    r.acceptLanguage = u"fr";
    r.setPostData(u"a=1&b=2");
    r.flags = fileinfoextraclass::kSendCredentials | fileinfoextraclass::kHttp10;
    r.setUserName(StrStoreW(u"ann"));
    r.setPassword(StrStoreW(u"pw"));
    r.SaveToNode(fiec);
    // Flags are stored as a decimal number: the two bits set above add up to 4 + 1 = 5.
    EXPECT_EQ(attr(*fiec, u"flags"), QStringLiteral("5"));
    EXPECT_EQ(attr(*fiec, u"acceptlanguage"), QStringLiteral("fr"));
    EXPECT_EQ(attr(*fiec, u"sendstream"), QStringLiteral("a=1&b=2"));
    EXPECT_NE(attr(*fiec, u"password"), QStringLiteral("pw"));
    EXPECT_NE(attr(*fiec, u"username"), QStringLiteral("ann"));

    std::unique_ptr<fileinfoextraclass> back(fileinfoextraclass::LoadFromNode(fiec));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->url.toQString(), r.url.toQString());
    EXPECT_TRUE(back->agentText().isEmpty()) << "an empty agent stays empty, not the default agent";
    EXPECT_EQ(back->acceptLanguage.toQString(), QStringLiteral("fr"));
    EXPECT_EQ(back->postData->toQString(), QStringLiteral("a=1&b=2"));
    EXPECT_EQ(back->flags, r.flags);
    EXPECT_EQ(back->userName().toQString(), QStringLiteral("ann"));
    EXPECT_EQ(back->password().toQString(), QStringLiteral("pw"));

    // Reusing the element: values no longer written go away.
    fileinfoextraclass later;
    later.url = u"http://example.com/other";
    // The password is set but the flags stay 0, so its attribute must disappear because of the
    // flag, not because the value is empty.
    later.setPassword(StrStoreW(u"pw"));
    later.SaveToNode(fiec);
    for (const char16_t *gone : {u"agent", u"acceptlanguage", u"password", u"sendstream", u"username"})
        EXPECT_EQ(attr(*fiec, gone), QStringLiteral("<absent>")) << QString::fromUtf16(gone).toStdString();
    std::unique_ptr<fileinfoextraclass> again(fileinfoextraclass::LoadFromNode(fiec));
    EXPECT_EQ(again->agent, defaultUserAgent()) << "no agent attribute: the default agent";
    EXPECT_FALSE(again->isPost());

    // A hand-built node covers the "(none)" marker, which must load as no post data and not as a
    // body with that text.
    JyxNodeClassW none;
    none.addAttribute(std::u16string_view(u"fiec"), nullptr);
    none.addAttribute(std::u16string_view(u"sendstream"), u"(none)");
    std::unique_ptr<fileinfoextraclass> get(fileinfoextraclass::LoadFromNode(&none));
    EXPECT_FALSE(get->isPost());
    EXPECT_EQ(fileinfoextraclass::LoadFromNode(nullptr), nullptr);
}

} // namespace
} // namespace qxtest
