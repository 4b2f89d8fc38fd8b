# A whole frame of play, and its composition alone, against a plain copy of 128000 bytes.
add_executable(frame_bench ${CMAKE_CURRENT_SOURCE_DIR}/frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE qav9j_core qav_test_support benchmark::benchmark)
