#include "mainwindow/fontlistprefetch.h"

#include <QFontDatabase>

#include <system_error>

FontListPrefetch::FontListPrefetch()
{
    try {
        m_worker = std::thread([] { QFontDatabase::families(); });
    } catch (const std::system_error &) {
        // No thread to spare: the first font use reads the list itself.
    }
}

FontListPrefetch::~FontListPrefetch()
{
    if (m_worker.joinable())
        m_worker.join();
}
