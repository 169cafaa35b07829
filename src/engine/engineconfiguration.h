/*
 * A configuration handle (kinds 1 and 33): the checking options (flag words
 * 1001-1042, response-time limits), the engine's file paths, the validation
 * modes of its configuration file and the message-ID settings. Options come
 * from and go to the engine settings (PYXReadFromRegistry/PYXWriteToRegistry);
 * the configuration file is loaded and saved by PYXHTMLConfiguration. Options
 * files (7114, 7115) are read through the same option tables (veofile.h).
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/configurationdata.h"
#include "engine/engineobject.h"
#include "engine/runsettings.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace qx::engine {

class EngineSettings;

class EngineConfiguration final : public EngineObject {
public:
    explicit EngineConfiguration(int32_t kind);

    IntAnswer getInteger(int32_t id) override;
    int32_t setInteger(int32_t id, int32_t value) override;
    IntAnswer getIntegerAt(int32_t id, int32_t index) override;
    int32_t setIntegerAt(int32_t id, int32_t index, int32_t value) override;
    IntAnswer getIntegerByText(int32_t id, std::u16string_view text) override;
    int32_t setIntegerByText(int32_t id, std::u16string_view text, int32_t value) override;
    IntAnswer getFlagWord(int32_t id) override;
    int32_t setFlag(int32_t id, uint32_t mask, bool on) override;
    TextAnswer getString(int32_t id) override;
    int32_t setString(int32_t id, TextArg text) override;
    TextAnswer getStringAt(int32_t id, int32_t index) override;

    /// Reads the stored options into this configuration. 0, or kFail when the
    /// store could not be read (defaults stay).
    int32_t readSettings();
    /// Stores the options. 0, or kFail when they could not be written.
    int32_t writeSettings();
    /// PYXHTMLConfiguration operations (engine_ids.h kCfg*).
    int32_t runOperation(uint32_t operation);

    /// The copy a run works with.
    RunSettings runSettings() const;

    /// Reads an options file into this configuration: all of it, or on any
    /// bad line nothing (kFail with the reason in error). 0 when done.
    int32_t importOptions(const QString &path, QString &error);
    /// Writes the stored options to an options file. 0, or kFail with error.
    int32_t exportOptions(const QString &path, QString &error);

    /// Copies every value of other: options, modes and message-ID settings.
    /// The engine's dialogs edit such a copy and copy it back when accepted.
    void assignFrom(const EngineConfiguration &other);
    const ConfigurationData &configurationData() const { return m_data; }
    void setModes(std::vector<ValidationMode> modes) { m_data.modes = std::move(modes); }
    const MessageIdData &messageIdData() const { return m_messageIds; }
    void setMessageIdData(MessageIdData data) { m_messageIds = std::move(data); }
    /// Loads another configuration file and stores its name as the one to
    /// use. 0; kFail (logged) when it cannot be read, keeping the current one.
    int32_t loadFrom(const QString &path);
    /// Writes the configuration file / the message-ID file. 0, or kFail (logged).
    int32_t save();
    /// Writes the configuration to path and makes that file the one in use.
    /// 0; kFail (logged) when it cannot be written or its name not stored,
    /// keeping the file in use.
    int32_t saveAs(const QString &path);
    int32_t saveMessageIds();
    /// The last file problem met (for a dialog to show), empty when none.
    const QString &lastProblem() const { return m_lastProblem; }

private:
    int32_t load();
    /// Writes data to the configuration file and only then uses it; 0, or
    /// kFail (logged) with the configuration left as it was.
    int32_t saveReplacing(ConfigurationData data);
    /// Stores path as the configuration file's name; kFail (logged) with the
    /// old name kept when the settings cannot be written.
    int32_t rememberFilePath(const QString &path);
    int32_t reloadMessageIds();
    int32_t importNamedOptions(int32_t stringId, std::u16string_view path);
    void readOptions(EngineSettings &store);
    bool writeOptions(EngineSettings &store);
    QString filePath() const;
    QString messageIdPath() const;
    QString tidyProfilesPath() const;
    /// Reads the HTML Tidy profiles unless they are loaded; 0 or kFail.
    int32_t loadTidyProfiles(bool force) const;
    void fillToolSettings(tools::ToolSettings &tools) const;
    void setDefaults();
    /// Keeps a file problem for lastProblem() and writes it to the engine
    /// log when logging is on.
    void logProblem(const QString &text) const;

    ConfigurationData m_data;
    MessageIdData m_messageIds;
    std::map<int32_t, uint32_t> m_flags;
    std::map<int32_t, int32_t> m_integers;
    std::map<int32_t, std::u16string> m_strings;
    mutable QString m_lastProblem;
    /// HTML Tidy profiles, read on first use (also by the const run copy).
    mutable std::optional<std::vector<tools::TidyProfile>> m_tidyProfiles;
    mutable std::u16string m_tidyProfilesError;
};

} // namespace qx::engine
