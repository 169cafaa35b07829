/*
 * Engine settings in the program's registry layer, under the engine's own
 * key. One writer cursor stays open across a series of writes so that they
 * are saved together by flush(); reads use short-lived read-only cursors.
 */
#include "engine/enginesettings.h"

#include "engine/textutil.h"
#include "platform/registry.h"

#include <mutex>

namespace qx::engine {

namespace {

// Keeps the engine's settings under one registry key behind the single object that instance()
// returns. Reads open a read-only cursor of their own and close over nothing shared, while writes
// go through m_writer, opened by the first write and kept until flush() closes it. One mutex
// serves all public calls, so a read, a write and a flush do not overlap.
constexpr const char *kKey = "\\Software\\Brembly\\PYX Validator Engine v17";

class RegistryEngineSettings final : public EngineSettings {
public:
    std::optional<std::u16string> readText(const std::u16string &name) override
    {
        std::lock_guard lock(m_mutex);
        qx::platform::Registry reg;
        // A key that cannot be opened is treated like a missing value, so callers need only one
        // fallback.
        if (!reg.openKeyReadOnly(QLatin1String(kKey)))
            return std::nullopt;
        const auto v = reg.readString(toQString(name));
        return v ? std::optional<std::u16string>(toU16String(*v)) : std::nullopt;
    }

    std::optional<int64_t> readNumber(const std::u16string &name) override
    {
        std::lock_guard lock(m_mutex);
        qx::platform::Registry reg;
        if (!reg.openKeyReadOnly(QLatin1String(kKey)))
            return std::nullopt;
        const auto v = reg.readDword(toQString(name));
        return v ? std::optional<int64_t>(int64_t(*v)) : std::nullopt;
    }

    bool writeText(const std::u16string &name, const std::u16string &value) override
    {
        std::lock_guard lock(m_mutex);
        return writer() && m_writer->writeString(toQString(name), toQString(value));
    }

    bool writeNumber(const std::u16string &name, int64_t value) override
    {
        std::lock_guard lock(m_mutex);
        // The value is stored as an unsigned 32-bit number, so -1 and 4294967296 are refused here;
        // the cast below would otherwise wrap them to 4294967295 and 0.
        if (value < 0 || value > int64_t(UINT32_MAX))
            return false;
        return writer() && m_writer->writeDword(toQString(name), uint32_t(value));
    }

    bool flush() override
    {
        std::lock_guard lock(m_mutex);
        // Having no writer counts as success. The cursor is dropped even if closing fails, so the
        // next write opens a new one; in that case the registry's own flush is skipped and the
        // result is false.
        const bool ok = !m_writer || m_writer->closeKey();
        m_writer.reset();
        return ok && qx::platform::Registry::flush();
    }

private:
    // Opens the cursor on demand; the caller must hold m_mutex, which is not recursive.
    bool writer()
    {
        if (!m_writer) {
            m_writer = std::make_unique<qx::platform::Registry>();
            if (!m_writer->openKey(QLatin1String(kKey), true)) {
                // Dropping the unopened cursor makes the next write try to open the key again
                // instead of writing through it.
                m_writer.reset();
                return false;
            }
        }
        return true;
    }

    std::mutex m_mutex;
    std::unique_ptr<qx::platform::Registry> m_writer;
};

} // namespace

EngineSettings &EngineSettings::instance()
{
    static RegistryEngineSettings settings;
    return settings;
}

} // namespace qx::engine
