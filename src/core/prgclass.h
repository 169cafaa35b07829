/*
 * The one program object, reached everywhere through `prg`: owns the
 * run-time state, the configuration objects, the batch options, the update
 * check's state, the program-wide locks and the global configuration, and
 * builds them in a fixed order.
 */
#pragma once

#include "core/batchwizclass.h"
#include "core/globalconfigclass.h"
#include "core/interfaceclass.h"
#include "core/prgconfigclass.h"
#include "core/toolsclass.h"
#include "core/updatecheckstate.h"
#include "core/volatileclass.h"

#include <memory>
#include <mutex>

class prgclass;

// The program object; null before it is built and after it is gone.
extern prgclass *prg;

class prgclass {
public:
    // Builds the locks and the global configuration, publishes the object in
    // `*publishTo` (normally &prg), then builds the folders and sub-objects:
    // run-time state, tool settings, editor configuration, update-check
    // state, interface settings, batch options.
    explicit prgclass(prgclass **publishTo);
    ~prgclass();
    prgclass(const prgclass &) = delete;
    prgclass &operator=(const prgclass &) = delete;

    // Frees the sub-objects that must die with the main window; the
    // destructor then skips them. The update-check state, the locks and the
    // global configuration stay.
    void freeMembers();

    std::unique_ptr<interfaceclass> ifc;
    std::unique_ptr<volatileclass> vol;
    std::unique_ptr<prgconfigclass> cfg;
    std::unique_ptr<toolsclass> tools;
    std::unique_ptr<BatchWizClass> batch;
    std::unique_ptr<UpdateCheckState> updateCheck;
    // Guards the pool of HTTP clients of a batch run.
    std::unique_ptr<std::recursive_mutex> httpPoolLock;
    // Taken only by the command-queue processing, with try_lock.
    std::unique_ptr<std::recursive_mutex> commandQueueLock;
    GlobalConfigClass global;
    // Set while a full update check waits for its answer (UI thread only).
    bool updateCheckRunning = false;
};
