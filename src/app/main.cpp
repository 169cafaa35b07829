// The entry point of Quillox: the program's run (see runProgram). Its result
// is the exit code (see StartupResult).
#include "mainwindow/programentry.h"

int main(int argc, char **argv)
{
    return runProgram(argc, argv);
}
