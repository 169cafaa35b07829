#include "mainwindow/browser/webmoduleloader.h"

#include "core/prgclass.h"
#include "platform/modulelibrary.h"

#include <QByteArray>

#include <memory>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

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
        auto m = std::make_unique<LoadedModule>();
        loadInto(*m);
        return m;
    }();
    return loaded->module;
}

} // namespace webmodule
