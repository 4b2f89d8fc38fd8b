# Watching a recording: going through 30 minutes of play, a jump to its end and to anywhere in
# it, and the memory of the states kept for the jumps.
add_executable(replay_bench ${CMAKE_CURRENT_LIST_DIR}/replay_bench.cpp)
target_link_libraries(replay_bench PRIVATE qav9j_sim_lib benchmark::benchmark)
target_compile_definitions(replay_bench PRIVATE QAV_DATA_DIR="${QAV_DATA_DIR}")
add_dependencies(replay_bench game_data)
