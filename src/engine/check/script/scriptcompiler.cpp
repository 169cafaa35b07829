#include "engine/check/script/scriptcompiler.h"

#include "engine/check/libraryfolders.h"
#include "engine/check/script/jsondata.h"
#include "engine/check/textmap.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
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

// Below this size the compiler's memory does not matter.
constexpr size_t kDataScriptUnits = size_t(64) << 10;

// Words that cannot name a variable in every kind of script (reserved,
// reserved in strict code and modules, or not assignable there).
constexpr std::array<std::u16string_view, 48> kNotAName = {
    u"arguments", u"await", u"break", u"case", u"catch", u"class", u"const", u"continue", u"debugger", u"default",
    u"delete", u"do", u"else", u"enum", u"eval", u"export", u"extends", u"false", u"finally", u"for", u"function",
    u"if", u"implements", u"import", u"in", u"instanceof", u"interface", u"let", u"new", u"null", u"package",
    u"private", u"protected", u"public", u"return", u"static", u"super", u"switch", u"this", u"throw", u"true",
    u"try", u"typeof", u"var", u"void", u"while", u"with", u"yield"};

bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'$';
}

bool isNamePart(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9');
}

/// Reads a generator's data script: one JSON value handed to a call or
/// given to a name, such as `Search.setIndex({...})` or `var data = [...];`,
/// with nothing else but white space between the words.
class DataScriptReader {
public:
    explicit DataScriptReader(std::u16string_view text) : t_(text) { }

    bool read()
    {
        const std::u16string_view first = name();
        if (first == u"var" || first == u"let" || first == u"const")
            return variable(name()) && take(u'=') && value() && end();
        if (!variable(first))
            return false;
        while (take(u'.')) {
            if (name().empty())
                return false;
        }
        if (take(u'('))
            return value() && take(u')') && end();
        return take(u'=') && value() && end();
    }

private:
    void skipSpace()
    {
        while (at_ < t_.size() && (t_[at_] == u' ' || t_[at_] == u'\t' || t_[at_] == u'\n' || t_[at_] == u'\r'))
            ++at_;
    }

    bool take(char16_t c)
    {
        skipSpace();
        if (at_ >= t_.size() || t_[at_] != c)
            return false;
        ++at_;
        return true;
    }

    std::u16string_view name()
    {
        skipSpace();
        const size_t from = at_;
        if (at_ < t_.size() && isNameStart(t_[at_]))
            while (++at_ < t_.size() && isNamePart(t_[at_])) { }
        return t_.substr(from, at_ - from);
    }

    static bool variable(std::u16string_view word)
    {
        return !word.empty() && std::find(kNotAName.begin(), kNotAName.end(), word) == kNotAName.end();
    }

    bool value()
    {
        skipSpace();
        return scanJsonExpression(t_, at_, at_);
    }

    bool end()
    {
        take(u';');
        skipSpace();
        return at_ == t_.size();
    }

    std::u16string_view t_;
    size_t at_ = 0;
};

/// A large script that is only data: valid whenever its value is, which a
/// scan decides at no cost while the compiler would need many times the
/// script's size (a documentation site's search index).
bool isValidDataScript(std::u16string_view source, ScriptGoal goal)
{
    return goal != ScriptGoal::Handler && source.size() >= kDataScriptUnits && DataScriptReader(source).read();
}

} // namespace

ScriptSyntax compileScript(std::u16string_view source, ScriptGoal goal)
{
    if (isValidDataScript(source, goal))
        return {};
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
