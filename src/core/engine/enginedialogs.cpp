/*
 * Opens the engine's two windows with the current configuration, which currentEngineConfiguration
 * may have to load first. The editor opener resolves its owner from a selector and reports a
 * failure, whereas the options opener takes a ready window handle and folds every outcome into
 * accepted or not. While the options call runs, a scoped counter keeps the host's number of open
 * dialogs raised.
 */
#include "core/engine/enginedialogs.h"

#include "core/engine/enginecalls.h"
#include "core/engine/engineentrypoints.h"
#include "core/engine/enginehost.h"
#include "core/engine/engineloader.h"
#include "engine_ids.h"

namespace {

// Counts an open engine dialog for the main form for as long as it lives.
class OpenDialogCount {
public:
    OpenDialogCount()
    {
        if (EngineHost *host = engineHost())
            host->adjustOpenEngineDialogs(1);
    }
    ~OpenDialogCount()
    {
        // Looked up again because the host may have been removed meanwhile; the count balances
        // only if the same host is installed at both ends.
        if (EngineHost *host = engineHost())
            host->adjustOpenEngineDialogs(-1);
    }
    // A copy would run the destructor a second time and lower the count twice for one dialog.
    OpenDialogCount(const OpenDialogCount &) = delete;
    OpenDialogCount &operator=(const OpenDialogCount &) = delete;
};

intptr_t ownerFor(int selector)
{
    EngineHost *host = engineHost();
    if (!host)
        return 0;
    // Any other selector, 7 for instance, falls back to the main form.
    const bool known = selector == EngineHost::kBatchWizard || selector == EngineHost::kDropWindow;
    return host->windowHandle(known ? selector : EngineHost::kMainForm);
}

} // namespace

int32_t openConfigurationEditor(int32_t argument, int selector)
{
    const intptr_t owner = ownerFor(selector);
    const int32_t configuration = currentEngineConfiguration();
    const int32_t answer = pyx.PYXOpenConfigurationEditor
                               ? pyx.PYXOpenConfigurationEditor(owner, configuration, argument)
                               : qx::engine::id::kFail;
    if (answer < 0)
        reportEngineFailure(kEngineFailConfigEditor, qx::engine::id::kNoHandle);
    return answer;
}

bool openValidatorOptions(intptr_t owner, int32_t page)
{
    // Declared first so that each return path, including the one for an unbound entry, lowers the
    // count again.
    OpenDialogCount counted;
    const int32_t configuration = currentEngineConfiguration();
    if (!pyx.PYXOpenValidatorOptions)
        return false;
    // Only 1 means accepted; a negative answer also gives false, with no failure box.
    return pyx.PYXOpenValidatorOptions(owner, configuration, page) == 1;
}
