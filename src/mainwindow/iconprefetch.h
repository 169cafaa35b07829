/*
 * The toolbars' icons are the largest drawing of the start-up: each one an
 * SVG file to parse and draw. A worker draws them from the desktop's icon
 * theme while the main form is built, and deliver() puts the images into
 * Qt's pixmap cache, where the icons look first, before the window shows.
 * An icon the worker did not draw is drawn when painted, as any other.
 */
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <thread>
#include <vector>

class IconPrefetch {
public:
    // Starts drawing the icons of the names at size (device pixels), from
    // the icon theme as QIcon names it now.
    IconPrefetch(QStringList names, QSize size);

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
