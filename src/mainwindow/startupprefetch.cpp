#include "mainwindow/startupprefetch.h"

#include "platform/programimage.h"

#include <QFontDatabase>

#include <system_error>

StartupPrefetch::StartupPrefetch()
{
    try {
        m_worker = std::jthread([] {
            QFontDatabase::families();
            qx::platform::touchProgramImage();
        });
    } catch (const std::system_error &) {
        // No thread to spare: the main thread does all this as it goes.
    }
}
