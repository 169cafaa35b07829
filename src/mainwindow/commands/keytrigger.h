/*
 * KeyTrigger: tells a command's handler whether the command's own key
 * started it. Some commands read a Shift held down as "ask for more"
 * (Save As with an encoding); when the command's key itself holds Shift
 * (Ctrl+Shift+S), that Shift is the key's, not a request.
 */
#pragma once

#include <QObject>

class QAction;

class KeyTrigger : public QObject {
public:
    // Watches the action's shortcut events; owned by the action.
    explicit KeyTrigger(QAction *action);

    // True while the action runs its handlers for its own key.
    bool triggeredByKey() const { return m_byKey; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *m_action;
    bool m_byKey = false;
};
