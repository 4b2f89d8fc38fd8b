# A whole frame of play, start-up and the frame's composition, against a plain copy of 128000 bytes.
add_executable(frame_bench ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE qav9j_core qav_test_support benchmark::benchmark)
target_compile_definitions(frame_bench PRIVATE QAV_DATA_DIR="${QAV_DATA_DIR}")
add_dependencies(frame_bench game_data)
