/*
 * Hands script text to the compiler under a goal and turns the line and column of a syntax error
 * into a document offset. The three entry points differ in what they try: a script has its goal
 * given, a script document is tried as classic and then as a module, and a handler's attribute
 * text is decoded first and its error mapped back to the raw text. At most one syntax error is
 * reported per call.
 */
#include "engine/check/script/jschecker.h"

#include "engine/check/html/markupscanner.h"

#include <algorithm>
#include <vector>

namespace qx::engine {

namespace {

bool isScriptLineBreak(char16_t c)
{
    return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
}

/// Offset inside source of a compiler's 1-based line and 0-based column (in
/// code points); lines end where the compiler ends them (CR, LF, CRLF,
/// U+2028, U+2029).
size_t offsetOf(std::u16string_view source, int line, int column)
{
    size_t at = 0;
    for (int l = 1; l < line && at < source.size(); ++l) {
        while (at < source.size() && !isScriptLineBreak(source[at]))
            ++at;
        if (at + 1 < source.size() && source[at] == u'\r' && source[at + 1] == u'\n')
            ++at;
        if (at < source.size())
            ++at;
    }
    // A surrogate pair is one column but two units. A column past the end of the line stops at the
    // line break, so the result stays within source.
    for (int c = 0; c < column && at < source.size() && !isScriptLineBreak(source[at]); ++c) {
        const bool pair = source[at] >= 0xD800 && source[at] <= 0xDBFF && at + 1 < source.size() &&
            source[at + 1] >= 0xDC00 && source[at + 1] <= 0xDFFF;
        at += pair ? 2 : 1;
    }
    return at;
}

/// Compiles source; false (and nothing reported) when it has a syntax error,
/// which then is in syntax.
bool compiles(MessageSink &sink, std::u16string_view source, ScriptGoal goal, ScriptSyntax &syntax, size_t at)
{
    syntax = compileScript(source, goal);
    // Without a compiler the source passes as valid: nothing is known of its syntax, and syntax
    // holds no error position to report.
    if (syntax.state == ScriptSyntax::State::Unavailable) {
        sink.addOnce(OwnMessage::JsCompilerUnavailable, at);
        return true;
    }
    return syntax.state == ScriptSyntax::State::Valid;
}

void report(MessageSink &sink, const ScriptSyntax &syntax, size_t documentOffset)
{
    sink.add(OwnMessage::JsSyntaxError, documentOffset, 1, {syntax.message});
}

} // namespace

void checkJavaScript(MessageSink &sink, size_t begin, size_t end, ScriptGoal goal)
{
    const std::u16string_view text = sink.map().text();
    end = std::min(end, text.size());
    // The length is 0 when begin lies past end, but begin itself must be within the text or substr
    // throws.
    const std::u16string_view source = text.substr(begin, end - std::min(begin, end));
    ScriptSyntax syntax;
    if (!compiles(sink, source, goal, syntax, begin))
        report(sink, syntax, begin + offsetOf(source, syntax.line, syntax.column));
}

void checkScriptDocument(MessageSink &sink, size_t begin, size_t end)
{
    const std::u16string_view text = sink.map().text();
    end = std::min(end, text.size());
    const std::u16string_view source = text.substr(begin, end - std::min(begin, end));
    ScriptSyntax classic;
    if (compiles(sink, source, ScriptGoal::Classic, classic, begin))
        return;
    // A script file may be a module (import, export, top-level await).
    const ScriptSyntax module = compileScript(source, ScriptGoal::Module);
    if (module.state == ScriptSyntax::State::Valid)
        return;
    const bool moduleGotFurther = module.state == ScriptSyntax::State::Invalid &&
        (module.line > classic.line || (module.line == classic.line && module.column > classic.column));
    const ScriptSyntax &shown = moduleGotFurther ? module : classic;
    report(sink, shown, begin + offsetOf(source, shown.line, shown.column));
}

void checkEventHandler(MessageSink &sink, size_t begin, size_t end)
{
    const std::u16string_view text = sink.map().text();
    end = std::min(end, text.size());
    const std::u16string_view raw = text.substr(begin, end - std::min(begin, end));
    std::vector<uint32_t> sources;
    // sources gives the raw offset of each decoded unit, needed because a reference such as
    // "&quot;" shrinks to one unit and shifts all that follows.
    const std::u16string source = decodeReferences(raw, &sources);
    ScriptSyntax syntax;
    if (compiles(sink, source, ScriptGoal::Handler, syntax, begin))
        return;
    const size_t at = offsetOf(source, syntax.line, syntax.column);
    // An error at the very end of the code has no unit of its own and is placed at the end of the
    // raw text.
    report(sink, syntax, begin + (at < sources.size() ? sources[at] : raw.size()));
}

} // namespace qx::engine
