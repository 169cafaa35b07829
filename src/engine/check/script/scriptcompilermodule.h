/*
 * The boundary of the script compiler's module: SpiderMonkey lives in a
 * library of its own (scriptmodule/), which the engine maps when it first
 * checks a script, so that loading the engine does not map it. The module
 * exports one C function that returns its table.
 */
#pragma once

#include "engine/engineprivate.h"

#include <string>
#include <string_view>

namespace qx::engine {

/// How a piece of script is compiled.
enum class ScriptGoal { Classic, Module, Handler };

/// The module's answer; message is UTF-8.
struct ScriptCompilerAnswer {
    enum class State { Valid, Invalid, Unavailable };
    State state = State::Valid;
    int line = 0;   ///< 1-based line of the error inside the source
    int column = 0; ///< 0-based UTF-16 column of the error inside its line
    std::string message;
};

struct ScriptCompilerModule {
    /// Compiles source as goal without running it; never throws.
    ScriptCompilerAnswer (*compile)(std::u16string_view source, ScriptGoal goal);
};

using ScriptCompilerModuleEntry = const ScriptCompilerModule *(*)();
inline constexpr const char *kScriptCompilerModuleEntry = "qxScriptCompilerModule";
inline constexpr const char *kScriptCompilerModuleLibrary = "libpyxscriptcompiler.so";

} // namespace qx::engine
