/*
 * The program's built-in start-up tips, shown one at a time by the tips
 * window in list mode. The list ends with an empty text.
 */
#pragma once

// The tips in their order, followed by an empty text.
extern const char16_t *const kStartupTips[];

// The number of tips before the empty text that ends the list.
int startupTipCount(const char16_t *const *tips);
