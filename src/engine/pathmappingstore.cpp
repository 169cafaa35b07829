/*
 * Path mappings in the engine settings, as one text value (see
 * tools::pathMappingsText for its form).
 */
#include "engine/pathmappingstore.h"

#include "engine/enginesettings.h"

namespace qx::engine {

namespace {
constexpr const char16_t *kSettingName = u"PathMappings";
}

std::vector<tools::PathMapping> readPathMappings()
{
    const auto text = EngineSettings::instance().readText(kSettingName);
    return text ? tools::parsePathMappings(*text) : std::vector<tools::PathMapping>();
}

bool writePathMappings(const std::vector<tools::PathMapping> &mappings)
{
    EngineSettings &store = EngineSettings::instance();
    return store.writeText(kSettingName, tools::pathMappingsText(mappings)) && store.flush();
}

} // namespace qx::engine
