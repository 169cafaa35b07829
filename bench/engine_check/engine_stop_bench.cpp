/*
 * How soon a stop is answered inside a 50 MB page: the check is stopped
 * from another thread at points spread over its whole run, closer together
 * near its end where the phases after the parsers are short (so in each of
 * its scans and parsers in turn), and the time from the stop to the check's
 * return is taken. The goal: well under 0.5 s at every point.
 * Two pages: rows of prose with badly nested markup, within the markup
 * limits so that every parser runs; and dense markup past the element
 * limit, which is measured and scanned only.
 */
#include "engine/check/checker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A 50 MB page of one row repeated.
std::u16string pageOfRows(std::u16string_view row)
{
    std::u16string page = u"<!DOCTYPE html>\n<html lang=\"en\"><head><title>Big</title></head>\n<body>\n";
    page.reserve((size_t(50) << 20) + row.size() + 32);
    while (page.size() < size_t(50) << 20)
        page += row;
    return page + u"</body></html>\n";
}

const std::u16string &largePage(int dense)
{
    static const std::u16string pages[2] = {
        pageOfRows(u"<p>Some text <b>bold <i>and</b> badly nested</i>, then plain words that fill the paragraph, as "
                   u"the paragraphs of a long report or a book do: sentence after sentence of prose with a word "
                   u"<em>stressed</em> here and there, a <a href=\"#top\">link</a> back to the top and then more "
                   u"prose until the paragraph ends.</p>\n"),
        pageOfRows(u"<p>Some text <b>bold <i>and</b> badly nested</i> &amp; more.</p>\n")};
    return pages[dense];
}

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Stopped {
    double ms = 0;       ///< from the stop to the check's return (0: it ended first)
    size_t messages = 0; ///< what the stopped check kept
};

Stopped stopAfter(const std::u16string &page, std::chrono::duration<double> after)
{
    std::atomic<bool> stop{false};
    qx::engine::CheckOptions options;
    options.stop = &stop;
    std::mutex lock;
    std::condition_variable done;
    bool returned = false;
    Clock::time_point end;
    Stopped out;
    std::thread check([&] {
        const qx::engine::CheckResult result = qx::engine::checkDocument(page, options);
        const std::lock_guard guard(lock);
        end = Clock::now();
        out.messages = result.messages.size();
        returned = true;
        done.notify_all();
    });
    std::unique_lock guard(lock);
    done.wait_for(guard, after, [&] { return returned; });
    const Clock::time_point stopped = Clock::now();
    stop = true;
    done.wait(guard, [&] { return returned; });
    guard.unlock();
    check.join();
    out.ms = std::max(0.0, msBetween(stopped, end));
    return out;
}

void BM_StopInsideALargePage(benchmark::State &state)
{
    const std::u16string &page = largePage(int(state.range(0)));
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const size_t all = qx::engine::checkDocument(page, {}).messages.size();
        const double whole = msBetween(start, Clock::now());
        double worst = 0;
        for (const int percent : {10, 20, 30, 40, 50, 60, 70, 80, 85, 88, 91, 94, 97}) {
            const Stopped stopped = stopAfter(page, std::chrono::duration<double, std::milli>(whole * percent / 100.0));
            worst = std::max(worst, stopped.ms);
            const std::string at = std::to_string(percent) + "%";
            state.counters["stop_ms_at_" + at] = stopped.ms;
            state.counters["kept_at_" + at] = static_cast<double>(stopped.messages);
        }
        state.SetIterationTime(worst / 1000.0);
        state.counters["whole_check_ms"] = whole;
        state.counters["messages_whole"] = static_cast<double>(all);
        state.counters["worst_stop_ms"] = worst;
    }
}

} // namespace

BENCHMARK(BM_StopInsideALargePage)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
