#include "mainwindow/browser/webmoduleloader.h"

#include "core/prgclass.h"
#include "platform/modulelibrary.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QOpenGLContext>

#include <memory>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

// Qt's own setter of the context every view shares (exported by Qt GUI;
// Qt WebEngine sets it only when it is loaded before the application).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace webmodule {

namespace {

struct LoadedModule {
    qx::platform::ModuleLibrary library;
    qx::web::WebModule *module = nullptr;
};

void logLine(const QString &line)
{
    if (prg)
        prg->global.appendDebugLogLine(StrStoreW(line));
}

void loadInto(LoadedModule &loaded)
{
    QString why;
    if (!loaded.library.load(QString::fromUtf16(qx::web::kWebModuleLibrary))) {
        why = loaded.library.errorText();
    } else if (auto entry = reinterpret_cast<qx::web::WebModuleEntry>(loaded.library.symbol(qx::web::kWebModuleEntry))) {
        loaded.module = entry();
    } else {
        why = QString::fromLatin1(qx::web::kWebModuleEntry) + u" is missing in "_qs + loaded.library.loadedPath();
    }
    if (!loaded.module)
        logLine(u"The web module could not be loaded: "_qs + why);
}

} // namespace

void prepareShareContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
}

bool sandboxAvailable()
{
    if (::geteuid() == 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0)
        ::_exit(::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool configureSandbox()
{
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX") ||
        qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains(u"--no-sandbox"_qs))
        return false;
    if (sandboxAvailable())
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    logLine(u"The web browser runs without its sandbox: this machine does not allow it for this user."_qs);
    return true;
}

qx::web::WebModule *module()
{
    // Loaded once; kept for the process's life, as Chromium cannot be
    // unloaded.
    static const std::unique_ptr<LoadedModule> loaded = [] {
        configureSandbox();
        prepareShareContext();
        // Qt WebEngine describes its graphics set-up at every load, on the
        // standard error; QT_LOGGING_RULES can still ask for it.
        QLoggingCategory::setFilterRules(u"qt.webenginecontext.info=false"_qs);
        auto m = std::make_unique<LoadedModule>();
        loadInto(*m);
        return m;
    }();
    return loaded->module;
}

} // namespace webmodule
