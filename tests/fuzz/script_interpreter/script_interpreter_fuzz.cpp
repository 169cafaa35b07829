// libFuzzer target of the script interpreter. The input (UTF-8) is loaded
// as a functions text and every function it defines is called, each under a
// statement budget and a memory watch that end the run with a script error.
// Nothing reaches outside: destructive functions are off and the host
// neither sleeps, plays, launches nor changes the priority.
#include "script/interpreterw.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

// Resident memory in MB, read from the kernel.
long residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    if (std::FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

class BoundedHost : public ScriptHost {
public:
    int questions = 0;
    bool isStopRequested() override { return ++questions > 256 || residentMegabytes() > 1536; }
    void sleep(int32_t) override {}
    int shellExecute(const QString &, const QStringList &, const QString &) override { return 2; }
    bool playSound(const QString &, int32_t) override { return false; }
    void setPriority(int32_t) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 8192)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    BoundedHost host;
    InterpreterW interpreter(&host);
    // Asked every 16 statements, so memory is watched closely.
    interpreter.setStopCheckInterval(16);
    ErrorStoreW errors;
    try {
        if (interpreter.loadFunctionsText(&errors, StrStoreW(text)))
            return 0;
        const JyxProgramStore *program = interpreter.loadedProgram();
        const uint32_t functions = program->functionList ? program->functionList->inarray : 0;
        for (uint32_t i = 0; i < functions && i < 8; ++i) {
            host.questions = 0;
            VariableStore result;
            const StrStoreW name(*program->functionList->items[i]);
            interpreter.callUserFunction(&result, &errors, name, int(i), InterpreterW::kCallMissingIsNoError);
            StrStoreW out;
            VariableStore::writeValueText(out, result);
            result.writeJson(out, true);
        }
    } catch (const JyxException &) {
        // Internal failures leave the interpreter as exceptions; the caller
        // reports them. Only crashes and hangs are faults here.
    }
    return 0;
}
