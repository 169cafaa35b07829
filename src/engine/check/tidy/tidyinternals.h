/*
 * What the engine asks of libtidy beyond its public interface
 * (tidyinternals.c, built into libtidy's library).
 */
#pragma once

#include "engine/engineprivate.h"

#include <tidy/tidy.h>

#include <cstddef>

extern "C" {

/// Hands take() each attribute name of libtidy's dictionary that an element
/// of some HTML or XHTML version takes (lower case, each once).
void qxTidyStandardAttributes(void (*take)(const char *name, void *context), void *context);

/// Writes name (length bytes) over the name of node (attribute null) or of
/// its attribute: the same letters in another case only. 1 when written, 0
/// when name is not that.
int qxTidyRecaseName(TidyNode node, TidyAttr attribute, const char *name, size_t length);
}
