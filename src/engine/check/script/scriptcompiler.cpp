#include "engine/check/script/scriptcompiler.h"

#include "engine/check/libraryfolders.h"
#include "engine/check/textmap.h"

#include <dlfcn.h>

#include <string>
#include <vector>

namespace qx::engine {

namespace {

// Where to look for the module: beside the binary holding this code (a
// linked engine finds it beside the real file), then where the build made it
// (for the build tree's own programs).
std::vector<std::string> candidatePaths()
{
    std::vector<std::string> paths;
    for (const std::string &folder : engineLibraryFolders())
        if (!folder.empty())
            paths.push_back(folder + kScriptCompilerModuleLibrary);
#ifdef QX_SCRIPT_COMPILER_BUILT
    paths.push_back(QX_SCRIPT_COMPILER_BUILT);
#endif
    paths.push_back(kScriptCompilerModuleLibrary);
    return paths;
}

const ScriptCompilerModule *load()
{
    // Kept for the life of the process: SpiderMonkey shuts down with it.
    constexpr int kFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
    for (const std::string &path : candidatePaths()) {
        void *handle = ::dlopen(path.c_str(), kFlags);
        if (!handle)
            continue;
        const auto entry = reinterpret_cast<ScriptCompilerModuleEntry>(::dlsym(handle, kScriptCompilerModuleEntry));
        if (const ScriptCompilerModule *module = entry ? entry() : nullptr)
            return module;
    }
    return nullptr;
}

const ScriptCompilerModule *scriptCompilerModule()
{
    static const ScriptCompilerModule *const module = load();
    return module;
}

} // namespace

ScriptSyntax compileScript(std::u16string_view source, ScriptGoal goal)
{
    const ScriptCompilerModule *module = scriptCompilerModule();
    if (!module)
        return {ScriptSyntax::State::Unavailable, 0, 0, {}};
    const ScriptCompilerAnswer answer = module->compile(source, goal);
    ScriptSyntax syntax;
    switch (answer.state) {
    case ScriptCompilerAnswer::State::Valid:
        return syntax;
    case ScriptCompilerAnswer::State::Invalid:
        syntax.state = ScriptSyntax::State::Invalid;
        break;
    case ScriptCompilerAnswer::State::Unavailable:
        syntax.state = ScriptSyntax::State::Unavailable;
        break;
    }
    syntax.line = answer.line;
    syntax.column = answer.column;
    syntax.message = utf8ToUtf16(answer.message);
    return syntax;
}

} // namespace qx::engine
