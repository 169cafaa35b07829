// What a benchmark that needs the program object sets up first, in this
// order: a private home (before the application reads any setting), the
// application, a scratch folder and the program object.
#pragma once

#include "core/prgclass.h"
#include "privatehome.h"

#include <QApplication>
#include <QTemporaryDir>

struct BenchProgram {
    BenchProgram(int &argc, char **argv)
        : app((usePrivateHome(home), argc), argv)
    {
    }
    QTemporaryDir home;
    QApplication app;
    QTemporaryDir dir;
    prgclass program{&prg};
};
