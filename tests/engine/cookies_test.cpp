// The engine's cookie store: what a response sets is sent back only where
// domain, path, expiry and the secure flag allow.
#include "buildpaths.h"
#include "childtest.h"
#include "engineapi.h"

#include <QFile>
#include <QTemporaryDir>

using namespace qx::engine;

namespace qxtest {
namespace {

class EngineCookies : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        api().PYXSetCookie(nullptr, u"*");
    }
    void TearDown() override
    {
        api().PYXSetCookie(nullptr, u"*");
        EngineTest::TearDown();
    }

    std::u16string cookiesFor(const char16_t *url)
    {
        PYXCookieObject *o = api().PYXGetCookies(url);
        if (!o)
            return u"<none>";
        std::u16string text = o->cookieText ? o->cookieText : u"<null>";
        api().PYXFreeObject(o);
        return text;
    }
};

TEST_F(EngineCookies, DomainPathExpiryAndSecure)
{
    EXPECT_EQ(api().PYXSetCookie(u"a=1", u"https://www.example.org/shop/cart.html"), 1);
    EXPECT_EQ(api().PYXSetCookie(u"b=2; Domain=example.org; Path=/", u"https://www.example.org/"), 1);
    EXPECT_EQ(api().PYXSetCookie(u"s=3; Secure; Path=/", u"https://www.example.org/"), 1);
    // An expired cookie is taken as a deletion: it is never sent.
    EXPECT_EQ(api().PYXSetCookie(u"old=4; Path=/; Expires=Wed, 01 Jan 2020 00:00:00 GMT", u"https://www.example.org/"), 1);
    EXPECT_EQ(api().PYXSetCookie(u"evil=5; Domain=other.example", u"https://www.example.org/"), 0) << "foreign domain";

    struct Row {
        const char16_t *url, *expected;
    };
    const Row rows[] = {
        {u"https://www.example.org/shop/item.html", u"a=1; b=2; s=3"},
        {u"https://www.example.org/", u"b=2; s=3"},
        {u"http://www.example.org/shop/x", u"a=1; b=2"},
        {u"https://api.example.org/", u"b=2"},
        {u"https://example.com/", u"<none>"},
        {u"not a url", u"<none>"},
    };
    for (const Row &r : rows) {
        std::u16string got = cookiesFor(r.url);
        // Order within the header is by path length first; compare as sets.
        auto split = [](std::u16string s) {
            std::vector<std::u16string> parts;
            size_t at = 0;
            while (at <= s.size()) {
                const size_t semi = s.find(u"; ", at);
                parts.push_back(s.substr(at, semi == std::u16string::npos ? std::u16string::npos : semi - at));
                if (semi == std::u16string::npos)
                    break;
                at = semi + 2;
            }
            std::sort(parts.begin(), parts.end());
            return parts;
        };
        EXPECT_EQ(split(got), split(r.expected)) << u8(r.url) << " gave " << u8(got);
    }
}

TEST_F(EngineCookies, ReplacingExpiringAndClearing)
{
    ASSERT_EQ(api().PYXSetCookie(u"id=1; Path=/", u"https://example.org/"), 1);
    ASSERT_EQ(api().PYXSetCookie(u"id=2; Path=/", u"https://example.org/"), 1);
    EXPECT_EQ(cookiesFor(u"https://example.org/"), u"id=2");
    ASSERT_EQ(api().PYXSetCookie(u"id=gone; Path=/; Max-Age=0", u"https://example.org/"), 1);
    EXPECT_EQ(cookiesFor(u"https://example.org/"), u"<none>") << "an expired cookie removes the stored one";

    ASSERT_EQ(api().PYXSetCookie(u"k=v", u"https://example.org/"), 1);
    PYXCookieObject *held = api().PYXGetCookies(u"https://example.org/");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->count, 1);
    EXPECT_EQ(api().PYXSetCookie(nullptr, u"*"), 0);
    EXPECT_EQ(std::u16string(held->cookieText), u"k=v") << "an object outlives a clear";
    api().PYXFreeObject(held);
    api().PYXFreeObject(held); // a second free is ignored
    EXPECT_EQ(cookiesFor(u"https://example.org/"), u"<none>");

    EXPECT_LT(api().PYXSetCookie(nullptr, u"https://example.org/"), 0);
    EXPECT_LT(api().PYXSetCookie(u"a=1", nullptr), 0);
    EXPECT_EQ(api().PYXSetCookie(u"a=1", u"ftp://example.org/"), 0);
    EXPECT_EQ(api().PYXGetCookies(nullptr), nullptr);
}

// The engine is never unloaded. Loaded first through a link that then goes
// (a test's folder, an update), it still finds the network module its
// cookies live in: a later user in the same process, such as the next test,
// gets them. A process of its own, so that this is the first load.
TEST(EngineLocation, ALinkGoneAfterTheFirstLoadLeavesTheCookiesWorking)
{
    QString output;
    EXPECT_EQ(runTestInChild(u"EngineLocation.DISABLED_FirstLoadedThroughALinkThatGoes"_qs, {}, &output), 0)
        << output.toStdString();
}

// Run by the test above in a process of its own.
TEST(EngineLocation, DISABLED_FirstLoadedThroughALinkThatGoes)
{
    QTemporaryDir folder;
    const QString link = folder.path() + u"/libpyxvalidatorV170.so"_qs;
    ASSERT_TRUE(QFile::link(QString::fromUtf8(QX_ENGINE_LIBRARY), link));
    const EngineApi api = loadEngine(QFile::encodeName(link).constData());
    ASSERT_EQ(api.bound, 59);
    ASSERT_TRUE(folder.remove());
    EXPECT_EQ(api.PYXSetCookie(u"sid=abc; Path=/", u"http://127.0.0.1/set"), 1);
    PYXCookieObject *cookies = api.PYXGetCookies(u"http://127.0.0.1/check");
    ASSERT_NE(cookies, nullptr);
    EXPECT_EQ(std::u16string(cookies->cookieText), u"sid=abc");
    api.PYXFreeObject(cookies);
}

} // namespace
} // namespace qxtest
