# Project-wide helpers: every library and test target gets the same warnings and sanitizer options.

set(VELOMAR_WARNINGS -Wall -Wextra)

# Linking. Every folder's test program links most of the libraries; lld links them in half the
# time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" VELOMAR_HAS_LLD)
if(VELOMAR_HAS_LLD)
  add_link_options(-fuse-ld=lld)
endif()
set(VELOMAR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
# The libFuzzer programs of fuzz/ need clang; everything is then built with AddressSanitizer,
# UndefinedBehaviorSanitizer and the fuzzer's coverage (scripts/fuzz.sh).
option(VELOMAR_FUZZ "Build the libFuzzer programs in fuzz/ (clang)" OFF)
if(VELOMAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VELOMAR_FUZZ needs clang (CC=clang CXX=clang++), not ${CMAKE_CXX_COMPILER_ID}")
  endif()
  set(VELOMAR_SANITIZE ON)
  list(APPEND VELOMAR_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()
# ThreadSanitizer cannot be combined with AddressSanitizer: a build of its own (./test.sh --tsan).
option(VELOMAR_TSAN "Build with ThreadSanitizer" OFF)
if(VELOMAR_TSAN)
  set(VELOMAR_SANITIZE OFF)
  set(VELOMAR_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
endif()

# Disk. Unoptimised instrumented code is large, and with static libraries every test program
# carried its own copy of most of them (7.3 GB, 250 MB a test program, which filled the CI
# machine's disk). The AddressSanitizer build therefore makes the velomar_* libraries shared, so
# that each library exists once and a test program holds only its own tests; the links get short
# as well. Shared libraries may not link each other in a cycle: where two libraries do (routing and
# guidance), the later one keeps the earlier one in its interface only, and the programs that link
# them leave it to the dynamic loader to join the two. The fuzzing build keeps static libraries
# for libFuzzer's coverage counters of one program.
set(VELOMAR_LIBRARY_TYPE STATIC)
if(VELOMAR_SANITIZE AND NOT VELOMAR_FUZZ)
  set(VELOMAR_LIBRARY_TYPE SHARED)
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velomar_break_link_cycles)
endif()

function(velomar_break_link_cycles)
  get_property(libraries GLOBAL PROPERTY VELOMAR_LIBRARIES)
  foreach(library IN LISTS libraries)
    get_target_property(deps ${library} LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      if(dep IN_LIST libraries)
        get_target_property(back ${dep} LINK_LIBRARIES)
        if(library IN_LIST back)
          list(REMOVE_ITEM back ${library})
          set_property(TARGET ${dep} PROPERTY LINK_LIBRARIES ${back})
        endif()
      endif()
    endforeach()
  endforeach()
endfunction()

# Compile time. Sanitizer builds use line tables only as debug information (enough for the file
# and line of every frame of a report) and less optimisation: instrumented code at -O2 with full
# debug information took three times as long to compile as the normal build, and a GoogleTest
# file five times as long. The sanitizer builds compile the libraries at -O1 and the test files at
# -O0: the test files are most of the compile time and little of the run time, while libraries at
# -O0 ran the AddressSanitizer build's tests 1.6 times as long (and the fuzzer and the threads the
# race detector watches slower). VELOMAR_LEAN_DEBUG (CI sets it) gives the normal build line tables
# only and its test files -O0, for the same reason (a GoogleTest unit compiled a fifth faster than at
# -O1). Line tables are also the default of ./run.sh and ./test.sh (scripts/build-options.sh): a
# newcomer's first build spent most of its time writing full debug information;
# VELOMAR_LEAN_DEBUG=0 gives a developer full debug information and optimised test files.
option(VELOMAR_LEAN_DEBUG "Line tables only as debug information, test files at -O0" ON)
set(VELOMAR_CODEGEN)
set(VELOMAR_TEST_CODEGEN)
if(VELOMAR_FUZZ OR VELOMAR_TSAN OR VELOMAR_SANITIZE)
  set(VELOMAR_CODEGEN -O1 -g1)
  set(VELOMAR_TEST_CODEGEN -O0 -g1)
elseif(VELOMAR_LEAN_DEBUG)
  set(VELOMAR_CODEGEN -g1)
  set(VELOMAR_TEST_CODEGEN -O0 -g1)
endif()

function(velomar_apply_options target)
  target_compile_options(${target} PRIVATE ${VELOMAR_WARNINGS})
  if(VELOMAR_SANITIZE OR VELOMAR_TSAN)
    target_compile_options(${target} PRIVATE ${VELOMAR_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${VELOMAR_SANITIZER_FLAGS})
  endif()
  target_compile_options(${target} PRIVATE ${VELOMAR_CODEGEN})
endfunction()

# Compile time. Most of a library file's compile time went into parsing the same standard and
# project headers again (a unit of eight files took about a third of the eight alone). A library
# therefore compiles as units of a few files each; scripts/unity-groups.py keeps files that give
# one file-local name (or define one macro) in different units. ./test.sh configures anew on every
# run, so a name added later moves its file to another unit. An edit of one file compiles its
# unit again, not the library. 0 compiles every file alone; ./run.sh and ./test.sh set the size
# from VELOMAR_UNITY_FILES (scripts/build-options.sh).
set(VELOMAR_UNITY_LIBRARIES 8 CACHE STRING "Files per compile unit of a library (0: every file alone)")
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# The groups of every library come from one run of the script once all folders are read (a
# Python start per library cost a minute of configure time on a loaded machine).
function(velomar_unity_groups)
  if(NOT VELOMAR_UNITY_LIBRARIES GREATER 1)
    return()
  endif()
  get_property(libraries GLOBAL PROPERTY VELOMAR_LIBRARIES)
  set(listing "")
  foreach(library IN LISTS libraries)
    get_target_property(sources ${library} VELOMAR_UNITY_SOURCES)
    foreach(source IN LISTS sources)
      string(APPEND listing "${library}:${source}\n")
    endforeach()
  endforeach()
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/scripts/unity-groups.py)
  set(listing_file ${PROJECT_BINARY_DIR}/unity-sources.txt)
  file(WRITE ${listing_file} "${listing}")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/unity-groups.py ${VELOMAR_UNITY_LIBRARIES} ${listing_file}
    OUTPUT_VARIABLE assignment RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "scripts/unity-groups.py failed")
  endif()
  string(REPLACE "\n" ";" assignment "${assignment}")
  foreach(line IN LISTS assignment)
    if(line MATCHES "^([^:]+):([0-9]+):(.*)$")
      set_source_files_properties(${CMAKE_MATCH_3} TARGET_DIRECTORY ${CMAKE_MATCH_1}
                                  PROPERTIES UNITY_GROUP "${CMAKE_MATCH_1}_${CMAKE_MATCH_2}")
    endif()
  endforeach()
  foreach(library IN LISTS libraries)
    set_target_properties(${library} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # GCC counts a file included into the unit as a header, and warns of every class whose
    # member's type lies in a file's anonymous namespace.
    target_compile_options(${library} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velomar_unity_groups)

# velomar_library(<folder-name> [DEPS targets...] [EXCLUDE regex])
# Declares the static library velomar_<folder-name> from every .cpp below the calling folder,
# except tests/, bench/ and anything matching EXCLUDE. Headers are included from the repository
# root ("foundation/String.h").
function(velomar_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # The patterns are matched against the path below the checkout only: a checkout in a folder
  # named like one of them ("/work/demo/") keeps its sources.
  set(kept)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    set(relative "/${relative}")
    if(relative MATCHES "/(tests|bench|tools_main)/")
      continue()
    endif()
    if(ARG_EXCLUDE AND relative MATCHES "${ARG_EXCLUDE}")
      continue()
    endif()
    list(APPEND kept ${source})
  endforeach()
  set(sources ${kept})
  set(target velomar_${name})
  add_library(${target} ${VELOMAR_LIBRARY_TYPE} ${sources})
  set_target_properties(${target} PROPERTIES VELOMAR_UNITY_SOURCES "${sources}")
  set_property(GLOBAL APPEND PROPERTY VELOMAR_LIBRARIES ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  velomar_apply_options(${target})
  if(VELOMAR_SANITIZE OR VELOMAR_TSAN)
    target_link_options(${target} INTERFACE ${VELOMAR_SANITIZER_FLAGS})
  endif()
endfunction()

# Test processes. By default every test case is a CTest test of its own, so that `ctest -R` picks
# cases by name; each is a process that starts the whole test program. Under AddressSanitizer that
# start took about half a second of CPU, more than most cases themselves, and the fast suite has
# some 2,400 cases in each build. CI sets VELOMAR_TEST_SHARDS (.ci/run): each test program then
# runs as that many CTest tests (<program>.shard<i>of<n>), each a process that runs its share of
# the cases through GoogleTest's sharding. The cases and their checks are the same; a failing case
# is named in the shard's output.
set(VELOMAR_TEST_SHARDS 0 CACHE STRING
    "Run each test program as this many CTest tests, each a share of its cases (0: a CTest test per case)")

option(VELOMAR_UNITY_TESTS "Compile each test program as units of several test files" ON)
set(VELOMAR_UNITY_TEST_FILES 8 CACHE STRING "Test files per compile unit of a test program")

# Compile time. Each unit of a test program parsed GoogleTest, GoogleMock and the standard headers
# anew: a few seconds of every unit. They are precompiled once for all test programs of a build
# (a target of their own, whose header every test program reuses; the test programs share its
# compile options). ccache caches the units that use it (CMakeLists.txt gives it the sloppiness
# this needs). VELOMAR_TEST_PCH=OFF compiles the test files without it.
option(VELOMAR_TEST_PCH "Precompile GoogleTest and the standard headers once for all test programs" ON)
# Every test program compiles with -pthread, as some get it from the libraries they link: clang
# takes a precompiled header only where the thread support matches.
function(velomar_test_options target)
  velomar_apply_options(${target})
  target_compile_options(${target} PRIVATE ${VELOMAR_TEST_CODEGEN} -pthread
                         $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  target_compile_definitions(${target} PRIVATE
    VELOMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VELOMAR_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data")
endfunction()
if(VELOMAR_TEST_PCH)
  add_library(velomar_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test-pch.cpp)
  target_link_libraries(velomar_test_pch PRIVATE GTest::gtest GTest::gmock)
  velomar_test_options(velomar_test_pch)
  target_precompile_headers(velomar_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h>
    <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstdint> <cstdio> <cstdlib>
    <cstring> <deque> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional>
    <set> <sstream> <string> <string_view> <thread> <unordered_map> <utility> <vector>)
endif()

# velomar_tests(<folder-name> [DEPS targets...])
# One GoogleTest program per folder from tests/*.cpp (fast label) and, when present, a second one
# from tests/slow/*.cpp with the label "slow" (left out of the default test run).
function(velomar_tests name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB fast_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  file(GLOB slow_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/slow/*.cpp)
  file(GLOB support_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp)
  foreach(kind fast slow)
    set(sources ${${kind}_sources})
    if(NOT sources)
      continue()
    endif()
    if(kind STREQUAL "fast")
      set(target ${name}_tests)
    else()
      set(target ${name}_slow_tests)
    endif()
    string(REPLACE "/" "_" target ${target})
    add_executable(${target} ${sources} ${support_sources})
    # A test program compiles as a few large units of several files each: every file parsed
    # GoogleTest and its folder's headers anew, which was most of a test file's compile time.
    # The files of a folder therefore share one translation unit, so names in their anonymous
    # namespaces must differ between the files of a folder: a name given twice does not compile,
    # or, worse, two functions of one name become overloads and a call may take the other file's.
    # GCC counts a file included into the unit as a header and warns of every test class whose
    # fixture lies in an anonymous namespace, which is how the test files are written.
    # (-Wno-subobject-linkage comes with velomar_test_options, for every test program alike, so
    # that all share the precompiled header's options.)
    if(VELOMAR_UNITY_TESTS)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELOMAR_UNITY_TEST_FILES})
    endif()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    velomar_test_options(${target})
    if(VELOMAR_TEST_PCH)
      target_precompile_headers(${target} REUSE_FROM velomar_test_pch)
    endif()
    if(kind STREQUAL "fast")
      set_property(GLOBAL APPEND PROPERTY VELOMAR_FAST_TEST_PROGRAMS ${target})
    else()
      # The slow test programs are built by ./test.sh --all (the slow_tests target), which runs
      # them; a build of the fast tests (CI's among them) spent a seventh of its compile time on
      # them without running a case.
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      set_property(GLOBAL APPEND PROPERTY VELOMAR_SLOW_TEST_PROGRAMS ${target})
    endif()
    if(VELOMAR_TEST_SHARDS GREATER 0)
      foreach(shard RANGE 1 ${VELOMAR_TEST_SHARDS})
        math(EXPR index "${shard} - 1")
        add_test(NAME ${target}.shard${shard}of${VELOMAR_TEST_SHARDS} COMMAND ${target}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
        set_tests_properties(${target}.shard${shard}of${VELOMAR_TEST_SHARDS} PROPERTIES
          LABELS ${kind} TIMEOUT 1800
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${VELOMAR_TEST_SHARDS};GTEST_SHARD_INDEX=${index}")
      endforeach()
    else()
      # A slow case may play a drive into the program in a window, on the real clock, for minutes.
      if(kind STREQUAL "slow")
        set(timeout 600)
      else()
        set(timeout 300)
      endif()
      gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${kind} TIMEOUT ${timeout})
    endif()
  endforeach()
endfunction()

# fast_tests: every fast test program with the programs its tests start (their add_dependencies),
# all that `ctest -LE slow` needs. The sanitizer run of ./test.sh builds only these: the normal
# build already proves that the tools and the slow test programs compile.
# slow_tests: every slow test program (not part of "all").
function(velomar_fast_tests_target)
  get_property(programs GLOBAL PROPERTY VELOMAR_FAST_TEST_PROGRAMS)
  add_custom_target(fast_tests)
  add_dependencies(fast_tests ${programs})
  get_property(programs GLOBAL PROPERTY VELOMAR_SLOW_TEST_PROGRAMS)
  add_custom_target(slow_tests)
  if(programs)
    add_dependencies(slow_tests ${programs})
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL velomar_fast_tests_target)

# velomar_map_test_support(<folder-name>)
# The engine tests' stand-in host and map-server fixture, compiled into the folder's fast and slow
# test programs (those that draw fixture maps and open them through the real map stack).
function(velomar_map_test_support name)
  foreach(target ${name}_tests ${name}_slow_tests)
    if(TARGET ${target})
      target_sources(${target} PRIVATE
        ${PROJECT_SOURCE_DIR}/engine/tests/support/MapTestHost.cpp
        ${PROJECT_SOURCE_DIR}/engine/tests/support/MapServerFixture.cpp
        ${PROJECT_SOURCE_DIR}/engine/tests/support/TestHost.cpp)
      target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/engine/tests)
    endif()
  endforeach()
endfunction()
