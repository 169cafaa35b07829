/*
 * Builds the program's parts in a fixed order and frees them by explicit resets, which do nothing
 * on a part already freed. That is why freeMembers can run early and the destructor still follow
 * it.
 */
#include "core/prgclass.h"

prgclass *prg = nullptr;

prgclass::prgclass(prgclass **publishTo)
    : httpPoolLock(std::make_unique<std::recursive_mutex>()),
      commandQueueLock(std::make_unique<std::recursive_mutex>())
{
    // Published before the sub-objects so their constructors can reach it.
    if (publishTo)
        *publishTo = this;
    global.initFolders();
    vol = std::make_unique<volatileclass>();
    tools = std::make_unique<toolsclass>();
    cfg = std::make_unique<prgconfigclass>();
    updateCheck = std::make_unique<UpdateCheckState>();
    // Takes the run-time state as a raw pointer, so vol must be built before this line.
    ifc = std::make_unique<interfaceclass>(global.registry.get(), vol.get());
    batch = std::make_unique<BatchWizClass>();
}

prgclass::~prgclass()
{
    ifc.reset();
    cfg.reset();
    tools.reset();
    updateCheck.reset();
    batch.reset();
    httpPoolLock.reset();
    commandQueueLock.reset();
    vol.reset();
}

void prgclass::freeMembers()
{
    batch.reset();
    vol.reset();
    ifc.reset();
    cfg.reset();
    tools.reset();
}
