# Installation as Debian lays out its games, and a .deb built by CPack that Debian's own
# checker accepts.
include(GNUInstallDirs)

install(TARGETS card-game card-game-stats RUNTIME DESTINATION games)

# Packaged programs lose their symbols and the compiler's notes, as Debian's own do.
string(CONFIGURE [[
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program card-game card-game-stats)
      execute_process(
        COMMAND "@CMAKE_STRIP@" --remove-section=.comment --remove-section=.note
                --strip-unneeded "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/games/${program}"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
]] strip_code @ONLY)
install(CODE "${strip_code}")

# Debian ships manual pages and changelogs compressed, without a time stamp in the gzip
# header. The manual pages get the version in their title line.
find_program(CARD_GAME_GZIP gzip REQUIRED)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/card-game)
foreach(page card-game card-game-stats card-game-plot)
  file(READ ${PROJECT_SOURCE_DIR}/doc/${page}.6 text)
  string(REGEX REPLACE "^(\\.TH [^\n]* \"card\\\\-game)\"" "\\1 ${PROJECT_VERSION}\"" text "${text}")
  file(WRITE ${PROJECT_BINARY_DIR}/${page}.6 "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/doc/${page}.6)
  list(APPEND compressed ${PROJECT_BINARY_DIR}/${page}.6.gz)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${page}.6.gz
    COMMAND ${CARD_GAME_GZIP} -9 -n -c ${PROJECT_BINARY_DIR}/${page}.6 > ${page}.6.gz
    DEPENDS ${PROJECT_BINARY_DIR}/${page}.6
    WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
    COMMENT "Compressing the manual page of ${page}")
  install(FILES ${PROJECT_BINARY_DIR}/${page}.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endforeach()
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
  COMMAND ${CARD_GAME_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/debian/changelog > changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/debian/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  COMMENT "Compressing the changelog")
add_custom_target(package_documents ALL DEPENDS ${compressed} ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/debian/copyright
        DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME card-game)
set(CPACK_PACKAGE_VENDOR "card-game developers")
set(CPACK_PACKAGE_CONTACT "card-game developers <card-game@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "card-matching game that the computer plays against itself")
# The long description, in lines of Debian's usual width.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "card-game asks how many 52-card decks to use, deals seven cards to each"
  "of two players and plays both sides by one rule: play the first card in"
  "the hand that matches the top card by suit or by rank, or else take a"
  "card from the stock. The played cards are shuffled back into an empty"
  "stock, and the first player to empty their hand wins."
  "The whole game is printed as it goes. The shuffle starts from a seed, so"
  "a given number of decks and seed always play the same game."
  "card-game-stats plays the games of many seeds at once and says what they"
  "came to: wins, draws, game length and re-shuffles, or plays a tournament"
  "of strategies; card-game-plot draws its summaries.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# card-game-plot is a Python 3 program over matplotlib; the games need neither.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "python3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-matplotlib")
include(CPack)
