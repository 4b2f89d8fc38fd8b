# The headless runner's frames per second, without and with a trace, and the trace's digests.
add_executable(runner_bench ${CMAKE_CURRENT_LIST_DIR}/runner_bench.cpp)
target_link_libraries(runner_bench PRIVATE qav9j_sim_lib benchmark::benchmark)
target_compile_definitions(runner_bench PRIVATE QAV_DATA_DIR="${QAV_DATA_DIR}"
  QAV_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(runner_bench game_data)
