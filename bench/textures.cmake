# Benchmarks of the texture generator's recipes.
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/map_recipes_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/special_textures_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/texture_recipes_bench.cpp)
