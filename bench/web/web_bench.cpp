// Fetches 1,000 small pages from a server on 127.0.0.1 one after the other,
// each into its body file: through fetchFromWeb as a waiting caller (record,
// progress window with its log, events, status texts) and through a bare
// libcurl easy-handle loop over the same URLs. Both keep their connection
// alive; the pages are the same size and both write every body to a file.
#include "core/prgclass.h"
#include "core/volatileclass.h"
#include "documents/web/fileinfoextraclass.h"
#include "documents/web/webfetch.h"
#include "http_test_server.h"
#include "benchprogram.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kPages = 1000;
// Not owned: points at the folder inside main's BenchProgram and must be set before a benchmark
// runs.
QTemporaryDir *g_dir = nullptr;

// Paragraphs of 66 bytes are added until the body reaches 2000, then the end tags follow. Page 0
// has 2055 bytes and page 999 has 2057, as the number in the title is longer.
std::string page(int i)
{
    std::string body = "<!DOCTYPE html><html><head><title>Page " + std::to_string(i) + "</title></head><body>";
    while (body.size() < 2000)
        body += "<p>Some text of a small page, repeated to reach two kilobytes.</p>";
    return body + "</body></html>";
}

// Created by the first call, normally through url(), and shared by both benchmarks.
qxtest::HttpTestServer &server()
{
    static qxtest::HttpTestServer s([](const qxtest::HttpRequest &req, qxtest::HttpConnection &c) {
        // Skips the six characters of "/page/", so "/page/17" yields page 17.
        c.respond(200, "OK", {{"Content-Type", "text/html; charset=utf-8"}}, page(std::atoi(req.target.c_str() + 6)));
    });
    return s;
}

std::string url(int i)
{
    return server().url("/page/" + std::to_string(i));
}

// Each page gets a new record, and its body replaces the previous one in the same file.
void BM_FetchFromWeb(benchmark::State &state)
{
    const QString body = g_dir->path() + QStringLiteral("/PYXReloadFromWeb.txt");
    int64_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i) {
            fileinfoextraclass record;
            record.url.setQString(QString::fromStdString(url(i)));
            record.bodyFilePath.setQString(body);
            record.state = fileinfoextraclass::kStateWait;
            if (fetchFromWeb(&record) != 0) {
                state.SkipWithError("fetch failed");
                return;
            }
            // Measured on the finished file, so the bytes counter shows what reached the disk.
            bytes += QFile(body).size();
            // No event loop is running here to carry out deleteLater, so without this call the
            // windows would pile up over the thousand pages.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed progress window
        }
    }
    state.counters["pages"] = kPages;
    state.counters["bytes"] = double(bytes);
    state.counters["connections"] = server().connections();
}

// libcurl expects the number of bytes taken, while fwrite returns the number of items, hence the
// multiplication. A short write returns less and makes the transfer fail.
size_t writeToFile(char *data, size_t size, size_t count, void *file)
{
    return std::fwrite(data, size, count, static_cast<std::FILE *>(file)) * size;
}

void BM_BareLibcurl(benchmark::State &state)
{
    const std::string body = (g_dir->path() + QStringLiteral("/bare.txt")).toStdString();
    int64_t bytes = 0;
    for (auto _ : state) {
        // One handle serves the thousand pages, which lets libcurl reuse its connection; the next
        // repetition starts with a new handle.
        CURL *easy = curl_easy_init();
        for (int i = 0; i < kPages; ++i) {
            std::FILE *file = std::fopen(body.c_str(), "wb");
            // libcurl copies the string, so the temporary may end with this statement.
            curl_easy_setopt(easy, CURLOPT_URL, url(i).c_str());
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeToFile);
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
            curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
            const CURLcode code = curl_easy_perform(easy);
            // The file was opened empty, so the position after the transfer is the body's size; it
            // must be read before the file is closed.
            bytes += std::ftell(file);
            std::fclose(file);
            // Checked after the file is closed, and left with break instead of return, so a
            // failure still reaches the handle's cleanup.
            if (code != CURLE_OK) {
                state.SkipWithError("libcurl failed");
                break;
            }
        }
        curl_easy_cleanup(easy);
    }
    state.counters["connections"] = server().connections();
    state.counters["pages"] = kPages;
    state.counters["bytes"] = double(bytes);
}

// One iteration is the full run of pages, repeated five times. Wall-clock time is used because
// waiting for the server costs this thread no processor time.
BENCHMARK(BM_BareLibcurl)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();
BENCHMARK(BM_FetchFromWeb)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    BenchProgram bench(argc, argv);
    g_dir = &bench.dir;
    // Comes before the benchmarks create their first easy handle.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The server is a static object that outlives main's locals, so it is stopped here, while
    // bench still exists.
    server().stop();
    prg = nullptr;
    return 0;
}
