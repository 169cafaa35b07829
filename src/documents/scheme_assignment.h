/*
 * Free functions of the document type decision: the type a file name (or
 * URL) stands for by the scheme list's extensions.
 */
#pragma once

#include "support/strstorew.h"

#include <cstdint>

class parserclass;

// The type id for a name; outScheme (may be null) receives the matching
// scheme entry or null. Option 1: a name without extension takes the type of
// the "NoExtensionFileTypeID" entry (-1 without one); option 2: the name is
// a URL, reduced to its last path segment first.
int32_t getDocumentTypeForFileName(const StrStoreW &name, parserclass **outScheme, uint32_t options);

// A scheme failure is reported once per run; tests start over.
void resetSchemeFailureReportForTests();
