# Helpers shared by every subsystem's CMakeLists.
# Sources are globbed per folder so that adding a file needs no edit here.

# quillox_library(<name> FOLDER <dir> [DEPS <targets...>] [PCH | GUI_PCH])
# A static library of every .cpp below <dir> (recursively), public include
# root src/. GUI_PCH is the precompiled header with the widget headers, for
# libraries that link Qt Widgets.
function(quillox_library name)
  cmake_parse_arguments(QL "PCH;GUI_PCH" "FOLDER" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${QL_FOLDER}/*.cpp" "${QL_FOLDER}/*.h")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${QL_DEPS})
  if(QL_PCH)
    quillox_shared_pch(${name} QX_LIBRARY_PCH ${PROJECT_SOURCE_DIR}/cmake/pch/qx_pch.h)
  elseif(QL_GUI_PCH)
    quillox_shared_pch(${name} QX_GUI_PCH ${PROJECT_SOURCE_DIR}/cmake/pch/qx_gui_pch.h)
  endif()
endfunction()

# quillox_shared_pch(<target> <key> <header>)
# The first target asking under <key> makes the precompiled header, the
# others reuse it: their flags are the same, and a header made once per
# target was a good part of the build. Targets that add definitions of their
# own can still share it, as long as no definition differs.
function(quillox_shared_pch target key header)
  get_property(owner GLOBAL PROPERTY ${key})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${header})
    set_property(GLOBAL PROPERTY ${key} ${target})
  endif()
endfunction()

# quillox_test_code(<target>)
# Test code itself needs neither the optimiser nor the fuzzers' coverage:
# the code under test keeps both, and the suites compile a good deal faster.
function(quillox_test_code target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo" AND (QX_SANITIZE OR QX_BUILD_FUZZ))
    target_compile_options(${target} PRIVATE -O0)
  endif()
  if(QX_BUILD_FUZZ)
    target_compile_options(${target} PRIVATE -fno-sanitize=fuzzer-no-link)
  endif()
endfunction()

# quillox_test(<subsystem> [DEPS <targets...>] [GUI] [ALONE <Suite.Test...>]
#              [SPLIT <file>=<n>...])
# One test executable per subsystem from tests/<subsystem>/*.cpp, linked with
# the shared fixture library. CTest runs it once per file that defines tests
# (<subsystem>.<file>), plus once for tests in any other file
# (<subsystem>.other): a process per test case would spend most of the run
# starting up under the sanitizers. GoogleTest's output names a failing case.
# The tests named after ALONE get a process of their own (<subsystem>.<test>).
# A file named after SPLIT runs as n entries (<subsystem>.<file>.<i>), each
# with a GoogleTest shard of its tests, so that ctest -j spreads a long file.
# GUI suites make windows: they get a QApplication and share the
# precompiled header with the widget headers.
function(quillox_test subsystem)
  cmake_parse_arguments(QT "GUI" "" "DEPS;ALONE;SPLIT" ${ARGN})
  set(folder ${PROJECT_SOURCE_DIR}/tests/${subsystem})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  set(exe ${subsystem}_tests)
  add_executable(${exe} ${srcs} ${PROJECT_SOURCE_DIR}/tests/common/main/test_main.cpp)
  quillox_test_code(${exe})
  if(QT_GUI)
    target_compile_definitions(${exe} PRIVATE QX_TEST_GUI)
  endif()
  target_link_libraries(${exe} PRIVATE qx_testsupport ${QT_DEPS} GTest::gtest GTest::gmock)
  if(QT_GUI)
    quillox_shared_pch(${exe} QX_TEST_GUI_PCH ${PROJECT_SOURCE_DIR}/tests/common/test_gui_pch.h)
  else()
    quillox_shared_pch(${exe} QX_TEST_PCH ${PROJECT_SOURCE_DIR}/tests/common/test_pch.h)
  endif()
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  quillox_test_paths(${exe} QX_TEST_DATA_DIR "${folder}/data" QX_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
  # The paths, generator expressions included, are read when the build is
  # generated, so a suite's CMakeLists can add its own after this call.
  set(paths ${CMAKE_CURRENT_BINARY_DIR}/${exe}_buildpaths.cpp)
  file(GENERATE OUTPUT ${paths} CONTENT
"// Generated: the build paths of ${exe} (see tests/common/buildpaths.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qxtest {

const char *buildPath(const char *name)
{
    static const struct { const char *name; const char *path; } paths[] = {
$<JOIN:$<TARGET_GENEX_EVAL:${exe},$<TARGET_PROPERTY:${exe},QX_BUILD_PATHS>>,\n>
    };
    for (const auto &entry : paths) {
        if (std::strcmp(entry.name, name) == 0)
            return entry.path;
    }
    std::fprintf(stderr, \"${exe} has no build path %s\\n\", name);
    std::abort();
}

} // namespace qxtest
")
  target_sources(${exe} PRIVATE ${paths})
  quillox_register_test_files(${exe} ${subsystem} "${QT_ALONE}" "${QT_SPLIT}" ${srcs})
endfunction()

# quillox_test_paths(<test executable> <NAME> <path> [<NAME> <path>...])
# Paths the test program reads as QX_<NAME> (tests/common/buildpaths.h);
# generator expressions are allowed.
function(quillox_test_paths exe)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name path)
    set_property(TARGET ${exe} APPEND PROPERTY QX_BUILD_PATHS
        "        {\"${name}\", R\"qx(${path})qx\"},")
  endwhile()
endfunction()

# Registers one CTest entry per file of `srcs` that defines tests (n for a
# file named in `split` as <file>=<n>), one for the tests of every other
# file, and one per test of `alone`.
function(quillox_register_test_files exe subsystem alone split)
  set(environment "QT_QPA_PLATFORM=offscreen")
  set(tests)
  set(sharded)
  set(listed)
  set(filter)
  if(alone)
    list(JOIN alone ":" filter)
    set(filter --gtest_filter=-${filter})
    foreach(name ${alone})
      add_test(NAME ${subsystem}.${name} COMMAND ${exe} --qx_alone=${name})
      list(APPEND tests ${subsystem}.${name})
    endforeach()
  endif()
  foreach(src ${ARGN})
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    file(STRINGS ${src} defines REGEX "(^|[^A-Za-z0-9_])(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\(")
    if(NOT defines)
      continue()
    endif()
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
    string(REGEX REPLACE "^tests/${subsystem}/(.*)\\.cpp$" "\\1" name ${rel})
    list(APPEND listed ${rel})
    set(shards 0)
    foreach(entry ${split})
      if(entry MATCHES "^${name}=([0-9]+)$")
        set(shards ${CMAKE_MATCH_1})
      endif()
    endforeach()
    if(shards EQUAL 0)
      add_test(NAME ${subsystem}.${name} COMMAND ${exe} --qx_source=${rel} ${filter})
      list(APPEND tests ${subsystem}.${name})
      continue()
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
      math(EXPR number "${index} + 1")
      set(entry ${subsystem}.${name}.${number})
      list(APPEND sharded ${entry})
      add_test(NAME ${entry} COMMAND ${exe} --qx_source=${rel} ${filter})
      set_tests_properties(${entry} PROPERTIES LABELS ${subsystem} TIMEOUT 600
          ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index}")
    endforeach()
  endforeach()
  list(JOIN listed "," listed)
  add_test(NAME ${subsystem}.other COMMAND ${exe} --qx_other=${listed} ${filter})
  set_tests_properties(${tests} ${subsystem}.other PROPERTIES
      LABELS ${subsystem} ENVIRONMENT "${environment}" TIMEOUT 600)
  quillox_tsan_options(${tests} ${subsystem}.other ${sharded})
endfunction()

# quillox_tsan_options(<ctest names...>)
# In the ThreadSanitizer build the tests, and the programs they start, read
# tests/tsan.supp; the options of the caller's own TSAN_OPTIONS stay.
# QProcess starts a child with clone(CLONE_VM | CLONE_VFORK), and GCC 12's
# runtime runs its after-fork step for it in the child, in memory the child
# shares with the parent: the parent then takes itself for a process that
# forked with threads running and would die at its next thread start,
# though it never forked (die_after_fork=0 lets it go on).
function(quillox_tsan_options)
  if(QX_TSAN)
    set_property(TEST ${ARGN} APPEND PROPERTY ENVIRONMENT_MODIFICATION
        "TSAN_OPTIONS=string_append::suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp:die_after_fork=0")
  endif()
endfunction()

# quillox_webengine_test(<ctest name>)
# For a test that shows Qt WebEngine. Chromium inside it frees some objects
# through a base type without a virtual destructor. Besides, libraries it
# maps (gnutls, re2) keep thread-locals in blocks taken from the heap, and
# LeakSanitizer's tracer (clang 14) crashes at exit when such a block starts
# at page offset 16: it reads the heap's own header before the block as TLS
# bounds. Without the __tls_get_addr hook the leak check leaves those blocks
# out of its roots, which can add reports but hide none. Under X, Mesa's
# software GL driver is loaded for the window and unloaded again before the
# leak check, and its frames keep no frame pointers: the fast unwinder stops
# in it, so a block of it names no library a suppression could match. The
# full unwinder reaches the Qt library below it.
function(quillox_webengine_test name)
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT_MODIFICATION
      "ASAN_OPTIONS=string_append::new_delete_type_mismatch=0:intercept_tls_get_addr=0:fast_unwind_on_malloc=0")
endfunction()

# quillox_bench(<name> [REAL_ENGINE] SOURCES <files...> [DEPS <targets...>])
# REAL_ENGINE: the benchmark loads the engine library built here, whose path
# it gets as QX_ENGINE_LIBRARY.
function(quillox_bench name)
  cmake_parse_arguments(QB "REAL_ENGINE" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${QB_SOURCES})
  target_link_libraries(${name} PRIVATE ${QB_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
  if(QB_REAL_ENGINE)
    add_dependencies(${name} pyxvalidatorV170)
    target_compile_definitions(${name} PRIVATE QX_ENGINE_LIBRARY="$<TARGET_FILE:pyxvalidatorV170>")
  endif()
endfunction()
