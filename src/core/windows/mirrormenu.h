/*
 * A menu that shows another menu's items under a caption of its own, for a
 * popup that offers a submenu of the menu bar under its own words. An action
 * given the other menu instead (QAction::setMenu) would stand for that
 * menu's own item from then on: a bar or menu that adds the menu later would
 * show the popup's caption and access key in place of its own.
 */
#pragma once

class QMenu;
class QString;
class QWidget;

// A menu titled title, owned by parent, that holds source's items while it
// is open. The source's aboutToShow and aboutToHide run as the mirror opens
// and closes, so that whatever they fill, check or enable shows here too.
QMenu *makeMirrorMenu(const QString &title, QMenu *source, QWidget *parent);
