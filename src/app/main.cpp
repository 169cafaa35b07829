// The entry point of Quillox: the application object, then the program's run.
// Its result is the exit code (see StartupResult).
#include "mainwindow/programentry.h"
#include "mainwindow/quilloxapplication.h"

int main(int argc, char **argv)
{
    QuilloxApplication app(argc, argv);
    return runQuillox(app, QCoreApplication::arguments().mid(1));
}
