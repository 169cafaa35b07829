/*
 * AutoUpdateClass: the pending automatic update that the update-check state
 * holds. Only its place in the program exists so far: the record's contents,
 * its download and its installation come with the update download code.
 */
#pragma once

class AutoUpdateClass {
public:
    AutoUpdateClass() = default;
    AutoUpdateClass(const AutoUpdateClass &) = delete;
    AutoUpdateClass &operator=(const AutoUpdateClass &) = delete;
};
