# Project-wide helpers: every library and test target gets the same warnings and sanitizer options.

set(VELOMAR_WARNINGS -Wall -Wextra)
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

# Disk. Every test program links most of the libraries statically, and unoptimised instrumented
# code is large: the AddressSanitizer build filled the CI machine's disk (7.3 GB, 250 MB a test
# program). Two thirds of that were the static data of the alignment and null checks, emitted for
# every memory access (AddressSanitizer reports a null access as a fault of its own anyway), and
# the relocations of a position-independent executable; without them a program is about a quarter
# of the size. ThreadSanitizer needs position-independent programs and keeps them.
if(VELOMAR_SANITIZE)
  list(APPEND VELOMAR_SANITIZER_FLAGS -fno-sanitize=alignment,null)
  add_compile_options(-fno-pie)
  add_link_options(-no-pie)
endif()

# Compile time. Sanitizer builds use line tables only as debug information (enough for the file
# and line of every frame of a report) and less optimisation: instrumented code at -O2 with full
# debug information took three times as long to compile as the normal build, and a GoogleTest
# file five times as long. AddressSanitizer builds compile everything at -O0; the fuzzing and
# ThreadSanitizer builds keep -O1 for the libraries, for the speed of the fuzzer and of the
# threads that the race detector watches. VELOMAR_LEAN_DEBUG (CI sets it) gives the normal build
# line tables only and its test programs -O1; a developer's build keeps full debug information.
option(VELOMAR_LEAN_DEBUG "Line tables only as debug information, test programs at -O1 (CI)" OFF)
set(VELOMAR_CODEGEN)
set(VELOMAR_TEST_CODEGEN)
if(VELOMAR_FUZZ OR VELOMAR_TSAN)
  set(VELOMAR_CODEGEN -O1 -g1)
  set(VELOMAR_TEST_CODEGEN -O0 -g1)
elseif(VELOMAR_SANITIZE)
  set(VELOMAR_CODEGEN -O0 -g1)
  set(VELOMAR_TEST_CODEGEN -O0 -g1)
elseif(VELOMAR_LEAN_DEBUG)
  set(VELOMAR_CODEGEN -g1)
  set(VELOMAR_TEST_CODEGEN -O1 -g1)
endif()

function(velomar_apply_options target)
  target_compile_options(${target} PRIVATE ${VELOMAR_WARNINGS})
  if(VELOMAR_SANITIZE OR VELOMAR_TSAN)
    target_compile_options(${target} PRIVATE ${VELOMAR_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${VELOMAR_SANITIZER_FLAGS})
  endif()
  target_compile_options(${target} PRIVATE ${VELOMAR_CODEGEN})
endfunction()

# velomar_library(<folder-name> [DEPS targets...] [EXCLUDE regex])
# Declares the static library velomar_<folder-name> from every .cpp below the calling folder,
# except tests/, bench/ and anything matching EXCLUDE. Headers are included from the repository
# root ("foundation/String.h").
function(velomar_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(tests|bench|tools_main)/")
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  set(target velomar_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads)
  velomar_apply_options(${target})
  if(VELOMAR_SANITIZE OR VELOMAR_TSAN)
    target_link_options(${target} INTERFACE ${VELOMAR_SANITIZER_FLAGS})
  endif()
endfunction()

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
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
      VELOMAR_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      VELOMAR_SHARED_DATA_DIR="${PROJECT_SOURCE_DIR}/../shared/data")
    velomar_apply_options(${target})
    target_compile_options(${target} PRIVATE ${VELOMAR_TEST_CODEGEN})
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      PROPERTIES LABELS ${kind} TIMEOUT 300)
  endforeach()
endfunction()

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
