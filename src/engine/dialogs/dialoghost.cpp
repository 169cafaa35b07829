/*
 * Owner lookup and the modal run shared by every engine window.
 */
#include "engine/dialogs/dialoghost.h"

#include "engine_ids.h"
#include "engine/programstate.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QThread>
#include <QWidget>

namespace qx::engine {

namespace {

QWidget *widgetOf(intptr_t handle)
{
    if (handle == 0)
        return nullptr;
    // Finds only widgets of this process; another program's window handle gives null.
    return QWidget::find(WId(handle));
}

} // namespace

QPushButton *namedButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Tries the given handle, then the application window from ProgramState. Null means neither is a
// widget here, and a dialog without a parent becomes application modal in runModal.
QWidget *ownerWidget(intptr_t owner)
{
    if (QWidget *w = widgetOf(owner))
        return w->window();
    const IntAnswer main = ProgramState::instance().getInteger(id::kApplicationWindow);
    if (QWidget *w = main.ok() ? widgetOf(intptr_t(main.value)) : nullptr)
        return w->window();
    return nullptr;
}

bool canShowDialogs()
{
    // The cast gives null when there is no application object or only a QCoreApplication, which
    // cannot show widgets.
    const auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

int32_t runModal(QDialog &dialog)
{
    // With a parent only its window is blocked; without one, every window of the application is.
    dialog.setWindowModality(dialog.parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

QString shortVersionText()
{
    // Drops the last two digits and pads the middle pair: 170400 would give "17.04".
    return QStringLiteral("%1.%2").arg(id::kEngineVersion / 10000).arg(id::kEngineVersion / 100 % 100, 2, 10, QLatin1Char('0'));
}

} // namespace qx::engine
