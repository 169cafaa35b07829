// Every HTML page of Debian's python3-doc through the engine: nothing fails
// or crashes, and a second run of a page gives the same counts.
#include "engineapi.h"

#include <QDirIterator>

using namespace qx::engine;

namespace qxtest {
namespace {

class EnginePythonDoc : public EngineTest {};

TEST_F(EnginePythonDoc, EveryPageValidatesWithStableCounts)
{
    QStringList pages;
    QDirIterator it(QStringLiteral("/usr/share/doc/python3/html"), {QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext())
        pages.append(it.next());
    if (pages.isEmpty())
        GTEST_SKIP() << "python3-doc is not installed";
    pages.sort();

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
        return counts;
    };
    int64_t messages = 0;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const auto first = run(pages[i]);
        messages += first[0];
        // Every seventh page runs twice (the suite runs under sanitizers).
        if (i % 7 == 0) {
            EXPECT_EQ(run(pages[i]), first) << pages[i].toStdString();
        }
    }
    EXPECT_GT(pages.size(), 100);
    EXPECT_GT(messages, 0);
}

} // namespace
} // namespace qxtest
