/* The link checker: queue and cache under one lock, one run thread that
 * drives the HTTP pool and checks local links, a progress reporter. */
#include "engine/linkcheck/linkchecker.h"

#include "engine/linkcheck/filecheck.h"
#include "engine/linkcheck/httptransferpool.h"
#include "engine/linkcheck/progressreporter.h"
#include "engine/linkcheck/statustexts.h"

#include <QUrl>

#include <chrono>

namespace qx::linkcheck {

namespace {

// Longest wait of the run loop, so an abort is seen quickly even when a
// wake-up is missed.
constexpr int kPollMs = 100;

// The key a failed result remembers its host by; empty for a failure
// that says nothing of the host.
QString deadHostKey(const LinkResult &r)
{
    // finalUrl is where the redirects ended, so a failure after a redirect is charged to the host
    // it led to, not to the link's own.
    if (r.status != StatusBad || r.finalUrl.isEmpty())
        return {};
    // A name that does not resolve fails for every scheme and port, so the key is the bare host
    // name.
    if (r.statusText == failureText(Failure::HostNotFound) || r.lookupTimedOut)
        return QUrl(r.finalUrl).host().toLower();
    // A refused connection concerns one scheme, host and port only: a refusal on port 443 leaves
    // links to the same host's port 80 to be tried.
    if (r.statusText == failureText(Failure::CantConnect))
        return hostKeyOf(r.finalUrl.toLatin1());
    return {};
}

// Serves the work that takeReady() keeps from the pool. Whatever is not a local file ends here as
// a bad URL, with the text as queued in finalUrl because nothing was fetched.
LinkResult checkOnTheSpot(const CheckWork &work)
{
    if (work.target.kind == LinkTarget::File)
        return checkLocalFile(work.target.path);
    LinkResult r;
    r.status = StatusBad;
    r.statusText = failureText(Failure::BadUrl);
    r.finalUrl = work.request.url;
    return r;
}

} // namespace

LinkChecker::LinkChecker(LinkCheckOptions options)
    : m_options(std::move(options))
{
}

LinkChecker::~LinkChecker()
{
    stopAndWait();
}

void LinkChecker::stopAndWait()
{
    forceStop();
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        // The handle is moved out so that the join happens without m_mutex: run() takes that lock
        // to finish, and joining under it would deadlock. It also leaves m_thread empty, so a
        // second caller has nothing to join.
        thread = std::move(m_thread);
    }
    if (thread.joinable())
        thread.join();
}

void LinkChecker::setOptions(const LinkCheckOptions &options)
{
    std::lock_guard lock(m_mutex);
    m_options = options;
}

LinkCheckOptions LinkChecker::options() const
{
    std::lock_guard lock(m_mutex);
    return m_options;
}

void LinkChecker::setCookieSource(std::shared_ptr<CookieSource> cookies)
{
    std::lock_guard lock(m_mutex);
    m_cookies = std::move(cookies);
}

void LinkChecker::setFileCheckedHook(FileCheckedHook hook)
{
    std::lock_guard lock(m_mutex);
    m_fileChecked = std::move(hook);
}

void LinkChecker::wakeLocked()
{
    if (m_pool)
        m_pool->wakeUp();
}

int LinkChecker::queue(const LinkRequest &request)
{
    std::lock_guard lock(m_mutex);
    const int index = m_queue.add(request);
    if (index >= 0 && m_queue.hasReady())
        wakeLocked();
    return index;
}

bool LinkChecker::setField(int index, LinkField field, const QString &value)
{
    std::lock_guard lock(m_mutex);
    return m_queue.setField(index, field, value);
}

bool LinkChecker::setFlags(int index, uint32_t mask, bool on)
{
    std::lock_guard lock(m_mutex);
    const bool ok = m_queue.setFlags(index, mask, on);
    if (ok && m_queue.hasReady())
        wakeLocked();
    return ok;
}

uint32_t LinkChecker::flags(int index) const
{
    std::lock_guard lock(m_mutex);
    return m_queue.flags(index);
}

bool LinkChecker::resetQueue()
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return false;
    m_queue.dropFinished();
    return true;
}

void LinkChecker::resetCache()
{
    std::lock_guard lock(m_mutex);
    m_queue.resetCache();
    m_deadHosts.clear();
}

bool LinkChecker::start(const QString &progressSocket)
{
    std::thread previous;
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return false;
        // The last run's thread stays joinable after it ended, and assigning a new thread over it
        // would terminate the process. The join below is done unlocked so that other callers are
        // not held up.
        previous = std::move(m_thread);
    }
    if (previous.joinable())
        previous.join(); // its run is over; only its last progress message may be on the way
    std::lock_guard lock(m_mutex);
    if (m_running || m_thread.joinable())
        return false; // another caller started meanwhile
    m_queue.dropFinished();
    m_deadHosts.clear();
    m_abort = false;
    m_forced = false;
    // Set before the thread exists, so waitIdle() called right after start() cannot take the
    // checker for idle. The new thread blocks on m_mutex in run() until this function lets go of
    // it.
    m_running = true;
    m_thread = std::thread([this, progressSocket] { run(progressSocket); });
    return true;
}

void LinkChecker::abort()
{
    std::lock_guard lock(m_mutex);
    if (!m_running)
        return;
    m_abort = true;
    wakeLocked();
}

void LinkChecker::forceStop()
{
    std::lock_guard lock(m_mutex);
    if (!m_running)
        return;
    m_forced = true;
    m_abort = true;
    wakeLocked();
}

bool LinkChecker::stopped() const
{
    std::lock_guard lock(m_mutex);
    return m_stopped;
}

void LinkChecker::clearStopped()
{
    std::lock_guard lock(m_mutex);
    m_stopped = false;
}

bool LinkChecker::waitIdle(int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // A negative timeout counts as 0 and just tests the state. The wait gives up m_mutex, which
    // run() needs to clear m_running.
    return m_idle.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)), [this] { return !m_running; });
}

int LinkChecker::toCheck() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.total();
}

int LinkChecker::checked() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.finished();
}

int LinkChecker::running() const
{
    std::lock_guard lock(m_mutex);
    if (!m_running || m_forced)
        return 0;
    return m_queue.total() - m_queue.finished();
}

int LinkChecker::waiting() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.readyCount();
}

std::optional<LinkResult> LinkChecker::result(const QString &url) const
{
    std::shared_lock lock(m_mutex);
    return m_queue.result(url);
}

std::optional<LinkResult> LinkChecker::deadHostResult(const CheckWork &work) const
{
    if (work.target.kind != LinkTarget::Http || m_deadHosts.isEmpty())
        return std::nullopt;
    // The exact scheme, host and port are tried first, then the bare name, matching the two kinds
    // of key deadHostKey() makes.
    auto dead = m_deadHosts.constFind(work.target.hostKey);
    if (dead == m_deadHosts.cend())
        dead = m_deadHosts.constFind(QUrl::fromEncoded(work.target.fetchUrl).host().toLower());
    if (dead == m_deadHosts.cend())
        return std::nullopt;
    LinkResult r = *dead;
    r.detail = QStringLiteral("Not tried: an earlier link to the host failed so (%1)").arg(dead->finalUrl);
    r.responseMs = 0;
    r.finalUrl = QString::fromLatin1(work.target.fetchUrl);
    return r;
}

void LinkChecker::finishLocked(int index, const LinkResult &result)
{
    m_queue.finish(index, result);
    const QString host = deadHostKey(result);
    if (!host.isEmpty() && !m_deadHosts.contains(host))
        m_deadHosts.insert(host, result);
}

std::vector<CheckWork> LinkChecker::takeReady(HttpTransferPool &pool)
{
    std::vector<CheckWork> onTheSpot;
    const auto canStart = [&pool](const QString &host) { return pool.canStart(host); };
    while (auto work = m_queue.takeNext(canStart)) {
        // Tested at the moment of taking, so links queued before the host failed are caught too.
        // They finish without using a connection.
        if (const std::optional<LinkResult> dead = deadHostResult(*work))
            m_queue.finish(work->index, *dead);
        else if (work->target.kind == LinkTarget::Http)
            pool.start(*work);
        else
            onTheSpot.push_back(std::move(*work));
    }
    return onTheSpot;
}

void LinkChecker::run(const QString &progressSocket)
{
    using Clock = std::chrono::steady_clock;
    LinkCheckOptions options;
    std::shared_ptr<CookieSource> cookies;
    FileCheckedHook fileChecked;
    {
        std::lock_guard lock(m_mutex);
        options = m_options;
        cookies = m_cookies;
        fileChecked = m_fileChecked;
    }
    ProgressReporter progress(progressSocket, options.progressIntervalMs);
    auto pool = std::make_unique<HttpTransferPool>(options, cookies);
    auto linger = std::chrono::milliseconds(std::max(0, options.lingerMs));
    auto lastWork = Clock::now();
    {
        std::lock_guard lock(m_mutex);
        m_pool = pool.get();
        progress.update(m_queue.finished(), m_queue.total());
    }
    while (!m_abort) {
        std::vector<CheckWork> onTheSpot;
        bool ready = false;
        {
            std::lock_guard lock(m_mutex);
            onTheSpot = takeReady(*pool);
            // Once takeReady() took all it could, links still ready are waiting for the pool's
            // limits. They count as work, so the run does not end while they wait.
            ready = m_queue.hasReady();
            // A caller waiting for more links may shorten the wait meanwhile.
            linger = std::chrono::milliseconds(std::max(0, m_options.lingerMs));
        }
        for (const CheckWork &work : onTheSpot) {
            // File access and the hook run without m_mutex, so a slow disk does not block callers
            // and the hook may query the checker.
            const LinkResult result = checkOnTheSpot(work);
            if (fileChecked && work.target.kind == LinkTarget::File)
                fileChecked(work.request.url, result);
            std::lock_guard lock(m_mutex);
            m_queue.finish(work.index, result);
        }
        const bool busy = pool->active() > 0 || ready || !onTheSpot.empty();
        // The idle clock restarts on each pass with work. With lingerMs 500 the run ends on the
        // first idle pass at least 500 ms after the last busy one; with 0 it ends on the first
        // idle pass.
        if (busy)
            lastWork = Clock::now();
        else if (Clock::now() - lastWork >= linger)
            break;
        // After on-the-spot work the pool is only polled, since more links may be ready by now.
        // Otherwise the loop does its waiting here, cut short by wakeUp().
        const auto results = pool->run(onTheSpot.empty() ? kPollMs : 0);
        std::lock_guard lock(m_mutex);
        for (const auto &[index, result] : results)
            finishLocked(index, result);
        progress.update(m_queue.finished(), m_queue.total());
    }
    const bool aborted = m_abort;
    pool->cancelAll();
    {
        std::lock_guard lock(m_mutex);
        // Cleared under the lock before the pool is destroyed below, so wakeLocked() cannot call
        // into a pool that is gone.
        m_pool = nullptr;
        if (aborted) {
            m_queue.dropUnfinished();
            m_stopped = true;
        }
        // Changed in the same locked section as the queue and m_stopped, so whoever sees the
        // checker idle also sees the final state of both.
        m_running = false;
        m_abort = false;
    }
    pool.reset();
    m_idle.notify_all();
    progress.finish();
}

} // namespace qx::linkcheck
