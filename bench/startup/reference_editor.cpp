// The reference of the start-up benchmark: one QScintilla editor in a
// QMainWindow, shown, and quit on the first idle pass of the event loop
// after the editor has been painted: a window never drawn is not shown.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <Qsci/qsciscintilla.h>

namespace {

// Notes the first paint of the widget it watches.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *editor = new QsciScintilla;
    window.setCentralWidget(editor);
    PaintWatch watch;
    editor->viewport()->installEventFilter(&watch);
    window.resize(780, 580);
    window.show();
    // Should a platform never paint, the run still ends.
    QTimer::singleShot(10000, &app, &QApplication::quit);
    bool quitting = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &app, [&] {
        if (quitting || !watch.painted)
            return;
        quitting = true;
        QTimer::singleShot(0, &app, [&] { window.close(); });
    });
    return app.exec();
}
