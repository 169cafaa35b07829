/*
 * Binds the engine's functions from a shared library and drives them for the tests: a page goes in
 * as a job handle filled line by line, a run yields a result handle, and its messages are copied
 * into plain structs to compare with an expected id and place. Calls go through one process-wide
 * table of entry points, so tests share the engine's state. The fixture therefore frees handles
 * before and after a test, and sets up its configuration before a job runs.
 */
#include "engineapi.h"
#include "buildpaths.h"

#include <dlfcn.h>

#include <algorithm>

namespace qxtest {

EngineApi loadEngine(const char *path)
{
    EngineApi api;
    api.module = ::dlopen(path, RTLD_NOW | RTLD_LOCAL);
    // On failure bound stays 0, which SetUp turns into a failed test before it calls an entry
    // point.
    if (!api.module)
        return api;
    api.bound = api.bind([&api](const char *name) { return ::dlsym(api.module, name); });
    return api;
}

const EngineApi &engine()
{
    static const EngineApi api = loadEngine(QX_ENGINE_LIBRARY);
    return api;
}

std::u16string copyText(const char16_t *text) { return text ? std::u16string(text) : std::u16string(u"<null>"); }
bool isNull(const char16_t *text) { return text == nullptr; }

std::vector<EngineMessage> resultMessages(int32_t result)
{
    using namespace qx::engine;
    const EngineApi &api = engine();
    std::vector<EngineMessage> out;
    // Messages are indexed from 1, so the last index equals the count; a count of 0 gives an empty
    // list.
    for (int32_t i = 1, n = api.PYXGetIntegerEZ(result, id::kResMessageCount); i <= n; ++i)
        out.push_back({api.PYXGetInteger2EZ(result, id::kMsgKind, i), api.PYXGetInteger2EZ(result, id::kMsgLine, i),
            api.PYXGetInteger2EZ(result, id::kMsgCharacter, i), api.PYXGetInteger2EZ(result, id::kMsgId, i),
            u8(copyText(api.PYXGetString2W(result, id::kMsgText, i)))});
    return out;
}

std::string dumpMessages(const std::vector<EngineMessage> &all)
{
    std::string out;
    for (const EngineMessage &m : all)
        out += std::to_string(m.line) + ":" + std::to_string(m.character) + " [" + std::to_string(m.id) + "] " +
            m.text + "\n";
    return out;
}

std::pair<int, int> placeOf(const std::string &page, const std::string &part)
{
    const size_t at = page.find(part);
    const std::string before = page.substr(0, at);
    const size_t lineStart = before.rfind('\n') + 1;
    const int line = static_cast<int>(std::count(before.begin(), before.end(), '\n')) + 1;
    return {line, static_cast<int>(u16(before.substr(lineStart).c_str()).size()) + 1};
}

void expectOneMessageOrNone(const std::vector<EngineMessage> &all, const std::string &page, int id, int32_t kind,
    const std::string &at, const std::string &says)
{
    if (id == 0) {
        EXPECT_TRUE(all.empty()) << dumpMessages(all);
        return;
    }
    ASSERT_EQ(all.size(), 1u) << dumpMessages(all);
    const EngineMessage &m = all.front();
    EXPECT_EQ(m.id, id) << dumpMessages(all);
    EXPECT_EQ(m.kind, kind) << dumpMessages(all);
    // placeOf does not report a missing part: it would return the end of the page instead.
    ASSERT_NE(page.find(at), std::string::npos) << at;
    const auto [line, character] = placeOf(page, at);
    EXPECT_EQ(m.line, line) << dumpMessages(all);
    EXPECT_EQ(m.character, character) << dumpMessages(all);
    EXPECT_NE(m.text.find(says), std::string::npos) << m.text;
}

HandleGuard::~HandleGuard()
{
    if (m_handle >= 0)
        engine().PYXFreeHandle(m_handle, 0);
}

void EngineTest::SetUp()
{
    QxTest::SetUp();
    // A fatal failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(api().bound, 59) << ::dlerror();
    api().PYXFreeHandle(0, qx::engine::id::kFreeAll);
    m_config = api().PYXGetNewHandle(qx::engine::id::kKindConfiguration);
    ASSERT_GE(m_config, 0);
    ASSERT_GE(api().PYXSetStringW(m_config, qx::engine::id::kCfgCallerName, u"PYXEditor"), 0);
    ASSERT_GE(api().PYXReadFromRegistry(m_config, 0), 0);
    ASSERT_GE(api().PYXHTMLConfiguration(0, m_config, qx::engine::id::kCfgLoad), 0);
}

void EngineTest::TearDown()
{
    api().PYXFreeHandle(0, qx::engine::id::kFreeAll);
    QxTest::TearDown();
}

int32_t EngineTest::newTextJob(const std::u16string &text, int32_t kind, int32_t mode)
{
    using namespace qx::engine;
    const int32_t job = api().PYXGetNewHandle(id::kKindJob);
    if (job < 0)
        return job;
    api().PYXSetInteger(job, id::kJobKind, kind);
    api().PYXSetInteger(job, id::kJobMode, mode);
    api().PYXSetInteger(job, id::kJobReset, 0);
    api().PYXSetStringW(job, id::kJobName, u"test.html");
    size_t start = 0;
    while (true) {
        // Text ending in a newline adds a last empty line: "a\n" is sent as "a" and "", and empty
        // text as one empty line.
        const size_t nl = text.find(u'\n', start);
        const std::u16string line = text.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
        api().PYXSetStringW(job, id::kJobLine, line.c_str());
        if (nl == std::u16string::npos)
            break;
        start = nl + 1;
    }
    return job;
}

int32_t EngineTest::validate(const std::u16string &text, int32_t kind, int32_t mode)
{
    // The guard frees the job once the run has returned; the result handle is left to the caller
    // to free.
    HandleGuard job(newTextJob(text, kind, mode));
    return api().PYXRunJob(0, m_config, job, 0);
}

} // namespace qxtest
