#include "core/shutdown.h"

#include "core/editorsettings.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/enginehost.h"
#include "core/engine/engineloader.h"
#include "core/windows/jyxtaskdialog.h"
#include "core/windows/jyxtdinfo.h"
#include "core/prgclass.h"
#include "core/windows/windowcontrol.h"
#include "core/wordparser.h"
#include "engine_ids.h"
#include "platform/registry.h"
#include "support/qtext.h"

using namespace qx::core::shutdown;
namespace id = qx::engine::id;

namespace {

constexpr uint32_t kRed = 0x2;
constexpr uint32_t kGreen = 0x4;
constexpr uint32_t kNavy = 0x8;
constexpr uint32_t kRemoveTags = 0x20;

constexpr const char16_t *kRecentFilesKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\Reopen";
constexpr const char16_t *kRecentFoldersKey = u"Software\\Brembly\\PYX Quillox v4\\Editor\\ReopenFolders";
constexpr int32_t kRecentListEntries = 15;


int32_t linkChecksRunning() { return pyx.PYXGetInteger3EZ ? pyx.PYXGetInteger3EZ(id::kLinkChecksRunning) : 0; }

bool askForceShutdown()
{
    JyxTDInfo info;
    info.setFooterInformation(kForceShutdownFooter, 0);
    return JyxTaskDialogMBW(nullptr, kForceShutdownContent, kForceShutdownTitle,
                            JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground, kForceShutdownInstruction,
                            &info) == JyxID::kYes;
}

// Waits while the engine's link checkers run: asks after 5 s and after
// 60 s whether to force the shutdown, gives up after ten minutes.
void waitForLinkCheckers(ExitSequenceHost &host)
{
    if (linkChecksRunning() <= 0)
        return;
    host.setStatusText(qx::support::toQString(kStoppingLinkCheckStatus), kNavy | kRemoveTags);
    const uint64_t start = tickCount64();
    int asked = 0;
    while (linkChecksRunning() > 0) {
        host.waitForEvents(kLinkWaitStepMs);
        const uint64_t elapsed = tickCount64() - start;
        if ((elapsed > kFirstQuestionMs && asked == 0) || (elapsed > kSecondQuestionMs && asked < 2)) {
            ++asked;
            if (askForceShutdown()) {
                pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramForceShutdown, 1);
                return;
            }
        } else if (elapsed > kGiveUpMs) {
            return;
        }
    }
}

// The engine's help-system cookie is its last call of the exit. Help pages
// open in the desktop's browser, so a cookie has no session to end here.
void endHelpSession()
{
    if (pyx.PYXGetInteger3EZ)
        pyx.PYXGetInteger3EZ(id::kHelpCookie);
}

// Steps 5 to 7; false when the exit is refused. ask is cleared on a quit.
bool passRefusals(ExitSequenceHost &host, bool &ask)
{
    uint32_t &runFlags = prg->vol->runFlags;
    if (runFlags & volatileclass::kQuitRequested) {
        if (host.batchWizardBusy()) {
            // The quit is retried until the run ends: the wait is said once.
            if (!(runFlags & volatileclass::kQuitWaitShown))
                host.setStatusText(qx::support::toQString(kWaitingForBatchStatus), kNavy);
            runFlags |= volatileclass::kQuitWaitShown;
            return false;
        }
        // A quit from another instance never throws away unsaved work: it
        // asks as File > Exit does.
        if (!(runFlags & volatileclass::kQuitFromOutside) || !host.holdsUnsavedWork()) {
            ask = false;
            host.setStatusText(qx::support::toQString(kQuitExitingStatus), kRed);
        }
    }
    if (host.batchWizardBusy()) {
        host.showBatchWizard();
        JyxTaskDialogMBW(nullptr, kBatchBusyContent, kBatchBusyTitle,
                         JyxMB::kOk | JyxMB::kIconInformation | JyxMB::kSetForeground, kBatchBusyInstruction, nullptr);
        return false;
    }
    if (host.updateDownloadInProgress()) {
        const int32_t answer = JyxTaskDialogMBW(nullptr, nullptr, kUpdateDownloadTitle,
                                                JyxMB::kYesNo | JyxMB::kIconQuestion | JyxMB::kSetForeground,
                                                kUpdateDownloadInstruction, nullptr);
        if (answer != JyxID::kYes)
            return false;
        host.cancelUpdateDownload();
    }
    return true;
}

// Steps 9 to 11; false when a question was cancelled.
bool passQuestions(ExitSequenceHost &host, bool ask)
{
    if (ask) {
        const int32_t configuration = currentEngineConfiguration();
        if (configuration >= 0 &&
            pyx.PYXHTMLConfiguration(mainFormWindowHandle(), configuration, int32_t(id::kCfgAskAtExit)) == kCancelled)
            return false;
        if (host.batchWizardExists()) {
            if (host.askBatchWizardSaveList() == kCancelled)
                return false;
            host.hideBatchWizard();
        }
    }
    host.storeEditorFont();
    if (host.closeAllDocuments(ask ? kCloseAllAsk : kCloseAllNoAsk) == kCancelled)
        return false;
    if (ask) {
        host.saveOpenDocumentsList();
        if (host.closeAllDocuments(kCloseAllFinal) == kCancelled)
            return false;
    }
    return true;
}

void saveRecentLists()
{
    JyxRegistryExW *reg = prg->global.registry.get();
    const auto root = qx::platform::RegistryRoot::CurrentUser;
    prg->ifc->recentFiles.saveToRegistry(reg, root, QStringView(kRecentFilesKey), kRecentListEntries,
                                         StringArrayStoreW::kRegistryKeepOpen);
    prg->ifc->recentFolders.saveToRegistry(reg, root, QStringView(kRecentFoldersKey), kRecentListEntries,
                                           StringArrayStoreW::kRegistryKeepOpen);
    reg->closeKey();
}

// Steps 12 to 33: from here the exit always completes.
void completeExit(ExitSequenceHost &host)
{
    // Every part of the exit stores its settings; they are saved together
    // at the end.
    qx::platform::RegistrySaveBatch saves;
    volatileclass &vol = *prg->vol;
    WindowControl busy(WindowControl::kScreenCursor, nullptr);
    busy.setBusyCursor();
    host.stopDynamicHelpTimer();
    host.saveSearchAndToolbarState();
    vol.shuttingDown = true;
    host.freeDeferredDocuments();
    host.savePrinterOptions();
    host.setStatusText(qx::support::toQString(kExitingStatus), kGreen);
    host.enterExitingState();
    waitForLinkCheckers(host);
    host.saveViewStateBeforeExit();
    if (prg->ifc->flags3 & interfaceclass::kFlags3DeletePasswordsAtExit)
        deleteOpenFromWebCredentialKeys(nullptr, kDeletePasswordsOnly, 0);
    host.storeWindowPlaces();
    if (host.batchWizardExists())
        host.saveAndDeleteBatchWizard();
    saveRecentLists();
    host.freeInserters();
    vol.inserters.clear();
    saveEditorSettings();
    if (vol.engineConfigHandle >= 0)
        pyx.PYXWriteToRegistry(mainFormWindowHandle(), vol.engineConfigHandle, 0);
    // The spelling service frees its word parsers.
    wordParserSpellingService(nullptr, id::kSpellParseFree);
    vol.freeOpenDocuments();
    endHelpSession();
    if (!saves.end())
        reportSettingsWriteFailure(QString());
}

} // namespace

bool runExitSequence(ExitSequenceHost &host)
{
    host.closeTipsWindow();
    if (!prg || !prg->vol || !prg->vol->engineLibrary.isLoaded())
        return true;
    host.releaseUpdateChecks();
    bool ask = true;
    if (!passRefusals(host, ask))
        return false;
    pyx.PYXSetFlag2(id::kProgramFlags, id::kProgramAbortLinkCheck, 1);
    if (!passQuestions(host, ask)) {
        // A question cancelled by the user calls the quit off: it is not
        // asked again and again, and the status bar no longer says it comes.
        if (ask) {
            prg->vol->runFlags &= ~(volatileclass::kQuitRequested | volatileclass::kQuitFromOutside |
                                    volatileclass::kQuitWaitShown);
            for (const char16_t *text : {volatileclass::kQuitStatusText, kWaitingForBatchStatus})
                host.clearStatusText(qx::support::toQString(text));
        }
        return false;
    }
    completeExit(host);
    return true;
}

bool closeProgram(ExitSequenceHost &host)
{
    const bool timerWasEnabled = host.dynamicHelpTimerEnabled();
    host.setDynamicHelpTimerEnabled(false);
    const bool mayClose = runExitSequence(host);
    if (!mayClose)
        host.setDynamicHelpTimerEnabled(timerWasEnabled);
    return mayClose;
}
