#!/usr/bin/env bash
# The rules stand alone: a copy of rules/ and nothing else of the project,
# in a scratch folder, configures as a CMake project of its own with no SDL,
# zlib, png, curl or X11 to be found, builds kelo_rules and its tests, and
# the tests pass. Before that every include of rules/ is checked: "rules/..."
# for its own headers, the standard library's (a name without a dot or a
# slash) for the rest, and the tests may add GoogleTest and their fixtures.
# At configuration the library must link nothing and its tests nothing but
# the library and GoogleTest.
#   rules_alone_test.sh SOURCE_DIR SCRATCH_DIR [CXX_COMPILER]
set -euo pipefail
source=$(cd "$1" && pwd)
scratch=$2
compiler=${3:-}

fail=0
cd "$source/rules"
while IFS= read -r line; do
  file=${line%%:*}
  include=${line#*:}
  case $include in
    *..*) ;;
    '#include "rules/'*) continue ;;
    '#include <'*)
      name=$(sed -E 's/^#include <([^>]+)>.*/\1/' <<<"$include")
      [[ $name =~ ^[a-z_0-9]+$ ]] && continue
      [[ $file == tests/* && $name == gtest/* ]] && continue
      ;;
    '#include "'*)
      name=$(sed -E 's/^#include "([^"]+)".*/\1/' <<<"$include")
      [[ $file == tests/* && $name != */* && -f tests/$name ]] && continue
      ;;
  esac
  echo "rules_alone_test: $file: $include is neither the rules' own nor the standard library's" >&2
  fail=1
done < <(grep -rHE '^[[:space:]]*#[[:space:]]*include' --include='*.h' --include='*.cpp' . |
           sed -E 's|^\./||; s/^([^:]+):[[:space:]]*#[[:space:]]*include[[:space:]]*/\1:#include /')
[[ $fail -eq 0 ]] || exit 1

rm -rf "$scratch"
mkdir -p "$scratch"
cp -R "$source/rules" "$scratch/rules"
# Read once the project is configured: what the two targets link.
cat >"$scratch/links.cmake" <<'CMAKE'
function(kelo_rules_alone_links)
  set(expected_kelo_rules "")
  set(expected_kelo_rules_tests "kelo_rules;GTest::gtest;GTest::gtest_main")
  foreach(target kelo_rules kelo_rules_tests)
    get_target_property(direct ${target} LINK_LIBRARIES)
    get_target_property(passed ${target} INTERFACE_LINK_LIBRARIES)
    set(all "")
    foreach(list direct passed)
      if(${list})
        list(APPEND all ${${list}})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES all)
    if(NOT "${all}" STREQUAL "${expected_${target}}")
      message(FATAL_ERROR "rules_alone_test: ${target} links '${all}', not '${expected_${target}}'")
    endif()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL kelo_rules_alone_links)
CMAKE
# No pkg-config module and none of the game's libraries can be found.
export PKG_CONFIG_LIBDIR=$scratch/no-pkgconfig PKG_CONFIG_PATH=
configure=(cmake -S "$scratch/rules" -B "$scratch/build" -DCMAKE_BUILD_TYPE=Debug
           -DCMAKE_PROJECT_INCLUDE="$scratch/links.cmake"
           -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON
           -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON -DCMAKE_DISABLE_FIND_PACKAGE_CURL=ON
           -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON)
[[ -n $compiler ]] && configure+=(-DCMAKE_CXX_COMPILER="$compiler")
"${configure[@]}" >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log" >&2; exit 1; }
cmake --build "$scratch/build" --parallel 1 >"$scratch/build.log" 2>&1 || { tail -40 "$scratch/build.log" >&2; exit 1; }
"$scratch/build/kelo_rules_tests" --gtest_brief=1 >"$scratch/tests.log" 2>&1 || { tail -40 "$scratch/tests.log" >&2; exit 1; }
tail -1 "$scratch/tests.log"
echo "rules_alone_test: ok"
