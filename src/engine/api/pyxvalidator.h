/*
 * The validator engine's 59 entry points (C linkage), as exported by
 * libpyxvalidatorV170.so. The editor does not link against the library: it
 * loads it with dlopen and binds each name (pyxentrypoints.h) into a pointer
 * of the matching PYX*Fn type below. Ids are in engine_ids.h.
 *
 * PYX_ENTRY_POINTS is the one list of them: the declarations, the pointer
 * types and the binding table are expanded from it, and the engine test
 * compares it with the library's dynamic symbol table.
 *
 * Rules shared by every entry point:
 *  - texts are UTF-16, NUL-terminated (const char16_t *); a null text is "none";
 *  - a returned text belongs to the engine, in a buffer of the calling thread,
 *    valid until that thread's next engine call; a missing value is null;
 *  - handles are int32_t (-1 none); window handles intptr_t (0 none): the
 *    owner's QWidget::winId(); for 0 or a handle that names no live widget
 *    the engine's windows use the window handed over as 16008, if any;
 *  - the engine's windows are modal Qt dialogs: they open only on the thread
 *    of the caller's QApplication (elsewhere kFail) and answer when closed;
 *  - a negative integer answer is a failure (engine_ids.h: kFail, kBadHandle,
 *    kUnknownId, kBadArgument, kNotBuilt), unless the id documents otherwise;
 *  - any thread may call; each handle has its own lock, program-wide values one;
 *  - callbacks run synchronously on the thread that made the engine call.
 */
#pragma once

#include <cstdint>

#if defined(PYX_BUILDING_ENGINE)
#define PYX_EXPORT __attribute__((visibility("default")))
#else
#define PYX_EXPORT
#endif

/// Object returned by PYXGetCookies; free it with PYXFreeObject.
struct PYXCookieObject {
    int32_t count;              ///< number of cookies in cookieText
    const char16_t *cookieText; ///< value of a Cookie request header ("a=1; b=2")
};

/// Spelling service (callback 30002): (text, request) -> answer; request 32
/// answers a text pointer, hence intptr_t.
using PyxSpellingCallback = intptr_t (*)(const char16_t *text, int32_t request);
/// Dictionary-name service (callback 30003): (kind, index) -> text or null.
using PyxDictionaryNameCallback = const char16_t *(*)(int32_t kind, int32_t index);
/// Any callback, as handed to PYXSetPointer.
using PyxProc = void (*)();

// X(return type, name, parameters), grouped as engine_ids.h groups the ids.
#define PYX_ENTRY_POINTS(X)                                                                                            \
    /* Handles (engine_ids.h: Handles) */                                                                              \
    X(int32_t, PYXGetNewHandle, (int32_t kind))                                                                        \
    X(int32_t, PYXFreeHandle, (int32_t handle, int32_t arg))                                                           \
    X(int32_t, PYXHandle, (int32_t handle))                                                                            \
    X(int32_t, PYXGetNumberOfHandles, ())                                                                              \
    /* Program-wide values (engine_ids.h: Program-wide integers, texts, lookups; Link-checker queue; Callbacks) */     \
    X(int32_t, PYXGetInteger3, (int32_t id, int32_t * out))                                                            \
    X(int32_t, PYXGetInteger3EZ, (int32_t id))                                                                         \
    X(int32_t, PYXSetInteger3, (int32_t id, int32_t value))                                                            \
    X(const char16_t *, PYXGetString3W, (int32_t id))                                                                  \
    X(int32_t, PYXSetString3W, (int32_t id, const char16_t *text))                                                     \
    X(const char16_t *, PYXGetString5W, (int32_t id, const char16_t *text))                                            \
    X(const char16_t *, PYXGetString6W, (int32_t id, int32_t value))                                                   \
    X(int32_t, PYXGetInteger5W, (int32_t id, const char16_t *text, int32_t *out))                                      \
    X(int32_t, PYXGetInteger5EZW, (int32_t id, const char16_t *text))                                                  \
    X(int32_t, PYXGetInteger6, (int32_t id, int32_t index, int32_t *out))                                              \
    X(int32_t, PYXGetInteger6EZ, (int32_t id, int32_t index))                                                          \
    X(int32_t, PYXSetInteger6, (int32_t id, int32_t index, int32_t value))                                             \
    X(int32_t, PYXSetString7W, (int32_t id, int32_t index, const char16_t *text))                                      \
    X(int32_t, PYXSetPointer, (int32_t id, PyxProc function))                                                          \
    /* Per-handle values (engine_ids.h: Configuration, Jobs, Results) */                                               \
    X(int32_t, PYXGetInteger, (int32_t handle, int32_t id, int32_t *out))                                              \
    X(int32_t, PYXGetIntegerEZ, (int32_t handle, int32_t id))                                                          \
    X(int32_t, PYXSetInteger, (int32_t handle, int32_t id, int32_t value))                                             \
    X(int32_t, PYXGetInteger2, (int32_t handle, int32_t id, int32_t index, int32_t *out))                              \
    X(int32_t, PYXGetInteger2EZ, (int32_t handle, int32_t id, int32_t index))                                          \
    X(int32_t, PYXSetInteger2, (int32_t handle, int32_t id, int32_t index, int32_t value))                             \
    X(int32_t, PYXGetInteger4W, (int32_t handle, int32_t id, const char16_t *text, int32_t *out))                      \
    X(int32_t, PYXGetInteger4EZW, (int32_t handle, int32_t id, const char16_t *text))                                  \
    X(int32_t, PYXSetInteger4W, (int32_t handle, int32_t id, const char16_t *text, int32_t value))                     \
    X(int32_t, PYXGetInteger7, (int32_t handle, int32_t id, int32_t a, int32_t b, int32_t *out))                       \
    X(int32_t, PYXGetInteger7EZ, (int32_t handle, int32_t id, int32_t a, int32_t b))                                   \
    X(const char16_t *, PYXGetStringW, (int32_t handle, int32_t id))                                                   \
    X(int32_t, PYXSetStringW, (int32_t handle, int32_t id, const char16_t *text))                                      \
    X(const char16_t *, PYXGetString2W, (int32_t handle, int32_t id, int32_t index))                                   \
    X(int32_t, PYXSetString2W, (int32_t handle, int32_t id, int32_t index, const char16_t *text))                      \
    X(const char16_t *, PYXGetString4W, (int32_t handle, int32_t id, int32_t arrayId, int32_t index))                  \
    X(const char16_t *, PYXGetString8W, (int32_t handle, int32_t id, const char16_t *text))                            \
    X(const char16_t *, PYXGetString9W, (int32_t handle, int32_t id, int32_t index, const char16_t *text))             \
    X(int32_t, PYXSetString8W, (int32_t handle, int32_t id, const char16_t *name, const char16_t *text))               \
    /* Flags (engine_ids.h: Program-wide flag words; the flag words of Configuration, Jobs, Results; queue) */         \
    X(int32_t, PYXGetFlag, (int32_t handle, int32_t id, uint32_t mask))                                                \
    X(int32_t, PYXSetFlag, (int32_t handle, int32_t id, uint32_t mask, int32_t on))                                    \
    X(int32_t, PYXGetFlag2, (int32_t id, uint32_t mask))                                                               \
    X(int32_t, PYXSetFlag2, (int32_t id, uint32_t mask, int32_t on))                                                   \
    X(int32_t, PYXSetFlag6, (int32_t id, int32_t index, uint32_t mask, int32_t on))                                    \
    /* Jobs and windows (engine_ids.h: Jobs, Configuration operations, Engine windows) */                              \
    X(int32_t, PYXRunJob, (intptr_t owner, int32_t configuration, int32_t job, int32_t arg))                           \
    X(int32_t, PYXHTMLConfiguration, (intptr_t owner, int32_t configuration, uint32_t operation))                      \
    X(int32_t, PYXReadFromRegistry, (int32_t handle, int32_t arg))                                                     \
    X(int32_t, PYXWriteToRegistry, (intptr_t owner, int32_t configuration, int32_t arg))                               \
    X(int32_t, PYXOpenConfigurationEditor, (intptr_t owner, int32_t configuration, int32_t arg))                       \
    X(int32_t, PYXOpenValidatorOptions, (intptr_t owner, int32_t configuration, int32_t page))                         \
    X(int32_t, PYXDisplayHelp, (intptr_t owner, int32_t what, const char *text, int32_t flags))                        \
    X(int32_t, PYXDisplayHelpW, (intptr_t owner, int32_t what, const char16_t *text, int32_t flags))                   \
    X(int32_t, PYXDisplayMessage, (intptr_t owner, int32_t what, int32_t arg))                                         \
    /* Cookies (engine_ids.h: argument order of PYXSetCookie) */                                                       \
    X(PYXCookieObject *, PYXGetCookies, (const char16_t *url))                                                         \
    X(int32_t, PYXSetCookie, (const char16_t *cookie, const char16_t *url))                                            \
    X(void, PYXFreeObject, (PYXCookieObject * object))                                                                 \
    /* Spelling (engine_ids.h: Callbacks, requests of the spelling callback) */                                        \
    X(int32_t, PYXSpellCheck, (int32_t what))                                                                          \
    X(int32_t, PYXSpellCheck2, (int32_t what, const char *text))                                                       \
    X(int32_t, PYXSpellCheckW, (int32_t what))                                                                         \
    X(int32_t, PYXSpellCheck2W, (int32_t what, const char16_t *text))                                                  \
    X(int32_t, PYXSpellCheck3W, (int32_t what, const char16_t *text, int32_t arg))

extern "C" {
#define PYX_DECLARE(ret, name, params) PYX_EXPORT ret name params;
PYX_ENTRY_POINTS(PYX_DECLARE)
#undef PYX_DECLARE
}

/// Pointer types for binding by name (dlsym), one per entry point: PYXRunJobFn...
#define PYX_POINTER_TYPE(ret, name, params) using name##Fn = ret(*) params;
PYX_ENTRY_POINTS(PYX_POINTER_TYPE)
#undef PYX_POINTER_TYPE

/// Number of entry points.
#define PYX_COUNT_ONE(ret, name, params) +1
inline constexpr int kPyxEntryPointCount = 0 PYX_ENTRY_POINTS(PYX_COUNT_ONE);
#undef PYX_COUNT_ONE
static_assert(kPyxEntryPointCount == 59);
