/*
 * What every part needs before anything else exists: the shared registry
 * accessor, the program, application-data and temporary folders, the OS
 * version, the tick source and the debug log.
 */
#pragma once

#include "support/jyxregistryexw.h"
#include "support/strstorew.h"

#include <QStringList>
#include <cstdint>
#include <memory>

// Milliseconds from a monotonic clock (never wraps).
using TickFunction = uint64_t (*)();

// Milliseconds since an arbitrary fixed start, monotonic. Uses the test seam
// when one is installed.
uint64_t tickCount64();
// Test seam: replaces the tick source (null restores the monotonic clock).
// The program itself never installs one.
void setTickSourceForTests(TickFunction source);

// The platform name shown in the program information.
const char16_t *platformName();

// Sets `path` to the private temporary folder and returns true, or empties it
// and returns false when there is none.
bool getTempFolderPath(StrStoreW &path);

class GlobalConfigClass {
public:
    static constexpr uint32_t kDebugLogOn = 1;
    static constexpr const char16_t *kDebugLogName = u"PYXDebugLog.txt";
    static constexpr const char16_t *kDebugLogSwitch = u"-debuglog";
    static constexpr const char16_t *kDebugLogEnabledLine = u"-debuglog option used to enable debug logging";
    static constexpr const char16_t *kSettingsKey = u"Software\\Brembly\\PYX Quillox v4";

    GlobalConfigClass();
    ~GlobalConfigClass();
    GlobalConfigClass(const GlobalConfigClass &) = delete;
    GlobalConfigClass &operator=(const GlobalConfigClass &) = delete;

    // Fills the folders and creates the shared registry accessor (mirror on).
    void initFolders();

    // Major version of the OS kernel (Linux: e.g. 6).
    int osMajorVersion = 0;
    int osMinorVersion = 0;
    // The tick source; never null.
    TickFunction tickFunction;
    // The shared accessor (owned); null before initFolders.
    std::unique_ptr<JyxRegistryExW> registry;
    int32_t appDataAvailable = 0;
    StrStoreW appDataFolder;
    StrStoreW programDataFolder;
    StrStoreW programFolder;
    uint32_t debugFlags = 0;

    // Switches logging on when `arguments` holds "-debuglog" (any case) and
    // logs that it did; true when it was switched on.
    bool enableDebugLogFromArguments(const QStringList &arguments);
    // Appends one UTF-8 line to the debug log (mode 0600); nothing while
    // logging is off. A line that cannot be written is dropped.
    void appendDebugLogLine(const StrStoreW &line);
    void appendDebugLogLine(const char16_t *line);
    // The log's path, built on first use and kept.
    const StrStoreW &getTempDebugLogPath();

private:
    std::unique_ptr<StrStoreW> m_debugLogPath;
};
