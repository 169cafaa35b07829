// A scriptable stand-in for the validator engine: it exports the same entry
// points, records every call with its arguments and answers what the test
// scripted (0 or null by default), for an entry point or for one exact
// call. Built a second time without PYXSetCookie to stand for an engine
// with a missing entry point.
#include "pyxvalidator.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// C linkage and default visibility let a test find the control functions by their plain names with
// dlsym, even if the library is built with hidden symbols.
#define QX_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The one state behind all entry points and controls. Hold the mutex for every access to the
// members below; it is not recursive, so a function that holds it must not call another one here
// that locks.
struct Script {
    std::mutex mutex;
    std::vector<std::string> log;
    // Owns the characters that QxTestEngineLog hands out, so that the returned pointer outlives
    // the call.
    std::string joinedLog;
    // A key may also be a whole call as the log writes it; answer() tries that form first. The
    // same holds for texts.
    std::map<std::string, int64_t> answers;       // by entry point
    std::map<std::string, std::u16string> texts;  // by "entry point:id"
};

Script &script()
{
    // Built on first use, which C++ makes safe between threads, so an entry point may be called
    // before other static objects of the library exist.
    static Script s;
    return s;
}

std::string utf8(const char16_t *text)
{
    std::string out;
    for (; *text; ++text)
        out.push_back(*text < 0x80 ? char(*text) : '?');
    return out;
}

// One overload for each argument type. They must all stand before record(): its call to put() is
// resolved among the overloads declared by then, since argument-dependent lookup does not search
// this unnamed namespace. The intptr_t overload needs a type distinct from int32_t, as on 64-bit
// systems.
void put(std::string &out, int32_t v) { out += std::to_string(v); }
void put(std::string &out, uint32_t v) { out += std::to_string(v); }
void put(std::string &out, intptr_t v) { out += std::to_string(v); }
// The quotes keep a null pointer, logged as null, apart from an empty text, logged as "", and from
// the text "null".
void put(std::string &out, const char16_t *text) { out += text ? '"' + utf8(text) + '"' : std::string("null"); }
// Bytes are copied unchanged here, unlike in the wide overload.
void put(std::string &out, const char *text) { out += text ? '"' + std::string(text) + '"' : std::string("null"); }
// Takes the pointers that no plain overload matches, such as output parameters. Only null or not
// is logged, because an address differs from run to run and could not be part of a key. For texts
// the plain overloads win over this template when both fit equally well.
template <class T>
void put(std::string &out, T *pointer)
{
    out += pointer ? "ptr" : "null";
}
void put(std::string &out, PyxProc function) { out += function ? "fn" : "null"; }

// Writes the call as "name(arg,arg)", appends it to the log and returns the same line, which
// answer() and textCall() then use as their first lookup key.
template <class... A>
std::string record(const char *name, A... args)
{
    std::string line = std::string(name) + '(';
    // The fold below runs over the arguments from left to right and puts a comma before each but
    // the first. Arguments 5, 15000 and 1 give "(5,15000,1)" without spaces; no arguments give
    // "()".
    bool first = true;
    ((line += first ? "" : ",", first = false, put(line, args)), ...);
    line += ')';
    // Taken only after the line is built and released on return, so that the caller can lock again
    // for its lookup without a deadlock.
    std::lock_guard lock(script().mutex);
    script().log.push_back(line);
    return line;
}

// The answer scripted for the exact call ("PYXGetInteger2EZ(5,15000,1)"),
// else for the entry point.
int64_t answer(const std::string &call, const char *name)
{
    std::lock_guard lock(script().mutex);
    auto it = script().answers.find(call);
    // The test is for presence, not value: an exact call scripted as 0 still wins over a nonzero
    // answer for its entry point.
    if (it == script().answers.end())
        it = script().answers.find(name);
    return it == script().answers.end() ? 0 : it->second;
}

// Output pointers among the arguments are logged but never written through, so the caller's
// variable keeps the value it had.
template <class... A>
int32_t intCall(const char *name, A... args)
{
    // The call is logged before its answer is looked up, so it appears in the log whether or not
    // anything was scripted. The 64-bit answer is cut to its low 32 bits.
    return int32_t(answer(record(name, args...), name));
}

// The text scripted for the exact call, else for "entry point:id".
template <class... A>
const char16_t *textCall(const char *name, int32_t id, A... args)
{
    // The id serves only the fallback key and is not logged by itself, which is why callers pass
    // it again among the arguments. PYXGetStringW(5,12001) looks for that line first and then for
    // "PYXGetStringW:12001".
    const std::string call = record(name, args...);
    std::lock_guard lock(script().mutex);
    auto it = script().texts.find(call);
    if (it == script().texts.end())
        it = script().texts.find(std::string(name) + ':' + std::to_string(id));
    // The pointer leads into the stored string. Scripting other texts does not move it, since map
    // nodes stay in place, but replacing or erasing this text, or a reset, ends its life.
    return it == script().texts.end() ? nullptr : it->second.c_str();
}

} // namespace

// ---- Script controls ----------------------------------------------------------
QX_TEST_EXPORT void QxTestEngineReset()
{
    // Pointers returned earlier by the text entry points dangle after this. The joined log is left
    // alone, so a log pointer still reads the old lines.
    std::lock_guard lock(script().mutex);
    script().log.clear();
    script().answers.clear();
    script().texts.clear();
}

// Replaces an earlier answer for the same key. A full call such as "PYXGetInteger2EZ(5,15000,1)"
// may be given in place of the entry point; only a reset removes an answer.
QX_TEST_EXPORT void QxTestEngineSetAnswer(const char *entryPoint, int64_t value)
{
    std::lock_guard lock(script().mutex);
    script().answers[entryPoint] = value;
}

// The text is copied, so the caller may free its own, but it must not be null.
QX_TEST_EXPORT void QxTestEngineSetText(const char *entryPoint, int32_t id, const char16_t *text)
{
    std::lock_guard lock(script().mutex);
    script().texts[std::string(entryPoint) + ':' + std::to_string(id)] = text;
}

// A text for one exact call, written as the log writes it
// ("PYXGetString2W(5,12001,1)"); a null text removes it.
QX_TEST_EXPORT void QxTestEngineSetCallText(const char *call, const char16_t *text)
{
    // Once the exact text is erased, the call falls back to the text set for its entry point and
    // id, if there is one.
    std::lock_guard lock(script().mutex);
    if (text)
        script().texts[call] = text;
    else
        script().texts.erase(call);
}

// Every recorded call, one per line.
QX_TEST_EXPORT const char *QxTestEngineLog()
{
    // Reading does not empty the log: the next call returns the old lines again, followed by newer
    // ones. That call also rebuilds the buffer, so copy the text before asking again.
    std::lock_guard lock(script().mutex);
    script().joinedLog.clear();
    for (const std::string &line : script().log)
        script().joinedLog += line + '\n';
    return script().joinedLog.c_str();
}

// ---- Entry points ---------------------------------------------------------------
int32_t PYXFreeHandle(int32_t h, int32_t a) { return intCall("PYXFreeHandle", h, a); }
// Nothing is freed, as PYXGetCookies below never gives out an object.
void PYXFreeObject(PYXCookieObject *o) { record("PYXFreeObject", o); }
int32_t PYXHandle(int32_t h) { return intCall("PYXHandle", h); }
int32_t PYXDisplayHelpW(intptr_t o, int32_t w, const char16_t *t, int32_t f) { return intCall("PYXDisplayHelpW", o, w, t, f); }
int32_t PYXDisplayMessage(intptr_t o, int32_t w, int32_t a) { return intCall("PYXDisplayMessage", o, w, a); }
int32_t PYXDisplayHelp(intptr_t o, int32_t w, const char *t, int32_t f) { return intCall("PYXDisplayHelp", o, w, t, f); }
// The result is null whatever was scripted.
PYXCookieObject *PYXGetCookies(const char16_t *u) { record("PYXGetCookies", u); return nullptr; }
int32_t PYXGetFlag(int32_t h, int32_t i, uint32_t m) { return intCall("PYXGetFlag", h, i, m); }
int32_t PYXGetFlag2(int32_t i, uint32_t m) { return intCall("PYXGetFlag2", i, m); }
int32_t PYXGetInteger4W(int32_t h, int32_t i, const char16_t *t, int32_t *o) { return intCall("PYXGetInteger4W", h, i, t, o); }
int32_t PYXGetInteger4EZW(int32_t h, int32_t i, const char16_t *t) { return intCall("PYXGetInteger4EZW", h, i, t); }
int32_t PYXGetInteger5W(int32_t i, const char16_t *t, int32_t *o) { return intCall("PYXGetInteger5W", i, t, o); }
int32_t PYXGetInteger5EZW(int32_t i, const char16_t *t) { return intCall("PYXGetInteger5EZW", i, t); }
int32_t PYXGetInteger(int32_t h, int32_t i, int32_t *o) { return intCall("PYXGetInteger", h, i, o); }
int32_t PYXGetIntegerEZ(int32_t h, int32_t i) { return intCall("PYXGetIntegerEZ", h, i); }
int32_t PYXGetInteger2(int32_t h, int32_t i, int32_t x, int32_t *o) { return intCall("PYXGetInteger2", h, i, x, o); }
int32_t PYXGetInteger2EZ(int32_t h, int32_t i, int32_t x) { return intCall("PYXGetInteger2EZ", h, i, x); }
int32_t PYXGetInteger3(int32_t i, int32_t *o) { return intCall("PYXGetInteger3", i, o); }
int32_t PYXGetInteger3EZ(int32_t i) { return intCall("PYXGetInteger3EZ", i); }
int32_t PYXGetInteger6(int32_t i, int32_t x, int32_t *o) { return intCall("PYXGetInteger6", i, x, o); }
int32_t PYXGetInteger6EZ(int32_t i, int32_t x) { return intCall("PYXGetInteger6EZ", i, x); }
int32_t PYXGetInteger7(int32_t h, int32_t i, int32_t a, int32_t b, int32_t *o) { return intCall("PYXGetInteger7", h, i, a, b, o); }
int32_t PYXGetInteger7EZ(int32_t h, int32_t i, int32_t a, int32_t b) { return intCall("PYXGetInteger7EZ", h, i, a, b); }
int32_t PYXGetNewHandle(int32_t k) { return intCall("PYXGetNewHandle", k); }
int32_t PYXGetNumberOfHandles() { return intCall("PYXGetNumberOfHandles"); }
const char16_t *PYXGetStringW(int32_t h, int32_t i) { return textCall("PYXGetStringW", i, h, i); }
// The index is part of the exact call but not of the fallback key, so a text set for the id alone
// answers for every index.
const char16_t *PYXGetString2W(int32_t h, int32_t i, int32_t x) { return textCall("PYXGetString2W", i, h, i, x); }
const char16_t *PYXGetString3W(int32_t i) { return textCall("PYXGetString3W", i, i); }
const char16_t *PYXGetString4W(int32_t h, int32_t i, int32_t a, int32_t x) { return textCall("PYXGetString4W", i, h, i, a, x); }
const char16_t *PYXGetString5W(int32_t i, const char16_t *t) { return textCall("PYXGetString5W", i, i, t); }
const char16_t *PYXGetString6W(int32_t i, int32_t v) { return textCall("PYXGetString6W", i, i, v); }
const char16_t *PYXGetString8W(int32_t h, int32_t i, const char16_t *t) { return textCall("PYXGetString8W", i, h, i, t); }
const char16_t *PYXGetString9W(int32_t h, int32_t i, int32_t x, const char16_t *t) { return textCall("PYXGetString9W", i, h, i, x, t); }
int32_t PYXHTMLConfiguration(intptr_t o, int32_t c, uint32_t op) { return intCall("PYXHTMLConfiguration", o, c, op); }
int32_t PYXOpenConfigurationEditor(intptr_t o, int32_t c, int32_t a) { return intCall("PYXOpenConfigurationEditor", o, c, a); }
int32_t PYXOpenValidatorOptions(intptr_t o, int32_t c, int32_t p) { return intCall("PYXOpenValidatorOptions", o, c, p); }
int32_t PYXReadFromRegistry(int32_t h, int32_t a) { return intCall("PYXReadFromRegistry", h, a); }
int32_t PYXRunJob(intptr_t o, int32_t c, int32_t j, int32_t a) { return intCall("PYXRunJob", o, c, j, a); }
#ifndef QX_TEST_ENGINE_WITHOUT_SET_COOKIE
int32_t PYXSetCookie(const char16_t *c, const char16_t *u) { return intCall("PYXSetCookie", c, u); }
#endif
// The setters store nothing. A getter called afterwards still gives the scripted answer, not the
// value just set.
int32_t PYXSetFlag(int32_t h, int32_t i, uint32_t m, int32_t on) { return intCall("PYXSetFlag", h, i, m, on); }
int32_t PYXSetFlag2(int32_t i, uint32_t m, int32_t on) { return intCall("PYXSetFlag2", i, m, on); }
int32_t PYXSetFlag6(int32_t i, int32_t x, uint32_t m, int32_t on) { return intCall("PYXSetFlag6", i, x, m, on); }
int32_t PYXSetInteger(int32_t h, int32_t i, int32_t v) { return intCall("PYXSetInteger", h, i, v); }
int32_t PYXSetInteger2(int32_t h, int32_t i, int32_t x, int32_t v) { return intCall("PYXSetInteger2", h, i, x, v); }
int32_t PYXSetInteger3(int32_t i, int32_t v) { return intCall("PYXSetInteger3", i, v); }
int32_t PYXSetInteger4W(int32_t h, int32_t i, const char16_t *t, int32_t v) { return intCall("PYXSetInteger4W", h, i, t, v); }
int32_t PYXSetInteger6(int32_t i, int32_t x, int32_t v) { return intCall("PYXSetInteger6", i, x, v); }
// The function is logged as "fn" or "null" and is neither kept nor called.
int32_t PYXSetPointer(int32_t i, PyxProc f) { return intCall("PYXSetPointer", i, f); }
int32_t PYXSetStringW(int32_t h, int32_t i, const char16_t *t) { return intCall("PYXSetStringW", h, i, t); }
int32_t PYXSetString2W(int32_t h, int32_t i, int32_t x, const char16_t *t) { return intCall("PYXSetString2W", h, i, x, t); }
int32_t PYXSetString3W(int32_t i, const char16_t *t) { return intCall("PYXSetString3W", i, t); }
int32_t PYXSetString7W(int32_t i, int32_t x, const char16_t *t) { return intCall("PYXSetString7W", i, x, t); }
int32_t PYXSetString8W(int32_t h, int32_t i, const char16_t *n, const char16_t *t) { return intCall("PYXSetString8W", h, i, n, t); }
int32_t PYXSpellCheck(int32_t w) { return intCall("PYXSpellCheck", w); }
int32_t PYXSpellCheck2(int32_t w, const char *t) { return intCall("PYXSpellCheck2", w, t); }
int32_t PYXSpellCheckW(int32_t w) { return intCall("PYXSpellCheckW", w); }
int32_t PYXSpellCheck2W(int32_t w, const char16_t *t) { return intCall("PYXSpellCheck2W", w, t); }
int32_t PYXSpellCheck3W(int32_t w, const char16_t *t, int32_t a) { return intCall("PYXSpellCheck3W", w, t, a); }
int32_t PYXWriteToRegistry(intptr_t o, int32_t c, int32_t a) { return intCall("PYXWriteToRegistry", o, c, a); }
