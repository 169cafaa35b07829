/*
 * Draws icon files into images on a worker thread and later moves them into the pixmap cache. The
 * two halves share m_drawn, which belongs to the worker until deliver() has joined it.
 */
#include "mainwindow/iconprefetch.h"

#include <QPixmap>
#include <QPixmapCache>
#include <QSet>

#include <system_error>

IconPrefetch::IconPrefetch(QList<ThemeIconEngine::File> files, QSize size)
{
    try {
        m_worker = std::jthread([this, files = std::move(files), size] {
            QSet<QString> drawn;
            for (const ThemeIconEngine::File &file : files) {
                // A path listed twice is drawn once, since both entries would get the same cache
                // key.
                if (drawn.contains(file.path))
                    continue;
                drawn.insert(file.path);
                if (QImage image = ThemeIconEngine::render(file, size); !image.isNull())
                    m_drawn.push_back({ThemeIconEngine::cacheKey(file.path, size, QIcon::Normal), std::move(image)});
            }
        });
    } catch (const std::system_error &) {
        // No thread to spare: the icons are drawn when painted.
    }
}

void IconPrefetch::deliver()
{
    if (m_worker.joinable())
        m_worker.join();
    // QPixmap belongs to the GUI thread, so the worker stops at QImage.
    for (Drawn &drawn : m_drawn)
        QPixmapCache::insert(drawn.key, QPixmap::fromImage(std::move(drawn.image)));
    m_drawn.clear();
}
