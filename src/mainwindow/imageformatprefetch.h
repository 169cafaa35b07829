/*
 * The first image Qt reads by a format name loads every image format
 * plugin (each is asked whether it reads that format), and the style's
 * first icon is such a read, in the middle of building the menu bar. A
 * worker thread makes that first read while the start-up goes on; the
 * loaded plugins belong to the main thread as if it had loaded them.
 */
#pragma once

#include <thread>

class ImageFormatPrefetch {
public:
    ImageFormatPrefetch();
    // Waits for the worker.
    ~ImageFormatPrefetch();
    ImageFormatPrefetch(const ImageFormatPrefetch &) = delete;
    ImageFormatPrefetch &operator=(const ImageFormatPrefetch &) = delete;

    // The read the worker makes: asks the plugins about PNG.
    static void loadPlugins();

private:
    std::thread m_worker;
};
