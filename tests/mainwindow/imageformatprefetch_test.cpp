#include "mainwindow/imageformatprefetch.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <gtest/gtest.h>

#include <string_view>
#include <thread>

namespace {

// The plugins a worker thread loaded serve the main thread after the worker
// has ended: built-in and plugin formats both read back.
TEST(ImageFormatPrefetch, PluginsLoadedByTheWorkerServeTheMainThread)
{
    std::thread(loadImageFormatPlugins).join();
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (const char *format : {"png", "jpeg", "gif"}) {
        // PNG is built in; the others come from plugins where installed.
        if (std::string_view(format) != "png" && !QImageWriter::supportedImageFormats().contains(format))
            continue;
        QBuffer bytes;
        bytes.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImageWriter(&bytes, format).write(picture)) << format;
        bytes.close();
        bytes.open(QIODevice::ReadOnly);
        QImageReader reader(&bytes);
        EXPECT_EQ(reader.format(), QByteArray(format)) << format;
        EXPECT_EQ(reader.read().size(), picture.size()) << format;
    }
}

} // namespace
