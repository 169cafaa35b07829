/*
 * Loading the validator engine: finding the library (primary name, then the
 * fallback), binding its entry points, the handshake and version check, and
 * registering the editor's two callbacks. A failed load shows one box and
 * queues the quit. Also the "current configuration" every engine call uses.
 */
#pragma once

#include "pyxvalidator.h"

#include <cstdint>
#include <functional>
#include <memory>

class volatileclass;

namespace qx::core::engineload {
// The editor's version and edition as handed to the engine.
inline constexpr const char16_t *kEditorVersion = u"17.0400";
inline constexpr int32_t kEditorVersionNumber = 170400;
inline constexpr const char16_t *kEditorEdition = u"Pro";
// An engine reporting less than kEditorVersionNumber - kVersionSlack is refused.
inline constexpr int32_t kVersionSlack = 50;

inline constexpr const char16_t *kLoadingStatus = u"Loading DLL...";
inline constexpr const char16_t *kBindingStatus = u"Initializing DLL pointers...";
inline constexpr const char16_t *kConfigMissingMessage = u"volatileclass::loadDLLConfig(): DLL missing or bad";
} // namespace qx::core::engineload

// Results of loadEngineLibrary.
enum EngineLoadResult : int {
    kEngineLoaded = 0,
    kEngineNotFound = -1,
    kEngineEntryPointsMissing = -2,
    kEngineTooOld = -3,
    kEngineLoadException = -6,
};

// The callbacks registered with a loaded engine (30002, 30003). The main
// window sets them before the first load; the spelling one defaults to the
// word-parser service.
struct EngineCallbacks {
    PyxSpellingCallback spelling = nullptr;
    PyxDictionaryNameCallback dictionary = nullptr;
};
void setEngineCallbacks(const EngineCallbacks &callbacks);

// Maps the engine library (with the libraries it needs) on a worker thread
// while the start-up builds the main window; loadEngineLibrary() then finds
// it mapped and does the rest as ever. Nothing is reported from here: a
// library that cannot be loaded fails again, and is shown, in
// loadEngineLibrary(). The destructor waits for the worker. `first` is
// other loading the worker does before: libraries map one at a time anyway,
// and a thread of its own would wait to start while this one maps.
class EngineLibraryPrefetch {
public:
    explicit EngineLibraryPrefetch(const volatileclass &vol, std::function<void()> first = {});
    ~EngineLibraryPrefetch();
    EngineLibraryPrefetch(const EngineLibraryPrefetch &) = delete;
    EngineLibraryPrefetch &operator=(const EngineLibraryPrefetch &) = delete;

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

// Loads and binds the engine for the run-time state. owner 0 means the main
// form. Returns an EngineLoadResult; on any failure the matching box was
// shown and the quit queued (volatileclass::quitOnEngineFailure).
int loadEngineLibrary(volatileclass &vol, intptr_t owner = 0);

// The configuration handle engine calls use: the stored one, else a newly
// built one (loadDLLConfig). -1 without a program object or when the engine
// cannot be loaded (that failure was already shown).
int32_t currentEngineConfiguration();
