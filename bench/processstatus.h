// Memory figures of this process from /proc/self/status.
#pragma once

#include <fstream>
#include <string>

// A "kB" field of a status file ("VmRSS:", "VmHWM:", ...); -1 when absent.
// Another process's figures are in "/proc/<pid>/status".
inline long processStatusKb(const char *field, const std::string &file = "/proc/self/status")
{
    std::ifstream status(file);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(std::string(field).size()));
    return -1;
}

inline long residentKiB() { return processStatusKb("VmRSS:"); }
