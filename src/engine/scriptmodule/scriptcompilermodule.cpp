// The script compiler's module: SpiderMonkey compiles a classic script, a
// module or an event-handler body without running it. Each thread that
// checks scripts gets its own JavaScript context, made on first use and kept
// for the thread's life.
#include "engine/check/script/scriptcompilermodule.h"

#include <jsapi.h>
#include <js/BuildId.h>
#include <js/CompilationAndEvaluation.h>
#include <js/CompileOptions.h>
#include <js/ErrorReport.h>
#include <js/Exception.h>
#include <js/GlobalObject.h>
#include <js/Initialization.h>
#include <js/Modules.h>
#include <js/SourceText.h>
#include <js/Warnings.h>

#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qx::engine {

namespace {

constexpr const char *kOutOfMemory = "the script is too large to compile";
constexpr const char *kHandlerArguments[] = {"event"};
// Compiled scripts stay in the heap until a collection; collect after this much source.
constexpr size_t kCollectAfterUnits = size_t(4) << 20;
// A script this long (a site's search index) leaves many times its size
// compiled: collected, and the memory given back, at once.
constexpr size_t kLargeScriptUnits = size_t(256) << 10;
// Room left on the thread's stack below the compiler's recursion limit.
constexpr size_t kStackMargin = size_t(256) << 10;

const JSClass globalClass = {
    "global", JSCLASS_GLOBAL_FLAGS, &JS::DefaultGlobalClassOps, nullptr, nullptr, nullptr};

std::atomic<int> liveContexts{0};

/// The built-in (self-hosted) code, compiled by the first context and
/// encoded: every later context decodes it and borrows its bytes instead of
/// compiling and keeping its own copy, a few megabytes a thread.
class SelfHostedCode {
public:
    bool initialize(JSContext *cx)
    {
        const std::lock_guard lock(m_lock);
        if (!m_bytes.empty())
            return JS::InitSelfHostedCode(cx, JS::SelfHostedCache(m_bytes.data(), m_bytes.size()));
        return JS::InitSelfHostedCode(cx, nullptr, &keep);
    }

private:
    static bool keep(JSContext *, JS::SelfHostedCache encoded);

    std::mutex m_lock;
    std::vector<uint8_t> m_bytes; // borrowed by the contexts until the engine shuts down; empty until encoded
};

SelfHostedCode &selfHostedCode()
{
    static SelfHostedCode code;
    return code;
}

bool SelfHostedCode::keep(JSContext *, JS::SelfHostedCache encoded)
{
    // Called inside initialize(), under its lock.
    SelfHostedCode &code = selfHostedCode();
    if (code.m_bytes.empty())
        code.m_bytes.assign(encoded.begin(), encoded.end());
    return true;
}

// The encoding is stamped with the build; it never leaves the process.
bool buildId(JS::BuildIdCharVector *id)
{
    static constexpr char kId[] = "quillox-script-compiler";
    return id->append(kId, sizeof(kId) - 1);
}

/// Shuts SpiderMonkey down before its library's own static objects go (at
/// exit, or when the engine is unloaded); its helper threads hold locks that
/// those objects' destructors would otherwise find taken.
struct EngineShutdown {
    ~EngineShutdown()
    {
        if (liveContexts.load() == 0)
            JS_ShutDown();
    }
};

bool engineStarted()
{
    static const bool started = [] {
        if (!JS_Init())
            return false;
        JS::SetProcessBuildIdOp(&buildId);
        selfHostedCode(); // made before the shutdown, so its bytes outlive every context
        static EngineShutdown shutdown; // made after JS_Init, so destroyed before the library's statics
        return true;
    }();
    return started;
}

/// Usable stack of the calling thread, 0 when unknown.
size_t threadStackSize()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return 0;
    size_t size = 0;
    pthread_attr_getstacksize(&attributes, &size);
    pthread_attr_destroy(&attributes);
    return size;
}

void ignoreWarning(JSContext *, JSErrorReport *) { }

/// One JavaScript context with an empty global, for the thread that made it.
class ThreadCompiler {
public:
    ThreadCompiler()
    {
        if (!engineStarted())
            return;
        cx_ = JS_NewContext(JS::DefaultHeapMaxBytes);
        if (!cx_)
            return;
        ++liveContexts;
        const size_t stack = threadStackSize();
        const size_t quota = stack > 4 * kStackMargin ? stack / 2 : kStackMargin;
        JS_SetNativeStackQuota(cx_, quota);
        JS::SetWarningReporter(cx_, &ignoreWarning);
        if (!selfHostedCode().initialize(cx_))
            return;
        JS::RealmOptions options;
        JS::RootedObject global(cx_, JS_NewGlobalObject(cx_, &globalClass, nullptr, JS::FireOnNewGlobalHook, options));
        if (!global)
            return;
        global_ = std::make_unique<JS::PersistentRootedObject>(cx_, global);
    }

    ~ThreadCompiler()
    {
        global_.reset();
        if (!cx_)
            return;
        JS_DestroyContext(cx_);
        --liveContexts;
    }

    ThreadCompiler(const ThreadCompiler &) = delete;
    ThreadCompiler &operator=(const ThreadCompiler &) = delete;

    ScriptCompilerAnswer compile(std::u16string_view source, ScriptGoal goal);

private:
    bool compiled(JS::SourceText<char16_t> &text, ScriptGoal goal);
    ScriptCompilerAnswer failure(ScriptGoal goal);

    JSContext *cx_ = nullptr;
    std::unique_ptr<JS::PersistentRootedObject> global_;
    size_t sinceCollection_ = 0;
};

bool ThreadCompiler::compiled(JS::SourceText<char16_t> &text, ScriptGoal goal)
{
    JS::CompileOptions options(cx_);
    // Nothing runs, so the compiler keeps no copy of the source: a copy of a
    // large script was fresh memory for every compile.
    options.setFileAndLine("script", 1).setNoScriptRval(true).setSourceIsLazy(true);
    switch (goal) {
    case ScriptGoal::Module: {
        JS::RootedObject module(cx_, JS::CompileModule(cx_, options, text));
        return module != nullptr;
    }
    case ScriptGoal::Handler: {
        JS::RootedVector<JSObject *> scopes(cx_);
        JS::RootedFunction handler(
            cx_, JS::CompileFunction(cx_, scopes, options, "handler", 1, kHandlerArguments, text));
        return handler != nullptr;
    }
    case ScriptGoal::Classic:
        break;
    }
    JS::RootedScript script(cx_, JS::Compile(cx_, options, text));
    return script != nullptr;
}

ScriptCompilerAnswer ThreadCompiler::failure(ScriptGoal goal)
{
    ScriptCompilerAnswer result;
    result.state = ScriptCompilerAnswer::State::Invalid;
    JS::ExceptionStack stack(cx_);
    if (!JS_IsExceptionPending(cx_) || !JS::StealPendingExceptionStack(cx_, &stack)) {
        result.message = kOutOfMemory; // uncatchable: the compiler ran out of memory
        return result;
    }
    JS::ErrorReportBuilder report(cx_);
    if (!report.init(cx_, stack, JS::ErrorReportBuilder::NoSideEffects) || !report.report()) {
        JS_ClearPendingException(cx_);
        result.message = kOutOfMemory;
        return result;
    }
    const JSErrorReport *error = report.report();
    // A handler's body starts on the line after the function head the compiler adds.
    result.line = static_cast<int>(error->lineno) - (goal == ScriptGoal::Handler ? 1 : 0);
    result.column = static_cast<int>(error->column);
    if (const char *text = error->message().c_str())
        result.message = text;
    // SpiderMonkey's parser recurses once per bracket and gives up past its limit.
    if (result.message == "too much recursion")
        result.message = "brackets are nested too deeply";
    JS_ClearPendingException(cx_);
    return result;
}

ScriptCompilerAnswer ThreadCompiler::compile(std::u16string_view source, ScriptGoal goal)
{
    if (!global_)
        return {ScriptCompilerAnswer::State::Unavailable, 0, 0, {}};
    JSAutoRealm realm(cx_, *global_);
    JS::SourceText<char16_t> text;
    if (!text.init(cx_, source.data(), source.size(), JS::SourceOwnership::Borrowed)) {
        JS_ClearPendingException(cx_);
        return {ScriptCompilerAnswer::State::Invalid, 0, 0, kOutOfMemory};
    }
    ScriptCompilerAnswer result = compiled(text, goal) ? ScriptCompilerAnswer{} : failure(goal);
    sinceCollection_ += source.size();
    if (source.size() > kLargeScriptUnits) {
        JS::NonIncrementalGC(cx_, JS::GCOptions::Shrink, JS::GCReason::API);
        sinceCollection_ = 0;
    } else if (sinceCollection_ > kCollectAfterUnits) {
        JS_GC(cx_);
        sinceCollection_ = 0;
    } else {
        JS_MaybeGC(cx_);
    }
    return result;
}

ScriptCompilerAnswer compileScript(std::u16string_view source, ScriptGoal goal)
{
    try {
        // Initial-exec, as the engine's own thread-locals: the compiler lives
        // in the static TLS block the loader sets aside for libraries opened
        // with dlopen, not in a block taken from the heap on first use, whose
        // bounds LeakSanitizer guesses (and at times wrongly, crashing at exit).
        thread_local ThreadCompiler compiler __attribute__((tls_model("initial-exec")));
        return compiler.compile(source, goal);
    } catch (...) {
        return {ScriptCompilerAnswer::State::Unavailable, 0, 0, {}};
    }
}

const ScriptCompilerModule kModule{&compileScript};

} // namespace

} // namespace qx::engine

extern "C" __attribute__((visibility("default"))) const qx::engine::ScriptCompilerModule *qxScriptCompilerModule()
{
    return &qx::engine::kModule;
}
