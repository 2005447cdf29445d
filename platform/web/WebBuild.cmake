# The browser build (preset `web`, Debian's emscripten): the game's folders
# and the platform-free parts of platform/ compiled to WebAssembly, with
# platform/web/ in place of SDL and curl, into kelo.html + kelo.js +
# kelo.wasm + kelo.data (kelo.dat and the effects). Included by the top
# level when the toolchain is emscripten's; nothing else of the desktop
# build (SDL, curl, libpng, the tools, tests and server) is configured.
#
# Debian's emscripten works from its prebuilt system libraries only and has
# no zlib of its own: zlib is built here from Debian's zlib sources, which
# `scripts/setup.sh web` unpacks into build/web-src/.

set(KELO_WEB_ZLIB_SOURCE "" CACHE PATH "zlib's source folder (scripts/setup.sh web unpacks Debian's into build/web-src/)")
if(NOT KELO_WEB_ZLIB_SOURCE)
  file(GLOB KELO_WEB_ZLIB_FOUND LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/build/web-src/zlib-*)
  list(FILTER KELO_WEB_ZLIB_FOUND EXCLUDE REGEX "\\.(tar|dsc|bz2|xz|gz)")
  if(NOT KELO_WEB_ZLIB_FOUND)
    message(FATAL_ERROR "zlib's sources are missing: run scripts/setup.sh web (or set KELO_WEB_ZLIB_SOURCE)")
  endif()
  list(GET KELO_WEB_ZLIB_FOUND 0 KELO_WEB_ZLIB_SOURCE)
endif()
# The data the game reads: kelo.dat and sound/ from a desktop build, where
# our own generators paint and synthesise them (they need FreeType and the
# Debian fonts, which have no WebAssembly build here).
set(KELO_WEB_DATA_DIR "${CMAKE_SOURCE_DIR}/build/asan" CACHE PATH
    "Folder holding kelo.dat and sound/ of a desktop build")
if(NOT EXISTS ${KELO_WEB_DATA_DIR}/kelo.dat)
  message(FATAL_ERROR "${KELO_WEB_DATA_DIR}/kelo.dat is missing: build the desktop game first "
                      "(cmake --build --preset asan --target kelo_assets) or set KELO_WEB_DATA_DIR")
endif()

# Threads: the online exchange and the music reader run on their own
# threads, as on the desktop. Every object of a threaded wasm module must
# be built with -pthread (shared memory, atomics).
add_compile_options(-pthread)
# WebAssembly's 128-bit vectors, and the SSE2 intrinsics on top of them: the
# canvas's blends and fills take their eight-lane SSE2 loops, as on the
# desktop, instead of the plain ones (the heaviest game frame runs about
# three times as fast). A browser without them (Safari before 16.4,
# Chrome before 91, Firefox before 89) cannot start the game.
add_compile_options(-msimd128 -msse2)

set(KELO_WEB_ZLIB_FILES adler32 compress crc32 deflate inffast inflate inftrees trees uncompr zutil)
list(TRANSFORM KELO_WEB_ZLIB_FILES PREPEND ${KELO_WEB_ZLIB_SOURCE}/)
list(TRANSFORM KELO_WEB_ZLIB_FILES APPEND .c)
add_library(kelo_web_zlib STATIC ${KELO_WEB_ZLIB_FILES})
target_include_directories(kelo_web_zlib SYSTEM PUBLIC ${KELO_WEB_ZLIB_SOURCE})
target_compile_options(kelo_web_zlib PRIVATE -w)

# The round's rules, where they have a library of their own.
if(NOT TARGET kelo_rules AND EXISTS ${CMAKE_SOURCE_DIR}/rules/CMakeLists.txt)
  add_subdirectory(${CMAKE_SOURCE_DIR}/rules ${CMAKE_BINARY_DIR}/rules)
endif()

# The same folders as the desktop's kelo_core, less what talks to libcurl
# and libpng (the browser has its own), plus the browser's platform.
file(GLOB_RECURSE KELO_WEB_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/app/*.cpp
  ${CMAKE_SOURCE_DIR}/media/*.cpp
  ${CMAKE_SOURCE_DIR}/ui/*.cpp
  ${CMAKE_SOURCE_DIR}/game/*.cpp
  ${CMAKE_SOURCE_DIR}/screens/*.cpp
  ${CMAKE_SOURCE_DIR}/scores/*.cpp)
file(GLOB KELO_WEB_PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp)
list(FILTER KELO_WEB_PLATFORM_SOURCES EXCLUDE REGEX "/(CurlHttp|CurlLibrary|Png)\\.cpp$")
list(APPEND KELO_WEB_SOURCES ${KELO_WEB_PLATFORM_SOURCES}
  ${CMAKE_SOURCE_DIR}/platform/posix/LongOptions.cpp
  # The headless scripts' reader and their rules: the page can play one
  # (?script=) as the headless driver does.
  ${CMAKE_SOURCE_DIR}/platform/headless/HeadlessScript.cpp
  ${CMAKE_SOURCE_DIR}/platform/headless/ScriptRunner.cpp
  # The window's whole-number scaling and turning is plain arithmetic,
  # shared with the desktop window.
  ${CMAKE_SOURCE_DIR}/platform/sdl/WindowView.cpp)
add_library(kelo_web_core STATIC ${KELO_WEB_SOURCES})
target_include_directories(kelo_web_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(kelo_web_core PUBLIC KELO_VERSION="${PROJECT_VERSION}")
target_link_libraries(kelo_web_core PUBLIC kelo_web_zlib)
if(TARGET kelo_rules)
  target_link_libraries(kelo_web_core PUBLIC kelo_rules)
endif()

# The page's data: kelo.dat, packed into kelo.data and loaded before the
# game starts. The sounds lie beside the page, fetched once it shows:
# each effect as the game loads it, the music after the first frame.
file(GLOB KELO_WEB_SOUNDS ${KELO_WEB_DATA_DIR}/sound/*.wav)
set(KELO_WEB_PRELOAD "SHELL:--preload-file ${KELO_WEB_DATA_DIR}/kelo.dat@/kelo/kelo.dat")

file(GLOB KELO_WEB_PLATFORM CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/web/*.cpp)
# The browser's entry point sits beside the desktop's main.cpp: like it, it
# builds the program from every layer.
add_executable(kelo ${CMAKE_SOURCE_DIR}/main_web.cpp ${KELO_WEB_PLATFORM})
target_link_libraries(kelo PRIVATE kelo_web_core)
# kelo.js, kelo.wasm, kelo.data and kelo.worker.js; the page is our own
# kelo.html (emscripten's HTML output would go through Debian's htmlmin,
# which its 3.1.6 calls wrongly).
set_target_properties(kelo PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
set(KELO_WEB_LIBRARY ${CMAKE_SOURCE_DIR}/platform/web/kelo-library.js)
# How every page of this build starts and runs: the game's, and the
# benchmark pages' (bench/web/), which must start and run as the game does.
set(KELO_WEB_LINK_OPTIONS
  -pthread -sPTHREAD_POOL_SIZE=1
  # Threads share one fixed memory: growing it would slow every access
  # from JavaScript.
  -sINITIAL_MEMORY=134217728
  -sENVIRONMENT=web,worker
  -sEXIT_RUNTIME=0)
target_link_options(kelo PRIVATE
  ${KELO_WEB_LINK_OPTIONS}
  # The page runs the game a step at a time (kelo_web_step) and waits
  # between steps itself: nothing of the game's blocks the page's thread.
  -sEXPORTED_FUNCTIONS=_main,_kelo_web_step,_kelo_web_pixels,_kelo_web_frames,_kelo_web_screen,_kelo_web_at_rest,_kelo_web_shot,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,stringToUTF8,lengthBytesUTF8
  -lidbfs.js
  --js-library ${KELO_WEB_LIBRARY}
  ${KELO_WEB_PRELOAD})
set_property(TARGET kelo APPEND PROPERTY LINK_DEPENDS ${KELO_WEB_LIBRARY}
  ${KELO_WEB_DATA_DIR}/kelo.dat ${KELO_WEB_SOUNDS})
# The page, and the sounds beside it (the server serves plain names only).
set(KELO_WEB_SOUND_NAMES)
foreach(sound ${KELO_WEB_SOUNDS})
  get_filename_component(name ${sound} NAME)
  list(APPEND KELO_WEB_SOUND_NAMES ${name})
endforeach()
add_custom_command(TARGET kelo POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/platform/web/kelo.html ${CMAKE_BINARY_DIR}/kelo.html
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${KELO_WEB_SOUNDS} ${CMAKE_BINARY_DIR}
  # Compressed copies the score server sends to browsers that take gzip
  # (-n: no name or time inside, so the same build gives the same bytes).
  COMMAND gzip -9 -n -k -f kelo.html kelo.js kelo.worker.js kelo.wasm kelo.data ${KELO_WEB_SOUND_NAMES}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  VERBATIM)

# The benchmark pages (a blank page of the same link settings, the heaviest
# game frame): built only when asked for, by scripts/bench-web.sh.
add_subdirectory(${CMAKE_SOURCE_DIR}/bench/web ${CMAKE_BINARY_DIR}/bench)
