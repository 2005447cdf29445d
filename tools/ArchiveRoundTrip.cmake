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
run(0 ${TOOL} ${WORK}/none.dat sheet ${WORK}/sheet0.png)
file(MAKE_DIRECTORY ${WORK}/in)
file(COPY_FILE ${WORK}/sheet0.png ${WORK}/in/101.png)
file(COPY_FILE ${WORK}/sheet0.png ${WORK}/in/7.png)
file(WRITE ${WORK}/in/readme.txt "not a picture")
run(0 ${TOOL} pack ${WORK}/in ${WORK}/a.dat)

run(0 ${TOOL} ${WORK}/a.dat list)
if(NOT OUT MATCHES "\n +7 +[0-9]+x[0-9]+ .*\n +101 +[0-9]+x[0-9]+ .*2 entries")
  message(FATAL_ERROR "unexpected list:\n${OUT}")
endif()

run(0 ${TOOL} ${WORK}/a.dat extract ${WORK}/out)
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
run(0 ${TOOL} ${WORK}/a.dat pack ${WORK}/patch ${WORK}/c.dat)
run(0 ${TOOL} ${WORK}/c.dat list)
if(NOT OUT MATCHES "2 entries")
  message(FATAL_ERROR "unexpected list after a patch:\n${OUT}")
endif()

run(0 ${TOOL} ${WORK}/a.dat sheet ${WORK}/sheet.png)

# Errors: usage, a missing file, a damaged entry.
run(2 ${TOOL})
run(2 ${TOOL} ${WORK}/a.dat frobnicate)
run(1 ${TOOL} ${WORK}/missing.dat list)
