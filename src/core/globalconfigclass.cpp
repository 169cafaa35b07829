/*
 * Supplies the tick source, the folder paths, the kernel version and the debug log. The
 * constructor sets only the clock and version; initFolders fills the folder members and creates
 * the shared registry accessor, so it has to run before those are used. The debug log needs
 * neither: it builds its path from the temporary folder and writes only while kDebugLogOn is set.
 */
#include "core/globalconfigclass.h"

#include "platform/paths.h"

#include <QByteArray>
#include <QOperatingSystemVersion>
#include <QSysInfo>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char16_t *kAppDataFolderValue = u"AppDataFolder";
constexpr const char16_t *kAppDataNone = u"none";

std::atomic<TickFunction> g_tickSeam{nullptr};

uint64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t currentTick()
{
    // Loaded once into a local, so a seam removed by another thread between test and call cannot
    // leave a null to call.
    TickFunction seam = g_tickSeam.load();
    return seam ? seam() : steadyMilliseconds();
}

// Kernel release "6.1.0-..." -> 6, 1.
void readKernelVersion(int &major, int &minor)
{
    // value() gives an empty string for a missing part, and toInt() turns that, like any
    // non-number, into 0.
    const QStringList parts = QSysInfo::kernelVersion().split(u'.');
    major = parts.value(0).toInt();
    minor = parts.value(1).toInt();
}

QString withoutTrailingSeparator(QString path)
{
    // The length test keeps the root folder: "/" stays as it is, while "/tmp//" becomes "/tmp".
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

uint64_t tickCount64() { return currentTick(); }

void setTickSourceForTests(TickFunction source) { g_tickSeam.store(source); }

const char16_t *platformName() { return u"Linux"; }

bool getTempFolderPath(StrStoreW &path)
{
    const QString folder = withoutTrailingSeparator(qx::platform::tempFolder());
    path.setQString(folder);
    return !folder.isEmpty();
}

// tickFunction points at currentTick and not at the steady clock, so callers through it also see
// an installed test seam.
GlobalConfigClass::GlobalConfigClass() : tickFunction(&currentTick)
{
    readKernelVersion(osMajorVersion, osMinorVersion);
}

GlobalConfigClass::~GlobalConfigClass() = default;

void GlobalConfigClass::initFolders()
{
    programFolder.setQString(withoutTrailingSeparator(qx::platform::programFolder()));

    bool useAppData = true;
    {
        JyxRegistryExW probe;
        probe.registry().setRootKey(HKEY_CURRENT_USER);
        if (probe.openKey(QStringView(kSettingsKey), true)) {
            StrStoreW value;
            probe.readString(QStringView(kAppDataFolderValue), value, 0);
            if (value.toQStringView().compare(QStringView(kAppDataNone), Qt::CaseInsensitive) == 0)
                useAppData = false;
        }
        probe.closeKey();
    }

    appDataAvailable = 0;
    if (useAppData) {
        const QString folder = withoutTrailingSeparator(qx::platform::appDataFolder());
        // With no folder found, appDataAvailable stays 0 and both folder members keep what they
        // held.
        if (!folder.isEmpty()) {
            appDataAvailable = 1;
            appDataFolder.setQString(folder);
            // The data folder is already the program's own one.
            programDataFolder.setQString(folder);
        }
    }
    registry = std::make_unique<JyxRegistryExW>(JyxRegistryExW::kMirror);
}

bool GlobalConfigClass::enableDebugLogFromArguments(const QStringList &arguments)
{
    const QStringView sw(kDebugLogSwitch);
    for (const QString &arg : arguments) {
        if (arg.compare(sw, Qt::CaseInsensitive) != 0)
            continue;
        // Set before the append, which drops its line while the flag is off.
        debugFlags |= kDebugLogOn;
        appendDebugLogLine(kDebugLogEnabledLine);
        return true;
    }
    return false;
}

const StrStoreW &GlobalConfigClass::getTempDebugLogPath()
{
    if (!m_debugLogPath) {
        StrStoreW folder;
        getTempFolderPath(folder);
        m_debugLogPath = std::make_unique<StrStoreW>(folder);
        m_debugLogPath->append(u'/');
        m_debugLogPath->append(kDebugLogName);
    }
    return *m_debugLogPath;
}

void GlobalConfigClass::appendDebugLogLine(const char16_t *line)
{
    appendDebugLogLine(StrStoreW(line));
}

void GlobalConfigClass::appendDebugLogLine(const StrStoreW &line)
{
    if (!(debugFlags & kDebugLogOn))
        return;
    const QByteArray path = getTempDebugLogPath().toQString().toLocal8Bit();
    // O_NOFOLLOW makes the open fail when the log's name is a symbolic link; mode 0600 takes
    // effect only when the file is created.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    QByteArray bytes = line.toQString().toUtf8();
    // Joined to the text so that line and newline go out in one write.
    bytes.append('\n');
    const ssize_t written = ::write(fd, bytes.constData(), size_t(bytes.size()));
    (void)written; // a lost debug line is not reported
    ::close(fd);
}
