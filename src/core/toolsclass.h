/*
 * toolsclass: the tool settings: the drag-and-drop tool, the tool flags and
 * the last files the tools worked on.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>

class toolsclass {
public:
    toolsclass() = default;
    toolsclass(const toolsclass &) = delete;
    toolsclass &operator=(const toolsclass &) = delete;

    int32_t dragAndDropTool = 1;
    uint32_t toolFlags = 0x3FFF0001;
    StrStoreW lastToolFile;
    StrStoreW lastValidateToolFile;
};
