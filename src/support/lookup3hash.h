/*
 * The program's 32-bit string hash: Bob Jenkins' lookup3 in its little-endian
 * form (hashlittle). The script symbol table hashes names with it and the
 * stored-string scrambler uses it as a check value, so its results must stay
 * exactly those of the published code.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// lookup3 hashlittle of count bytes at data with the given seed. A count of 0
// returns 0xdeadbeef + seed unmixed. data may be unaligned.
uint32_t lookup3Hash(const void *data, size_t count, uint32_t seed);
