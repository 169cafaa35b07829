// CPU use of the editor sitting idle with a document open: the editor runs
// as a child process on the offscreen platform, settles, and its user and
// system CPU time over the window (QX_IDLE_SECONDS, default 60) is reported
// as a percentage of one core. The goal is under 1%.
#include "privatehome.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// User plus system CPU time of a process, in clock ticks.
long cpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(line.substr(close + 2));
    std::string field;
    long utime = 0;
    long stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15)
            stime = std::stol(field);
    }
    return utime + stime;
}

void BM_IdleCpu(benchmark::State &state)
{
    const int window = qEnvironmentVariableIsSet("QX_IDLE_SECONDS") ? qEnvironmentVariableIntValue("QX_IDLE_SECONDS")
                                                                     : 60;
    for (auto _ : state) {
        QTemporaryDir home;
        const std::string root = home.path().toStdString();
        QFile page(home.path() + QStringLiteral("/page.html"));
        page.open(QIODevice::WriteOnly);
        page.write("<!DOCTYPE html>\n<html><head><title>idle</title></head><body><p>idle</p></body></html>\n");
        page.close();
        std::vector<std::string> env = privateChildEnvironment(root);
        std::vector<char *> envp;
        for (std::string &e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string program = QX_QUILLOX;
        std::string document = page.fileName().toStdString();
        char *argv[] = {program.data(), document.data(), nullptr};
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
            state.SkipWithError("cannot start the editor");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(8));
        const long first = cpuTicks(pid);
        std::this_thread::sleep_for(std::chrono::seconds(window));
        const long second = cpuTicks(pid);
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const double seconds = double(second - first) / double(sysconf(_SC_CLK_TCK));
        state.counters["cpu_percent"] = first < 0 || second < 0 ? -1.0 : 100.0 * seconds / double(window);
    }
}

} // namespace

BENCHMARK(BM_IdleCpu)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
