/*
 * The files of a configuration: the configuration file (validation modes and
 * its version text) and the message-ID file. Both are small JSON documents,
 * written through a temporary file and a rename. A file that cannot be read
 * or parsed is left untouched and reported with a text.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/configurationdata.h"

#include <QString>

#include <optional>

namespace qx::engine {

struct FileError {
    QString text;
};

/// Reads a configuration file; on failure returns nullopt and sets error.
std::optional<ConfigurationData> readConfigurationFile(const QString &path, FileError &error);
/// Writes a configuration file atomically; false with error on failure.
bool writeConfigurationFile(const QString &path, const ConfigurationData &data, FileError &error);

/// Reads a message-ID file; a missing file is an empty configuration.
std::optional<MessageIdData> readMessageIdFile(const QString &path, FileError &error);
bool writeMessageIdFile(const QString &path, const MessageIdData &data, FileError &error);

} // namespace qx::engine
