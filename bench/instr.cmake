# The work of the benchmarks, counted in instructions under callgrind (bench/ratios.sh).
if(EXISTS /usr/include/valgrind/callgrind.h)
  add_executable(instr_counts ${CMAKE_CURRENT_LIST_DIR}/instr_counts.cpp)
  target_link_libraries(instr_counts PRIVATE qav9j_sim_lib qav_test_support)
  target_compile_definitions(instr_counts PRIVATE QAV_DATA_DIR="${QAV_DATA_DIR}")
  add_dependencies(instr_counts game_data)
else()
  message(STATUS "valgrind's callgrind.h not found: instr_counts is not built")
endif()
