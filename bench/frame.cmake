# One frame's composition (window cut plus page copy) against a plain copy of the same bytes.
add_executable(frame_bench ${CMAKE_CURRENT_SOURCE_DIR}/frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE qav9j_core benchmark::benchmark)
