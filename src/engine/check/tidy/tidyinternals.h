/*
 * What the engine asks of libtidy beyond its public interface
 * (tidyinternals.c, built into libtidy's library).
 */
#pragma once

#include "engine/engineprivate.h"

#include <tidy/tidy.h>

extern "C" {

/// Hands take() each attribute name of libtidy's dictionary that an element
/// of some HTML or XHTML version takes (lower case, each once).
void qxTidyStandardAttributes(void (*take)(const char *name, void *context), void *context);
}
