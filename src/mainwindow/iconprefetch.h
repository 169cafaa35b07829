/*
 * The toolbars' icons are the largest drawing of the start-up: each one an
 * SVG file to parse and draw. A worker draws them while the main form is
 * built, and deliver() puts the images into Qt's pixmap cache, where the
 * icons look first, before the window shows. An icon the worker did not
 * draw is drawn when painted, as any other.
 */
#pragma once

#include "mainwindow/commands/themeiconengine.h"

#include <QList>
#include <QSize>

#include <thread>
#include <vector>

class IconPrefetch {
public:
    // Starts drawing the files at size (device pixels): those the icons
    // chose for that size (ThemeIconEngine::fileFor).
    IconPrefetch(QList<ThemeIconEngine::File> files, QSize size);

    // Waits for the worker, then hands its images to the pixmap cache.
    // Call on the GUI thread; a second call does nothing.
    void deliver();

private:
    struct Drawn {
        QString key;
        QImage image;
    };

    std::vector<Drawn> m_drawn;
    std::jthread m_worker; // last: joined before what it writes goes
};
