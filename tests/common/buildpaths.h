// Paths of this build's programs and libraries and of the source folder, for
// the tests. They live in one generated source per test program, not on the
// command line of every compile, so that no object depends on where the
// checkout lies and ccache serves a fresh clone from another's objects.
#pragma once

namespace qxtest {

// The path the test program's CMakeLists configured under `name`. A name it
// did not configure ends the program with a message: a fault of the build.
const char *buildPath(const char *name);

} // namespace qxtest

#define QX_SOURCE_DIR ::qxtest::buildPath("QX_SOURCE_DIR")
#define QX_TEST_DATA_DIR ::qxtest::buildPath("QX_TEST_DATA_DIR")
#define QX_ENGINE_LIBRARY ::qxtest::buildPath("QX_ENGINE_LIBRARY")
#define QX_ENGINE_FALLBACK_LIBRARY ::qxtest::buildPath("QX_ENGINE_FALLBACK_LIBRARY")
#define QX_SCRIPT_COMPILER_LIBRARY ::qxtest::buildPath("QX_SCRIPT_COMPILER_LIBRARY")
#define QX_NET_MODULE_LIBRARY ::qxtest::buildPath("QX_NET_MODULE_LIBRARY")
#define QX_TEST_ENGINE_FULL ::qxtest::buildPath("QX_TEST_ENGINE_FULL")
#define QX_TEST_ENGINE_MISSING ::qxtest::buildPath("QX_TEST_ENGINE_MISSING")
#define QX_QUILLOX ::qxtest::buildPath("QX_QUILLOX")
#define QX_SCRIPT_RUNNER ::qxtest::buildPath("QX_SCRIPT_RUNNER")
#define QX_REGISTRY_CHILD ::qxtest::buildPath("QX_REGISTRY_CHILD")
#define QX_SLOW_LOOKUP_PRELOAD ::qxtest::buildPath("QX_SLOW_LOOKUP_PRELOAD")
