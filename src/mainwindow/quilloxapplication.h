/*
 * The application object. An exception that reaches the event loop is
 * caught here once, shown in the program's error box and written to the
 * debug log; the program goes on, as it always has.
 */
#pragma once

#include <QApplication>

class QuilloxApplication : public QApplication {
public:
    QuilloxApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The text shown for an exception (its class and message when it is one
    // of the program's own).
    static QString exceptionText(std::exception_ptr error);
    // Shows and logs an exception caught at the loop.
    static void reportException(std::exception_ptr error);
};
