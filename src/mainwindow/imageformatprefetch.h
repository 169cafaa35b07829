/*
 * The first image Qt reads by a format name loads every image format
 * plugin (each is asked whether it reads that format), and the style's
 * first icon is such a read, in the middle of building the menu bar. The
 * worker that maps the engine library (EngineLibraryPrefetch) makes that
 * first read before it; the loaded plugins belong to the main thread as if
 * it had loaded them.
 */
#pragma once

// The read the worker makes: asks the plugins about PNG.
void loadImageFormatPlugins();
