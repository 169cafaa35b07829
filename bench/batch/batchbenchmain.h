// What the batch benchmarks that load the real engine share in main(): a
// private home, the application, a scratch folder and the program object.
#pragma once

#include "batch/targets/batchwizclass2.h"
#include "batch/targets/targetlist.h"
#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "privatehome.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

// `scratch` points at the scratch folder while the benchmarks run. A
// benchmark that opens the Batch Wizard window leaves making the target list
// to the window (`makeTargetList` false). `application` (when given) points
// at the application, of type App, while the benchmarks run.
template <class App = QApplication>
int runBatchBenchmarks(int argc, char **argv, QTemporaryDir *&scratch, bool makeTargetList,
                       App **application = nullptr)
{
    QTemporaryDir home;
    usePrivateHome(home);
    App app(argc, argv);
    if (application)
        *application = &app;
    QTemporaryDir dir;
    scratch = &dir;
    prgclass program(&prg);
    prg->vol->engineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    prg->vol->secondEngineLibraryName.setQString(QStringLiteral(QX_ENGINE_LIBRARY));
    if (loadEngineLibrary(*prg->vol) != 0)
        return 1;
    if (makeTargetList) {
        makeWizardTargetList();
        setCurrentListOptions(std::make_unique<batchwizclass2>());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    deleteWizardTargetList();
    setCurrentListOptions(nullptr);
    prg = nullptr;
    scratch = nullptr;
    if (application)
        *application = nullptr;
    return 0;
}
