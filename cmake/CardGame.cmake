# Build helpers shared by every folder: one warning list, and one way to add a test.

set(CARD_GAME_WARNINGS
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast
    -Wcast-align -Wnull-dereference -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough
    -Wnon-virtual-dtor -Woverloaded-virtual)

# Applies the project's warnings to a target; CARD_GAME_WERROR turns them into errors.
function(card_game_warnings target)
  target_compile_options(${target} PRIVATE ${CARD_GAME_WARNINGS}
                                           $<$<BOOL:${CARD_GAME_WERROR}>:-Werror>)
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
  target_compile_definitions(${name} PRIVATE ${arg_DEFINITIONS})
  card_game_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
