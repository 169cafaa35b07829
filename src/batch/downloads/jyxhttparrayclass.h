/*
 * JyxHttpArrayClass: one slot of the pool of HTTP clients that fetch the URL
 * targets of a batch run. A slot carries one request from start to end:
 * its client, when it started, the URL being fetched and the last two
 * redirect locations, and the target it is for. Slots are never reused for
 * a second request; a done slot is replaced by a fresh one.
 *
 * JyxHttpPool: the slots of one run with the lock under which the time-out
 * check inspects them. The pool, its slots and their clients live on the
 * job thread, which drives the clients' events, and go before it ends.
 */
#pragma once

#include "platform/httpclient.h"
#include "support/strstorew.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class BatchWizTargetClass;

class JyxHttpArrayClass {
public:
    // state bits.
    static constexpr uint32_t kNew = 0x1;
    static constexpr uint32_t kTimedOut = 0x2;
    static constexpr uint32_t kReleaseRequested = 0x4;
    static constexpr uint32_t kCompletionHandled = 0x8;
    static constexpr uint32_t kRequestDone = 0x10;
    // A done slot whose client still says busy is given up after this long.
    static constexpr double kStaleSeconds = 300.0;

    // State kNew, no texts, a new client whose tag is this slot.
    JyxHttpArrayClass();
    // The client is disconnected from its handlers and its request dropped
    // before it is freed. Never called from inside one of its events.
    ~JyxHttpArrayClass();
    JyxHttpArrayClass(const JyxHttpArrayClass &) = delete;
    JyxHttpArrayClass &operator=(const JyxHttpArrayClass &) = delete;

    // Clears kNew (when set) and starts the clock.
    void restartIfNew();
    // kRequestDone; the client lets go of its receive stream (returned, may
    // be null).
    std::unique_ptr<QIODevice> setRequestDone();
    void setReleaseRequested() { state |= kReleaseRequested; }
    // Seconds since the start tick.
    double getSecondsSinceStart() const;
    // A request runs: started and not done, or done while the client still
    // says busy within kStaleSeconds.
    bool isActive() const;
    // The slot may be taken again: never started, or done and its client
    // idle (or stale).
    bool isReusable() const;

    // The slot of a client (its tag); null for a client without one.
    static JyxHttpArrayClass *ofClient(const qx::platform::HttpClient *client);

    std::unique_ptr<qx::platform::HttpClient> client;
    // What the request sends; kept for the progress lines.
    qx::platform::HttpClient::Request request;
    uint64_t startTick = 0;
    float elapsedSeconds = 0;
    uint32_t state = kNew;
    std::unique_ptr<StrStoreW> requestURL;
    std::unique_ptr<StrStoreW> lastLocation;
    std::unique_ptr<StrStoreW> previousLocation;
    BatchWizTargetClass *target = nullptr; // not owned
};

struct JyxHttpPool {
    std::vector<std::unique_ptr<JyxHttpArrayClass>> entries; // by position, below maxHttpRequests
    std::mutex lock;
};
