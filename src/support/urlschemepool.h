/*
 * The process-wide pool of URL scheme names. A parsed URL points at its
 * pooled scheme instead of holding a copy; pooled names are never changed or
 * removed while the program runs, so the pointers stay valid until the pool
 * is emptied at shutdown. Safe to use from several threads.
 */
#pragma once

#include "support/strstorew.h"

// The pooled string equal to name (case-sensitive), added when missing. Null
// when the pool cannot take the name; may raise JyxException when the pool
// cannot grow.
const StrStoreW *internURLScheme(const char16_t *name);

// Empties the pool (shutdown, after the last URL is gone).
void clearURLSchemePool();
