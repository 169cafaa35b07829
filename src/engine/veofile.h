/*
 * Validator engine options files (".veo"): the engine's stored options as
 * plain "name=value" lines in UTF-8, one option a line, named as in the
 * engine settings ("Flags1021=1048576", "LogFile=/home/me/engine.log").
 * Blank lines and lines starting with ';' or '#' are skipped; names ignore
 * ASCII case. A VeoFile is an EngineSettings store, so a configuration reads
 * and writes one exactly as it reads and writes the registry.
 */
#pragma once

#include "engine/engineprivate.h"

#include "engine/enginesettings.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

namespace qx::engine {

class VeoFile final : public EngineSettings {
public:
    /// Reads and parses a file; false with a text naming the file and line.
    bool load(const QString &path, QString &error);
    /// Parses the bytes of a file; false with a text naming the line.
    bool parse(const QByteArray &bytes, QString &error);
    /// Writes every value in the order written, through a temporary file
    /// and a rename; false with a text when the file cannot be written or a
    /// value holds a line break.
    bool save(const QString &path, QString &error) const;

    std::optional<std::u16string> readText(const std::u16string &name) override;
    /// A value that is not a number (decimal or 0x hex, 0 to 4294967295)
    /// answers nullopt and is kept for problems().
    std::optional<int64_t> readNumber(const std::u16string &name) override;
    bool writeText(const std::u16string &name, const std::u16string &value) override;
    bool writeNumber(const std::u16string &name, int64_t value) override;
    bool flush() override { return true; }

    /// After the engine read what it knows: the first line it did not know
    /// or could not use, as a text for the user; empty when every line was used.
    QString problems() const;

private:
    struct Entry {
        std::u16string name;  ///< as written
        std::u16string value;
        int line = 0;         ///< 1-based line in the parsed file, 0 when written here
        bool used = false;
        bool badNumber = false;
    };
    Entry *find(const std::u16string &name);

    std::map<std::u16string, size_t> m_index; ///< lower-cased name -> m_entries index
    std::vector<Entry> m_entries;
    QString m_path;
};

} // namespace qx::engine
