// The interface settings' default validation mode, kept by name and turned
// into the engine's mode number (and back) through the current configuration.
#include "core/interfaceclass.h"

#include "core/engine/engineentrypoints.h"
#include "core/engine/engineloader.h"
#include "engine_ids.h"

namespace id = qx::engine::id;

int32_t interfaceclass::getEngineIntegerForText() const
{
    if (defaultValidationMode.isEmpty())
        return kNoValidationMode;
    const int32_t configuration = currentEngineConfiguration();
    if (configuration < 0)
        return kNoValidationMode;
    const int32_t mode = pyx.PYXGetInteger4EZW(configuration, id::kCfgModeByName, defaultValidationMode.getString());
    return mode < 0 ? kNoValidationMode : mode;
}

void interfaceclass::setValidationModeName(int32_t mode)
{
    if (mode <= 0) {
        defaultValidationMode.setString(u"");
        return;
    }
    const int32_t configuration = currentEngineConfiguration();
    if (configuration < 0)
        return;
    // A mode the engine does not list must not wipe the user's choice.
    if (const char16_t *name = pyx.PYXGetString2W(configuration, id::kCfgModeName, mode))
        defaultValidationMode.setString(name);
}
