/*
 * Integer results shared by many routines of the program: callers test for
 * these exact values.
 */
#pragma once

#include <cstdint>

// "Not found" (e.g. PointerArrayManagerT::findPointer of an absent item).
inline constexpr int32_t kJyxNotFound = -1000000001;
// "Failure" (e.g. a text file that cannot be opened).
inline constexpr int32_t kJyxFailure = -1000000000;
