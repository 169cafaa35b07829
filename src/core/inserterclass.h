/*
 * Placement record of one of the five inserter toolbars: its kind bit, the
 * toolbar window's position and width, caption, toolbar name and the prefix
 * of its settings values, its configuration file. The inserter's behaviour is added by its own module.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>

class inserterclass {
public:
    static constexpr int32_t kDefaultWidth = 300;

    inserterclass(uint32_t kindBit, int32_t top, int32_t left, const char16_t *caption,
                  const char16_t *toolbarName, const char16_t *registryPrefix, const char16_t *defaultFileName)
        : kind(kindBit), top(top), left(left), caption(caption), toolbarName(toolbarName),
          registryPrefix(registryPrefix), defaultFileName(defaultFileName)
    {
    }

    // Gives the inserter its default configuration file in `folder` when its
    // file name is empty or a lone separator.
    void setDefaultConfigFileIfEmpty(const StrStoreW &folder)
    {
        if (!configFile.isEmpty() && !configFile.equalsNoCase(u"\\") && !configFile.equalsNoCase(u"/"))
            return;
        configFile = folder;
        configFile.append(u'/');
        configFile.append(defaultFileName);
    }

    uint32_t kind;
    int32_t top;
    int32_t left;
    int32_t width = kDefaultWidth;
    StrStoreW caption;
    StrStoreW toolbarName;
    // Followed by "Top", "Left" and "Width" it names the inserter's values.
    StrStoreW registryPrefix;
    // File name (no folder) of the shipped configuration.
    StrStoreW defaultFileName;
    // Full path of the configuration file; read from the settings.
    StrStoreW configFile;
};
