// The reference of the start-up benchmark: one QScintilla editor in a
// QMainWindow, shown, and quit on the first idle pass of the event loop.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QsciScintilla);
    window.resize(780, 580);
    window.show();
    bool quitting = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app, [&] {
        if (quitting)
            return;
        quitting = true;
        QTimer::singleShot(0, &app, [&] { window.close(); });
    });
    return app.exec();
}
