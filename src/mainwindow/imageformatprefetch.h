/*
 * The first image Qt reads by a format name loads every image format
 * plugin (each is asked whether it reads that format), and the style's
 * first icon is such a read, in the middle of building the menu bar. The
 * start-up's worker thread makes that first read while the start-up goes
 * on; the loaded plugins belong to the main thread as if it had loaded them.
 */
#pragma once

// The read the worker makes: asks the plugins about PNG.
void loadImageFormatPlugins();
