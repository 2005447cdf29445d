# Run by cpack after the game is staged and before the Debian package is
# made (CPACK_PRE_BUILD_SCRIPTS): Debian's place for games is /usr/games,
# not /usr/bin, and every package carries /usr/share/doc/<package>/copyright.
# A plain `cmake --install` keeps bin/ (on every user's PATH for any prefix).
# The data stays in /usr/share/kelo, which the game finds from /usr/games
# as from /usr/bin (../share/kelo).
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/usr/bin/kelo"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/kelo")
foreach(game ${staged})
  get_filename_component(usr "${game}/../.." ABSOLUTE)
  file(MAKE_DIRECTORY "${usr}/games")
  file(RENAME "${game}" "${usr}/games/kelo")
  # The copyright file, in Debian's machine-readable form, from LICENSE.
  file(READ "${CPACK_RESOURCE_FILE_LICENSE}" licence)
  string(REGEX REPLACE "\n$" "" licence "${licence}")
  string(REPLACE "\n\n" "\n.\n" body "${licence}")
  string(REPLACE "\n" "\n " body "${body}")
  file(MAKE_DIRECTORY "${usr}/share/doc/kelo")
  file(WRITE "${usr}/share/doc/kelo/copyright"
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: kelo\n"
       "Upstream-Contact: The kelo developers\n"
       "\n"
       "Files: *\n"
       "Copyright: 2026 The kelo developers\n"
       "License: LicenseRef-proprietary\n"
       " ${body}\n")
endforeach()
if(NOT staged)
  message(FATAL_ERROR "DebianLayout.cmake: no staged usr/bin/kelo under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
