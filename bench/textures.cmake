# Benchmarks of the texture generator's recipes.
target_sources(qtx_bench PRIVATE ${CMAKE_CURRENT_LIST_DIR}/map_recipes_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/special_textures_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/texture_recipes_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/parameters_preview_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/palette_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/generation_polls_bench.cpp
                                 ${CMAKE_CURRENT_LIST_DIR}/variations_bench.cpp)

# Every code of the shipped texture library at 512^2, with a summary of the slowest.
add_executable(qtx_library_bench ${CMAKE_CURRENT_LIST_DIR}/library_bench.cpp)
target_link_libraries(qtx_library_bench PRIVATE qtx_texture_library benchmark::benchmark)
