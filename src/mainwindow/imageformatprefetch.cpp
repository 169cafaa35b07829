#include "mainwindow/imageformatprefetch.h"

#include <QBuffer>
#include <QImageReader>

ImageFormatPrefetch::ImageFormatPrefetch() : m_worker(&ImageFormatPrefetch::loadPlugins) {}

ImageFormatPrefetch::~ImageFormatPrefetch()
{
    if (m_worker.joinable())
        m_worker.join();
}

void ImageFormatPrefetch::loadPlugins()
{
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    QImageReader reader(&empty, "png");
    reader.canRead();
}
