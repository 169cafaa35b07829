// The UI thread and a batch thread call the engine at the same time: each
// works on its own handles while both share the configuration, the program
// values and the cookie store. Run under ThreadSanitizer too (scripts/build tsan).
#include "engineapi.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qx::engine;

namespace qxtest {
namespace {

// Has several threads call the engine at the same moment and compares what they get with answers
// taken beforehand on the test's own thread. Wrong answers are counted in atomics instead of being
// asserted inside the threads, and the counters are read only after the threads are joined. A
// worker frees the jobs and results it made itself, while a shared handle is freed after the
// joins. The last test differs: it has no earlier answers and races a free against writes on one
// handle.
class EngineThreads : public EngineTest {};

TEST_F(EngineThreads, TwoThreadsValidateAndReadAtOnce)
{
    const std::u16string page =
        u"<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p><b>x</p>\n<a href=\"a.html\">a</a>\n</body></html>";
    std::atomic<int> failures{0};
    const int32_t sharedResult = validate(page);
    ASSERT_GE(sharedResult, 0);
    // The count from a run with no other thread active is the yardstick; the workers check the
    // same text, so a different count means one run disturbed another.
    const int32_t expected = api().PYXGetIntegerEZ(sharedResult, id::kResMessageCount);

    auto worker = [&](int seed) {
        for (int round = 0; round < 15; ++round) {
            const int32_t job = newTextJob(page);
            const int32_t result = api().PYXRunJob(0, m_config, job, 0);
            if (result < 0 || api().PYXGetIntegerEZ(result, id::kResMessageCount) != expected)
                ++failures;
            // Both threads read one result and change the shared configuration.
            const char16_t *text = api().PYXGetString2W(sharedResult, id::kMsgText, 1);
            if (!text || std::u16string(text).empty())
                ++failures;
            // In the same round the two seeds write opposite values: in round 0 seed 0 writes 0
            // and seed 1 writes 1, so the flag keeps changing under the other thread.
            api().PYXSetFlag(m_config, id::kFlagsMobile, id::kMobileOn, (round + seed) % 2);
            api().PYXGetFlag(m_config, id::kFlagsMobile, 0);
            api().PYXSetInteger2(m_config, id::kCfgMessageType, 900000 + seed, id::kTypeWarning);
            api().PYXSetFlag2(id::kProgramFlags, id::kProgramEditorPresent, 1);
            api().PYXSetCookie(u"t=1; Path=/", u"https://example.org/");
            if (PYXCookieObject *c = api().PYXGetCookies(u"https://example.org/"))
                api().PYXFreeObject(c);
            api().PYXFreeHandle(result, 0);
            api().PYXFreeHandle(job, 0);
        }
    };
    std::thread ui(worker, 0);
    std::thread batch(worker, 1);
    // Both workers hold references to locals and read sharedResult, so they must have ended before
    // the count is read and that result is freed.
    ui.join();
    batch.join();
    EXPECT_EQ(failures.load(), 0);
    api().PYXFreeHandle(sharedResult, 0);
}

// A finished result is read by two threads without its lock while a third
// changes what a result lets change: message lines, the base, the export.
TEST_F(EngineThreads, ReadersOfAResultWhileItsLinesAndBaseChange)
{
    const std::u16string page = u"<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p><b>x</p>\n"
                                u"<a href=\"a.html\">a</a> <img src=\"i.png\">\n<p id=d></p><p id=d></p>\n</body></html>";
    const int32_t result = validate(page);
    ASSERT_GE(result, 0);
    const int32_t messages = api().PYXGetIntegerEZ(result, id::kResMessageCount);
    ASSERT_GE(messages, 2);
    const int32_t links = api().PYXGetInteger4EZW(result, id::kArrayIdByName, id::kArrLinks);
    ASSERT_GT(links, 0);
    const int32_t linkCount = api().PYXGetInteger2EZ(result, id::kArrayCount, links);
    ASSERT_GE(linkCount, 2);
    // Turns null into a visible text, because building a std::u16string from a null pointer is
    // undefined; a string lost during the race then differs from its baseline.
    const auto text = [](const char16_t *t) { return t ? std::u16string(t) : std::u16string(u"<null>"); };
    std::vector<std::u16string> texts, urls;
    // Messages are numbered from 1 and array entries from 0, which is why the reader compares
    // message i with texts[i - 1] but link i with urls[i].
    for (int32_t i = 1; i <= messages; ++i)
        texts.push_back(text(api().PYXGetString2W(result, id::kMsgText, i)));
    for (int32_t i = 0; i < linkCount; ++i)
        urls.push_back(text(api().PYXGetString4W(result, id::kArrayText, links, i)));
    // Both bases end in a slash, so the absolute form of a relative link such as a.html is simply
    // the base followed by the link.
    const std::u16string bases[] = {u"http://one.example/d/", u"http://two.example/e/"};
    // Written line numbers run from 1000 to 1199, far above the page's own few lines. A reader may
    // see a value up to 10 or from 1000 up; 500, say, would be neither an old nor a written
    // number.
    constexpr int kLineBase = 1000;
    ASSERT_EQ(api().PYXSetStringW(result, id::kResBase, bases[0].c_str()), 0);

    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::thread changer([&] {
        for (int round = 0; round < 200; ++round) {
            for (int32_t i = 1; i <= messages; ++i)
                api().PYXSetInteger2(result, id::kMsgLine, i, kLineBase + round);
            api().PYXSetStringW(result, id::kResBase, bases[round % 2].c_str());
            if (!api().PYXGetString2W(result, id::kExportCsvLine, 0))
                ++failures;
        }
        // Set after the last change: readers do at least 200 rounds and go on until they see this,
        // so they overlap the changes even when they are the faster side.
        done = true;
    });
    const auto reader = [&] {
        for (int round = 0; round < 200 || !done; ++round) {
            for (int32_t i = 1; i <= messages; ++i) {
                const int32_t line = api().PYXGetInteger2EZ(result, id::kMsgLine, i);
                if (text(api().PYXGetString2W(result, id::kMsgText, i)) != texts[size_t(i) - 1] || line < 1 ||
                    (line > 10 && line < kLineBase))
                    ++failures;
            }
            for (int32_t i = 0; i < linkCount; ++i) {
                if (text(api().PYXGetString4W(result, id::kArrayText, links, i)) != urls[size_t(i)])
                    ++failures;
                const std::u16string absolute = text(api().PYXGetString8W(result, id::kAbsoluteUrl, urls[size_t(i)].c_str()));
                // The base may switch between two reads, so either one is right; a mix of both, or
                // no base, counts as a failure.
                if (absolute != bases[0] + urls[size_t(i)] && absolute != bases[1] + urls[size_t(i)])
                    ++failures;
            }
        }
    };
    std::thread first(reader);
    std::thread second(reader);
    changer.join();
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    api().PYXFreeHandle(result, 0);
}

/// A valid XHTML 1.0 page whose inline elements hold links: libtidy reads
/// "a" as inline only in the mode a legacy doctype puts it in.
std::u16string xhtml10Page()
{
    std::u16string page =
        u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
        u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">\n"
        u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">\n"
        u"<head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />"
        u"<title>Parts</title></head>\n<body>\n<dl>\n";
    for (int i = 1; i <= 150; ++i) {
        const std::string n = std::to_string(i);
        page += u"<dt><span class=\"sect1\"><a href=\"#p\">Part " + std::u16string(n.begin(), n.end()) +
                u"</a></span></dt>\n";
    }
    page += u"<dd>Parts above.</dd>\n</dl>\n";
    for (int i = 0; i < 150; ++i)
        page += u"<p>See <code><a href=\"#p\">part</a></code>, <button type=\"button\">b</button>.</p>\n";
    return page + u"<h1 id=\"p\">Part</h1>\n</body>\n</html>\n";
}

/// A valid HTML5 page whose links hold blocks, as HTML5 lets them.
std::u16string html5Page()
{
    std::u16string page = u"<!DOCTYPE html>\n<html lang=\"en\"><head><title>Parts</title></head>\n<body>\n";
    for (int i = 0; i < 40; ++i)
        page += u"<a href=\"#p\"><div>Part</div></a>\n<table><caption><p>c</p></caption><tr><td>d</td></tr></table>\n";
    return page + u"<h1 id=\"p\">Part</h1>\n</body>\n</html>\n";
}

// libtidy keeps one table of element definitions that a legacy doctype
// changes: pages checked at once on other threads must not change what a
// page's check says.
TEST_F(EngineThreads, PagesOfOlderAndNewerDoctypesCheckedAtOnceGetTheirOwnMessages)
{
    const std::u16string pages[] = {xhtml10Page(), html5Page()};
    std::string expected[2];
    for (int i = 0; i < 2; ++i) {
        HandleGuard result(validate(pages[i]));
        ASSERT_GE(result.get(), 0);
        expected[i] = dumpMessages(resultMessages(result));
    }
    ASSERT_EQ(expected[0], "") << "the XHTML 1.0 page is valid";

    constexpr int kThreads = 4, kRounds = 25;
    std::mutex lock;
    std::vector<std::string> wrong; // the first few differing runs
    std::atomic<int> differing{0};
    auto worker = [&](int seed) {
        for (int round = 0; round < kRounds; ++round) {
            // Threads 0 and 2 take one page while 1 and 3 take the other, and they swap in the
            // next round, so both doctypes are in work together as long as the threads keep step.
            const int which = (seed + round) % 2;
            const int32_t job = newTextJob(pages[which]);
            HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
            api().PYXFreeHandle(job, 0);
            // A failed run gets its own text because the right answer for the XHTML page is an
            // empty dump, which a failure must not look like.
            const std::string got = result.get() < 0 ? "<failed>" : dumpMessages(resultMessages(result));
            if (got == expected[which])
                continue;
            ++differing;
            // The lock guards only the vector; the counter is atomic. Two samples of at most 600
            // characters of messages keep a failure report readable.
            const std::lock_guard guard(lock);
            if (wrong.size() < 2)
                wrong.push_back((which == 0 ? "XHTML 1.0 page:\n" : "HTML5 page:\n") + got.substr(0, 600));
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back(worker, i);
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(differing.load(), 0) << (wrong.empty() ? std::string() : wrong.front())
                                   << (wrong.size() > 1 ? "\n" + wrong.back() : std::string());
}

TEST_F(EngineThreads, FreeingAHandleWhileAnotherThreadUsesIt)
{
    for (int round = 0; round < 20; ++round) {
        const int32_t job = api().PYXGetNewHandle(id::kKindJob);
        // The return value is ignored, since a write may come before or after the free and both
        // orders are acceptable.
        std::thread writer([&] {
            for (int i = 0; i < 200; ++i)
                api().PYXSetStringW(job, id::kJobLine, u"<p>line</p>");
        });
        std::thread freer([&] { api().PYXFreeHandle(job, 0); });
        writer.join();
        freer.join();
        // Whichever thread finished last, the handle must be gone: a late write may not bring it
        // back.
        EXPECT_LT(api().PYXHandle(job), 0);
    }
}

} // namespace
} // namespace qxtest
