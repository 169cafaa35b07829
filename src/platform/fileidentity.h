/*
 * What tells one version of a file from another, as stat gives it: the file
 * it is (device and inode), its size and its time of change. Two equal
 * identities of one path mean the file was neither replaced nor written
 * between them, as far as the file system can tell.
 */
#pragma once

#include <QString>

#include <sys/types.h>

namespace qx::platform {

struct FileIdentity {
    bool exists = false; // false: stat failed, and the rest is zero
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeSec = 0;
    long mtimeNsec = 0;
    bool operator==(const FileIdentity &) const = default;
};

FileIdentity fileIdentityOf(const QString &path);

} // namespace qx::platform
