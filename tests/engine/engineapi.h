// The engine's entry points bound by name from the built library, as the
// editor binds them, plus small helpers the engine tests share.
#pragma once

#include "engine/engine_ids.h"
#include "engine/pyxvalidator.h"

#include "qx_test.h"

#include <string>

namespace qxtest {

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

struct EngineApi {
#define QX_ENGINE_POINTER(name) name##Fn name = nullptr;
    QX_ENGINE_ENTRY_POINTS(QX_ENGINE_POINTER)
#undef QX_ENGINE_POINTER
    int bound = 0;   ///< entry points found
    void *module = nullptr;
};

/// Loads a library file and binds every entry point by name (never unloaded).
EngineApi loadEngine(const char *path);
/// The engine under test, loaded once per process.
const EngineApi &engine();

/// A text returned by the engine, copied; "<null>" for a null pointer.
std::u16string copyText(const char16_t *text);
bool isNull(const char16_t *text);

/// Frees an engine handle at scope exit.
class HandleGuard {
public:
    explicit HandleGuard(int32_t h = -1) : m_handle(h) {}
    ~HandleGuard();
    HandleGuard(const HandleGuard &) = delete;
    HandleGuard &operator=(const HandleGuard &) = delete;
    int32_t get() const { return m_handle; }
    operator int32_t() const { return m_handle; }

private:
    int32_t m_handle;
};

/// Fixture for engine tests: fresh folders (see QxTest) and a loaded,
/// configured engine: a configuration handle read from the (empty) settings
/// and loaded from its default file.
class EngineTest : public QxTest {
protected:
    void SetUp() override;
    void TearDown() override;

    const EngineApi &api() const { return engine(); }
    /// A job of kind (6 HTML by default) holding text as lines.
    int32_t newTextJob(const std::u16string &text, int32_t kind = qx::engine::id::kDocHtml, int32_t mode = 0);
    /// Runs a text job with the test's configuration; the result handle (>= 0) or the failure.
    int32_t validate(const std::u16string &text, int32_t kind = qx::engine::id::kDocHtml, int32_t mode = 0);

    int32_t m_config = -1;
};

} // namespace qxtest
