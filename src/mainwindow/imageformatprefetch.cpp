/*
 * Probes an empty in-memory buffer as PNG, so no file is needed.
 */
#include "mainwindow/imageformatprefetch.h"

#include <QBuffer>
#include <QImageReader>

void loadImageFormatPlugins()
{
    QBuffer empty;
    empty.open(QIODevice::ReadOnly);
    QImageReader reader(&empty, "png");
    reader.canRead();
}
