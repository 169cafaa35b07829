/*
 * The two program-wide pools of interned texts that web request records
 * point into: user agents and media types. A record keeps the pool's
 * pointer; pooled texts never change and stay until shutdown empties the
 * pools, so the pointers may be read without the lock.
 */
#pragma once

#include "support/stringarraystoreexw.h"

class StrStoreW;

StringArrayStoreExW &userAgentPool();
StringArrayStoreExW &mediaTypePool();

// The interned text (empty texts kept); null for a null text.
const StrStoreW *internUserAgent(const char16_t *text);
const StrStoreW *internMediaType(const char16_t *text);

// The short product agent ("PYX Quillox Pro 17.04 (site)"), interned.
const StrStoreW *defaultUserAgent();
