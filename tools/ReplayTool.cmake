# kelo-replay end to end: replays written by replay-sample (a finished hard
# round, a lost one, one still in play, a forged claim, a damaged byte, a
# file over 64 KiB) are verified and looked into; the JSON, the exit status
# and the one-line reason of each are checked.
#   cmake -DTOOL=kelo-replay -DSAMPLE=replay-sample -DWORK=dir -P ReplayTool.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expected_status out_var err_var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status)
    message(FATAL_ERROR "${ARGN}: exit ${status}, expected ${expected_status}\n${out}\n${err}")
  endif()
  set(${out_var} "${out}" PARENT_SCOPE)
  set(${err_var} "${err}" PARENT_SCOPE)
endfunction()

function(expect text pattern)
  if(NOT text MATCHES "${pattern}")
    message(FATAL_ERROR "expected /${pattern}/ in:\n${text}")
  endif()
endfunction()

run(0 scores err ${SAMPLE} ${WORK})
string(REGEX MATCHALL "[0-9]+" scores "${scores}")
list(GET scores 0 finished_score)
list(GET scores 1 lost_score)
list(GET scores 2 in_play_score)

run(0 out err ${TOOL} verify ${WORK}/finished.krpl)
expect("${out}" "^{\"score\":${finished_score},\"difficulty\":2,\"levels\":11,\"frames\":[0-9]+,\"result\":\"finished\",\"valid\":true}\n$")
run(0 out err ${TOOL} verify ${WORK}/lost.krpl)
expect("${out}" "\"score\":${lost_score},\"difficulty\":0,.*\"result\":\"lost\",\"valid\":true")
run(0 out err ${TOOL} verify ${WORK}/in-play.krpl)
expect("${out}" "\"score\":${in_play_score},\"difficulty\":1,.*\"result\":\"in play\",\"valid\":true")

run(1 out err ${TOOL} verify ${WORK}/forged-score.krpl)
expect("${out}" "\"valid\":false,\"reason\":\"it claims a score of")
expect("${err}" "^kelo-replay: [^\n]*forged-score.krpl: it claims a score of [0-9]+; the round comes to ${finished_score}\n$")
run(1 out err ${TOOL} verify ${WORK}/damaged.krpl)
expect("${err}" "checksum")

# Eleven copies of a replay of over 6 KB: more than 64 KiB.
execute_process(COMMAND ${CMAKE_COMMAND} -E cat ${WORK}/finished.krpl ${WORK}/finished.krpl ${WORK}/finished.krpl
                        ${WORK}/finished.krpl ${WORK}/finished.krpl ${WORK}/finished.krpl ${WORK}/finished.krpl
                        ${WORK}/finished.krpl ${WORK}/finished.krpl ${WORK}/finished.krpl ${WORK}/finished.krpl
                        OUTPUT_FILE ${WORK}/big.krpl)
run(1 out err ${TOOL} verify ${WORK}/big.krpl)
expect("${err}" "more than the 65536")

run(0 out err ${TOOL} info ${WORK}/finished.krpl)
expect("${out}" "seed: 1\ndifficulty: 2\nname: ANNA\nresult: finished\nscore: ${finished_score}\nlevels: 11\n")
run(1 out err ${TOOL} info ${WORK}/damaged.krpl)
run(1 out err ${TOOL} verify ${WORK}/no-such-file)
expect("${err}" "cannot read")

run(0 out err ${TOOL} --help)
expect("${out}" "kelo-replay verify FILE")
run(0 out err ${TOOL} --version)
expect("${out}" "^kelo-replay [0-9]")
run(2 out err ${TOOL} ${WORK}/finished.krpl verify)
expect("${err}" "the command comes first")
run(2 out err ${TOOL} verify)
run(2 out err ${TOOL})
