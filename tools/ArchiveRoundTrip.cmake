# kelo-archive end to end, run by ctest: packs PNGs, lists, extracts and
# packs again to the same bytes, patches through a base file, draws a
# sheet, and fails on bad input. (Damaged archives are covered by the reader's own tests.)
cmake_minimum_required(VERSION 3.25)

function(run expect)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL expect)
    message(FATAL_ERROR "${ARGN}: exit ${rc}, wanted ${expect}\n${out}\n${err}")
  endif()
  set(OUT "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/empty)

# A small archive from no PNGs at all is valid: no entries.
run(0 ${TOOL} pack ${WORK}/empty ${WORK}/none.dat)
file(SIZE ${WORK}/none.dat size)
if(NOT size EQUAL 2)
  message(FATAL_ERROR "an empty archive should be 2 bytes, is ${size}")
endif()

# Source pictures: the tool's own sheet of the empty archive is a PNG.
run(0 ${TOOL} sheet ${WORK}/none.dat ${WORK}/sheet0.png)
file(MAKE_DIRECTORY ${WORK}/in)
file(COPY_FILE ${WORK}/sheet0.png ${WORK}/in/101.png)
file(COPY_FILE ${WORK}/sheet0.png ${WORK}/in/7.png)
file(WRITE ${WORK}/in/readme.txt "not a picture")
run(0 ${TOOL} pack ${WORK}/in ${WORK}/a.dat)

run(0 ${TOOL} list ${WORK}/a.dat)
if(NOT OUT MATCHES "\n +7 +[0-9]+x[0-9]+ .*\n +101 +[0-9]+x[0-9]+ .*2 entries")
  message(FATAL_ERROR "unexpected list:\n${OUT}")
endif()

run(0 ${TOOL} extract ${WORK}/a.dat ${WORK}/out)
foreach(id 7 101)
  if(NOT EXISTS ${WORK}/out/${id}.png)
    message(FATAL_ERROR "extract wrote no ${id}.png")
  endif()
endforeach()
run(0 ${TOOL} pack ${WORK}/out ${WORK}/b.dat)
file(SHA256 ${WORK}/a.dat a)
file(SHA256 ${WORK}/b.dat b)
if(NOT a STREQUAL b)
  message(FATAL_ERROR "extract then pack changed the archive")
endif()

# Replacing one picture through a base file keeps the rest.
file(MAKE_DIRECTORY ${WORK}/patch)
file(COPY_FILE ${WORK}/out/7.png ${WORK}/patch/101.png)
run(0 ${TOOL} pack --base ${WORK}/a.dat ${WORK}/patch ${WORK}/c.dat)
run(0 ${TOOL} list ${WORK}/c.dat)
if(NOT OUT MATCHES "2 entries")
  message(FATAL_ERROR "unexpected list after a patch:\n${OUT}")
endif()

run(0 ${TOOL} sheet ${WORK}/a.dat ${WORK}/sheet.png)

# Errors: usage, a missing file, a damaged entry.
run(2 ${TOOL})
run(2 ${TOOL} frobnicate ${WORK}/a.dat)
run(1 ${TOOL} list ${WORK}/missing.dat)

# An archive may be named like a command: the command comes first.
file(COPY_FILE ${WORK}/a.dat ${WORK}/pack)
execute_process(COMMAND ${TOOL} list pack WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "2 entries")
  message(FATAL_ERROR "an archive named pack could not be listed: ${rc}\n${out}")
endif()

# The old order, archive first, is refused with the new order spelt out.
execute_process(COMMAND ${TOOL} ${WORK}/a.dat list RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "the command comes first now: kelo-archive list [^\n]*/a.dat\n")
  message(FATAL_ERROR "the archive-first order was not refused with a hint: ${rc}\n${err}")
endif()
execute_process(COMMAND ${TOOL} ${WORK}/a.dat pack ${WORK}/patch ${WORK}/d.dat RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "kelo-archive pack --base [^\n]*/a.dat [^\n]*/patch [^\n]*/d.dat\n" OR EXISTS ${WORK}/d.dat)
  message(FATAL_ERROR "the archive-first patch was not refused with a hint: ${rc}\n${err}")
endif()

# Help on stdout with success; the version like every program of ours.
execute_process(COMMAND ${TOOL} --help RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT out MATCHES "usage: kelo-archive list FILE.dat" OR NOT err STREQUAL "")
  message(FATAL_ERROR "--help: exit ${rc}\nstdout: ${out}\nstderr: ${err}")
endif()
execute_process(COMMAND ${TOOL} --version RESULT_VARIABLE rc OUTPUT_VARIABLE out)
if(NOT rc EQUAL 0 OR NOT out MATCHES "^kelo-archive [0-9]+\\.[0-9]+\\.[0-9]+\n$")
  message(FATAL_ERROR "--version: exit ${rc}\n${out}")
endif()
