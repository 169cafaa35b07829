/*
 * The validator engine's 59 entry points (C linkage), as exported by
 * libpyxvalidatorV170.so. The editor does not link against the library: it
 * loads it with dlopen and binds each name with dlsym into a pointer of the
 * matching Pyx*Fn type below. Ids are in engine_ids.h.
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

extern "C" {
PYX_EXPORT int32_t PYXFreeHandle(int32_t handle, int32_t arg);
PYX_EXPORT void PYXFreeObject(PYXCookieObject *object);
PYX_EXPORT int32_t PYXHandle(int32_t handle);
PYX_EXPORT int32_t PYXDisplayHelpW(intptr_t owner, int32_t what, const char16_t *text, int32_t flags);
PYX_EXPORT int32_t PYXDisplayMessage(intptr_t owner, int32_t what, int32_t arg);
PYX_EXPORT int32_t PYXDisplayHelp(intptr_t owner, int32_t what, const char *text, int32_t flags);
PYX_EXPORT PYXCookieObject *PYXGetCookies(const char16_t *url);
PYX_EXPORT int32_t PYXGetFlag(int32_t handle, int32_t id, uint32_t mask);
PYX_EXPORT int32_t PYXGetFlag2(int32_t id, uint32_t mask);
PYX_EXPORT int32_t PYXGetInteger4W(int32_t handle, int32_t id, const char16_t *text, int32_t *out);
PYX_EXPORT int32_t PYXGetInteger4EZW(int32_t handle, int32_t id, const char16_t *text);
PYX_EXPORT int32_t PYXGetInteger5W(int32_t id, const char16_t *text, int32_t *out);
PYX_EXPORT int32_t PYXGetInteger5EZW(int32_t id, const char16_t *text);
PYX_EXPORT int32_t PYXGetInteger(int32_t handle, int32_t id, int32_t *out);
PYX_EXPORT int32_t PYXGetIntegerEZ(int32_t handle, int32_t id);
PYX_EXPORT int32_t PYXGetInteger2(int32_t handle, int32_t id, int32_t index, int32_t *out);
PYX_EXPORT int32_t PYXGetInteger2EZ(int32_t handle, int32_t id, int32_t index);
PYX_EXPORT int32_t PYXGetInteger3(int32_t id, int32_t *out);
PYX_EXPORT int32_t PYXGetInteger3EZ(int32_t id);
PYX_EXPORT int32_t PYXGetInteger6(int32_t id, int32_t index, int32_t *out);
PYX_EXPORT int32_t PYXGetInteger6EZ(int32_t id, int32_t index);
PYX_EXPORT int32_t PYXGetInteger7(int32_t handle, int32_t id, int32_t a, int32_t b, int32_t *out);
PYX_EXPORT int32_t PYXGetInteger7EZ(int32_t handle, int32_t id, int32_t a, int32_t b);
PYX_EXPORT int32_t PYXGetNewHandle(int32_t kind);
PYX_EXPORT int32_t PYXGetNumberOfHandles();
PYX_EXPORT const char16_t *PYXGetStringW(int32_t handle, int32_t id);
PYX_EXPORT const char16_t *PYXGetString2W(int32_t handle, int32_t id, int32_t index);
PYX_EXPORT const char16_t *PYXGetString3W(int32_t id);
PYX_EXPORT const char16_t *PYXGetString4W(int32_t handle, int32_t id, int32_t arrayId, int32_t index);
PYX_EXPORT const char16_t *PYXGetString5W(int32_t id, const char16_t *text);
PYX_EXPORT const char16_t *PYXGetString6W(int32_t id, int32_t value);
PYX_EXPORT const char16_t *PYXGetString8W(int32_t handle, int32_t id, const char16_t *text);
PYX_EXPORT const char16_t *PYXGetString9W(int32_t handle, int32_t id, int32_t index, const char16_t *text);
PYX_EXPORT int32_t PYXHTMLConfiguration(intptr_t owner, int32_t configuration, uint32_t operation);
PYX_EXPORT int32_t PYXOpenConfigurationEditor(intptr_t owner, int32_t configuration, int32_t arg);
PYX_EXPORT int32_t PYXOpenValidatorOptions(intptr_t owner, int32_t configuration, int32_t page);
PYX_EXPORT int32_t PYXReadFromRegistry(int32_t handle, int32_t arg);
PYX_EXPORT int32_t PYXRunJob(intptr_t owner, int32_t configuration, int32_t job, int32_t arg);
PYX_EXPORT int32_t PYXSetCookie(const char16_t *cookie, const char16_t *url);
PYX_EXPORT int32_t PYXSetFlag(int32_t handle, int32_t id, uint32_t mask, int32_t on);
PYX_EXPORT int32_t PYXSetFlag2(int32_t id, uint32_t mask, int32_t on);
PYX_EXPORT int32_t PYXSetFlag6(int32_t id, int32_t index, uint32_t mask, int32_t on);
PYX_EXPORT int32_t PYXSetInteger(int32_t handle, int32_t id, int32_t value);
PYX_EXPORT int32_t PYXSetInteger2(int32_t handle, int32_t id, int32_t index, int32_t value);
PYX_EXPORT int32_t PYXSetInteger3(int32_t id, int32_t value);
PYX_EXPORT int32_t PYXSetInteger4W(int32_t handle, int32_t id, const char16_t *text, int32_t value);
PYX_EXPORT int32_t PYXSetInteger6(int32_t id, int32_t index, int32_t value);
PYX_EXPORT int32_t PYXSetPointer(int32_t id, PyxProc function);
PYX_EXPORT int32_t PYXSetStringW(int32_t handle, int32_t id, const char16_t *text);
PYX_EXPORT int32_t PYXSetString2W(int32_t handle, int32_t id, int32_t index, const char16_t *text);
PYX_EXPORT int32_t PYXSetString3W(int32_t id, const char16_t *text);
PYX_EXPORT int32_t PYXSetString7W(int32_t id, int32_t index, const char16_t *text);
PYX_EXPORT int32_t PYXSetString8W(int32_t handle, int32_t id, const char16_t *name, const char16_t *text);
PYX_EXPORT int32_t PYXSpellCheck(int32_t what);
PYX_EXPORT int32_t PYXSpellCheck2(int32_t what, const char *text);
PYX_EXPORT int32_t PYXSpellCheckW(int32_t what);
PYX_EXPORT int32_t PYXSpellCheck2W(int32_t what, const char16_t *text);
PYX_EXPORT int32_t PYXSpellCheck3W(int32_t what, const char16_t *text, int32_t arg);
PYX_EXPORT int32_t PYXWriteToRegistry(intptr_t owner, int32_t configuration, int32_t arg);
}

/// Pointer types for binding by name (dlsym), one per entry point.
using PYXFreeHandleFn = decltype(&PYXFreeHandle);
using PYXFreeObjectFn = decltype(&PYXFreeObject);
using PYXHandleFn = decltype(&PYXHandle);
using PYXDisplayHelpWFn = decltype(&PYXDisplayHelpW);
using PYXDisplayMessageFn = decltype(&PYXDisplayMessage);
using PYXDisplayHelpFn = decltype(&PYXDisplayHelp);
using PYXGetCookiesFn = decltype(&PYXGetCookies);
using PYXGetFlagFn = decltype(&PYXGetFlag);
using PYXGetFlag2Fn = decltype(&PYXGetFlag2);
using PYXGetInteger4WFn = decltype(&PYXGetInteger4W);
using PYXGetInteger4EZWFn = decltype(&PYXGetInteger4EZW);
using PYXGetInteger5WFn = decltype(&PYXGetInteger5W);
using PYXGetInteger5EZWFn = decltype(&PYXGetInteger5EZW);
using PYXGetIntegerFn = decltype(&PYXGetInteger);
using PYXGetIntegerEZFn = decltype(&PYXGetIntegerEZ);
using PYXGetInteger2Fn = decltype(&PYXGetInteger2);
using PYXGetInteger2EZFn = decltype(&PYXGetInteger2EZ);
using PYXGetInteger3Fn = decltype(&PYXGetInteger3);
using PYXGetInteger3EZFn = decltype(&PYXGetInteger3EZ);
using PYXGetInteger6Fn = decltype(&PYXGetInteger6);
using PYXGetInteger6EZFn = decltype(&PYXGetInteger6EZ);
using PYXGetInteger7Fn = decltype(&PYXGetInteger7);
using PYXGetInteger7EZFn = decltype(&PYXGetInteger7EZ);
using PYXGetNewHandleFn = decltype(&PYXGetNewHandle);
using PYXGetNumberOfHandlesFn = decltype(&PYXGetNumberOfHandles);
using PYXGetStringWFn = decltype(&PYXGetStringW);
using PYXGetString2WFn = decltype(&PYXGetString2W);
using PYXGetString3WFn = decltype(&PYXGetString3W);
using PYXGetString4WFn = decltype(&PYXGetString4W);
using PYXGetString5WFn = decltype(&PYXGetString5W);
using PYXGetString6WFn = decltype(&PYXGetString6W);
using PYXGetString8WFn = decltype(&PYXGetString8W);
using PYXGetString9WFn = decltype(&PYXGetString9W);
using PYXHTMLConfigurationFn = decltype(&PYXHTMLConfiguration);
using PYXOpenConfigurationEditorFn = decltype(&PYXOpenConfigurationEditor);
using PYXOpenValidatorOptionsFn = decltype(&PYXOpenValidatorOptions);
using PYXReadFromRegistryFn = decltype(&PYXReadFromRegistry);
using PYXRunJobFn = decltype(&PYXRunJob);
using PYXSetCookieFn = decltype(&PYXSetCookie);
using PYXSetFlagFn = decltype(&PYXSetFlag);
using PYXSetFlag2Fn = decltype(&PYXSetFlag2);
using PYXSetFlag6Fn = decltype(&PYXSetFlag6);
using PYXSetIntegerFn = decltype(&PYXSetInteger);
using PYXSetInteger2Fn = decltype(&PYXSetInteger2);
using PYXSetInteger3Fn = decltype(&PYXSetInteger3);
using PYXSetInteger4WFn = decltype(&PYXSetInteger4W);
using PYXSetInteger6Fn = decltype(&PYXSetInteger6);
using PYXSetPointerFn = decltype(&PYXSetPointer);
using PYXSetStringWFn = decltype(&PYXSetStringW);
using PYXSetString2WFn = decltype(&PYXSetString2W);
using PYXSetString3WFn = decltype(&PYXSetString3W);
using PYXSetString7WFn = decltype(&PYXSetString7W);
using PYXSetString8WFn = decltype(&PYXSetString8W);
using PYXSpellCheckFn = decltype(&PYXSpellCheck);
using PYXSpellCheck2Fn = decltype(&PYXSpellCheck2);
using PYXSpellCheckWFn = decltype(&PYXSpellCheckW);
using PYXSpellCheck2WFn = decltype(&PYXSpellCheck2W);
using PYXSpellCheck3WFn = decltype(&PYXSpellCheck3W);
using PYXWriteToRegistryFn = decltype(&PYXWriteToRegistry);

// The 59 entry points in the order the editor binds them.
#define QX_ENGINE_ENTRY_POINTS(X)                                                                                    \
    X(PYXFreeHandle) X(PYXFreeObject) X(PYXHandle) X(PYXDisplayHelpW) X(PYXDisplayMessage) X(PYXDisplayHelp)          \
    X(PYXGetCookies) X(PYXGetFlag) X(PYXGetFlag2) X(PYXGetInteger4W) X(PYXGetInteger4EZW) X(PYXGetInteger5W)          \
    X(PYXGetInteger5EZW) X(PYXGetInteger) X(PYXGetIntegerEZ) X(PYXGetInteger2) X(PYXGetInteger2EZ) X(PYXGetInteger3)  \
    X(PYXGetInteger3EZ) X(PYXGetInteger6) X(PYXGetInteger6EZ) X(PYXGetInteger7) X(PYXGetInteger7EZ)                   \
    X(PYXGetNewHandle) X(PYXGetNumberOfHandles) X(PYXGetStringW) X(PYXGetString2W) X(PYXGetString3W)                  \
    X(PYXGetString4W) X(PYXGetString5W) X(PYXGetString6W) X(PYXGetString8W) X(PYXGetString9W)                         \
    X(PYXHTMLConfiguration) X(PYXOpenConfigurationEditor) X(PYXOpenValidatorOptions) X(PYXReadFromRegistry)           \
    X(PYXRunJob) X(PYXSetCookie) X(PYXSetFlag) X(PYXSetFlag2) X(PYXSetFlag6) X(PYXSetInteger) X(PYXSetInteger2)       \
    X(PYXSetInteger3) X(PYXSetInteger4W) X(PYXSetInteger6) X(PYXSetPointer) X(PYXSetStringW) X(PYXSetString2W)        \
    X(PYXSetString3W) X(PYXSetString7W) X(PYXSetString8W) X(PYXSpellCheck) X(PYXSpellCheck2) X(PYXSpellCheckW)        \
    X(PYXSpellCheck2W) X(PYXSpellCheck3W) X(PYXWriteToRegistry)
