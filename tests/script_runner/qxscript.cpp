// qxscript: runs one user function of a functions file, for tests and for
// authors of user functions. Prints every progress message the function
// adds, then the result's plain text form, or "ERROR <code>: <text>".
//
//   qxscript [--destructive] FILE[;FILE...] FUNCTION
//
// Exit status: 0 the function ran, 1 a script error, 2 bad arguments or a
// file that cannot be loaded, 3 an internal failure.
#include "script/interpreterw.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

class PrintingHost : public ScriptHost {
public:
    void addMessage(int level, const StrStoreW &text, uint32_t flags) override
    {
        std::printf("PROGRESS %d 0x%X: %s\n", level, flags, text.toQString().toUtf8().constData());
    }
};

void printError(const ErrorStoreW &errors)
{
    StrStoreW text;
    std::printf("ERROR %d: %s\n", errors.getCode(),
                errors.getMessage() ? errors.getMessage()->toQString().toUtf8().constData() : "");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool destructive = args.removeAll(QStringLiteral("--destructive")) > 0;
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: qxscript [--destructive] FILE[;FILE...] FUNCTION\n");
        return 2;
    }
    PrintingHost host;
    InterpreterW interpreter(&host);
    interpreter.setDestructiveFunctionsFlag(destructive ? 1 : 0);
    ErrorStoreW errors;
    const std::u16string files = args[0].toStdU16String();
    if (interpreter.loadFunctionsFile(&errors, files.c_str(), args[0].contains(u';') ? InterpreterW::kLoadList : 0)) {
        printError(errors);
        return 2;
    }
    try {
        VariableStore result;
        const int status = interpreter.callUserFunction(&result, &errors, StrStoreW(args[1]), -1, 0);
        if (status == InterpreterW::kCallNoProgram) {
            std::printf("ERROR 0: no functions loaded\n");
            return 2;
        }
        if (errors.hasError()) {
            printError(errors);
            return 1;
        }
        StrStoreW text;
        VariableStore::writeValueText(text, result);
        std::printf("%s\n", text.toQString().toUtf8().constData());
        return 0;
    } catch (const JyxException &e) {
        std::printf("EXCEPTION: %s\n", e.what());
        return 3;
    }
}
