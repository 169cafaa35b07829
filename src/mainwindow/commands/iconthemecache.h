/*
 * The icon cache a theme folder may hold (icon-theme.cache, written by
 * gtk-update-icon-cache): a hash table from icon names to the theme's
 * subfolders that hold each name, with the file types found there. One
 * read of it answers where a name is, where a search would test a file
 * name in every subfolder.
 *
 * The file is mapped, not read; its numbers are big-endian. A cache older
 * than its theme folder is out of date and not used, as GTK decides; a
 * damaged one answers nothing past the damage.
 */
#pragma once

#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>

class IconThemeCache {
public:
    // Where a name is: a subfolder and the file types it has there.
    struct Image {
        QString folder; // relative to the theme folder, "actions/22"
        bool png = false;
        bool svg = false;
    };

    // Maps themeFolder/icon-theme.cache when it exists and is not older
    // than themeFolder.
    explicit IconThemeCache(const QString &themeFolder);

    bool isValid() const { return m_data != nullptr; }

    // The images of a name, in the cache's order; empty when the cache
    // does not know the name.
    QList<Image> lookup(const QString &name) const;

private:
    bool fits(uint64_t offset, uint64_t size) const { return offset + size <= m_size; }
    uint16_t read16(uint32_t offset) const;
    uint32_t read32(uint32_t offset) const;
    // The nul-terminated text at offset, or null when it runs past the end.
    const char *text(uint32_t offset) const;

    QFile m_file;
    const uchar *m_data = nullptr;
    uint64_t m_size = 0;
};
