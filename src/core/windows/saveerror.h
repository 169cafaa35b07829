/*
 * The standard text of a failed save.
 */
#pragma once

#include "support/strstorew.h"

class JyxTDInfo;

// text := "Error saving <file name>." and, with a reason, "\n\nMore info: "
// and the reason; description (when given) gets the information footer on
// checking path and access rights.
void buildSaveErrorMessage(StrStoreW &text, const StrStoreW &fileName, JyxTDInfo *description,
                           const StrStoreW &reason);
