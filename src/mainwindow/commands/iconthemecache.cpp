/*
 * Finds an icon name in a theme folder's mapped cache by following the file's own offsets. The
 * constructor decides once whether the cache is usable and leaves m_data null when it is not,
 * which makes each lookup empty. Otherwise lookup hashes the name, walks one bucket's chain and
 * collects the subfolders listed for the name, through readers that check the bounds before they
 * touch the map.
 */
#include "mainwindow/commands/iconthemecache.h"

#include <QFileInfo>

#include <cstring>

namespace {

constexpr uint16_t kMajorVersion = 1;
constexpr uint16_t kHasSvg = 0x2;
constexpr uint16_t kHasPng = 0x4;
constexpr uint32_t kNone = 0xFFFFFFFF;

// The cache's hash of a name: GLib's g_str_hash of its UTF-8 bytes, the
// first one taken as signed.
uint32_t nameHash(const QByteArray &name)
{
    if (name.isEmpty())
        return 0;
    uint32_t h = uint32_t(int32_t(static_cast<signed char>(name[0])));
    // Each step is h * 31 plus the byte: "ab" gives 97 * 31 + 98 = 3105.
    for (qsizetype i = 1; i < name.size(); ++i)
        h = (h << 5) - h + uint32_t(uint8_t(name[i]));
    return h;
}

} // namespace

IconThemeCache::IconThemeCache(const QString &themeFolder) : m_file(themeFolder + u"/icon-theme.cache"_qs)
{
    const QFileInfo cache(m_file.fileName());
    if (!cache.exists() || cache.lastModified() < QFileInfo(themeFolder).lastModified())
        return;
    if (!m_file.open(QIODevice::ReadOnly))
        return;
    m_size = uint64_t(m_file.size());
    // lookup reads offsets at bytes 4 and 8, so fewer than 12 bytes hold no full header. The
    // mapping lasts as long as m_file does.
    m_data = m_size >= 12 ? m_file.map(0, qint64(m_size)) : nullptr;
    if (m_data && read16(0) != kMajorVersion)
        m_data = nullptr;
}

uint16_t IconThemeCache::read16(uint32_t offset) const
{
    if (!fits(offset, 2))
        return 0;
    return uint16_t(m_data[offset] << 8 | m_data[offset + 1]);
}

uint32_t IconThemeCache::read32(uint32_t offset) const
{
    // kNone also ends a chain, so a link read past the end of the file stops the walk as a proper
    // last one does.
    if (!fits(offset, 4))
        return kNone;
    return uint32_t(m_data[offset]) << 24 | uint32_t(m_data[offset + 1]) << 16 | uint32_t(m_data[offset + 2]) << 8 |
           uint32_t(m_data[offset + 3]);
}

const char *IconThemeCache::text(uint32_t offset) const
{
    if (offset >= m_size)
        return nullptr;
    const auto *start = reinterpret_cast<const char *>(m_data + offset);
    return std::memchr(start, 0, m_size - offset) ? start : nullptr;
}

QList<IconThemeCache::Image> IconThemeCache::lookup(const QString &name) const
{
    QList<Image> images;
    if (!m_data || name.isEmpty())
        return images;
    const QByteArray key = name.toUtf8();
    const uint32_t hashOffset = read32(4);
    const uint32_t folderList = read32(8);
    const uint32_t buckets = read32(hashOffset);
    const uint32_t folders = read32(folderList);
    // Zero buckets would make the modulo below divide by zero.
    if (buckets == 0 || buckets == kNone || folders == kNone)
        return images;
    // The bucket count comes first, then one offset per bucket: hash 3105 with 10 buckets is
    // bucket 5, read at hashOffset + 24.
    uint32_t icon = read32(hashOffset + 4 + 4 * (nameHash(key) % buckets));
    // A damaged chain could loop: no chain is longer than the cache.
    for (uint64_t steps = 0; icon != kNone && fits(icon, 12) && steps < m_size; ++steps) {
        const char *iconName = text(read32(icon + 4));
        if (!iconName || key != iconName) {
            icon = read32(icon);
            continue;
        }
        const uint32_t list = read32(icon + 8);
        const uint32_t count = read32(list);
        // Reckoned in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and pass.
        if (count == kNone || !fits(uint64_t(list) + 4, uint64_t(count) * 8))
            return images;
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t at = list + 4 + 8 * i;
            const uint16_t folder = read16(at);
            const uint16_t flags = read16(at + 2);
            const char *folderName = folder < folders ? text(read32(folderList + 4 + 4 * folder)) : nullptr;
            if (folderName && flags & (kHasPng | kHasSvg))
                images.append({QString::fromUtf8(folderName), bool(flags & kHasPng), bool(flags & kHasSvg)});
        }
        return images;
    }
    return images;
}
