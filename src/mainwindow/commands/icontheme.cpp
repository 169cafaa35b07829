/*
 * Finds the image files of a named icon in the installed icon themes and wraps them in a QIcon
 * drawn by ThemeIconEngine. A request goes through found() to searchChain(), which tries the
 * starting themes; search() follows each one's parents, theme() loads a theme's index and
 * filesIn() collects the files. Results and loaded themes are kept for the object's life, misses
 * included, so icons installed later are not noticed by the same object. desktop() therefore makes
 * a new object when the search paths or theme names change.
 */
#include "mainwindow/commands/icontheme.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace {

// The icon theme specification's common fallback, tried after the chosen themes.
constexpr const char16_t *kLastTheme = u"hicolor";

using IndexGroups = QHash<QString, QHash<QString, QString>>;

// index.theme's groups and keys; localized keys ("Name[de]") are left out.
// The file is read whole: hicolor's has thousands of lines, and a read of
// each line apart grows a buffer of its own every time.
IndexGroups readIndex(QFile &file)
{
    IndexGroups groups;
    // Points into groups, where a new header may move the entries; it stays good because that same
    // step sets it again. While it is null, keys before the first header are dropped.
    QHash<QString, QString> *group = nullptr;
    const QByteArray text = file.readAll();
    for (QByteArrayView rest(text); !rest.isEmpty();) {
        const qsizetype end = rest.indexOf('\n');
        // The last line may lack a newline, so end < 0 takes all that remains. Trimming also
        // removes the \r of Windows line ends.
        const QString line = QString::fromUtf8(end < 0 ? rest : rest.first(end)).trimmed();
        rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = &groups[line.mid(1, line.size() - 2)];
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!group || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!key.contains(u'['))
            group->insert(key, line.mid(equals + 1).trimmed());
    }
    return groups;
}

QStringList listValue(const QHash<QString, QString> &group, const QString &key)
{
    QStringList items = group.value(key).split(u',', Qt::SkipEmptyParts);
    for (QString &item : items)
        item = item.trimmed();
    // The split drops empty parts but not blank ones: "a, ,b" still has a middle item that only
    // trimming empties.
    items.removeAll(QString());
    return items;
}

// A missing key reads as an empty string, which fails to parse just as a malformed number does, so
// both give the default.
int intValue(const QHash<QString, QString> &group, const QString &key, int otherwise)
{
    bool ok = false;
    const int value = group.value(key).toInt(&ok);
    return ok ? value : otherwise;
}

// A subfolder's sizes; size 0 when its group gives none.
IconFolder folderOf(const QHash<QString, QString> &group)
{
    IconFolder f;
    f.size = intValue(group, u"Size"_qs, 0);
    // A scale of zero or less counts as 1.
    f.scale = std::max(1, intValue(group, u"Scale"_qs, 1));
    // Size is read first because it is the default for both limits: a group with just Size=48 gets
    // 48 to 48. An absent or other Type leaves the one IconFolder starts with.
    f.minSize = intValue(group, u"MinSize"_qs, f.size);
    f.maxSize = intValue(group, u"MaxSize"_qs, f.size);
    f.threshold = intValue(group, u"Threshold"_qs, 2);
    const QString type = group.value(u"Type"_qs);
    if (type == u"Fixed")
        f.type = IconFolder::Fixed;
    else if (type == u"Scalable")
        f.type = IconFolder::Scalable;
    return f;
}

} // namespace

IconTheme::IconTheme(QStringList searchPaths, QString theme, QString fallbackTheme)
    : m_searchPaths(std::move(searchPaths)), m_theme(std::move(theme)), m_fallbackTheme(std::move(fallbackTheme))
{
}

// Callers share one object and its stored results while the settings stay the same. After a
// change, those holding the old pointer keep the old theme until they ask again.
std::shared_ptr<IconTheme> IconTheme::desktop()
{
    static std::shared_ptr<IconTheme> current;
    QStringList paths = QIcon::themeSearchPaths();
    QString theme = QIcon::themeName();
    QString fallback = QIcon::fallbackThemeName();
    if (!current || current->m_searchPaths != paths || current->m_theme != theme ||
        current->m_fallbackTheme != fallback)
        current = std::make_shared<IconTheme>(std::move(paths), std::move(theme), std::move(fallback));
    return current;
}

QIcon IconTheme::icon(const QString &name) { return found(name).icon; }

QList<ThemeIconEngine::File> IconTheme::files(const QString &name) { return found(name).files; }

const IconTheme::Found &IconTheme::found(const QString &name)
{
    if (const auto it = m_found.find(name); it != m_found.end())
        return it->second;
    // Records only names not answered from m_found, so each is listed once, at its first request.
    m_lookedUp.append(name);
    Found result;
    result.files = searchChain(name);
    // A name no theme has stands for the more general one before its last
    // "-part" (go-down-search is a go-down).
    for (QString general = name; result.files.isEmpty() && general.contains(u'-');) {
        // "go-down-search" is cut to "go-down", then to "go", until something is found. Each form
        // goes through the whole chain first, so an exact match in hicolor beats a shortened name
        // in the chosen theme.
        general.truncate(general.lastIndexOf(u'-'));
        result.files = searchChain(general);
    }
    // Without files the icon stays null, which callers can test; otherwise the QIcon owns the new
    // engine.
    if (!result.files.isEmpty())
        result.icon = QIcon(new ThemeIconEngine(name, result.files));
    return m_found.emplace(name, std::move(result)).first->second;
}

QList<ThemeIconEngine::File> IconTheme::searchChain(const QString &name)
{
    // Shared by the three starts, so a theme already reached through another's parents is not
    // searched twice.
    QStringList visited;
    for (const QString &start : {m_theme, m_fallbackTheme, QString::fromUtf16(kLastTheme)}) {
        if (start.isEmpty())
            continue;
        if (QList<ThemeIconEngine::File> files = search(start, name, visited); !files.isEmpty())
            return files;
    }
    return {};
}

QList<ThemeIconEngine::File> IconTheme::search(const QString &themeName, const QString &name, QStringList &visited)
{
    // Also ends the recursion when themes inherit each other in a circle.
    if (visited.contains(themeName))
        return {};
    visited.append(themeName);
    const Theme *t = theme(themeName);
    if (!t)
        return {};
    if (QList<ThemeIconEngine::File> files = filesIn(*t, name); !files.isEmpty())
        return files;
    // Depth first: a parent's own parents are tried before the next parent in the list.
    for (const QString &parent : t->inherits) {
        if (QList<ThemeIconEngine::File> files = search(parent, name, visited); !files.isEmpty())
            return files;
    }
    return {};
}

const IconTheme::Theme *IconTheme::theme(const QString &name)
{
    if (const auto it = m_themes.find(name); it != m_themes.end())
        return it->second.get();
    // The empty slot is made before loading, so a theme without a usable index stays in the map as
    // null and the disk is not searched for it again.
    std::unique_ptr<Theme> &slot = m_themes[name];
    auto t = std::make_unique<Theme>();
    IndexGroups index;
    for (const QString &path : m_searchPaths) {
        const QString folder = path + u'/' + name;
        if (!QFileInfo(folder).isDir())
            continue;
        // A theme may be spread over several search paths, and each of its folders counts. Folders
        // and caches are appended in pairs, as filesIn() uses one index for both.
        t->folders.append(folder);
        t->caches.push_back(std::make_unique<IconThemeCache>(folder));
        // The first index.theme that yields any groups describes the theme; those in later paths
        // are not read.
        if (QFile file(folder + u"/index.theme"_qs); index.isEmpty() && file.open(QIODevice::ReadOnly))
            index = readIndex(file);
    }
    if (index.isEmpty())
        return nullptr;
    const QHash<QString, QString> head = index.value(u"Icon Theme"_qs);
    for (const QString &sub : listValue(head, u"Directories"_qs) + listValue(head, u"ScaledDirectories"_qs)) {
        // A listed subfolder with no group of its own, or no positive Size, is left out, since its
        // icons could not be matched to a size.
        if (const IconFolder f = folderOf(index.value(sub)); f.size > 0) {
            // The list keeps the index's order for walking the disk; the hash serves look-ups by
            // the folder names a cache gives.
            t->subfolders.append({sub, f});
            t->sizes.insert(sub, f);
        }
    }
    t->inherits = listValue(head, u"Inherits"_qs);
    // A theme that names no parent inherits hicolor.
    if (t->inherits.isEmpty() && name != QString::fromUtf16(kLastTheme))
        t->inherits.append(QString::fromUtf16(kLastTheme));
    slot = std::move(t);
    return slot.get();
}

QList<ThemeIconEngine::File> IconTheme::filesIn(const Theme &theme, const QString &name)
{
    QList<ThemeIconEngine::File> files;
    // A PNG drawn for its size is sharper than a scaled SVG.
    auto add = [&](const QString &base, const IconFolder &size, bool png, bool svg) {
        if (png || svg)
            files.append({base + (png ? u".png"_qs : u".svg"_qs), size, !png});
    };
    for (size_t i = 0; i < theme.caches.size(); ++i) {
        const QString &folder = theme.folders.at(qsizetype(i));
        const IconThemeCache &cache = *theme.caches[i];
        // In the cache's order, as Qt's own lookup takes them: where two
        // subfolders serve a size, the icons look as they always did.
        if (cache.isValid()) {
            // A valid cache is the sole source for its folder, and the disk is not checked. Images
            // in subfolders that the index does not describe are skipped, having no size.
            for (const IconThemeCache::Image &image : cache.lookup(name)) {
                if (const auto size = theme.sizes.constFind(image.folder); size != theme.sizes.constEnd())
                    add(folder + u'/' + image.folder + u'/' + name, *size, image.png, image.svg);
            }
            continue;
        }
        for (const auto &[sub, size] : theme.subfolders) {
            const QString base = folder + u'/' + sub + u'/' + name;
            const bool png = QFileInfo::exists(base + u".png"_qs);
            // The SVG is looked for only when there is no PNG, which saves a disk check.
            add(base, size, png, !png && QFileInfo::exists(base + u".svg"_qs));
        }
    }
    return files;
}
