# Benchmarks of the effect routines.
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/effects_bench.cpp)
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/coordinate_transforms_bench.cpp)
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/stroke_effects_bench.cpp)
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/textures_bench.cpp)
