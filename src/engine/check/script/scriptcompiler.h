/*
 * Script syntax through SpiderMonkey: compiles a classic script, a module or
 * an event-handler body without running it and tells where the first syntax
 * error stands. SpiderMonkey sits in the script compiler's module, mapped
 * when the first script is compiled (scriptcompilermodule.h).
 */
#pragma once

#include "engine/check/script/scriptcompilermodule.h"
#include "engine/engineprivate.h"

#include <string>
#include <string_view>

namespace qx::engine {

struct ScriptSyntax {
    enum class State { Valid, Invalid, Unavailable };
    State state = State::Valid;
    int line = 0;   ///< 1-based line of the error inside the source
    int column = 0; ///< 0-based UTF-16 column of the error inside its line
    std::u16string message;
};

/// Compiles source as goal. Unavailable when the module cannot be loaded or
/// the compiler cannot start on this thread; never throws.
ScriptSyntax compileScript(std::u16string_view source, ScriptGoal goal);

} // namespace qx::engine
