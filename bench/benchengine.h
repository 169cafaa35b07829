// Loads the built engine under the name the program asks for, from a folder
// of the benchmark's own, and answers boxes instead of waiting for them.
#pragma once

#include "core/engine/engineloader.h"
#include "core/prgclass.h"
#include "core/windows/jyxtaskdialog.h"

#include <QDir>
#include <QFile>
#include <QString>

inline bool loadBenchEngine(const QString &folder)
{
    QDir().mkpath(folder);
    QFile::link(QStringLiteral(QX_ENGINE_LIBRARY), folder + QStringLiteral("/libpyxvalidatorV170.so"));
    prg->vol->engineLibraryName.setQString(folder + QStringLiteral("/pyxvalidatorV170.dll"));
    if (loadEngineLibrary(*prg->vol) != 0)
        return false;
    setBoxResponderForTests([](const BoxDescription &) { return BoxAnswer{JyxID::kOk, false, QString()}; });
    return true;
}
