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
}

prgclass::~prgclass()
{
    httpPoolLock.reset();
    commandQueueLock.reset();
    vol.reset();
}

void prgclass::freeMembers()
{
    vol.reset();
}
