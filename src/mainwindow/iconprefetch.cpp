#include "mainwindow/iconprefetch.h"

#include "mainwindow/commands/icontheme.h"

#include <QIcon>
#include <QPixmapCache>

#include <system_error>

IconPrefetch::IconPrefetch(QStringList names, QSize size)
{
    names.removeDuplicates();
    try {
        m_worker = std::jthread([this, names = std::move(names), size, paths = QIcon::themeSearchPaths(),
                                 theme = QIcon::themeName(), fallback = QIcon::fallbackThemeName()] {
            // A lookup of its own: the GUI thread's is not shared.
            IconTheme icons(paths, theme, fallback);
            for (const QString &name : names) {
                const QList<ThemeIconEngine::File> files = icons.files(name);
                const ThemeIconEngine::File *file = ThemeIconEngine::fileFor(files, size);
                if (!file)
                    continue;
                if (QImage image = ThemeIconEngine::render(*file, size); !image.isNull())
                    m_drawn.push_back({ThemeIconEngine::cacheKey(file->path, size, QIcon::Normal), std::move(image)});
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
    for (Drawn &drawn : m_drawn)
        QPixmapCache::insert(drawn.key, QPixmap::fromImage(std::move(drawn.image)));
    m_drawn.clear();
}
