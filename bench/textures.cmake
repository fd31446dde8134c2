# Benchmarks of the texture generator.
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/special_textures_bench.cpp)
