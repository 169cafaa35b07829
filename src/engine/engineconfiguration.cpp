/*
 * Configuration handles. Options are tables of (id, stored name, default);
 * the configuration file and the message-ID file are read and written through
 * configurationfile.h. Every accessor runs under the object's lock.
 */
#include "engine/engineconfiguration.h"

#include "engine/check/checker.h"
#include "engine/configurationfile.h"
#include "engine/enginelog.h"
#include "engine/enginesettings.h"
#include "engine_ids.h"
#include "engine/enginelinkchecker.h"
#include "engine/messageflags.h"
#include "engine/textutil.h"
#include "engine/veofile.h"
#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace qx::engine {

namespace {

// Holds the engine's options in maps keyed by id and moves them between callers, the settings
// store, options files and the run copy. The tables below decide which ids exist, which are stored
// and under what name, so the accessors, readOptions and writeOptions all follow them. Validation
// modes and message-ID settings live apart, each with its own file. Replacing the configuration
// follows one order: read or write the file first, then change memory, so a failure leaves the
// values in use. Tidy profiles are a cache, filled on first use and dropped when their path may
// have changed.
struct IntegerOption {
    int32_t id;
    const char16_t *name; ///< stored name, null when not stored
    int32_t defaultValue;
};
constexpr int32_t kDefaultCheckSeconds = 60;
// The array size must match the rows: a larger number would add zeroed rows with id 0, a smaller
// one does not compile. A row with a null name still works through getInteger and setInteger but
// is skipped when options are read or written.
constexpr std::array<IntegerOption, 8> kIntegers{{
    {id::kCfgFastResponseMs, u"FastResponseMs", 500},
    {id::kCfgSlowResponseMs, u"SlowResponseMs", 3000},
    {id::kCfgProgressBar, nullptr, 0},
    {id::kCfgLinkCheckStart, nullptr, 0},
    {id::kCfgProxyMode, u"ProxyMode", 0},
    {id::kCfgConvertLineBreak, u"ConvertLineBreak", id::kLineBreakLf},
    {id::kCfgCheckSeconds, u"CheckSeconds", kDefaultCheckSeconds},
    {id::kCfgLinkCheckSeconds, nullptr, 0},
}};

// Strings have no default column. An id that was never set has no entry in m_strings, which
// readers treat differently from an unknown id only where they check the table first.
struct StringOption {
    int32_t id;
    const char16_t *name; ///< stored name, null when not stored
};
constexpr std::array<StringOption, 15> kStrings{{
    {id::kCfgFilePath, u"ConfigurationFile"},
    {id::kCfgLogPath, u"LogFile"},
    {id::kCfgTimePicture, u"TimePicture"},
    {id::kCfgDatePicture, u"DatePicture"},
    {id::kCfgLinkCheckerFile, u"LinkCheckerFile"},
    {id::kCfgTidyProfilesFile, u"TidyProfilesFile"},
    {id::kCfgMessageIdFile, u"MessageIdFile"},
    {id::kCfgTidyProfile, u"TidyProfile"},
    {id::kCfgCallerName, nullptr},
    {id::kCfgImportOptions, nullptr},
    {id::kCfgBatchFilePath, nullptr},
    {id::kCfgProxyHost, u"ProxyHost"},
    {id::kCfgProxyPort, u"ProxyPort"},
    {id::kCfgProxyUser, u"ProxyUser"},
    // Kept for this run only: a password is never written in clear.
    {id::kCfgProxyPassword, nullptr},
}};

struct FlagDefault {
    int32_t id;
    uint32_t bits;
};
// Flag words not listed here start without an entry in m_flags, and a missing entry reads as 0.
constexpr std::array<FlagDefault, 3> kFlagDefaults{{
    {id::kFlagsMessages, kKnownMessageFlags},
    {id::kFlagsCss, id::kCssOn},
    {id::kFlagsTidy, id::kTidyMessagesOn},
}};

constexpr const char *kEngineFolder = "/engine";
constexpr const char *kDefaultConfigFile = "/default.pyxcfg";
constexpr const char *kDefaultMessageIdFile = "/messageids.json";
constexpr const char *kDefaultLogFile = "/pyxvalidator.log";
constexpr const char *kDefaultTidyProfilesFile = "/tidyprofiles.cfg";

// Both ends of the range are included; readOptions walks the same range, so a word accepted here
// is also looked for in the store.
bool isFlagWord(int32_t word) { return word >= id::kFirstFlagWord && word <= id::kLastFlagWord; }

// The stored key is built from the word's number, so renumbering a flag word would cut it off from
// the bits already stored.
std::u16string flagName(int32_t word) { return u"Flags" + numberText(word); }

QString defaultConfigPath() { return qx::platform::configFolder() + QLatin1String(kEngineFolder) + QLatin1String(kDefaultConfigFile); }
QString defaultMessageIdPath() { return qx::platform::configFolder() + QLatin1String(kEngineFolder) + QLatin1String(kDefaultMessageIdFile); }
QString defaultLogPath() { return qx::platform::appDataFolder() + QLatin1String(kDefaultLogFile); }
QString defaultTidyProfilesPath() { return qx::platform::configFolder() + QLatin1String(kEngineFolder) + QLatin1String(kDefaultTidyProfilesFile); }

const StringOption *findString(int32_t stringId)
{
    for (const StringOption &s : kStrings)
        if (s.id == stringId)
            return &s;
    return nullptr;
}

const IntegerOption *findInteger(int32_t integerId)
{
    for (const IntegerOption &i : kIntegers)
        if (i.id == integerId)
            return &i;
    return nullptr;
}

// Relies on the type ids being consecutive from kTypeError to kTypeDefault; a type added outside
// that range would be rejected by setIntegerAt.
bool validType(int32_t type) { return type >= id::kTypeError && type <= id::kTypeDefault; }

} // namespace

EngineConfiguration::EngineConfiguration(int32_t kind) : EngineObject(kind)
{
    setDefaults();
}

// Gives each id in kIntegers an entry, which is why getInteger and writeOptions can index
// m_integers without creating stray values.
void EngineConfiguration::setDefaults()
{
    m_data = ConfigurationData::defaults();
    for (const IntegerOption &i : kIntegers)
        m_integers[i.id] = i.defaultValue;
    for (const FlagDefault &f : kFlagDefaults)
        m_flags[f.id] = f.bits;
    // The log path is the one path stored up front, because logProblem and runSettings look it up
    // directly. The other default paths are worked out on request by filePath, messageIdPath and
    // tidyProfilesPath.
    m_strings[id::kCfgLogPath] = toU16String(defaultLogPath());
}

// Remembers the text even when logging is off, so lastProblem() can still show it. It is const,
// with a mutable member behind it, because the const profile loader reports through it too.
void EngineConfiguration::logProblem(const QString &text) const
{
    m_lastProblem = text;
    const auto flags = m_flags.find(id::kFlagsLogging);
    const auto path = m_strings.find(id::kCfgLogPath);
    if (flags != m_flags.end() && (flags->second & id::kLoggingOn) && path != m_strings.end())
        appendToEngineLog(path->second, text);
}

// An unset name and an empty one both mean the default path, so clearing the string returns to the
// default file. The two path methods below follow the same rule.
QString EngineConfiguration::filePath() const
{
    const auto it = m_strings.find(id::kCfgFilePath);
    return it == m_strings.end() || it->second.empty() ? defaultConfigPath() : toQString(it->second);
}

QString EngineConfiguration::messageIdPath() const
{
    const auto it = m_strings.find(id::kCfgMessageIdFile);
    return it == m_strings.end() || it->second.empty() ? defaultMessageIdPath() : toQString(it->second);
}

QString EngineConfiguration::tidyProfilesPath() const
{
    const auto it = m_strings.find(id::kCfgTidyProfilesFile);
    return it == m_strings.end() || it->second.empty() ? defaultTidyProfilesPath() : toQString(it->second);
}

// Fills the profile cache. Without force an existing cache is kept, even an empty one left by a
// failed read, so a bad file is reported once and not on each use. Resetting the cache or passing
// force reads the file again.
int32_t EngineConfiguration::loadTidyProfiles(bool force) const
{
    if (m_tidyProfiles && !force)
        return 0;
    const QString path = tidyProfilesPath();
    m_tidyProfilesError.clear();
    // The second argument tells the loader whether this is the default path, as opposed to a file
    // the user named.
    m_tidyProfiles = tools::loadTidyProfiles(path, path == defaultTidyProfilesPath(), m_tidyProfilesError);
    if (m_tidyProfiles)
        return 0;
    logProblem(toQString(m_tidyProfilesError));
    // Callers dereference m_tidyProfiles right after this method without looking at its result, so
    // it must hold a list, if only an empty one, on return.
    m_tidyProfiles.emplace(); // no profiles until the file is fixed and reloaded
    return id::kFail;
}

IntAnswer EngineConfiguration::getInteger(int32_t integerId)
{
    // These ids are computed or fixed and have no row in kIntegers, so they must be answered
    // before the table lookup rejects them. For the same reason setInteger refuses them as
    // unknown.
    switch (integerId) {
    case id::kCfgModeCount:
        return IntAnswer::of(int32_t(m_data.modes.size()));
    case id::kCfgModeFeatures:
        return IntAnswer::of(id::kModeFeatureLinkCheckOnly);
    case id::kCfgMessageIdsUsable:
        return IntAnswer::of(1);
    default:
        break;
    }
    if (!findInteger(integerId))
        return IntAnswer::fail(id::kUnknownId);
    return IntAnswer::of(m_integers[integerId]);
}

int32_t EngineConfiguration::setInteger(int32_t integerId, int32_t value)
{
    if (!findInteger(integerId))
        return id::kUnknownId;
    // Times may be 0 but not negative; a refused value leaves the old one in place.
    if ((integerId == id::kCfgFastResponseMs || integerId == id::kCfgSlowResponseMs ||
            integerId == id::kCfgCheckSeconds || integerId == id::kCfgLinkCheckSeconds) && value < 0)
        return id::kBadArgument;
    // A range test, so the line-break ids must stay consecutive, with kLineBreakCr lowest and
    // kLineBreakCrLf highest.
    if (integerId == id::kCfgConvertLineBreak && (value < id::kLineBreakCr || value > id::kLineBreakCrLf))
        return id::kBadArgument;
    m_integers[integerId] = value;
    // Setting this id also acts as a command: the shared link checker's queue is reset whatever
    // the value, even when it equals the old one.
    if (integerId == id::kCfgLinkCheckStart)
        EngineLinkChecker::instance().resetQueue();
    return 0;
}

IntAnswer EngineConfiguration::getIntegerAt(int32_t integerId, int32_t messageId)
{
    if (integerId == id::kCfgMessageType) {
        if (messageId <= 0)
            return IntAnswer::fail(id::kBadArgument);
        const auto it = m_messageIds.types.find(messageId);
        // A message without an entry has the default type, so callers get an answer for any
        // positive id, not just those in the file.
        return IntAnswer::of(it == m_messageIds.types.end() ? id::kTypeDefault : it->second);
    }
    if (integerId == id::kCfgMessageEnabled) {
        if (messageId <= 0)
            return IntAnswer::fail(id::kBadArgument);
        // Only disabled messages are recorded; an id absent from the set counts as enabled.
        return IntAnswer::of(m_messageIds.disabled.count(messageId) ? 0 : 1);
    }
    return IntAnswer::fail(id::kUnknownId);
}

// Changes one message's type or enabled state and writes the message-ID file at once, so the
// result also reports whether that write worked. Arguments are checked before anything is touched.
int32_t EngineConfiguration::setIntegerAt(int32_t integerId, int32_t messageId, int32_t value)
{
    if (integerId != id::kCfgMessageType && integerId != id::kCfgMessageEnabled)
        return id::kUnknownId;
    if (messageId <= 0)
        return id::kBadArgument;
    if (integerId == id::kCfgMessageType) {
        if (!validType(value))
            return id::kBadArgument;
        // Choosing the default type removes the entry instead of storing it, so the map holds only
        // real overrides and matches what getIntegerAt assumes for missing ids.
        if (value == id::kTypeDefault)
            m_messageIds.types.erase(messageId);
        else
            m_messageIds.types[messageId] = value;
    } else if (value) {
        m_messageIds.disabled.erase(messageId);
    } else {
        m_messageIds.disabled.insert(messageId);
    }
    return saveMessageIds();
}

IntAnswer EngineConfiguration::getIntegerByText(int32_t textId, std::u16string_view text)
{
    switch (textId) {
    case id::kCfgTakesEndTag:
        return IntAnswer::of(elementTakesEndTag(trimAscii(text)) ? 1 : 0);
    case id::kCfgExactTextEnabled:
        // The text is lower-cased but not trimmed, unlike the names in the other cases.
        // setIntegerByText builds its key the same way; the two must agree or a disabled text
        // would not be found again.
        return IntAnswer::of(m_messageIds.disabledTexts.count(lowerAscii(text)) ? 0 : 1);
    case id::kCfgKnownCssProperty:
        return IntAnswer::of(isKnownCssProperty(trimAscii(text)) ? 1 : 0);
    case id::kCfgKnownHtmlElement:
        return IntAnswer::of(isKnownHtmlElement(trimAscii(text)) ? 1 : 0);
    case id::kCfgKnownColonName:
        return IntAnswer::of(isKnownColonName(trimAscii(text)) ? 1 : 0);
    case id::kCfgKnownFunction:
        return IntAnswer::of(isKnownFunction(trimAscii(text)) ? 1 : 0);
    case id::kCfgModeByName:
        // Returns the position of the first mode whose name matches without regard to case. That
        // position is the index getStringAt takes for kCfgModeName, and it holds only until the
        // mode list changes.
        for (size_t i = 0; i < m_data.modes.size(); ++i)
            if (equalsNoCase(m_data.modes[i].name, trimAscii(text)))
                return IntAnswer::of(int32_t(i));
        return IntAnswer::fail(id::kFail);
    default:
        return IntAnswer::fail(id::kUnknownId);
    }
}

int32_t EngineConfiguration::setIntegerByText(int32_t textId, std::u16string_view text, int32_t value)
{
    if (textId != id::kCfgExactTextEnabled)
        return id::kUnknownId;
    // An empty text is refused before it can become a key in the disabled set.
    if (text.empty())
        return id::kBadArgument;
    if (value)
        m_messageIds.disabledTexts.erase(lowerAscii(text));
    else
        m_messageIds.disabledTexts.insert(lowerAscii(text));
    return saveMessageIds();
}

IntAnswer EngineConfiguration::getFlagWord(int32_t word)
{
    if (!isFlagWord(word))
        return IntAnswer::fail(id::kUnknownId);
    const auto it = m_flags.find(word);
    // The bits are kept unsigned but answered as int32_t, so a word with its top bit set comes out
    // negative; callers should test bits, not the sign.
    return IntAnswer::of(int32_t(it == m_flags.end() ? 0u : it->second));
}

int32_t EngineConfiguration::setFlag(int32_t word, uint32_t mask, bool on)
{
    if (!isFlagWord(word))
        return id::kUnknownId;
    uint32_t &bits = m_flags[word];
    // Only the bits in mask change. With bits 0101 and mask 0011, on gives 0111 and off gives
    // 0100. A word without an entry starts from 0.
    bits = on ? (bits | mask) : (bits & ~mask);
    return 0;
}

TextAnswer EngineConfiguration::getString(int32_t stringId)
{
    if (stringId == id::kCfgVersionText)
        return m_data.versionText;
    // Answered through filePath() so the caller gets the path really used, the default included,
    // where the plain lookup below would find nothing.
    if (stringId == id::kCfgFilePath)
        return toU16String(filePath());
    // The side files are asked for to be edited: a missing one is made
    // first (the message-ID file empty, the profiles file with the defaults).
    if (stringId == id::kCfgMessageIdFile) {
        if (!QFileInfo::exists(messageIdPath()))
            saveMessageIds();
        return toU16String(messageIdPath());
    }
    if (stringId == id::kCfgTidyProfilesFile) {
        // Called for its side effect on the file; the path is returned even when loading fails, so
        // the user can open the file and repair it.
        loadTidyProfiles(false);
        return toU16String(tidyProfilesPath());
    }
    // An unknown id and a known one that was never set both give nullopt.
    if (!findString(stringId))
        return std::nullopt;
    const auto it = m_strings.find(stringId);
    if (it == m_strings.end())
        return std::nullopt;
    return it->second;
}

int32_t EngineConfiguration::setString(int32_t stringId, TextArg text)
{
    if (!findString(stringId))
        return id::kUnknownId;
    if (!text)
        return id::kBadArgument;
    // These two ids name an options file to be read now, so they go to importNamedOptions, which
    // records the path only after the import succeeds.
    if (stringId == id::kCfgImportOptions || stringId == id::kCfgBatchFilePath)
        return importNamedOptions(stringId, *text);
    m_strings[stringId] = std::u16string(*text);
    // The new path must be stored first, because reloadMessageIds asks messageIdPath() for the
    // file to read.
    if (stringId == id::kCfgMessageIdFile)
        reloadMessageIds();
    // Only drops the cache; the new file is read when profiles are next needed.
    if (stringId == id::kCfgTidyProfilesFile)
        m_tidyProfiles.reset();
    return 0;
}

int32_t EngineConfiguration::importNamedOptions(int32_t stringId, std::u16string_view path)
{
    QString error;
    if (importOptions(toQString(path), error) < 0) {
        logProblem(error);
        return id::kFail;
    }
    m_strings[stringId] = std::u16string(path);
    // An import into the editor's configuration lasts; a batch run's options
    // file serves that run only.
    if (stringId == id::kCfgImportOptions)
        return writeSettings();
    return 0;
}

// Applies an options file as a whole or not at all. VeoFile is handed to readOptions as a settings
// store, so files and stored settings go through the same tables and range checks.
int32_t EngineConfiguration::importOptions(const QString &path, QString &error)
{
    VeoFile file;
    if (!file.load(path, error))
        return id::kFail;
    // readOptions writes straight into the maps, and problems() is asked only after it has run.
    // These copies let the options be put back when it reports anything.
    const auto flags = m_flags;
    const auto integers = m_integers;
    const auto strings = m_strings;
    readOptions(file);
    error = file.problems();
    if (error.isEmpty())
        return 0;
    m_flags = flags;
    m_integers = integers;
    m_strings = strings;
    return id::kFail;
}

// Uses the same writer as the settings store, so options without a stored name, such as the proxy
// password, are left out of the file.
int32_t EngineConfiguration::exportOptions(const QString &path, QString &error)
{
    VeoFile file;
    writeOptions(file);
    return file.save(path, error) ? 0 : id::kFail;
}

void EngineConfiguration::assignFrom(const EngineConfiguration &other)
{
    m_data = other.m_data;
    m_messageIds = other.m_messageIds;
    m_flags = other.m_flags;
    m_integers = other.m_integers;
    m_strings = other.m_strings;
    m_tidyProfiles.reset(); // the profiles file may differ: read again on use
}

TextAnswer EngineConfiguration::getStringAt(int32_t stringId, int32_t index)
{
    // What index means depends on the id: a position in a list for modes and profiles, but the
    // flag value itself for kCfgMessageFlagText, which is why that case has no bounds check here.
    switch (stringId) {
    case id::kCfgModeName:
        if (index < 0 || size_t(index) >= m_data.modes.size())
            return std::nullopt;
        return m_data.modes[size_t(index)].name;
    case id::kCfgMessageFlagText:
        return describeMessageFlag(uint32_t(index));
    case id::kCfgTidyProfileName:
    case id::kCfgTidyProfileHint: {
        loadTidyProfiles(false);
        // A negative index is rejected before the cast to size_t, which would turn it into a huge
        // number.
        if (index < 0 || size_t(index) >= m_tidyProfiles->size())
            return std::nullopt;
        const tools::TidyProfile &p = (*m_tidyProfiles)[size_t(index)];
        return stringId == id::kCfgTidyProfileName ? p.name : p.hint;
    }
    default:
        return std::nullopt;
    }
}

int32_t EngineConfiguration::readSettings()
{
    readOptions(EngineSettings::instance());
    return reloadMessageIds() < 0 ? id::kFail : 0;
}

// Lays stored values over the current ones: a name that is missing, or a number outside the type's
// range, leaves the present value alone. A flag word stored as 5000000000 is above UINT32_MAX and
// is skipped, not cut down to 32 bits.
void EngineConfiguration::readOptions(EngineSettings &store)
{
    for (const IntegerOption &i : kIntegers)
        if (i.name)
            if (const auto v = store.readNumber(i.name); v && *v >= 0 && *v <= INT32_MAX)
                m_integers[i.id] = int32_t(*v);
    for (int32_t word = id::kFirstFlagWord; word <= id::kLastFlagWord; ++word)
        if (const auto v = store.readNumber(flagName(word)); v && *v >= 0 && *v <= int64_t(UINT32_MAX))
            m_flags[word] = uint32_t(*v);
    for (const StringOption &s : kStrings)
        if (s.name)
            if (const auto v = store.readText(s.name))
                m_strings[s.id] = *v;
    // The profile path may just have been replaced, so the cached list can no longer be relied on.
    m_tidyProfiles.reset();
}

int32_t EngineConfiguration::writeSettings()
{
    EngineSettings &store = EngineSettings::instance();
    const bool ok = writeOptions(store);
    // flush() stands first so that it runs even when a write failed; the options that could be
    // written still reach the store.
    return store.flush() && ok ? 0 : id::kFail;
}

bool EngineConfiguration::writeOptions(EngineSettings &store)
{
    bool ok = true;
    // In each of these loops the write comes before "&& ok", so one failure does not stop the
    // remaining options from being written.
    for (const IntegerOption &i : kIntegers)
        if (i.name)
            ok = store.writeNumber(i.name, m_integers[i.id]) && ok;
    // Writes the words that have an entry, not the whole range, so a word nobody set stays absent
    // from the store.
    for (const auto &[word, bits] : m_flags)
        ok = store.writeNumber(flagName(word), bits) && ok;
    for (const StringOption &s : kStrings)
        if (s.name)
            if (const auto it = m_strings.find(s.id); it != m_strings.end())
                ok = store.writeText(s.name, it->second) && ok;
    return ok;
}

int32_t EngineConfiguration::loadFrom(const QString &path)
{
    // The file is read before anything changes: a bad one leaves the
    // configuration in use as it was.
    FileError error;
    auto data = readConfigurationFile(path, error);
    if (!data) {
        logProblem(error.text);
        return id::kFail;
    }
    // The name is stored before m_data is replaced. If that fails, both the old name and the old
    // modes remain, and the two still belong together.
    if (rememberFilePath(path) < 0)
        return id::kFail;
    m_data = std::move(*data);
    return reloadMessageIds();
}

// The name has to be in m_strings before writeSettings runs, since that is where the writer takes
// it from. The old state is therefore saved first and put back on failure, including the case
// where no name was set.
int32_t EngineConfiguration::rememberFilePath(const QString &path)
{
    const auto before = m_strings.find(id::kCfgFilePath);
    const std::optional<std::u16string> oldPath =
        before == m_strings.end() ? std::nullopt : std::optional<std::u16string>(before->second);
    m_strings[id::kCfgFilePath] = toU16String(path);
    if (writeSettings() == 0)
        return 0;
    if (oldPath)
        m_strings[id::kCfgFilePath] = *oldPath;
    else
        m_strings.erase(id::kCfgFilePath);
    logProblem(QStringLiteral("The name of the configuration file \"%1\" could not be stored.").arg(path));
    return id::kFail;
}

int32_t EngineConfiguration::load()
{
    const QString path = filePath();
    // Only a missing default file is created. A missing file the user named goes on to the read
    // below, and a failure there is reported instead of being hidden by a new file.
    if (!QFileInfo::exists(path) && path == defaultConfigPath()) {
        // First run: the default configuration file is made from the built-in one.
        return saveReplacing(ConfigurationData::defaults());
    }
    FileError error;
    auto data = readConfigurationFile(path, error);
    if (!data) {
        logProblem(error.text);
        return id::kFail;
    }
    m_data = std::move(*data);
    // A bad message-ID file keeps the settings in use and is reported.
    return reloadMessageIds();
}

int32_t EngineConfiguration::save()
{
    FileError error;
    if (!writeConfigurationFile(filePath(), m_data, error)) {
        logProblem(error.text);
        return id::kFail;
    }
    return 0;
}

// Takes the data by value so it can be moved into place, but only once the file holds it; callers
// can pass a changed copy without losing the current configuration.
int32_t EngineConfiguration::saveReplacing(ConfigurationData data)
{
    FileError error;
    if (!writeConfigurationFile(filePath(), data, error)) {
        logProblem(error.text);
        return id::kFail;
    }
    m_data = std::move(data);
    return 0;
}

int32_t EngineConfiguration::saveAs(const QString &path)
{
    FileError error;
    if (!writeConfigurationFile(path, m_data, error)) {
        logProblem(error.text);
        return id::kFail;
    }
    // When the name cannot be stored the copy stays on disk and the
    // configuration goes on with the file it had.
    return rememberFilePath(path);
}

// Parses into a local first, so m_messageIds is replaced only by a file that was read completely.
int32_t EngineConfiguration::reloadMessageIds()
{
    FileError error;
    auto data = readMessageIdFile(messageIdPath(), error);
    if (!data) {
        logProblem(error.text);
        return id::kFail;
    }
    m_messageIds = std::move(*data);
    return 0;
}

int32_t EngineConfiguration::saveMessageIds()
{
    FileError error;
    if (!writeMessageIdFile(messageIdPath(), m_messageIds, error)) {
        logProblem(error.text);
        return id::kFail;
    }
    return 0;
}

// Treats operation as bits and carries out the first one that matches, in the order below: with
// both load and save set, only the load happens. Reset is the exception, compared as a whole
// value, and it answers 1 on success where the others answer 0.
int32_t EngineConfiguration::runOperation(uint32_t operation)
{
    if (operation == id::kCfgReset)
        return saveReplacing(ConfigurationData::defaults()) < 0 ? id::kFail : 1;
    if (operation & id::kCfgLoad)
        return load();
    // Save As behaves as a plain save here, to the file in use; a new path goes through saveAs().
    if (operation & (id::kCfgSave | id::kCfgSaveAs))
        return save();
    if (operation & id::kCfgClean) {
        // Drops modes without a name and repeated names, keeping the first.
        ConfigurationData cleaned = m_data;
        cleaned.modes.clear();
        for (const ValidationMode &m : m_data.modes) {
            // A nameless mode counts as already seen, so one test drops both kinds. Names compare
            // without case: "A", "", "a", "B" leaves "A", "B".
            bool seen = m.name.empty();
            for (const ValidationMode &k : cleaned.modes)
                seen = seen || equalsNoCase(k.name, m.name);
            if (!seen)
                cleaned.modes.push_back(m);
        }
        return saveReplacing(std::move(cleaned));
    }
    if (operation & id::kCfgAskAtExit)
        return 0; // nothing unsaved: every change is written when it is made
    if (operation & id::kCfgReloadMessageIds)
        return reloadMessageIds();
    if (operation & id::kCfgReloadTidyProfiles)
        return loadTidyProfiles(true);
    // Loading with a file dialog and tag-name program import/export come
    // with the engine's dialogs.
    return id::kNotBuilt;
}

// Collects everything a run needs into a separate object, so later changes to this configuration
// do not reach a run that has its copy. Being const, it uses find() on the maps and leaves the
// field's own default where there is no entry.
RunSettings EngineConfiguration::runSettings() const
{
    RunSettings s;
    s.modes = m_data.modes;
    s.messageIds = m_messageIds;
    // A flag word without an entry counts as off.
    const auto flag = [this](int32_t word, uint32_t mask) {
        const auto it = m_flags.find(word);
        return it != m_flags.end() && (it->second & mask) != 0;
    };
    s.cssChecking = flag(id::kFlagsCss, id::kCssOn);
    s.accessibility = flag(id::kFlagsAccessibility, id::kAccessibilityOn);
    s.logging = flag(id::kFlagsLogging, id::kLoggingOn);
    if (const auto it = m_flags.find(id::kFlagsMessages); it != m_flags.end())
        s.messageFlags = it->second;
    if (const auto it = m_strings.find(id::kCfgLogPath); it != m_strings.end())
        s.logPath = it->second;
    if (const auto it = m_integers.find(id::kCfgCheckSeconds); it != m_integers.end())
        s.checkSeconds = it->second;
    fillToolSettings(s.tools);
    return s;
}

void EngineConfiguration::fillToolSettings(tools::ToolSettings &t) const
{
    // Turns both a missing and an empty string into nullopt, so a cleared picture acts like one
    // never set.
    const auto text = [this](int32_t key) -> std::optional<std::u16string> {
        const auto it = m_strings.find(key);
        if (it == m_strings.end() || it->second.empty())
            return std::nullopt;
        return it->second;
    };
    t.datePicture = text(id::kCfgDatePicture);
    t.timePicture = text(id::kCfgTimePicture);
    t.tidyProfile = text(id::kCfgTidyProfile).value_or(std::u16string());
    // The result can be ignored: the list is set either way, and the error text is copied along
    // with it so that the run can report it.
    loadTidyProfiles(false);
    t.tidyProfiles = *m_tidyProfiles;
    t.tidyProfilesError = m_tidyProfilesError;
    if (const auto it = m_integers.find(id::kCfgConvertLineBreak); it != m_integers.end())
        t.convertLineBreak = it->second;
}

// A mode outside the list, such as -1 or 3 when there are three modes, gets all bits set, so no
// report kind is filtered out.
uint32_t RunSettings::reportKindsOf(int32_t mode) const
{
    if (mode < 0 || size_t(mode) >= modes.size())
        return 0xFFFFFFFFu;
    return modes[size_t(mode)].reportKinds;
}

} // namespace qx::engine
