# Installation as Debian lays out its games, and a .deb built by CPack.
include(GNUInstallDirs)

install(TARGETS card-game RUNTIME DESTINATION games)

# Debian ships manual pages compressed, without a time stamp in the gzip header.
find_program(CARD_GAME_GZIP gzip)
set(manual ${PROJECT_SOURCE_DIR}/doc/card-game.6)
if(CARD_GAME_GZIP)
  set(compressed ${PROJECT_BINARY_DIR}/card-game.6.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CARD_GAME_GZIP} -9 -n -c ${manual} > ${compressed}
    DEPENDS ${manual}
    COMMENT "Compressing the manual page")
  add_custom_target(manual ALL DEPENDS ${compressed})
  set(manual ${compressed})
endif()
install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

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
  "The whole game is printed as it goes. The shuffle starts from a fixed"
  "seed, so a given number of decks always plays the same game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
