/*
 * Work of the start-up that needs nothing of the program, done on a worker
 * thread while the start-up goes on:
 * - The first use of any font reads the system's font list, and reading it
 *   parses the whole font configuration: the longest single step of the
 *   start-up. The first font use of the main thread waits for the worker
 *   under Qt's font lock, so the list is never read twice.
 * - Then the program's own code is brought into memory
 *   (touchProgramImage), ahead of the main thread running it.
 */
#pragma once

#include <thread>

class StartupPrefetch {
public:
    // Needs the GUI application object. The destructor waits for the worker.
    StartupPrefetch();

private:
    std::jthread m_worker;
};
