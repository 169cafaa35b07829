// The UI thread and a batch thread call the engine at the same time: each
// works on its own handles while both share the configuration, the program
// values and the cookie store. Run under ThreadSanitizer too (scripts/build tsan).
#include "engineapi.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace qx::engine;

namespace qxtest {
namespace {

class EngineThreads : public EngineTest {};

TEST_F(EngineThreads, TwoThreadsValidateAndReadAtOnce)
{
    const std::u16string page =
        u"<!DOCTYPE html>\n<html><head><title>t</title></head><body>\n<p><b>x</p>\n<a href=\"a.html\">a</a>\n</body></html>";
    std::atomic<int> failures{0};
    const int32_t sharedResult = validate(page);
    ASSERT_GE(sharedResult, 0);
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
    const auto text = [](const char16_t *t) { return t ? std::u16string(t) : std::u16string(u"<null>"); };
    std::vector<std::u16string> texts, urls;
    for (int32_t i = 1; i <= messages; ++i)
        texts.push_back(text(api().PYXGetString2W(result, id::kMsgText, i)));
    for (int32_t i = 0; i < linkCount; ++i)
        urls.push_back(text(api().PYXGetString4W(result, id::kArrayText, links, i)));
    const std::u16string bases[] = {u"http://one.example/d/", u"http://two.example/e/"};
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

TEST_F(EngineThreads, FreeingAHandleWhileAnotherThreadUsesIt)
{
    for (int round = 0; round < 20; ++round) {
        const int32_t job = api().PYXGetNewHandle(id::kKindJob);
        std::thread writer([&] {
            for (int i = 0; i < 200; ++i)
                api().PYXSetStringW(job, id::kJobLine, u"<p>line</p>");
        });
        std::thread freer([&] { api().PYXFreeHandle(job, 0); });
        writer.join();
        freer.join();
        EXPECT_LT(api().PYXHandle(job), 0);
    }
}

} // namespace
} // namespace qxtest
