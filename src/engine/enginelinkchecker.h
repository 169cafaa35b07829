/*
 * The engine's link checker behind the numbered ids: the queue (17009,
 * 28000-28004, 39000, 4016), counters (16001, 16002, 16012, 16031), results
 * by URL (25003, 25007, 25017, 24000, 24001, 24004), link-check jobs and the
 * abort bits of program flag word 26000. One checker for the whole program;
 * it reads and feeds the engine's cookie store.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/engineobject.h"
#include "engine/linkcheck/linkchecker.h"

#include <QHash>
#include <QString>

#include <array>
#include <atomic>
#include <mutex>

namespace qx::engine {

class EngineJob;

/// Runs a link-check job (5001 kind 7): starts the queued links with the
/// proxy of the configuration; the job's first line names the socket that
/// progress goes to. A result handle, or kRunBusy / kRunNothingToDo.
int32_t runLinkCheckJob(EngineJob &job, int32_t configuration, std::u16string_view jobText);

class EngineLinkChecker {
public:
    static EngineLinkChecker &instance();

    /// 16001, 16002, 16012, 16031; nullopt for other ids.
    std::optional<IntAnswer> getInteger(int32_t id);
    /// 16001 (0 resets the cache), 16031; nullopt for other ids.
    std::optional<int32_t> setInteger(int32_t id, int32_t value);
    /// 17009: queues a URL; its index, kQueueNoIndex when it is queued or
    /// checked already or not checkable, kBadArgument for a null text.
    int32_t queueUrl(TextArg url);
    /// 28000-28004 by queue index; nullopt for other ids.
    std::optional<int32_t> setQueueString(int32_t id, int32_t index, TextArg text);
    /// 39000 by queue index; nullopt for other ids.
    std::optional<int32_t> setQueueFlag(int32_t id, int32_t index, uint32_t mask, bool on);
    /// 25003, 25007, 25017, 25021 by URL; nullopt for other ids.
    std::optional<IntAnswer> resultInteger(int32_t id, std::u16string_view url);
    /// 24000, 24001, 24004 by URL (null until the link was checked); nullopt
    /// for other ids.
    std::optional<TextAnswer> resultString(int32_t id, std::u16string_view url);
    /// 4016 set on a configuration: a new round of queued links.
    void resetQueue();
    /// Whether the current round has links (queued, running or done).
    bool hasLinks() const { return m_checker.toCheck() > 0; }
    /// A link-check job: starts the queued links with the configuration's
    /// proxy; progress goes to progressSocket. 0, kRunBusy or kRunNothingToDo.
    int32_t startJob(const linkcheck::LinkCheckOptions &options, const QString &progressSocket);
    /// Program flag word 26000: the bits the checker owns, applied after a
    /// set (1 abort, 64 force stop, 512 cleared) and merged into a read.
    void applyProgramFlag(uint32_t mask, bool on);
    uint32_t programFlagBits() const;
    /// Stops any check and waits for its thread (before the engine is unloaded).
    void shutdown();

private:
    EngineLinkChecker();
    /// The checker's result for a URL, bad when its fragment names no
    /// anchor of a page whose anchors are known (a local HTML file, a web
    /// page the run checked); null when the URL was never queued. The
    /// result is the calling thread's own and lasts until its next call.
    /// final (when given) says whether it is final: checked, its fragment
    /// judged.
    const linkcheck::LinkResult *resultOf(std::u16string_view url, bool *final = nullptr) const;
    void forgetFragments();
    // Whether a link URL's fragment names an anchor, by URL. A batch run
    // asks from several threads at once: each shard has its own lock.
    struct FragmentShard {
        std::mutex lock;
        QHash<QString, bool> found;
    };
    FragmentShard &fragmentShard(const QString &url) const;

    std::optional<linkcheck::LinkResult> judgedResultOf(const QString &url, bool &final) const;

    linkcheck::LinkChecker m_checker;
    mutable std::array<FragmentShard, 64> m_fragments;
    // Moves on whenever a final result may change (the cache or the
    // fragments forgotten): a thread's last final answer is kept only while
    // it stays the same.
    std::atomic<uint64_t> m_generation{0};
};

} // namespace qx::engine
