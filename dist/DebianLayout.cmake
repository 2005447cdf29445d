# Run by cpack after the game is staged and before the Debian package is
# made (CPACK_PRE_BUILD_SCRIPTS): Debian's place for games is /usr/games,
# not /usr/bin.
# A plain `cmake --install` keeps bin/ (on every user's PATH for any prefix).
# The data stays in /usr/share/kelo, which the game finds from /usr/games
# as from /usr/bin (../share/kelo).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/kelo"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/kelo")
foreach(game ${staged})
  get_filename_component(usr "${game}/../.." ABSOLUTE)
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${game}" "${usr}/games/kelo")
endforeach()
if(NOT staged)
  message(FATAL_ERROR "DebianLayout.cmake: no staged usr/bin/kelo under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
