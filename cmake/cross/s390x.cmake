# Debian's s390x: big-endian IBM Z, run under qemu-user.
set(CARD_GAME_CROSS_TRIPLE s390x-linux-gnu)
set(CARD_GAME_CROSS_QEMU s390x)
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
