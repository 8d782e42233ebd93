# Hardening for every target, as Debian's hardening=+all builds do: a stack protector,
# fortified functions where the code is optimised, stack clash and control-flow protection
# where the compiler has them, position-independent executables, and relocations made
# read-only and bound at start.
include(CheckCXXCompilerFlag)

add_compile_options(-fstack-protector-strong
                    "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "CARD_GAME_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()

# Every library is linked only into the programs, so all code is built for a position-
# independent executable. -fPIC would serve too, but it makes each use of a thread_local
# a call into the dynamic linker.
add_compile_options(-fPIE)
add_link_options(-pie -Wl,-z,relro,-z,now)
