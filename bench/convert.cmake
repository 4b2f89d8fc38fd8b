# dromland2: converting a world-sized picture against only decoding its bitmap file.
add_executable(convert_bench ${CMAKE_CURRENT_LIST_DIR}/convert_bench.cpp)
target_link_libraries(convert_bench PRIVATE dromland2_core benchmark::benchmark)
