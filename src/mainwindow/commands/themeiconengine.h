/*
 * The engine behind an icon of IconTheme: the icon's files in the theme's
 * subfolders, each with the sizes its subfolder serves. Nothing is read
 * until the icon is drawn; then the file that suits the size is read once
 * (an SVG parsed once for all its sizes), and each size and mode is drawn
 * once into Qt's pixmap cache.
 */
#pragma once

#include <QIconEngine>
#include <QImage>
#include <QList>
#include <QString>

#include <map>
#include <memory>

class QSvgRenderer;

// The sizes a theme subfolder serves, as its index.theme describes them.
struct IconFolder {
    enum Type { Fixed, Scalable, Threshold };
    Type type = Threshold;
    int size = 0;
    int scale = 1;
    int minSize = 0;
    int maxSize = 0;
    int threshold = 2;
};

class ThemeIconEngine : public QIconEngine {
public:
    struct File {
        QString path;
        IconFolder folder;
        bool svg = false;
    };

    // files: those of one name in the order found; where two serve a size,
    // the first is drawn.
    ThemeIconEngine(QString name, QList<File> files);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    QString iconName() override { return m_name; }
    bool isNull() override { return m_files.isEmpty(); }

    // The file drawn at a size in device pixels: a subfolder made for the
    // size, else the nearest, as the freedesktop.org lookup chooses; null
    // for no files.
    static const File *fileFor(const QList<File> &files, const QSize &size);

    // The image of a file for a size: an SVG drawn at the size, a PNG at
    // its own size or smaller. svg: the file parsed, or null to parse it
    // here. Safe on any thread.
    static QImage render(const File &file, const QSize &size, QSvgRenderer *svg = nullptr);

    // Where the pixmap of a file at a size and mode is kept in Qt's pixmap
    // cache, which pixmap() looks in first.
    static QString cacheKey(const QString &path, const QSize &size, QIcon::Mode mode);

private:
    QPixmap draw(const File &file, const QSize &size);

    QString m_name;
    QList<File> m_files;
    // Parsed SVG files, shared with the clones.
    std::shared_ptr<std::map<QString, std::unique_ptr<QSvgRenderer>>> m_svgs;
};
