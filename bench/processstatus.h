// Memory figures of this process from /proc/self/status.
#pragma once

#include <fstream>
#include <string>

// A "kB" field of the status file ("VmRSS:", "VmHWM:", ...); -1 when absent.
inline long processStatusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

inline long residentKiB() { return processStatusKb("VmRSS:"); }
