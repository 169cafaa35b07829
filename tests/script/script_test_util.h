// Running script text in tests: a host that records what the interpreter
// asks of it, and helpers that load a functions text, call a function and
// describe the result as "type:plain text" or the error as "code text".
#pragma once

#include "script/interpreterw.h"

#include <QString>

#include <string>
#include <vector>

namespace scripttest {

inline std::string u8(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size())).toStdString();
}

inline std::u16string u16(const std::string &s)
{
    return QString::fromUtf8(s.c_str()).toStdU16String();
}

class RecordingHost : public ScriptHost {
public:
    struct Message {
        int level;
        std::string text;
        uint32_t flags;
    };
    std::vector<Message> messages;
    int maxLevel = 3;
    // isStopRequested() answers true from this call on (-1: never).
    int stopAfterQuestions = -1;
    int questions = 0;
    bool target = false;
    std::string targetName = "index.html";
    std::string targetRedirect = "https://example.com/index.html";
    SYSTEMTIME now{2026, 12, 6, 12, 14, 7, 9, 250};
    struct Launch {
        QString file;
        QStringList arguments;
        QString directory;
    };
    std::vector<Launch> launches;
    int shellResult = 42;
    int32_t sleptMs = 0;
    int cookiesCleared = 0;

    bool isMessageLevelEnabled(int level) override { return level <= maxLevel; }
    void addMessage(int level, const StrStoreW &text, uint32_t flags) override
    {
        messages.push_back({level, u8(text.view()), flags});
    }
    bool hasCurrentTarget() override { return target; }
    void getCurrentTargetName(StrStoreW &out) override { out.setString(u16(targetName).c_str()); }
    void getCurrentTargetWithRedirect(StrStoreW &out) override { out.setString(u16(targetRedirect).c_str()); }
    int32_t getResultInteger(int32_t id) override { return target ? id - 6000 + 10 : -1; }
    bool getJobString(int32_t, StrStoreW &out) override
    {
        out.setString(u"validated-as.html");
        return target;
    }
    bool isStopRequested() override { return stopAfterQuestions >= 0 && ++questions > stopAfterQuestions; }
    void sleep(int32_t ms) override { sleptMs += ms; }
    SYSTEMTIME localTime() override { return now; }
    int shellExecute(const QString &file, const QStringList &arguments, const QString &directory) override
    {
        launches.push_back({file, arguments, directory});
        return shellResult;
    }
    void clearCookies() override { ++cookiesCleared; }
};

struct Outcome {
    std::string value;  // "type:plain text"
    std::string error;  // "code message", empty without an error
};

inline std::string describe(const VariableStore &v)
{
    StrStoreW text;
    VariableStore::writeValueText(text, v);
    return std::to_string(v.getType()) + ":" + u8(text.view());
}

// Loads functions and calls one of them.
inline Outcome callFunction(InterpreterW &interpreter, const std::string &functions, const char *name = "main")
{
    ErrorStoreW errors;
    Outcome out;
    if (interpreter.loadFunctionsText(&errors, StrStoreW(u16(functions).c_str()))) {
        out.error = std::to_string(errors.getCode()) + " " + u8(errors.getMessage()->view());
        return out;
    }
    VariableStore result;
    interpreter.callUserFunction(&result, &errors, StrStoreW(u16(name).c_str()), -1, 0);
    out.value = describe(result);
    if (errors.hasError())
        out.error = std::to_string(errors.getCode()) + " " + u8(errors.getMessage()->view());
    return out;
}

// A function body run in a fresh interpreter.
inline Outcome runBody(const std::string &body, ScriptHost *host = nullptr, uint8_t destructive = 0)
{
    InterpreterW interpreter(host);
    interpreter.setDestructiveFunctionsFlag(destructive);
    return callFunction(interpreter, "function main() {\n" + body + "\n}");
}

// The value of one expression: "type:plain text", or "E<code>" on an error.
inline std::string valueOf(const std::string &expression, ScriptHost *host = nullptr)
{
    const Outcome o = runBody("return " + expression + ";", host);
    if (!o.error.empty())
        return "E" + o.error.substr(0, o.error.find(' '));
    return o.value;
}

// The error message without its source excerpt.
inline std::string withoutExcerpt(const std::string &error)
{
    const size_t at = error.find(" (source: ...");
    return at == std::string::npos ? error : error.substr(0, at);
}

} // namespace scripttest
