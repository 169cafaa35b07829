/*
 * Included by every header of the engine outside api/: the build refuses
 * them anywhere but in the engine's own targets (QX_ENGINE_INTERNAL), so the
 * editor, its tests and the benchmarks reach the engine only through
 * api/ (target qx_engine_api).
 */
#pragma once

#ifndef QX_ENGINE_INTERNAL
#error "private engine header: outside the engine include only pyxvalidator.h, pyxentrypoints.h or engine_ids.h (target qx_engine_api)"
#endif
