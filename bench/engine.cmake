# Benchmarks of the image operation engine.
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/engine2_bench.cpp)
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/generators_bench.cpp)
