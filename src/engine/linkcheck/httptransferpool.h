/* HTTP(S) link checks on libcurl's multi interface: one thread drives every
 * transfer, connections are reused per host and limited in number. A check
 * is HEAD first, GET where a server refuses HEAD; redirects are followed one
 * hop at a time so that each hop is recorded, its cookies are sent and
 * credentials never leave the link's own host. */
#pragma once

#include "engine/engineprivate.h"

#include "engine/linkcheck/checkqueue.h"
#include "engine/linkcheck/linkcheckoptions.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <memory>
#include <utility>
#include <vector>

typedef void CURLM;
typedef void CURL;

namespace qx::linkcheck {

class CookieSource;
struct Transfer;

class HttpTransferPool {
public:
    HttpTransferPool(const LinkCheckOptions &options, std::shared_ptr<CookieSource> cookies);
    ~HttpTransferPool(); // cancels what still runs
    HttpTransferPool(const HttpTransferPool &) = delete;
    HttpTransferPool &operator=(const HttpTransferPool &) = delete;

    // True when a new transfer to the host fits the connection limits.
    bool canStart(const QString &hostKey) const;
    // Number of checks in progress.
    int active() const { return int(m_transfers.size()); }
    // Takes an Http target; it starts on the next run(). Only book-keeping
    // happens here, so callers may hold their locks.
    void start(const CheckWork &work);
    // Drives the transfers for up to timeoutMs (less when something happens
    // or wakeUp is called); returns the checks that ended, by queue index.
    std::vector<std::pair<int, LinkResult>> run(int timeoutMs);
    // Ends a wait in run() early; safe from any thread.
    void wakeUp();
    // Drops every transfer unfinished.
    void cancelAll();

private:
    CURL *takeEasy();
    void configure(Transfer &t);
    bool handleDone(Transfer &t, int curlCode, LinkResult &result);
    void release(CURL *easy);
    std::vector<std::pair<int, LinkResult>> refuseAll(int timeoutMs);

    LinkCheckOptions m_options;
    std::shared_ptr<CookieSource> m_cookies;
    CURLM *m_multi = nullptr;
    std::map<CURL *, std::unique_ptr<Transfer>> m_transfers;
    std::map<QString, int> m_perHost;
    std::vector<CURL *> m_idle;
    std::vector<CURL *> m_toLaunch;
    // Without libcurl (m_multi null): the checks to fail, and run()'s wait.
    std::vector<CheckWork> m_refused;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_woken = false;
};

} // namespace qx::linkcheck
