/*
 * Refills a menu from another one at each opening and passes the show and hide signals on to the
 * source.
 */
#include "core/windows/mirrormenu.h"

#include <QAction>
#include <QMenu>

QMenu *makeMirrorMenu(const QString &title, QMenu *source, QWidget *parent)
{
    auto *mirror = new QMenu(title, parent);
    QObject::connect(mirror, &QMenu::aboutToShow, source, [mirror, source] {
        // The source's handlers run first, since they may change the items copied below.
        emit source->aboutToShow();
        for (QAction *item : mirror->actions())
            mirror->removeAction(item);
        mirror->addActions(source->actions());
    });
    QObject::connect(mirror, &QMenu::aboutToHide, source, [source] { emit source->aboutToHide(); });
    return mirror;
}
