# Paints kelo.dat a second time and fails unless it equals the built one
# byte for byte (run by ctest as kelo_assets_reproducible).
execute_process(COMMAND ${GENERATOR} ${AGAIN} --fonts ${FONTS} --emoji ${EMOJI} RESULT_VARIABLE painted)
if(NOT painted EQUAL 0)
  message(FATAL_ERROR "kelo-assetgen failed: ${painted}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${BUILT} ${AGAIN} RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "two paintings of kelo.dat differ")
endif()
message(STATUS "two paintings of kelo.dat are identical")
