# The world's start-up rendering and sprite drawing, each against a plain copy of the same bytes.
add_executable(world_bench ${CMAKE_CURRENT_LIST_DIR}/world_bench.cpp)
target_link_libraries(world_bench PRIVATE qav9j_core qav_test_support benchmark::benchmark)
