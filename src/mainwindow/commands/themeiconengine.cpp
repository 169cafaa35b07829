/*
 * Chooses, draws and caches the image of a theme icon. paint turns its rectangle into device
 * pixels and asks pixmap, which has fileFor pick a file, looks in QPixmapCache and only on a miss
 * goes through draw to render. Modes other than Normal are made from the Normal pixmap, so that
 * one is found or drawn first. Parsed SVGs sit in a map that an engine shares with its clones; the
 * map has no lock, so drawing stays on the GUI thread, while render touches none of that state.
 */
#include "mainwindow/commands/themeiconengine.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Sizes in device pixels: a subfolder's sizes times its scale.
bool servesExactly(const IconFolder &f, int size)
{
    switch (f.type) {
    case IconFolder::Fixed:
        return size == f.size * f.scale;
    case IconFolder::Scalable:
        return size >= f.minSize * f.scale && size <= f.maxSize * f.scale;
    case IconFolder::Threshold:
        // Size 22 with threshold 2 serves 20 to 24 at scale 1, and 40 to 48 at scale 2.
        return size >= (f.size - f.threshold) * f.scale && size <= (f.size + f.threshold) * f.scale;
    }
    return false;
}

int distance(const IconFolder &f, int size)
{
    int low = f.size * f.scale;
    int high = low;
    if (f.type == IconFolder::Scalable) {
        low = f.minSize * f.scale;
        high = f.maxSize * f.scale;
    } else if (f.type == IconFolder::Threshold) {
        low = (f.size - f.threshold) * f.scale;
        high = (f.size + f.threshold) * f.scale;
    }
    // For a range of 20 to 24, a wanted 18 is 2 away and a wanted 32 is 8 away.
    return size < low ? low - size : size > high ? size - high : 0;
}

// A disabled, active or selected icon is the normal one as the style
// shows such icons.
QPixmap styled(QIcon::Mode mode, const QPixmap &normal)
{
    // QApplication::style() needs a QApplication; under a plain QGuiApplication the normal image
    // serves for the other modes too.
    if (normal.isNull() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return normal;
    QStyleOption option;
    option.palette = QGuiApplication::palette();
    return QApplication::style()->generatedIconPixmap(mode, normal, &option);
}

} // namespace

ThemeIconEngine::ThemeIconEngine(QString name, QList<File> files)
    : m_name(std::move(name)), m_files(std::move(files)),
      m_svgs(std::make_shared<std::map<QString, std::unique_ptr<QSvgRenderer>>>())
{
}

QString ThemeIconEngine::cacheKey(const QString &path, const QSize &size, QIcon::Mode mode)
{
    // The on/off state is not part of the key, as it does not change what is drawn.
    return u"qx-theme-icon:"_qs + path + u':' + QString::number(size.width()) + u'x' + QString::number(size.height()) +
           u':' + QString::number(int(mode));
}

const ThemeIconEngine::File *ThemeIconEngine::fileFor(const QList<File> &files, const QSize &size)
{
    const int wanted = std::min(size.width(), size.height());
    // Folders of scale 1 hold images for device pixels; the others serve
    // only where the theme has no such folder for the name.
    const bool plain = std::any_of(files.begin(), files.end(), [](const File &f) { return f.folder.scale == 1; });
    const File *nearest = nullptr;
    int nearestDistance = INT_MAX;
    for (const File &file : files) {
        if (plain && file.folder.scale != 1)
            continue;
        if (servesExactly(file.folder, wanted))
            return &file;
        // Only a smaller distance replaces the nearest: for 24 with fixed folders of 16 and 32,
        // both 8 away, the first listed stays.
        if (const int d = distance(file.folder, wanted); d < nearestDistance) {
            nearest = &file;
            nearestDistance = d;
        }
    }
    return nearest;
}

QSize ThemeIconEngine::actualSize(const QSize &size, QIcon::Mode, QIcon::State)
{
    const File *file = fileFor(m_files, size);
    if (!file)
        return {};
    if (file->svg)
        return size;
    // Taken from the folder's numbers, so no file is read: a 48 pixel PNG asked for at 32x40 gives
    // 32, a 16 pixel one gives 16.
    const int side = std::min({file->folder.size * file->folder.scale, size.width(), size.height()});
    return {side, side};
}

QPixmap ThemeIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    const File *file = fileFor(m_files, size);
    if (!file || size.isEmpty())
        return {};
    const QString key = cacheKey(file->path, size, mode);
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    // The inner call caches the Normal pixmap under its own key, so other modes of the same size
    // reuse it.
    result = mode == QIcon::Normal ? draw(*file, size) : styled(mode, pixmap(size, QIcon::Normal, state));
    if (!result.isNull())
        QPixmapCache::insert(key, result);
    return result;
}

QImage ThemeIconEngine::render(const File &file, const QSize &size, QSvgRenderer *svg)
{
    if (!file.svg) {
        QImage image(file.path);
        // PNGs are shrunk but not enlarged: 48x48 asked for at 32x24 becomes 24x24, while 16x16
        // stays as it is.
        if (image.width() > size.width() || image.height() > size.height())
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        return image;
    }
    std::unique_ptr<QSvgRenderer> own;
    if (!svg) {
        own = std::make_unique<QSvgRenderer>(file.path);
        svg = own.get();
    }
    if (!svg->isValid())
        return {};
    QSize drawn = svg->defaultSize();
    // A default size of 16x32 asked for at 22x22 is drawn at 11x22; an SVG without one fills the
    // whole size.
    drawn = drawn.isEmpty() ? size : drawn.scaled(size, Qt::KeepAspectRatio);
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, which would show wherever the SVG paints nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg->render(&painter, QRectF(QPointF(), drawn));
    painter.end();
    return image;
}

QPixmap ThemeIconEngine::draw(const File &file, const QSize &size)
{
    QSvgRenderer *parsed = nullptr;
    if (file.svg) {
        // Parsed once for every size it is drawn at.
        std::unique_ptr<QSvgRenderer> &renderer = (*m_svgs)[file.path];
        // A file that fails to parse keeps its invalid renderer in the map, so it is not parsed
        // again for the next size.
        if (!renderer)
            renderer = std::make_unique<QSvgRenderer>(file.path);
        parsed = renderer.get();
    }
    return QPixmap::fromImage(render(file, size, parsed));
}

void ThemeIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QPixmap image = pixmap(rect.size() * ratio, mode, state);
    // Changes this copy only; the pixmap in the cache is left as it was.
    image.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, image);
}

QString ThemeIconEngine::key() const { return u"QxThemeIconEngine"_qs; }

QIconEngine *ThemeIconEngine::clone() const { return new ThemeIconEngine(*this); }
