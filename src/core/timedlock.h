/*
 * Taking a lock without hanging: a timed try-lock that processes no events.
 */
#pragma once

#include "core/globalconfigclass.h"

#include <chrono>
#include <cstdint>
#include <thread>

// Tries to take section (any lockable: try_lock) for up to milliseconds:
// once at once, then every 50 ms until the time is up. Processes no events.
// Returns whether it was taken (the caller then unlocks it).
template <class Lockable>
bool tryEnterWithTimeout(Lockable &section, uint32_t milliseconds)
{
    if (section.try_lock())
        return true;
    const uint64_t start = tickCount64();
    while (tickCount64() - start < milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (section.try_lock())
            return true;
    }
    return false;
}
