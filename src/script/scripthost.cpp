// Defaults of the script host: no batch run, the real clock, the desktop.
#include "script/scripthost.h"

#include "platform/shellopen.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>

namespace {

// Gives neutral fixed answers when no subclass overrides a call, and does real work for sleeping,
// the clock, opening files, sound and priority. Opening a file tries an address first, then a
// program, then a document, and maps each outcome to one of the codes below. The sleep loop asks
// the virtual stop query, so overriding that query also changes how waits end.
constexpr int kShellSuccess = 33;
constexpr int kShellFileNotFound = 2;
constexpr int kShellNoAssociation = 31;

bool hasScheme(const QString &text)
{
    const int colon = text.indexOf(u':');
    if (colon < 2)
        return false;
    for (int i = 0; i < colon; ++i) {
        if (!text.at(i).isLetterOrNumber() && text.at(i) != u'+' && text.at(i) != u'-' && text.at(i) != u'.')
            return false;
    }
    return true;
}

} // namespace

ScriptHost::~ScriptHost() = default;

bool ScriptHost::isMessageLevelEnabled(int)
{
    return true;
}

void ScriptHost::addMessage(int, const StrStoreW &, uint32_t) {}

bool ScriptHost::hasCurrentTarget()
{
    return false;
}

void ScriptHost::getCurrentTargetName(StrStoreW &out)
{
    out.clear();
}

void ScriptHost::getCurrentTargetWithRedirect(StrStoreW &out)
{
    out.clear();
}

int32_t ScriptHost::getResultInteger(int32_t)
{
    return -1;
}

bool ScriptHost::getJobString(int32_t, StrStoreW &out)
{
    out.clear();
    return false;
}

uint32_t ScriptHost::getEngineFlags(int32_t, int32_t)
{
    return 0;
}

int32_t ScriptHost::getEngineAnswer(int32_t, const StrStoreW &)
{
    return 0;
}

void ScriptHost::clearCookies() {}

bool ScriptHost::isStopRequested()
{
    return false;
}

void ScriptHost::sleep(int32_t ms)
{
    // Slept in short steps so that a stop request ends the wait.
    constexpr int32_t kStep = 50;
    // 120 ms is slept as 50, 50 and 20; zero or a negative time returns at once.
    while (ms > 0 && !isStopRequested()) {
        const int32_t step = ms < kStep ? ms : kStep;
        QThread::msleep(unsigned(step));
        ms -= step;
    }
}

SYSTEMTIME ScriptHost::localTime()
{
    return getLocalSystemTime();
}

int ScriptHost::shellExecute(const QString &file, const QStringList &arguments, const QString &directory)
{
    if (file.isEmpty())
        return kShellFileNotFound;
    // An existing file whose name looks like an address falls through and is handled as a file.
    if (hasScheme(file) && !QFileInfo(file).exists())
        return qx::platform::openDocument(file) ? kShellSuccess : kShellNoAssociation;
    const QFileInfo info(QDir(directory.isEmpty() ? QDir::currentPath() : directory), file);
    if (!info.exists())
        return kShellFileNotFound;
    if (info.isFile() && info.isExecutable()) {
        QProcess process;
        process.setProgram(info.absoluteFilePath());
        process.setArguments(arguments);
        if (!directory.isEmpty())
            process.setWorkingDirectory(directory);
        // A detached start does not wait, so success means launched, not finished.
        return process.startDetached() ? kShellSuccess : kShellFileNotFound;
    }
    return qx::platform::openDocument(info.absoluteFilePath()) ? kShellSuccess : kShellNoAssociation;
}

bool ScriptHost::playSound(const QString &file, int32_t)
{
    // No sound device here: a player program plays the file when one is
    // installed.
    if (!QFileInfo::exists(file))
        return false;
    return qx::platform::startProgram(QStringLiteral("paplay"), {file})
           || qx::platform::startProgram(QStringLiteral("aplay"), {file});
}

void ScriptHost::setPriority(int32_t priorityClass)
{
    // Index 0 is a filler so that classes 1 to 3 index directly; other classes leave the priority
    // alone.
    static constexpr int kNice[] = {0, 19, 0, -10};
    if (priorityClass >= 1 && priorityClass <= 3)
        setpriority(PRIO_PROCESS, 0, kNice[priorityClass]);
}
