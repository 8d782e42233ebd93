# Shared by the cross toolchains: builds with Debian's cross compiler for
# CARD_GAME_CROSS_TRIPLE and runs what it builds under qemu-user. The including file sets
# the triple, the processor and qemu's name for it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CARD_GAME_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CARD_GAME_CROSS_TRIPLE}-g++)
set(CMAKE_STRIP ${CARD_GAME_CROSS_TRIPLE}-strip)
# Every program is linked statically, so that qemu needs no folder of the target's libraries:
# given one, it looks every absolute name up in that folder first, and "/" itself is found
# there, which would show the programs another file system than the machine's.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${CARD_GAME_CROSS_QEMU})

# Headers and libraries of the target only; programs of the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${CARD_GAME_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GoogleTest is built from Debian's source package for the target.
set(CARD_GAME_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's source, built here")

# nlohmann-json is headers only, the same for every architecture, so the build machine's
# copy serves.
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "nlohmann-json's CMake files")
