/*
 * Wraps Qt's event delivery in a catch-all. An exception that leaves an event handler is turned
 * into text by its type, appended to the debug log and then shown in one error box, after which
 * the loop carries on.
 */
#include "mainwindow/quilloxapplication.h"

#include "core/windows/jyxtaskdialog.h"
#include "core/prgclass.h"
#include "core/startup.h"
#include "support/jyxexception.h"

namespace {
// Set while an exception box is up, so an exception raised by the box
// itself is only logged.
bool g_reporting = false;
} // namespace

QuilloxApplication::QuilloxApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(u"quillox"_qs);
}

QString QuilloxApplication::exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const JyxException &e) {
        return QString::fromStdU16String(e.message());
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return u"Unknown exception."_qs;
    }
}

void QuilloxApplication::reportException(std::exception_ptr error)
{
    const QString text = exceptionText(error);
    if (prg)
        prg->global.appendDebugLogLine(StrStoreW(u"Exception: "_qs + text));
    // The box runs an event loop of its own, so notify can lead back here while it is up. That
    // nested exception is already logged above and opens no second box.
    if (g_reporting)
        return;
    g_reporting = true;
    const std::u16string t = text.toStdU16String();
    jyxMessageBoxW(nullptr, t.c_str(), qx::core::startup::kApplicationTitle, JyxMB::kOk | JyxMB::kIconError);
    g_reporting = false;
}

bool QuilloxApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportException(std::current_exception());
        // False tells the sender that the event was not handled.
        return false;
    }
}
