#include "mainwindow/commands/keytrigger.h"

#include <QAction>
#include <QEvent>
#include <QScopedValueRollback>
#include <QShortcutEvent>

KeyTrigger::KeyTrigger(QAction *action) : QObject(action), m_action(action)
{
    action->installEventFilter(this);
}

bool KeyTrigger::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_action || event->type() != QEvent::Shortcut)
        return QObject::eventFilter(watched, event);
    // The action's own handling of its key, with the key noted around it.
    if (static_cast<QShortcutEvent *>(event)->isAmbiguous())
        return false;
    const QScopedValueRollback byKey(m_byKey, true);
    m_action->trigger();
    return true;
}
