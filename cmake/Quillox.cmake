# Helpers shared by every subsystem's CMakeLists.
# Sources are globbed per folder so that adding a file needs no edit here.

# quillox_library(<name> FOLDER <dir> [DEPS <targets...>] [PCH])
# A static library of every .cpp below <dir> (recursively), public include
# root src/.
function(quillox_library name)
  cmake_parse_arguments(QL "PCH" "FOLDER" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${QL_FOLDER}/*.cpp" "${QL_FOLDER}/*.h")
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${QL_DEPS})
  if(QL_PCH)
    target_precompile_headers(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src/qx_pch.h)
  endif()
endfunction()

# quillox_test(<subsystem> [DEPS <targets...>] [GUI])
# One test executable per subsystem from tests/<subsystem>/*.cpp, linked with
# the shared fixture library; every test is registered with CTest.
function(quillox_test subsystem)
  cmake_parse_arguments(QT "GUI" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       "${PROJECT_SOURCE_DIR}/tests/${subsystem}/*.cpp"
       "${PROJECT_SOURCE_DIR}/tests/${subsystem}/*.h")
  set(exe ${subsystem}_tests)
  add_executable(${exe} ${srcs} ${PROJECT_SOURCE_DIR}/tests/common/main/test_main.cpp)
  if(QT_GUI)
    target_compile_definitions(${exe} PRIVATE QX_TEST_GUI)
  endif()
  target_link_libraries(${exe} PRIVATE qx_testsupport ${QT_DEPS} GTest::gtest GTest::gmock)
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${exe} PRIVATE
      QX_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/${subsystem}/data"
      QX_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      QX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${exe}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# quillox_bench(<name> SOURCES <files...> [DEPS <targets...>])
function(quillox_bench name)
  cmake_parse_arguments(QB "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${QB_SOURCES})
  target_link_libraries(${name} PRIVATE ${QB_DEPS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/bench)
endfunction()
