/*
 * The first use of any font reads the system's font list, and reading it
 * parses the whole font configuration: the longest single step of the
 * start-up, and one that needs nothing of the program. FontListPrefetch
 * reads the list on a worker thread while the start-up goes on; the first
 * font use of the main thread waits for it under Qt's font lock, so it
 * never reads the list twice.
 */
#pragma once

#include <thread>

class FontListPrefetch {
public:
    // Needs the GUI application object.
    FontListPrefetch();
    // Waits for the worker.
    ~FontListPrefetch();
    FontListPrefetch(const FontListPrefetch &) = delete;
    FontListPrefetch &operator=(const FontListPrefetch &) = delete;

private:
    std::thread m_worker;
};
