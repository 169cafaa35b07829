/* The engine's background link checker. Callers queue links (with the
 * credentials, user agent and language to check each with), start a run and
 * poll counters and results while the checker works in threads of its own.
 * Results are cached by URL, so a link shared by many documents is checked
 * once until the cache is reset. A host whose name did not resolve (or
 * whose lookup timed out), or that refused a connection, is remembered for
 * the rest of the run: its other links fail at once with the same status.
 * Every member is safe to call from any thread; results and counters are
 * copies taken under one lock. */
#pragma once

#include "engine/engineprivate.h"

#include "engine/linkcheck/checkqueue.h"
#include "engine/linkcheck/cookiesource.h"
#include "engine/linkcheck/linkcheckoptions.h"
#include "engine/linkcheck/linkresult.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qx::linkcheck {

class HttpTransferPool;

class LinkChecker {
public:
    explicit LinkChecker(LinkCheckOptions options = {});
    ~LinkChecker(); // forces a running check to stop and waits for its thread
    LinkChecker(const LinkChecker &) = delete;
    LinkChecker &operator=(const LinkChecker &) = delete;

    // Settings of the next run.
    void setOptions(const LinkCheckOptions &options);
    LinkCheckOptions options() const;
    // The cookie store requests read and feed; none by default.
    void setCookieSource(std::shared_ptr<CookieSource> cookies);
    // Called on the checker's thread with each local link checked (its URL
    // as queued) before its result is kept, so that what callers will ask
    // of the file is ready when they learn that it was checked. None by
    // default; set before a run starts.
    using FileCheckedHook = std::function<void(const QString &url, const LinkResult &result)>;
    void setFileCheckedHook(FileCheckedHook hook);

    // Queues a link; returns its index, or a QueueSkip (negative) when the
    // link is not checked: not checkable, already queued, already cached.
    // A running check picks the link up unless its flags hold it.
    int queue(const LinkRequest &request);
    // Per-index settings; false for an unknown index or a started check.
    bool setField(int index, LinkField field, const QString &value);
    // Sets or clears flag bits of a queued link (clearing FlagHold releases it).
    bool setFlags(int index, uint32_t mask, bool on);
    uint32_t flags(int index) const;
    // Starts a new round: forgets finished links (results stay cached) so
    // that the counters count from 0. Nothing happens while a check runs;
    // returns whether it was done.
    bool resetQueue();
    // Forgets every cached result (links in progress stay).
    void resetCache();

    // Starts checking the queued links on the checker's threads. Progress goes
    // to the local socket progressSocket (none when empty). Returns false when
    // a check is running already (it takes new links as they come).
    bool start(const QString &progressSocket = {});
    // Asks a running check to stop; the links not checked stay unchecked
    // and may be queued again. The stopped flag is set when it ended.
    void abort();
    // Stops at once for shutdown: the checker reports idle immediately.
    void forceStop();
    // Forces a running check to stop and waits until its thread is gone
    // (before the library is unloaded). The checker stays usable.
    void stopAndWait();
    // True after a check ended by abort, until clearStopped.
    bool stopped() const;
    void clearStopped();
    // Waits up to timeoutMs for a running check to end; true when idle.
    bool waitIdle(int timeoutMs) const;

    // Links of the current round (ready, running or done), links checked,
    // and links still to do while a check runs (0 when idle).
    int toCheck() const;
    int checked() const;
    int running() const;
    // Links ready to check that no run has taken yet.
    int waiting() const;

    // The result for a URL as queued; none when the URL is unknown. The
    // status is negative while the link waits or runs.
    std::optional<LinkResult> result(const QString &url) const;

private:
    void run(const QString &progressSocket);
    // Hands ready links to the pool; returns the ones checked on the spot
    // (local files, malformed URLs). Called with m_mutex held.
    std::vector<CheckWork> takeReady(HttpTransferPool &pool);
    // Stores a result; a host it found unreachable is remembered. Called
    // with m_mutex held.
    void finishLocked(int index, const LinkResult &result);
    // The result of a link to a host remembered as unreachable; none for
    // others. Called with m_mutex held.
    std::optional<LinkResult> deadHostResult(const CheckWork &work) const;
    void wakeLocked();

    // Shared by the readers of results, which a batch run asks from
    // several threads at once; every change holds it alone. Each reader
    // writes its count: on a cache line of its own, away from the fields
    // (and the guard of the checker's instance) that are only read.
    alignas(64) mutable std::shared_mutex m_mutex;
    alignas(64) mutable std::condition_variable_any m_idle;
    LinkCheckOptions m_options;
    std::shared_ptr<CookieSource> m_cookies;
    FileCheckedHook m_fileChecked;
    CheckQueue m_queue;
    // Hosts that failed in this run, with the result that said so: by host
    // name for a name that did not resolve in time, by scheme://host:port
    // for a refused connection.
    QHash<QString, LinkResult> m_deadHosts;
    std::thread m_thread;
    bool m_running = false;            // a run is active (counts as working)
    HttpTransferPool *m_pool = nullptr; // the active run's pool, for wake-ups
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_forced{false};
    bool m_stopped = false;
};

} // namespace qx::linkcheck
