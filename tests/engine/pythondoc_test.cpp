// Every HTML page of Debian's python3-doc through the engine: nothing fails
// or crashes, no CSS value is taken for wrong, and a second run of a page
// gives the same counts. The pages
// are dealt into slices, one test each, so CTest can run the slices side by
// side (the entry is split in tests/engine/CMakeLists.txt).
#include "engineapi.h"

#include <QDirIterator>

using namespace qx::engine;

namespace qxtest {
namespace {

constexpr int kSlices = 8;

const QStringList &pythonDocPages()
{
    static const QStringList pages = [] {
        QStringList found;
        QDirIterator it(QStringLiteral("/usr/share/doc/python3/html"), {QStringLiteral("*.html")}, QDir::Files,
                        QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
        while (it.hasNext())
            found.append(it.next());
        found.sort();
        return found;
    }();
    return pages;
}

class EnginePythonDoc : public EngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(EnginePythonDoc, EveryPageValidatesWithStableCounts)
{
    const QStringList &pages = pythonDocPages();
    if (pages.isEmpty())
        GTEST_SKIP() << "python3-doc is not installed";
    ASSERT_GT(pages.size(), 100);

    auto run = [&](const QString &page) {
        HandleGuard job(api().PYXGetNewHandle(id::kKindJob));
        api().PYXSetInteger(job, id::kJobKind, id::kDocHtml);
        api().PYXSetInteger(job, id::kJobInputKind, id::kInputFile);
        api().PYXSetStringW(job, id::kJobName, reinterpret_cast<const char16_t *>(page.utf16()));
        HandleGuard result(api().PYXRunJob(0, m_config, job, 0));
        EXPECT_GE(result.get(), 0) << page.toStdString() << ": " << u8(api().PYXGetStringW(job, id::kJobFailureText));
        std::array<int32_t, 4> counts{
            api().PYXGetIntegerEZ(result, id::kResMessageCount), api().PYXGetIntegerEZ(result, id::kResErrors),
            api().PYXGetInteger2EZ(result, id::kArrayCount, api().PYXGetInteger4EZW(result, id::kArrayIdByName, id::kArrLinks)),
            api().PYXGetIntegerEZ(result, id::kResStructureCount)};
        // The pages' CSS is valid: no message on a CSS value.
        for (int32_t m = 1; m <= counts[0]; ++m) {
            const int32_t messageId = api().PYXGetInteger2EZ(result, id::kMsgId, m);
            EXPECT_FALSE(messageId >= 5013 && messageId <= 5026) << page.toStdString() << ": message " << messageId;
        }
        return counts;
    };
    int64_t messages = 0;
    for (qsizetype i = GetParam(); i < pages.size(); i += kSlices) {
        const auto first = run(pages[i]);
        messages += first[0];
        // Every seventh page runs twice (the suite runs under sanitizers).
        if (i % 7 == 0) {
            EXPECT_EQ(run(pages[i]), first) << pages[i].toStdString();
        }
    }
    EXPECT_GT(messages, 0);
}

INSTANTIATE_TEST_SUITE_P(Slices, EnginePythonDoc, ::testing::Range(0, kSlices));

} // namespace
} // namespace qxtest
