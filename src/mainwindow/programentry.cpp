#include "mainwindow/programentry.h"

#include "batch/commandline/sitecheckcommandline.h"
#include "batch/commandline/sitecheckrun.h"
#include "core/batchexitstatus.h"
#include "core/editorsettings.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "core/windows/splashwindow.h"
#include "core/windows/tpyxeditormessagewindow.h"
#include "mainwindow/startupprefetch.h"
#include "mainwindow/imageformatprefetch.h"
#include "mainwindow/quilloxapplication.h"
#include "mainwindow/tpyxqeform.h"
#include "platform/batchallocator.h"
#include "platform/desktopopener.h"
#include "platform/heapwarmer.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/terminationsignals.h"
#include "support/sanitizerbuild.h"

#include <QClipboard>
#include <QIcon>
#include <QThreadPool>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// The help lives in share/help; the application knows where.
void initialiseApplication(QApplication &app)
{
    app.setProperty("title", QString::fromUtf16(qx::core::startup::kApplicationTitle));
    app.setProperty("helpFolder", qx::platform::shareFolder() + u"/help"_qs);
    // Pages and files for the browser, the engine's help and reports among
    // them, go through the opener that notices a browser failing to start.
    qx::platform::DesktopOpener::instance()->takeOverWebSchemes();
}

FinishStartupSteps finishSteps(TPYXQEForm &form)
{
    FinishStartupSteps steps;
    steps.createCommandWindow = [&form] { new TPYXEditorMessageWindow(&form); };
    steps.setApplicationIcon = [&form] { form.setWindowIcon(QApplication::windowIcon()); };
    steps.refreshCaptionAndResultsImages = [&form] { form.refreshCaption(0); };
    steps.acceptDroppedFiles = [&form] { form.setAcceptDrops(true); };
    return steps;
}

// What the run starts with and hands to the main window: the settings
// save batch and the warmed heap block for the window's construction.
struct StartupHeld {
    std::unique_ptr<qx::platform::RegistrySaveBatch> saves;
    std::unique_ptr<qx::platform::HeapWarmer> buildMemory;
};

// Steps 4 to 7 of the run; result is the start-up result. Returns whether
// the message loop is to run. The window keeps the save batch until its
// second idle pass; shutDown is set once its shutdown has completed.
bool startUp(QApplication &app, int32_t &result, std::unique_ptr<TPYXQEForm> &form, StartupHeld &held,
             bool &shutDown)
{
    initialiseApplication(app);
    readEarlyInterfaceFlags();
    bool stop = true;
    result = runStartupChecks(stop, startupServices());
    if (stop)
        return false;
    // Qt's raster engine splits tall fills across its global thread pool, and
    // the window's first paint would start a thread per core for them. One
    // thread serves until the window has settled (the second idle pass).
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    form = std::make_unique<TPYXQEForm>();
    form->takeBuildMemory(std::move(held.buildMemory));
    // The image format plugins the style's first icon needs load while the
    // window is built, then the engine library.
    EngineLibraryPrefetch engine(*prg->vol, &loadImageFormatPlugins);
    form->closed = [&shutDown] {
        shutDown = true;
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    form->holdSavesUntilIdle(std::move(held.saves));
    if (!form->construct() && !(prg->vol->runFlags & volatileclass::kEngineLoadFailed))
        return false;
    finishStartup(finishSteps(*form));
    setSplashStatus(qx::core::startup::kRunningStatus);
    return true;
}

// Steps 4 to 8; returns whether the message loop ran. signalled receives
// the number of a termination signal that ended the run (0 none).
bool startAndRun(QApplication &app, int32_t &result, std::unique_ptr<TPYXQEForm> &form, StartupHeld &held,
                 bool &shutDown, int &signalled)
{
    if (!startUp(app, result, form, held, shutDown))
        return false;
    qx::platform::TerminationSignals termination;
    QObject::connect(&termination, &qx::platform::TerminationSignals::received, form.get(),
                     [&form, &signalled](int number) {
                         signalled = number;
                         form->quitOnTermination();
                     });
    app.exec();
    return true;
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList out;
    for (int i = 1; i < argc; ++i)
        out.append(QString::fromLocal8Bit(argv[i]));
    return out;
}

QtMessageHandler g_qtMessages = nullptr;

// The offscreen platform notes each window feature it lacks as the window
// uses it; in a run without a display nobody misses them.
void withoutPlatformNotes(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && text.startsWith(u"This plugin does not support "_qs))
        return;
    g_qtMessages(type, context, text);
}

// On X11 the application's teardown hands data this process still owns on
// the clipboard to the clipboard manager, so it outlives the process.
bool ownsClipboardData()
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard && (clipboard->ownsClipboard() || clipboard->ownsSelection());
}

} // namespace

ProcessEnd defaultProcessEnd()
{
#if defined(QX_ASAN) || defined(QX_TSAN)
    return ProcessEnd::Teardown;
#else
    return ProcessEnd::Fast;
#endif
}

std::vector<ExitCleanUpStep> completedShutdownCleanUp(TPYXQEForm &form)
{
    return {
        // The engine stops its link checkers and frees its objects.
        [] {
            if (prg && prg->vol)
                prg->vol->engineLibrary.release();
        },
        // Waits for a start-up save still being written.
        [&form] { form.holdSavesUntilIdle(nullptr); },
        // Removes the channel's socket, so the next start is a first instance.
        [] { delete PYXEditorMessageWindow; },
        // Whatever was written after the shutdown's own save.
        [] { qx::platform::Registry::flush(); },
    };
}

void endProcess(const std::vector<ExitCleanUpStep> &steps, int code, const ExitHook &hook)
{
    for (const ExitCleanUpStep &step : steps)
        step();
    std::fflush(nullptr);
    if (hook)
        hook(code);
    else
        ::_exit(code);
}

StartupServices &startupServices()
{
    static StartupServices services;
    return services;
}

int runQuillox(QApplication &app, const QStringList &arguments, ProcessEnd end)
{
    StartupHeld held;
    held.buildMemory = TPYXQEForm::warmBuildMemory();
    const StartupPrefetch prefetch;
    // The start-up opens and closes settings keys many times; what it writes
    // is saved once, when the main window has become idle (or by the exit).
    held.saves = std::make_unique<qx::platform::RegistrySaveBatch>();
    auto program = std::make_unique<prgclass>(&prg);
    // The application outlives this run; the splash window must not.
    const SplashScope splash;
    prg->vol->commandLine.setQString(joinCommandLine(arguments));
    // A script's "-b list -Quit": the run's outcome becomes the exit status.
    if (asksForUnattendedBatchRun(arguments))
        qx::core::BatchExitStatus::instance().arm();
    readCommandLineSwitches();
    int32_t result = kStartupGoOn;
    std::unique_ptr<TPYXQEForm> form;
    bool ran = false;
    bool shutDown = false;
    int signalled = 0;
    try {
        ran = startAndRun(app, result, form, held, shutDown, signalled);
    } catch (...) {
        QuilloxApplication::reportException(std::current_exception());
    }
    // A start that ended before the window's first idle pass saves here.
    if (held.saves && !held.saves->end())
        reportSettingsWriteFailure(QString());
    held.saves.reset();
    held.buildMemory.reset();
    closeSplash();
    if (!ran && form)
        form->hide();
    const bool engineFailed = prg->vol && (prg->vol->runFlags & volatileclass::kEngineLoadFailed);
    const bool completed = ran && shutDown && !engineFailed && prg->vol && prg->vol->shuttingDown;
    // Stopped by a signal: the shell's convention, 128 + its number.
    if (signalled && result == kStartupGoOn)
        result = kExitSignalBase + signalled;
    else if (result == kStartupGoOn && !engineFailed && qx::core::BatchExitStatus::instance().armed())
        result = qx::core::BatchExitStatus::instance().finish();
    if (end == ProcessEnd::Fast && completed && form && !ownsClipboardData())
        endProcess(completedShutdownCleanUp(*form), result);
    form.reset();
    program.reset();
    prg = nullptr;
    if (engineFailed && result == kStartupGoOn)
        return kExitEngineLoadFailed;
    return result;
}

bool lacksDisplay()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           !qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
}

bool runsOffscreen(const QStringList &arguments)
{
    return asksForUnattendedBatchRun(arguments) && lacksDisplay();
}

int runProgram(int &argc, char **argv)
{
    const QStringList arguments = argumentsOf(argc, argv);
    qx::platform::forgetBatchAllocatorPreload();
    if (isSiteCheckCommandLine(arguments)) {
        // Boxes of such a run go to stderr: no window is ever shown.
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(u"quillox"_qs);
        return runSiteCheckCommandLine(arguments);
    }
    const bool offscreen = runsOffscreen(arguments);
    // Qt would abort without a word a script can act on.
    if (!offscreen && lacksDisplay()) {
        std::fputs("quillox: the editor needs a display (DISPLAY or WAYLAND_DISPLAY is not set); "
                   "\"quillox --check TARGET...\" checks without one\n",
                   stderr);
        return qx::core::kExitRunNotAsAsked;
    }
    if (offscreen) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        g_qtMessages = qInstallMessageHandler(withoutPlatformNotes);
    }
    QuilloxApplication app(argc, argv);
    // The programs this one starts choose their own platform.
    if (offscreen)
        qunsetenv("QT_QPA_PLATFORM");
    return runQuillox(app, QCoreApplication::arguments().mid(1));
}
