/*
 * Brings the engine library into use and supplies its configuration handle. loadEngineLibrary runs
 * loadSteps, which releases any earlier library, opens the primary or fallback file, binds the
 * entry points, checks the version and registers the callbacks; the first failing stage skips the
 * rest and shows its box. A negative result also makes the run-time state quit.
 * EngineLibraryPrefetch loads the module on a separate thread but binds nothing, so the full load
 * is still needed. Callbacks are kept in g_callbacks and reach the engine only during a load, so
 * they must be set before it.
 */
#include "core/engine/engineloader.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/enginehost.h"
#include "core/engine/enginereport.h"
#include "core/prgclass.h"
#include "core/windows/splashwindow.h"
#include "core/volatileclass.h"
#include "core/windows/windowcontrol.h"
#include "core/windows/desktopdocuments.h"
#include "core/wordparser.h"
#include "engine_ids.h"
#include "platform/modulelibrary.h"

#include <QFileInfo>

#include <optional>
#include <thread>

namespace id = qx::engine::id;
using namespace qx::core::engineload;

namespace {

EngineCallbacks g_callbacks;

// The box of one load failure; %1 and %2 are the primary and fallback file
// names, %3 the engine version and %4 the editor's.
struct LoadFailureText {
    // Matched against the result of loadSteps; a code without a row, such as kEngineLoadException,
    // produces no box.
    int result;
    const char16_t *title;
    const char16_t *instruction;
    const char16_t *content;
};

constexpr LoadFailureText kLoadFailures[] = {
    {kEngineNotFound, u"PYX Quillox: Can't Load Required DLL", u"Can't load a required DLL.",
     u"Is \"%1\" or \"%2\" on your system?\n\nReinstalling this software using the setup program may correct the "
     u"problem."},
    {kEngineEntryPointsMissing, u"PYX Quillox: DLL Pointer Initialization Error", u"Can't initialize DLL pointers.",
     u"Cannot initialize DLL pointers. This is usually caused by an older version of \"%1\" or \"%2\" on your "
     u"system.\n\nPlease try reinstalling and/or upgrading to the latest version so that the DLL is updated."},
    {kEngineTooOld, u"PYX Quillox: DLL Version Is Too Old", u"Validator DLL is too old.",
     u"The validator DLL version (%3) is too old for this version of the integrated editor (%4). Reinstalling this "
     u"software using the setup program may correct the problem."},
};

QString fileNameOf(const StrStoreW &name)
{
    return qx::platform::ModuleLibrary::fileNameFor(name.toQString());
}

void showLoadFailure(const volatileclass &vol, int result, intptr_t owner)
{
    for (const LoadFailureText &row : kLoadFailures) {
        if (row.result != result)
            continue;
        EngineBox box;
        box.owner = owner;
        box.title = QString::fromUtf16(row.title);
        box.instruction = QString::fromUtf16(row.instruction);
        // Placeholders by hand: a file name may itself contain "%".
        QString content = QString::fromUtf16(row.content);
        // The version is an integer in ten-thousandths: 41234 is shown as 4.1234. Both version
        // numbers go in before the file names, so a name that happens to contain %3 or %4 is left
        // alone.
        content.replace(u"%3"_qs, QString::asprintf("%.4f", vol.engineVersion / 10000.0));
        content.replace(u"%4"_qs, QString::fromUtf16(kEditorVersion));
        const qsizetype first = content.indexOf(u"%1"_qs);
        if (first >= 0) {
            const qsizetype second = content.indexOf(u"%2"_qs, first);
            const QString fallback = fileNameOf(vol.secondEngineLibraryName);
            // The later placeholder is replaced first, because inserting a name at the earlier one
            // would shift the position held in second. Neither name is searched again, so a %2
            // inside a file name stays as it is.
            content.replace(second, 2, fallback);
            content.replace(first, 2, fileNameOf(vol.engineLibraryName));
        }
        box.content = content;
        showEngineBox(box);
        return;
    }
}

int openLibrary(volatileclass &vol)
{
    qx::platform::ModuleLibrary &module = vol.engineLibrary.module;
    if (module.load(vol.engineLibraryName.toQString()))
        return kEngineLoaded;
    if (module.load(vol.secondEngineLibraryName.toQString()))
        return kEngineLoaded;
    return kEngineNotFound;
}

// Introduces the editor and checks the engine's version.
int handshake(volatileclass &vol)
{
    // The pointers are used without null tests here and in registerCallbacks; that holds because
    // loadSteps comes this far only after every entry point was found.
    pyx.PYXSetInteger3(id::kHandshake, id::kHandshakeValue);
    vol.engineVersion = pyx.PYXGetInteger3EZ(id::kVersion);
    pyx.PYXSetString3W(id::kEditorVersion, kEditorVersion);
    pyx.PYXSetString3W(id::kEditorEdition, kEditorEdition);
    // The engine may lag behind the editor by up to kVersionSlack: a version exactly that much
    // lower still passes, one less is refused. A newer engine is accepted.
    if (vol.engineVersion + kVersionSlack < kEditorVersionNumber)
        return kEngineTooOld;
    return kEngineLoaded;
}

void registerCallbacks()
{
    pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramEditorPresent, 1);
    // Spelling falls back to the word parser's service when no callback was set; the dictionary
    // callback has no substitute and may be passed as null.
    PyxSpellingCallback spelling = g_callbacks.spelling ? g_callbacks.spelling : &wordParserSpellingService;
    pyx.PYXSetPointer(id::kSpellingCallback, reinterpret_cast<PyxProc>(spelling));
    pyx.PYXSetPointer(id::kDictionaryCallback, reinterpret_cast<PyxProc>(g_callbacks.dictionary));
    // Help pages open through the engine while it is bound.
    setEngineDisplayHelp(pyx.PYXDisplayHelpW);
}

int loadSteps(volatileclass &vol, intptr_t owner)
{
    EngineHost *host = engineHost();
    std::optional<WindowControl> busy;
    // The busy cursor is used only when the main form has a window and no splash screen exists to
    // show progress. The optional keeps the control alive until the function returns, so it also
    // covers the failure box.
    if (host && host->windowHandle(EngineHost::kMainForm) != 0 && !SplashForm) {
        busy.emplace(WindowControl::kScreenCursor, nullptr);
        busy->setBusyCursor();
    }
    setSplashStatus(kLoadingStatus);
    // On a reload this frees the old handles and clears the old pointers before the module object
    // is used for another file.
    vol.engineLibrary.release();

    int result = openLibrary(vol);
    if (result == kEngineLoaded) {
        setSplashStatus(kBindingStatus);
        if (bindEngineEntryPoints(vol.engineLibrary.module) < 0)
            result = kEngineEntryPointsMissing;
    }
    if (result == kEngineLoaded)
        result = handshake(vol);
    if (result == kEngineLoaded)
        registerCallbacks();
    else
        showLoadFailure(vol, result, owner);
    return result;
}

} // namespace

// The thread works on library directly, so the worker must outlive it; the destructor of
// EngineLibraryPrefetch ensures this by joining.
struct EngineLibraryPrefetch::Worker {
    qx::platform::ModuleLibrary library;
    std::thread thread;
};

EngineLibraryPrefetch::EngineLibraryPrefetch(const volatileclass &vol, std::function<void()> first)
    : m_worker(std::make_unique<Worker>())
{
    // The paths are found here: the program's folder comes from the
    // application object, which belongs to this thread.
    QStringList paths;
    for (const StrStoreW *name : {&vol.engineLibraryName, &vol.secondEngineLibraryName})
        paths.append(qx::platform::ModuleLibrary::preferredPathFor(name->toQString()));
    // The paths and the first function are moved or copied into the thread, so vol is not touched
    // after the constructor returns. The first function runs on the new thread, ahead of the
    // loading.
    m_worker->thread = std::thread([worker = m_worker.get(), paths, first = std::move(first)] {
        if (first)
            first();
        for (const QString &path : paths) {
            // The fallback is tried when the primary file is absent and also when it exists but
            // fails to load. If both fail, nothing is reported here.
            if (QFileInfo::exists(path) && worker->library.load(path))
                return;
        }
    });
}

EngineLibraryPrefetch::~EngineLibraryPrefetch()
{
    // Waits for the first function and the loading to finish. Destroying a std::thread that is
    // still joinable would end the program.
    if (m_worker->thread.joinable())
        m_worker->thread.join();
}

// Only stores a copy; an engine that is already loaded keeps the callbacks it was given until the
// next load.
void setEngineCallbacks(const EngineCallbacks &callbacks) { g_callbacks = callbacks; }

int loadEngineLibrary(volatileclass &vol, intptr_t owner)
{
    if (!owner) {
        if (EngineHost *host = engineHost())
            owner = host->windowHandle(EngineHost::kMainForm);
    }
    int result = kEngineLoadException;
    try {
        result = loadSteps(vol, owner);
    } catch (...) {
        // Whatever went wrong, the run must not go on without its engine.
        result = kEngineLoadException;
    }
    // Covers the failures already shown by loadSteps as well as an exception, for which no box is
    // shown here.
    if (result < 0)
        vol.quitOnEngineFailure();
    return result;
}

int32_t currentEngineConfiguration()
{
    if (!prg || !prg->vol)
        return id::kNoHandle;
    volatileclass &vol = *prg->vol;
    // Zero is a valid handle; only a negative one leads to loading the configuration on demand.
    if (vol.engineConfigHandle >= 0)
        return vol.engineConfigHandle;
    try {
        return vol.loadDLLConfig();
    } catch (const JyxException &) {
        return id::kNoHandle; // the failed load was shown and the quit queued
    }
}
