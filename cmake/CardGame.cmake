# Build helpers shared by every folder: one include root, one warning list, and one way to
# add a test.

# Every include names its folder from the top of the tree ("system/memory.h"), so no bare
# name can resolve to another folder's header or to a system one.
include_directories(${PROJECT_SOURCE_DIR})

set(CARD_GAME_WARNINGS
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast
    -Wcast-align -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    -Wnon-virtual-dtor -Woverloaded-virtual)
# GCC 12 warns wrongly of libstdc++'s own string and function code once it is inlined
# (array bounds, overlapping copies, values used uninitialized); those warnings stay
# warnings there, and every other one is an error.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND CARD_GAME_WARNINGS -Wno-error=array-bounds -Wno-error=restrict
       -Wno-error=maybe-uninitialized -Wno-error=stringop-overflow)
endif()
# GCC notes on 32-bit Arm that an ABI changed in GCC 7.1; nothing here crosses that line.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_SYSTEM_PROCESSOR MATCHES "^arm")
  list(APPEND CARD_GAME_WARNINGS -Wno-psabi)
endif()

# Applies the project's warnings to a target; CARD_GAME_WERROR turns them into errors.
function(card_game_warnings target)
  target_compile_options(${target} PRIVATE ${CARD_GAME_WARNINGS}
                                           $<$<BOOL:${CARD_GAME_WERROR}>:-Werror>)
endfunction()

# card_game_x86_sources(TARGET SOURCES...): on x86-64 only, adds the sources of TARGET's
# build for that processor and defines CARD_GAME_X86_BUILD, which its portable code reads.
function(card_game_x86_sources target)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    target_sources(${target} PRIVATE ${ARGN})
    target_compile_definitions(${target} PRIVATE CARD_GAME_X86_BUILD=1)
  endif()
endfunction()

# card_game_test(NAME SOURCES... [LIBS libs...] [DEFINITIONS defs...]): a GoogleTest
# executable whose tests CTest runs one by one.
function(card_game_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS;DEFINITIONS")
  if(NOT CARD_GAME_HAVE_GTEST)
    return()
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS} GTest::gtest GTest::gtest_main)
  # GoogleTest's header, compiled once for every test.
  if(NOT TARGET card_game_test_header)
    add_library(card_game_test_header OBJECT ${PROJECT_SOURCE_DIR}/tests/support/gtest_header.cpp)
    target_link_libraries(card_game_test_header PRIVATE GTest::gtest)
    target_precompile_headers(card_game_test_header PRIVATE <gtest/gtest.h>)
    card_game_warnings(card_game_test_header)  # the flags of the tests that reuse it
  endif()
  target_precompile_headers(${name} REUSE_FROM card_game_test_header)
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  card_game_warnings(${name})
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # Under an emulator each start costs a start of the emulator: the whole binary is one
    # test, which still names each failing case in its output.
    add_test(NAME ${name} COMMAND ${name})
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  endif()
endfunction()

# card_game_runnable(VAR TARGET): sets VAR to a command that runs TARGET's program from a
# script: the program itself, or in a cross build a wrapper that runs it under the emulator.
function(card_game_runnable var target)
  if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(${var} $<TARGET_FILE:${target}> PARENT_SCOPE)
    return()
  endif()
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
  set(wrapper ${PROJECT_BINARY_DIR}/emulated/${target})
  file(GENERATE OUTPUT ${wrapper}
       CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:${target}>\" \"$@\"\n"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                        WORLD_READ WORLD_EXECUTE)
  set(${var} ${wrapper} PARENT_SCOPE)
endfunction()
