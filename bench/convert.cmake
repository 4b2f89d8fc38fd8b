# dromland2: converting a world-sized picture against only decoding its bitmap file.
add_executable(convert_bench ${CMAKE_CURRENT_LIST_DIR}/convert_bench.cpp)
# SDL writes the benchmark's bitmaps, so that they do not come from the reader under test.
target_link_libraries(convert_bench PRIVATE dromland2_core benchmark::benchmark PkgConfig::SDL2)
