/*
 * The 59 exported entry points. Each one is a thin shell: it catches every
 * exception (nothing may unwind into the caller), looks a handle up, takes the
 * object's lock (unless the object guards itself) and forwards to the
 * object, the program-wide state, the cookie store or the help opener.
 * Returned texts live in a buffer of the calling thread until that thread's
 * next text-returning call.
 */
#include "pyxvalidator.h"

#include "engine/cookiestore.h"
#include "engine/dialogs/dialoghost.h"
#include "engine/dialogs/enginemessages.h"
#include "engine/dialogs/enginewindows.h"
#include "engine/dialogs/spellingoptionsdialog.h"
#include "engine/engineconfiguration.h"
#include "engine/enginejob.h"
#include "engine/enginelinkchecker.h"
#include "engine_ids.h"
#include "engine/handletable.h"
#include "engine/helpopener.h"
#include "engine/joblog.h"
#include "engine/jobrunner.h"
#include "engine/programstate.h"

#include <cstdint>
#include <memory>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace qx::engine;

namespace {

// Initial-exec: the buffer lives in the static TLS block that the loader sets
// aside for libraries opened with dlopen, not in lazily allocated dynamic TLS,
// which leak checkers cannot walk.
thread_local std::u16string t_text __attribute__((tls_model("initial-exec")));

const char16_t *give(TextAnswer &&answer)
{
    if (!answer)
        return nullptr;
    t_text = std::move(*answer);
    return t_text.c_str();
}

/// A text the object keeps: copied into the thread's buffer, whose room is reused.
const char16_t *give(const std::u16string &kept)
{
    t_text.assign(kept);
    return t_text.c_str();
}

/// The length of a caller's text, eight units at a time: the editor hands
/// every line of a page in, and measured a unit at a time the length took
/// most of the call. The loads are of whole aligned blocks, which never
/// cross a page, so they may take in bytes before and after the text: the
/// address and thread sanitizers would take those for an overflow or a use
/// of freed memory.
#ifdef __SSE2__
__attribute__((no_sanitize("address", "thread"))) size_t textLength(const char16_t *text)
{
    const auto address = reinterpret_cast<uintptr_t>(text);
    if (address % alignof(char16_t) != 0)
        return std::char_traits<char16_t>::length(text);
    const auto *block = reinterpret_cast<const __m128i *>(address & ~uintptr_t(15));
    const __m128i zero = _mm_setzero_si128();
    // Bytes of the first block before the text do not count.
    auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(block), zero))) &
        (~0u << (address & 15));
    while (ends == 0)
        ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(++block), zero)));
    return (reinterpret_cast<uintptr_t>(block) + static_cast<unsigned>(__builtin_ctz(ends)) - address) / 2;
}
#else
size_t textLength(const char16_t *text) { return std::char_traits<char16_t>::length(text); }
#endif

TextArg arg(const char16_t *text)
{
    return text ? TextArg(std::u16string_view(text, textLength(text))) : std::nullopt;
}

bool isConfiguration(int32_t kind) { return kind == id::kKindConfiguration || kind == id::kKindBatchConfiguration; }

/// Runs f(object) under the object's lock, or without it for an object that
/// guards itself; onMissing when the handle is not live.
template <class F, class R>
R onObject(int32_t handle, R onMissing, F f)
{
    const std::shared_ptr<EngineObject> object = HandleTable::instance().find(handle);
    if (!object)
        return onMissing;
    if (object->guardsItself())
        return f(*object);
    std::lock_guard lock(object->mutex());
    return f(*object);
}

/// Runs f(configuration) for a configuration handle.
template <class F>
int32_t onConfiguration(int32_t handle, F f)
{
    return onObject(handle, id::kBadHandle, [&](EngineObject &o) -> int32_t {
        if (!isConfiguration(o.kind()))
            return id::kBadHandle;
        return f(static_cast<EngineConfiguration &>(o));
    });
}

/// Calls f, turning any exception into onError.
template <class F, class R>
R guarded(R onError, F f) noexcept
{
    try {
        return f();
    } catch (...) {
        return onError;
    }
}

int32_t flagAnswer(IntAnswer word, uint32_t mask)
{
    if (!word.ok())
        return word.status;
    if (mask == 0)
        return word.value;
    return (uint32_t(word.value) & mask) ? 1 : 0;
}

int32_t withOut(IntAnswer answer, int32_t *out)
{
    if (!out)
        return id::kBadArgument;
    if (answer.ok())
        *out = answer.value;
    return answer.ok() ? 0 : answer.status;
}

IntAnswer intOf(int32_t handle, int32_t integerId)
{
    return onObject(handle, IntAnswer::fail(id::kBadHandle), [&](EngineObject &o) { return o.getInteger(integerId); });
}

IntAnswer intAt(int32_t handle, int32_t integerId, int32_t index)
{
    return onObject(handle, IntAnswer::fail(id::kBadHandle),
                    [&](EngineObject &o) { return o.getIntegerAt(integerId, index); });
}

IntAnswer intByText(int32_t handle, int32_t integerId, const char16_t *text)
{
    if (!text)
        return IntAnswer::fail(id::kBadArgument);
    return onObject(handle, IntAnswer::fail(id::kBadHandle),
                    [&](EngineObject &o) { return o.getIntegerByText(integerId, text); });
}

IntAnswer intPair(int32_t handle, int32_t integerId, int32_t a, int32_t b)
{
    return onObject(handle, IntAnswer::fail(id::kBadHandle),
                    [&](EngineObject &o) { return o.getIntegerPair(integerId, a, b); });
}

IntAnswer programIntByText(int32_t integerId, const char16_t *text)
{
    if (!text)
        return IntAnswer::fail(id::kBadArgument);
    return ProgramState::instance().getIntegerByText(integerId, text);
}

} // namespace

extern "C" {

int32_t PYXFreeHandle(int32_t handle, int32_t all)
{
    return guarded(id::kFail, [&]() -> int32_t {
        if (all == id::kFreeAll) {
            EngineLinkChecker::instance().shutdown(); // no thread may outlive the library
            HandleTable::instance().clear();
            return 0;
        }
        if (all != id::kFreeOne)
            return id::kBadArgument;
        return HandleTable::instance().remove(handle);
    });
}

void PYXFreeObject(PYXCookieObject *object)
{
    guarded(0, [&] {
        CookieStore::instance().release(object);
        return 0;
    });
}

int32_t PYXHandle(int32_t handle)
{
    return guarded(id::kFail, [&] { return onObject(handle, id::kBadHandle, [](EngineObject &o) { return o.kind(); }); });
}

int32_t PYXDisplayHelpW(intptr_t, int32_t what, const char16_t *text, int32_t)
{
    return guarded(id::kFail, [&]() -> int32_t {
        if (!text)
            return id::kBadArgument;
        if (what == id::kHelpOpenUrl)
            return openUrlOrFile(text);
        if (what == id::kHelpTopic)
            return openHelpTopic(text);
        return id::kUnknownId;
    });
}

int32_t PYXDisplayMessage(intptr_t owner, int32_t what, int32_t arg)
{
    return guarded(id::kFail, [&] { return displayEngineMessage(owner, what, arg); });
}

int32_t PYXDisplayHelp(intptr_t, int32_t what, const char *text, int32_t)
{
    return guarded(id::kFail, [&]() -> int32_t {
        if (!text)
            return id::kBadArgument;
        if (what != id::kHelpOnFlag)
            return id::kUnknownId;
        const QString number = QString::fromLatin1(text);
        return openFlagHelp(std::u16string_view(reinterpret_cast<const char16_t *>(number.utf16()), size_t(number.size())));
    });
}

PYXCookieObject *PYXGetCookies(const char16_t *url)
{
    return guarded(static_cast<PYXCookieObject *>(nullptr), [&] { return CookieStore::instance().cookiesFor(arg(url)); });
}

int32_t PYXGetFlag(int32_t handle, int32_t word, uint32_t mask)
{
    return guarded(id::kFail, [&] {
        return flagAnswer(onObject(handle, IntAnswer::fail(id::kBadHandle), [&](EngineObject &o) { return o.getFlagWord(word); }), mask);
    });
}

int32_t PYXGetFlag2(int32_t word, uint32_t mask)
{
    return guarded(id::kFail, [&] { return flagAnswer(ProgramState::instance().getFlagWord(word), mask); });
}

int32_t PYXGetInteger4W(int32_t handle, int32_t integerId, const char16_t *text, int32_t *out)
{
    return guarded(id::kFail, [&] { return withOut(intByText(handle, integerId, text), out); });
}

int32_t PYXGetInteger4EZW(int32_t handle, int32_t integerId, const char16_t *text)
{
    return guarded(id::kFail, [&] { return intByText(handle, integerId, text).ez(); });
}

int32_t PYXGetInteger5W(int32_t integerId, const char16_t *text, int32_t *out)
{
    return guarded(id::kFail, [&] { return withOut(programIntByText(integerId, text), out); });
}

int32_t PYXGetInteger5EZW(int32_t integerId, const char16_t *text)
{
    return guarded(id::kFail, [&] { return programIntByText(integerId, text).ez(); });
}

int32_t PYXGetInteger(int32_t handle, int32_t integerId, int32_t *out)
{
    return guarded(id::kFail, [&] { return withOut(intOf(handle, integerId), out); });
}

int32_t PYXGetIntegerEZ(int32_t handle, int32_t integerId)
{
    return guarded(id::kFail, [&] { return intOf(handle, integerId).ez(); });
}

int32_t PYXGetInteger2(int32_t handle, int32_t integerId, int32_t index, int32_t *out)
{
    return guarded(id::kFail, [&] { return withOut(intAt(handle, integerId, index), out); });
}

int32_t PYXGetInteger2EZ(int32_t handle, int32_t integerId, int32_t index)
{
    return guarded(id::kFail, [&] { return intAt(handle, integerId, index).ez(); });
}

int32_t PYXGetInteger3(int32_t integerId, int32_t *out)
{
    return guarded(id::kFail, [&] { return withOut(ProgramState::instance().getInteger(integerId), out); });
}

int32_t PYXGetInteger3EZ(int32_t integerId)
{
    return guarded(id::kFail, [&] { return ProgramState::instance().getInteger(integerId).ez(); });
}

int32_t PYXGetInteger6(int32_t, int32_t, int32_t *out)
{
    return out ? id::kUnknownId : id::kBadArgument; // no program-wide integers by index
}

int32_t PYXGetInteger6EZ(int32_t, int32_t) { return id::kUnknownId; }

int32_t PYXGetInteger7(int32_t handle, int32_t integerId, int32_t a, int32_t b, int32_t *out)
{
    return guarded(id::kFail, [&] { return withOut(intPair(handle, integerId, a, b), out); });
}

int32_t PYXGetInteger7EZ(int32_t handle, int32_t integerId, int32_t a, int32_t b)
{
    return guarded(id::kFail, [&] { return intPair(handle, integerId, a, b).ez(); });
}

int32_t PYXGetNewHandle(int32_t kind)
{
    return guarded(id::kFail, [&]() -> int32_t {
        if (isConfiguration(kind))
            return HandleTable::instance().add(std::make_shared<EngineConfiguration>(kind));
        if (kind == id::kKindJob)
            return HandleTable::instance().add(std::make_shared<EngineJob>());
        return id::kBadArgument;
    });
}

int32_t PYXGetNumberOfHandles()
{
    return guarded(id::kFail, [] { return HandleTable::instance().count(); });
}

const char16_t *PYXGetStringW(int32_t handle, int32_t stringId)
{
    return guarded(static_cast<const char16_t *>(nullptr), [&] {
        return give(onObject(handle, TextAnswer(), [&](EngineObject &o) { return o.getString(stringId); }));
    });
}

const char16_t *PYXGetString2W(int32_t handle, int32_t stringId, int32_t index)
{
    return guarded(static_cast<const char16_t *>(nullptr), [&] {
        return give(onObject(handle, TextAnswer(), [&](EngineObject &o) { return o.getStringAt(stringId, index); }));
    });
}

const char16_t *PYXGetString3W(int32_t stringId)
{
    return guarded(static_cast<const char16_t *>(nullptr), [&] { return give(ProgramState::instance().getString(stringId)); });
}

const char16_t *PYXGetString4W(int32_t handle, int32_t stringId, int32_t arrayId, int32_t index)
{
    return guarded(static_cast<const char16_t *>(nullptr), [&] {
        return onObject(handle, static_cast<const char16_t *>(nullptr), [&](EngineObject &o) {
            if (const std::u16string *kept = o.keptStringPair(stringId, arrayId, index))
                return give(*kept);
            return give(o.getStringPair(stringId, arrayId, index));
        });
    });
}

const char16_t *PYXGetString5W(int32_t stringId, const char16_t *text)
{
    return guarded(static_cast<const char16_t *>(nullptr), [&]() -> const char16_t * {
        if (!text)
            return nullptr;
        return give(ProgramState::instance().getStringByText(stringId, text));
    });
}

const char16_t *PYXGetString6W(int32_t stringId, int32_t value)
{
    return guarded(static_cast<const char16_t *>(nullptr),
                   [&] { return give(ProgramState::instance().getStringByNumber(stringId, value)); });
}

const char16_t *PYXGetString8W(int32_t handle, int32_t stringId, const char16_t *text)
{
    return guarded(static_cast<const char16_t *>(nullptr), [&]() -> const char16_t * {
        if (!text)
            return nullptr;
        return give(onObject(handle, TextAnswer(), [&](EngineObject &o) { return o.getStringByText(stringId, text); }));
    });
}

const char16_t *PYXGetString9W(int32_t, int32_t, int32_t, const char16_t *) { return nullptr; }

int32_t PYXHTMLConfiguration(intptr_t owner, int32_t configuration, uint32_t operation)
{
    return guarded(id::kFail, [&] {
        if (operation == id::kCfgLoadAsk)
            return loadConfigurationAsk(owner, configuration);
        if (operation == id::kCfgSaveAs)
            return saveConfigurationAsk(owner, configuration);
        if (operation == id::kCfgReset)
            return resetConfigurationAsk(owner, configuration);
        const int32_t answer =
            onConfiguration(configuration, [&](EngineConfiguration &c) { return c.runOperation(operation); });
        if (answer < 0 && answer != id::kBadHandle)
            showConfigurationProblem(owner, configuration, operation);
        return answer;
    });
}

int32_t PYXOpenConfigurationEditor(intptr_t owner, int32_t configuration, int32_t arg)
{
    return guarded(id::kFail, [&] { return openConfigurationEditor(owner, configuration, arg); });
}

int32_t PYXOpenValidatorOptions(intptr_t owner, int32_t configuration, int32_t page)
{
    return guarded(id::kFail, [&] { return openValidatorOptions(owner, configuration, page); });
}

int32_t PYXReadFromRegistry(int32_t handle, int32_t)
{
    return guarded(id::kFail, [&] {
        return onConfiguration(handle, [](EngineConfiguration &c) { return c.readSettings(); });
    });
}

int32_t PYXRunJob(intptr_t owner, int32_t configuration, int32_t job, int32_t)
{
    return guarded(id::kFail, [&] {
        const int32_t answer = runJob(owner, configuration, job);
        logJobRun(configuration, job, answer);
        return answer;
    });
}

int32_t PYXSetCookie(const char16_t *cookie, const char16_t *url)
{
    return guarded(id::kFail, [&] { return CookieStore::instance().set(arg(cookie), arg(url)); });
}

int32_t PYXSetFlag(int32_t handle, int32_t word, uint32_t mask, int32_t on)
{
    return guarded(id::kFail, [&] {
        return onObject(handle, id::kBadHandle, [&](EngineObject &o) { return o.setFlag(word, mask, on != 0); });
    });
}

int32_t PYXSetFlag2(int32_t word, uint32_t mask, int32_t on)
{
    return guarded(id::kFail, [&] { return ProgramState::instance().setFlag(word, mask, on != 0); });
}

int32_t PYXSetFlag6(int32_t word, int32_t index, uint32_t mask, int32_t on)
{
    return guarded(id::kFail, [&] { return ProgramState::instance().setQueueFlag(word, index, mask, on != 0); });
}

int32_t PYXSetInteger(int32_t handle, int32_t integerId, int32_t value)
{
    return guarded(id::kFail, [&] {
        return onObject(handle, id::kBadHandle, [&](EngineObject &o) { return o.setInteger(integerId, value); });
    });
}

int32_t PYXSetInteger2(int32_t handle, int32_t integerId, int32_t index, int32_t value)
{
    return guarded(id::kFail, [&] {
        return onObject(handle, id::kBadHandle, [&](EngineObject &o) { return o.setIntegerAt(integerId, index, value); });
    });
}

int32_t PYXSetInteger3(int32_t integerId, int32_t value)
{
    return guarded(id::kFail, [&] { return ProgramState::instance().setInteger(integerId, value); });
}

int32_t PYXSetInteger4W(int32_t handle, int32_t integerId, const char16_t *text, int32_t value)
{
    return guarded(id::kFail, [&]() -> int32_t {
        if (!text)
            return id::kBadArgument;
        return onObject(handle, id::kBadHandle,
                        [&](EngineObject &o) { return o.setIntegerByText(integerId, text, value); });
    });
}

int32_t PYXSetInteger6(int32_t, int32_t, int32_t) { return id::kUnknownId; }

int32_t PYXSetPointer(int32_t callbackId, PyxProc function)
{
    return guarded(id::kFail, [&] { return ProgramState::instance().setCallback(callbackId, function); });
}

int32_t PYXSetStringW(int32_t handle, int32_t stringId, const char16_t *text)
{
    return guarded(id::kFail, [&] {
        return onObject(handle, id::kBadHandle, [&](EngineObject &o) { return o.setString(stringId, arg(text)); });
    });
}

int32_t PYXSetString2W(int32_t handle, int32_t, int32_t, const char16_t *)
{
    return guarded(id::kFail, [&] { return onObject(handle, id::kBadHandle, [](EngineObject &) { return id::kUnknownId; }); });
}

int32_t PYXSetString3W(int32_t stringId, const char16_t *text)
{
    return guarded(id::kFail, [&] { return ProgramState::instance().setString(stringId, arg(text)); });
}

int32_t PYXSetString7W(int32_t stringId, int32_t index, const char16_t *text)
{
    return guarded(id::kFail, [&] { return ProgramState::instance().setQueueString(stringId, index, arg(text)); });
}

int32_t PYXSetString8W(int32_t handle, int32_t, const char16_t *, const char16_t *)
{
    return guarded(id::kFail, [&] { return onObject(handle, id::kBadHandle, [](EngineObject &) { return id::kUnknownId; }); });
}

int32_t PYXSpellCheck(int32_t) { return id::kNotBuilt; }
int32_t PYXSpellCheck2(int32_t, const char *) { return id::kNotBuilt; }
int32_t PYXSpellCheckW(int32_t what)
{
    return guarded(id::kFail, [&] {
        if (what != id::kSpellingOptions)
            return id::kUnknownId;
        return canShowDialogs() ? openSpellingOptions(ownerWidget(0)) : id::kFail;
    });
}
int32_t PYXSpellCheck2W(int32_t, const char16_t *) { return id::kNotBuilt; }
int32_t PYXSpellCheck3W(int32_t, const char16_t *, int32_t) { return id::kNotBuilt; }

int32_t PYXWriteToRegistry(intptr_t, int32_t configuration, int32_t)
{
    return guarded(id::kFail, [&] {
        return onConfiguration(configuration, [](EngineConfiguration &c) { return c.writeSettings(); });
    });
}

} // extern "C"
