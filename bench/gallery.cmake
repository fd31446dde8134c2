# Benchmarks of the filter gallery's runs.
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/gallery_bench.cpp)
